// Whole runs on the demo log in each encoding against the same run on the
// Shift-JIS demo log: the same screens at every wait (the title list, pages
// of contents, searches typed at the prompt, half-width katakana among
// them); the map file's header keeps the encoding told; --encoding names it
// over what the log or the map file says, and a name it does not know is
// refused before anything is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake/fake_terminal.h"
#include "frame/run_quv.h"
#include "platform/clock.h"
#include "support/encoded_log.h"
#include "support/sjis.h"
#include "support/test_files.h"

namespace {

using test_files::ReadFile;
using test_files::TempDir;
using test_files::U32;
using test_files::WriteFile;
namespace fs = std::filesystem;

constexpr uint16_t Enter = 0x0D, Escape = 0x1B;

class EncodedRuns : public ::testing::Test {
protected:
    TempDir dir;
    QuvRun last;

    void SetUp() override {
        ClockTime clock{2001, 2, 3, 4, 5, 6};
        FixClock(&clock);
        WriteFile(dir / "quv.CFG", "");
        fs::copy_file(QUV_DATA "/quv.KEY", dir / "quv.KEY");
    }
    void TearDown() override { FixClock(nullptr); }

    /// The screens of a run over `log` (as LOG) that pages through the list
    /// and an entry and searches.
    std::vector<SeenScreen> Browse(const std::string& log, std::vector<std::string> options = {}) {
        WriteFile(dir / "LOG", log);
        fs::remove(dir / "LOG.QUV");
        FakeReset();
        FakeKeys({' ', 'j', 'j', Enter, ' ', ' ', Escape, 'g'});
        for (const char* pattern : {"フォーラム", "ﾌｫｰﾗﾑ", "ｶﾞ", "nifty"}) {
            FakeKeys({'/'});
            FakeType(pattern);
            FakeKeys({Enter, 'n', 'n', 'N'});
        }
        FakeKeys({'j', Enter, 'n', Escape, 'q'});
        options.push_back(dir / "LOG");
        last = RunQuvIn(dir.path, options);
        EXPECT_EQ(last.status, 0) << last.errors;
        return Fake.seen;
    }
    std::string EncodingWord() { return ReadFile(dir / "LOG.QUV").substr(12, 4); }
};

void ExpectSameScreens(const std::vector<SeenScreen>& got, const std::vector<SeenScreen>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("screen " + std::to_string(k));
        EXPECT_EQ(got[k].rows, want[k].rows);
        EXPECT_EQ(got[k].bar, want[k].bar);
    }
}

TEST_F(EncodedRuns, EveryEncodingShowsTheScreensOfTheShiftJisLog) {
    const std::string sjis = ReadFile(QUV_DATA "/demo.log");
    std::vector<SeenScreen> plain = Browse(sjis);
    EXPECT_EQ(EncodingWord(), U32(0)) << "a Shift-JIS map file is what it always was";
    ASSERT_GT(plain.size(), 20u);
    for (Encoding encoding : encoded_log::OtherEncodings) {
        SCOPED_TRACE(EncodingName(encoding));
        ExpectSameScreens(Browse(encoded_log::Encoded(encoding, sjis)), plain);
        EXPECT_EQ(EncodingWord(), U32(static_cast<uint32_t>(encoding)));
    }
}

TEST_F(EncodedRuns, TheEncodingNamedIsReadAndKeptOverTheMapFilesWord) {
    const std::string sjis = ReadFile(QUV_DATA "/demo.log");
    const std::string euc = encoded_log::Encoded(Encoding::EucJp, sjis);
    std::vector<SeenScreen> plain = Browse(sjis);
    ExpectSameScreens(Browse(euc, {"--encoding=EUC-JP"}), plain);
    EXPECT_EQ(EncodingWord(), U32(2));

    // Read as Shift-JIS when named so: the titles are what quv of old showed.
    std::vector<SeenScreen> misread = Browse(euc, {"--encoding=sjis"});
    EXPECT_EQ(EncodingWord(), U32(0));
    EXPECT_NE(misread[0].rows, plain[0].rows);
    // A map file made in another encoding does not fit a run that names one.
    Browse(euc);
    EXPECT_EQ(EncodingWord(), U32(2));
    FakeReset();
    last = RunQuvIn(dir.path, {"--encoding=sjis", dir / "LOG"});
    EXPECT_EQ(last.status, 0);
    EXPECT_NE(last.errors.find("another encoding"), std::string::npos) << last.errors;
    EXPECT_EQ(EncodingWord(), U32(0));
}

TEST_F(EncodedRuns, AnUnknownNameIsRefusedAndHelpNamesTheOption) {
    WriteFile(dir / "LOG", "ABC\r\n");
    QuvRun run = RunQuvIn(dir.path, {"--encoding=latin1", dir / "LOG"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("--encoding: names none of sjis, utf-8, euc-jp and iso-2022-jp"),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(dir / "LOG.QUV"));
    run = RunQuvIn(dir.path, {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("--encoding=NAME"), std::string::npos) << run.output;
}

}  // namespace
