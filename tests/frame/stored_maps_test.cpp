// The map files quv writes for the test logs and the demo log, byte for byte.
//
// A map file outlives the program that wrote it, so the bytes a whole run
// leaves behind are pinned here: the analysis of every fixture log, a bar
// moved off the first row, a user mark, and a second run that loads the map
// and saves it again must give the stored files in tests/fixtures/maps. A run
// whose bytes differ leaves them as NAME.actual in the temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake/fake_terminal.h"
#include "frame/main_sequence.h"
#include "platform/clock.h"
#include "support/test_files.h"

namespace {

using test_files::CapturedStdout;
using test_files::ReadFile;
using test_files::SetFileTime;
using test_files::TempDir;
using test_files::WriteFile;

/// The logs and the stored map file each must give.
const struct {
    const char* log;  ///< path of the log
    const char* map;  ///< file name in tests/fixtures/maps
} StoredMaps[] = {
    {QUV_FIXTURES "/analysis/homeparty.log", "homeparty.QUV"},
    {QUV_FIXTURES "/analysis/listing.log", "listing.QUV"},
    {QUV_FIXTURES "/analysis/mail.log", "mail.QUV"},
    {QUV_FIXTURES "/analysis/noeol.log", "noeol.QUV"},
    {QUV_FIXTURES "/analysis/normal.log", "normal.QUV"},
    {QUV_FIXTURES "/analysis/resume.log", "resume.QUV"},
    {QUV_FIXTURES "/analysis/rooms.log", "rooms.QUV"},
    {QUV_FIXTURES "/analysis/strict.log", "strict.QUV"},
    {QUV_FIXTURES "/pad/session.log", "session.QUV"},
    {QUV_DATA "/demo.log", "demo.QUV"},
};

class StoredMapsTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        ClockTime clock{2001, 2, 3, 4, 5, 6};
        FixClock(&clock);
        WriteFile(dir / "quv.CFG", "");
        // j: bar down, !: user mark, Esc: leave.
        WriteFile(dir / "quv.KEY", "6A=02\n21=12\n1B=FF\n");
    }
    void TearDown() override { FixClock(nullptr); }

    void Run(std::initializer_list<uint16_t> keys) {
        FakeReset();
        FakeKeys(keys);
        std::string log = dir / "LOG";
        std::vector<char*> argv{const_cast<char*>("quv"), log.data()};
        CapturedStdout quiet;
        EXPECT_EQ(RunMainSequence((dir / "quv").c_str(), 2, argv.data()), 0);
    }
};

TEST_F(StoredMapsTest, AnalysisAndReloadGiveTheStoredBytes) {
    for (const auto& stored : StoredMaps) {
        SCOPED_TRACE(stored.map);
        const std::string expected = ReadFile(std::string(QUV_FIXTURES "/maps/") + stored.map);
        ASSERT_NE(expected, "<missing>");
        std::filesystem::remove(dir / "LOG.QUV");
        WriteFile(dir / "LOG", ReadFile(stored.log));
        SetFileTime(dir / "LOG", 1996, 3, 7, 13, 45, 30);

        Run({'j', 'j', '!', 'j', 0x1B});
        const std::string analysed = ReadFile(dir / "LOG.QUV");
        if (analysed != expected)
            WriteFile((std::filesystem::temp_directory_path() / stored.map).string() + ".actual",
                      analysed);
        EXPECT_EQ(analysed, expected) << "after the analysis";

        Run({0x1B});
        EXPECT_EQ(ReadFile(dir / "LOG.QUV"), expected) << "after loading and saving again";
    }
}

}  // namespace
