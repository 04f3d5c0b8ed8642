// The main sequence run in-process: a temporary directory holds the program's
// settings and key map files, the log and its map file; the fake terminal
// stands in for the screen and the keyboard (a script that runs dry leaves).
#include "frame/main_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake/fake_terminal.h"
#include "frame/texts.h"
#include "settings/texts.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "support/test_files.h"

namespace {

using test_files::CapturedStdout;
using test_files::ReadFile;
using test_files::SetFileTime;
using test_files::TempDir;
using test_files::U32;
using test_files::WriteFile;
namespace fs = std::filesystem;

/// 13:45:30 on 7 March 1996, the stamp of the stored map files.
constexpr uint32_t Stamp = 0x20676DAF;
const std::string Log = "ABC\r\nDEF\r\n";

/// A map file of `stamp` whose one record is the end-of-log boundary after
/// the whole log, with flags that no part of the program changes by itself.
std::string StoredMap(uint32_t stamp) {
    return U32(stamp) + U32(0) + U32(0x00020000) + U32(0) + U32(18 | 0x100 | 0x40) +
           U32(static_cast<uint32_t>(Log.size()));
}

class MainSequence : public ::testing::Test {
protected:
    TempDir dir;
    std::string output;  ///< what the last run printed

    void SetUp() override {
        FakeReset();
        ClockTime clock{2001, 2, 3, 4, 5, 6};  // any analysis stamps this moment
        FixClock(&clock);
        WriteFile(dir / "quv.CFG", "");
        WriteFile(dir / "quv.KEY", "1B=FF\n");
        WriteFile(dir / "LOG", Log);
    }
    void TearDown() override {
        FixClock(nullptr);
        LimitParagraphs(0);
    }

    int Run(std::vector<std::string> arguments) {
        std::vector<char*> argv{const_cast<char*>("quv")};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        CapturedStdout out;
        int status =
            RunMainSequence((dir / "quv").c_str(), static_cast<int>(argv.size()), argv.data());
        output = out.Take();
        EXPECT_FALSE(Fake.cursorHidden) << "the cursor is restored on every way out";
        EXPECT_FALSE(Fake.fullScreen);
        return status;
    }
    bool BrowserRan() const { return !Fake.events.empty(); }
    std::string StoredStamp() { return ReadFile(dir / "LOG.QUV").substr(0, 4); }
};

TEST_F(MainSequence, StartUpFailuresEndWithStatusOne) {
    struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* missing;  ///< file removed before the run, or null
        uint32_t paragraphs;  ///< memory limit, 0 for none
        std::string output;
    } cases[] = {
        {"no arguments", {}, nullptr, 0, "Quorvane. Version 0.43\nUsage:quv [-mMapSize] logfile\n"},
        {"no memory", {"-m16384", "LOG"}, nullptr, 8191, std::string(NotEnoughMemoryText) + "\n"},
        {"no key map", {"LOG"}, "quv.KEY", 0, std::string(KeyMapUnreadableText) + "\n"},
        {"no settings", {"LOG"}, "quv.CFG", 0, std::string(SettingsUnreadableText) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.missing) fs::remove(dir / c.missing);
        LimitParagraphs(c.paragraphs);
        EXPECT_EQ(Run(c.arguments), 1);
        EXPECT_EQ(output, c.output);
        EXPECT_FALSE(fs::exists(dir / "LOG.QUV"));
    }
}

TEST_F(MainSequence, ALogThatCannotBeOpenedIsNamedAndEndsWithStatusZero) {
    fs::create_directory(dir / "DIR");
    struct {
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {{dir / "NONE"}, dir / "NONE:can not open.\n"},
        {{dir / "DIR"}, dir / "DIR:can not open.\n"},
        {{"-m300"}, ":can not open.\n"},  // options only: the log name is empty
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.arguments), 0);
        EXPECT_EQ(output, c.output);
        EXPECT_FALSE(BrowserRan());
    }
    EXPECT_FALSE(fs::exists(dir / "NONE.QUV"));
    EXPECT_FALSE(fs::exists(dir / "DIR.QUV"));
}

TEST_F(MainSequence, AnalysesOnlyWhenTheLogIsNewerThanTheMapFile) {
    struct {
        const char* name;
        int day, second;  ///< the log's time on March 1996, at 13:45
        bool analysed;
    } cases[] = {
        {"equal", 7, 30, false},         {"same two-second step", 7, 31, false},
        {"one step newer", 7, 32, true}, {"one day newer", 8, 30, true},
        {"older", 7, 28, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReset();
        WriteFile(dir / "LOG.QUV", StoredMap(Stamp));
        SetFileTime(dir / "LOG.QUV", 2000, 1, 1, 0, 0, 0);
        SetFileTime(dir / "LOG", 1996, 3, c.day, 13, 45, c.second);
        auto saved = fs::last_write_time(dir / "LOG.QUV");
        EXPECT_EQ(Run({dir / "LOG"}), 0);
        EXPECT_TRUE(BrowserRan());
        EXPECT_EQ(StoredStamp() != U32(Stamp), c.analysed);
        if (!c.analysed) {
            // Not read again, but saved again with the flags and both view values.
            EXPECT_EQ(ReadFile(dir / "LOG.QUV"), StoredMap(Stamp));
            EXPECT_GT(fs::last_write_time(dir / "LOG.QUV"), saved);
        }
    }
}

TEST_F(MainSequence, MapFileWithoutRecordsForAnUnchangedLogShowsNothing) {
    std::string header = U32(Stamp) + U32(0) + U32(0x00020003) + U32(0);
    WriteFile(dir / "LOG.QUV", header);
    SetFileTime(dir / "LOG.QUV", 2000, 1, 1, 0, 0, 0);
    SetFileTime(dir / "LOG", 1996, 3, 7, 13, 45, 30);
    auto before = fs::last_write_time(dir / "LOG.QUV");
    EXPECT_EQ(Run({dir / "LOG"}), 0);
    EXPECT_EQ(output, "");
    EXPECT_FALSE(BrowserRan());
    EXPECT_EQ(ReadFile(dir / "LOG.QUV"), header);
    EXPECT_EQ(fs::last_write_time(dir / "LOG.QUV"), before);
}

TEST_F(MainSequence, ANewLogIsAnalysedAndItsMapFileWritten) {
    EXPECT_EQ(Run({"-m200", dir / "LOG"}), 0);
    EXPECT_TRUE(BrowserRan());
    std::string map = ReadFile(dir / "LOG.QUV");
    ASSERT_GE(map.size(), 24u);
    EXPECT_EQ((map.size() - 16) % 8, 0u);
    EXPECT_NE(map.substr(0, 4), U32(0));
    // The whole log was read: the last record is the end-of-log boundary after its last line.
    EXPECT_EQ(map.substr(map.size() - 8), U32(18) + U32(static_cast<uint32_t>(Log.size())));
}

TEST_F(MainSequence, AMapFileThatCannotBeCreatedIsNamed) {
    WriteFile(dir / "quv.CFG", dir / "no/such/dir\n");
    EXPECT_EQ(Run({dir / "LOG"}), 0);
    EXPECT_EQ(output, dir / "no/such/dir/LOG.QUV:can not open.\n");
    EXPECT_FALSE(BrowserRan());
}

TEST_F(MainSequence, ALogNamedLikeItsMapFileIsNeverCut) {
    WriteFile(dir / "LOG.QUV", Log);
    EXPECT_EQ(Run({dir / "LOG.QUV"}), 0);
    EXPECT_EQ(output, dir / "LOG.QUV:can not open.\n");
    EXPECT_FALSE(BrowserRan());
    EXPECT_EQ(ReadFile(dir / "LOG.QUV"), Log);
}

TEST_F(MainSequence, AMapFileNameWithoutRoomForItsExtensionNeverTouchesTheLog) {
    // A log path so long that ".QUV" no longer fits a file-name buffer.
    std::string path = dir.path;
    while (FileNameSize - 5 - path.size() > 200) path += "/" + std::string(150, 'd');
    fs::create_directories(path);
    std::string log = path + "/" + std::string(FileNameSize - 4 - path.size() - 1, 'L');
    ASSERT_EQ(log.size(), FileNameSize - 4);
    WriteFile(log, Log);
    ASSERT_EQ(ReadFile(log), Log);
    EXPECT_EQ(Run({log}), 0);
    EXPECT_EQ(output.substr(output.size() - 15), ":can not open.\n");
    EXPECT_FALSE(BrowserRan());
    EXPECT_EQ(ReadFile(log), Log);
}

TEST_F(MainSequence, AMarkedEntryGivesTheSameDraftWhetherTheRunAnalysedOrLoadedTheMap) {
    // The analysis ends inside conference room 5; the marked bulletin message
    // before it has no room header, so its draft takes the room the routing holds.
    WriteFile(dir / "quv.CFG", "\n\n" + (dir / "out.pad") + "\n\n\n\n\n\n\n\n\n\n<msg $n $i>\n");
    WriteFile(dir / "quv.KEY", "[TITLE]\n150=02\n72=11\n57=15\n1B=FF\n");
    WriteFile(dir / "LOG",
              "\x82\xe6\x82\xa4\x82\xb1\x82\xbbNIFTY-Serve\x82\xd6\r\n"
              "FORUM>BUL\r\n"
              "  1   PQR12345   2/01 ........Bulletin one\r\n"
              "FORUM>MES 5\r\n"
              "talk\r\n");
    SetFileTime(dir / "LOG", 1996, 3, 7, 13, 45, 30);
    FakeKeys({0x150, 0x150, 0x150, 'r'});  // down to the message, reply mark
    EXPECT_EQ(Run({dir / "LOG"}), 0);
    std::string analysed = ReadFile(dir / "out.pad");
    ASSERT_NE(analysed.find("<msg 0 PQR12345>"), std::string::npos) << analysed;
    fs::remove(dir / "out.pad");

    FakeReset();
    FakeKeys({'W'});  // clear written: the same draft again, from the stored map
    EXPECT_EQ(Run({dir / "LOG"}), 0);
    EXPECT_EQ(ReadFile(dir / "out.pad"), analysed);
}

}  // namespace
