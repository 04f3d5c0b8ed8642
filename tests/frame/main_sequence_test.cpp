// The main sequence run in-process: a temporary directory holds the program's
// settings and key map files, the log and its map file; the fake terminal
// stands in for the screen and the keyboard (a script that runs dry leaves).
#include "frame/main_sequence.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fake/fake_terminal.h"
#include "frame/run_quv.h"
#include "frame/texts.h"
#include "frame/version.h"
#include "settings/texts.h"
#include "logstore/log_map.h"
#include "platform/clock.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "support/test_files.h"

namespace {

using test_files::ReadFile;
using test_files::SetFileTime;
using test_files::TempDir;
using test_files::U32;
using test_files::WriteFile;
namespace fs = std::filesystem;
using namespace EntryFlag;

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
    std::string errors;  ///< what the last run printed on standard error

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
        QuvRun run = RunQuvIn(dir.path, arguments);
        output = run.output;
        errors = run.errors;
        return run.status;
    }
    bool BrowserRan() const { return !Fake.events.empty(); }
    std::string StoredStamp() { return ReadFile(dir / "LOG.QUV").substr(0, 4); }
};

TEST_F(MainSequence, StartUpFailuresEndWithStatusOne) {
    const std::string usage = "Quorvane. Version " QUV_VERSION "\nUsage:quv [-mMapSize] logfile\n";
    struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* missing;  ///< file removed before the run, or null
        uint32_t paragraphs;  ///< memory limit, 0 for none
        std::string output;
        std::string errors;  ///< the beginning of what standard error shows
    } cases[] = {
        {"no arguments", {}, nullptr, 0, usage, ""},
        {"unknown option",
         {"-m300", "-x", "LOG"},
         nullptr,
         0,
         "",
         "quv: -x: unknown option\nUsage:quv [-mMapSize] logfile\n"},
        {"no memory",
         {"-m16384", "LOG"},
         nullptr,
         8191,
         std::string(NotEnoughMemoryText) + "\n",
         "quv: no memory for an index of 16384 entries: "},
        {"no key map",
         {"LOG"},
         "quv.KEY",
         0,
         std::string(KeyMapUnreadableText) + "\n",
         "quv: quv.KEY: not found in "},
        {"no settings",
         {"LOG"},
         "quv.CFG",
         0,
         std::string(SettingsUnreadableText) + "\n",
         "quv: quv.CFG: not found in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.missing) fs::remove(dir / c.missing);
        LimitParagraphs(c.paragraphs);
        EXPECT_EQ(Run(c.arguments), 1);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(errors.substr(0, c.errors.size()), c.errors);
        if (c.missing) {
            EXPECT_NE(errors.find(dir.path + ", "), std::string::npos) << errors;
        }
        EXPECT_FALSE(fs::exists(dir / "LOG.QUV"));
    }
}

TEST_F(MainSequence, ALogThatCannotBeOpenedIsNamedAndEndsWithStatusOne) {
    ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
    struct {
        std::vector<std::string> arguments;
        std::string output;
        std::string errors;
    } cases[] = {
        {{dir / "NONE"},
         dir / "NONE:can not open.\n",
         "quv: " + dir / "NONE" + ": the log cannot be opened: " + strerror(ENOENT) + "\n"},
        // Options only: the log name is empty.
        {{"-m300"}, ":can not open.\n", "quv: no log file is named (quv --help shows the usage)\n"},
        // Refused, never waited on.
        {{dir / "FIFO"},
         dir / "FIFO:can not open.\n",
         "quv: " + dir / "FIFO" + ": the log cannot be opened: it is no regular file\n"},
        {{"/dev/zero"},
         "/dev/zero:can not open.\n",
         "quv: /dev/zero: the log cannot be opened: it is no regular file\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.arguments), 1);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(errors, c.errors);
        EXPECT_FALSE(BrowserRan());
    }
    EXPECT_FALSE(fs::exists(dir / "NONE.QUV"));
    EXPECT_FALSE(fs::exists(dir / "FIFO.QUV"));
}

TEST_F(MainSequence, HelpAndVersionAreAnsweredWithStatusZeroWithoutAnyFile) {
    fs::remove(dir / "quv.CFG");
    const std::string usage = "Quorvane. Version " QUV_VERSION "\nUsage:quv [-mMapSize] logfile\n";
    struct {
        std::vector<std::string> arguments;
        std::string output;  ///< the beginning of what standard output shows
    } cases[] = {
        {{"-h"}, usage + "\nOptions:\n"},
        {{"-x", "--help", "LOG"}, usage + "\nOptions:\n"},
        {{"-m300", "--version"}, "Quorvane. Version " QUV_VERSION "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.arguments), 0);
        EXPECT_EQ(output.substr(0, c.output.size()), c.output);
        EXPECT_EQ(errors, "");
        EXPECT_FALSE(BrowserRan());
    }
    EXPECT_EQ(output, "Quorvane. Version " QUV_VERSION "\n");
}

TEST_F(MainSequence, ALogOpenInAnotherQuvIsLeftAloneWithStatusOne) {
    WriteFile(dir / "LOG.QUV", StoredMap(Stamp));
    int held = open((dir / "LOG").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Run({dir / "LOG"}), 1);
    close(held);
    EXPECT_EQ(errors, "quv: " + dir / "LOG" + ": the log is open in another quv\n");
    EXPECT_EQ(output, "");
    EXPECT_FALSE(BrowserRan());
    EXPECT_EQ(ReadFile(dir / "LOG.QUV"), StoredMap(Stamp));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 4)
        << "nothing was made beside the log";
    EXPECT_EQ(Run({dir / "LOG"}), 0) << "the lock ends with the run that held it";
}

// The log's time alone never starts an analysis: only a whole line after
// the map does (below). And the map file is written again only when a flag
// or the bar's entry changed, so an unchanged or touched log costs no save.
TEST_F(MainSequence, ATouchedLogIsNotAnalysedAndAMapThatDidNotChangeIsNotSaved) {
    WriteFile(dir / "quv.KEY", "[TITLE]\n21=12\n150=02\n1B=FF\n");  // !: mark, down: bar
    struct {
        const char* name;
        int day, second;  ///< the log's time on March 1996, at 13:45
        std::initializer_list<uint16_t> keys;
        bool saved;
    } cases[] = {
        {"equal", 7, 30, {}, false},
        {"one step newer", 7, 32, {}, false},
        {"one day newer", 8, 30, {}, false},
        {"older", 7, 28, {}, false},
        {"a mark changed", 7, 30, {'!'}, true},
        {"the bar moved", 8, 30, {0x150}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReset();
        FakeKeys(c.keys);
        WriteFile(dir / "LOG.QUV", StoredMap(Stamp));
        SetFileTime(dir / "LOG.QUV", 2000, 1, 1, 0, 0, 0);
        SetFileTime(dir / "LOG", 1996, 3, c.day, 13, 45, c.second);
        auto stored = fs::last_write_time(dir / "LOG.QUV");
        EXPECT_EQ(Run({dir / "LOG"}), 0);
        EXPECT_TRUE(BrowserRan());
        EXPECT_EQ(output, "") << "nothing was analysed";
        EXPECT_EQ(StoredStamp(), U32(Stamp));
        EXPECT_EQ(fs::last_write_time(dir / "LOG.QUV") != stored, c.saved);
        if (!c.saved) {
            EXPECT_EQ(ReadFile(dir / "LOG.QUV"), StoredMap(Stamp));
        }
    }
}

/// Counts the files renamed within a directory to a name: each save of a
/// map file is one, a temporary file of its own taking the map's name (the
/// temporaries are counted, since their names differ and so their events are
/// never merged).
class Renames {
public:
    explicit Renames(const std::string& directory)
        : fd_(inotify_init1(IN_NONBLOCK)),
          watch_(inotify_add_watch(fd_, directory.c_str(), IN_MOVED_FROM)) {}
    ~Renames() { close(fd_); }
    Renames(const Renames&) = delete;
    Renames& operator=(const Renames&) = delete;

    /// Renames to `name` since the last call.
    int To(const std::string& name) {
        std::string temporary = name + ".";
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                if (event->wd == watch_ && event->len > 0 &&
                    std::string(event->name).rfind(temporary, 0) == 0)
                    ++count;
                p += sizeof(inotify_event) + event->len;
            }
        return count;
    }

private:
    int fd_;
    int watch_;
};

TEST_F(MainSequence, AnAnalysisSavesTheMapOnceAndLeavingSavesItOnlyWhenSomethingChanged) {
    WriteFile(dir / "quv.KEY", "[TITLE]\n21=12\n1B=FF\n");  // !: a mark
    Renames renames(dir.path);
    EXPECT_EQ(Run({dir / "LOG"}), 0);
    EXPECT_EQ(renames.To("LOG.QUV"), 1) << "saved after the analysis, not again on leaving";

    FakeReset();
    FakeKeys({'!'});
    WriteFile(dir / "LOG", Log + "GHI\r\n");
    EXPECT_EQ(Run({dir / "LOG"}), 0);
    EXPECT_EQ(renames.To("LOG.QUV"), 2) << "after the analysis, and with the mark on leaving";

    FakeReset();
    EXPECT_EQ(Run({dir / "LOG"}), 0);
    EXPECT_EQ(renames.To("LOG.QUV"), 0);
}

/// A log of two comments and the records a fresh analysis gives it.
const std::string Talk = "HEAD\r\nFORUM>SAY\r\nhello\r\nFORUM>SAY\r\nbye\r\n";

std::string Records(std::vector<std::pair<uint32_t, uint32_t>> records) {
    std::string bytes;
    for (const auto& [word, end] : records) bytes += U32(word) + U32(end);
    return bytes;
}

TEST_F(MainSequence, AMapThatDoesNotFitItsLogIsDroppedWithOneLineAndItsMarksCarriedOver) {
    WriteFile(dir / "quv.CFG", "\n0\n" + dir / "PAD" + "\n");  // the carried reply mark is drafted
    const std::string header = U32(Stamp) + U32(0) + U32(0x00020001) + U32(0);
    const std::string fresh =
        U32(0x2A4320A3) + U32(0) + U32(0) + U32(0);  // stamped by the fixed clock
    struct {
        const char* name;
        std::string log;
        std::string map;
        const char* fault;
        std::string saved;  ///< the records saved after the fresh analysis
    } cases[] = {
        {"no records", Talk, header, "holds no entries", Records({{17, 6}, {17, 24}, {18, 40}})},
        {"a kind the line does not have", Talk,
         header + Records({{13, 6}, {17 | ReplyMark, 24}, {18 | BangMark, 40}}), "not of its kind",
         Records({{17, 6}, {17, 24}, {18 | BangMark, 40}})},
        {"a boundary inside a line", Talk,
         header + Records({{17, 7}, {17 | ReplyMark, 24}, {18 | BangMark, 40}}),
         "does not begin on a line", Records({{17, 6}, {17, 24}, {18 | BangMark, 40}})},
        {"the log was cut short", Talk.substr(0, 35),
         header + Records({{17, 6}, {17 | ReplyMark, 24}, {18 | BangMark, 40}}), "shorter",
         Records({{17, 6}, {17 | ReplyMark | Written, 24}, {18, 35}})},
        {"a stray bit", Talk,
         header + Records({{17, 6}, {17 | ReplyMark | 0x1000, 24}, {18 | BangMark, 40}}),
         "neither kind nor flag",
         Records({{17, 6}, {17 | ReplyMark | Written, 24}, {18 | BangMark, 40}})},
        {"a header without its stamp", Talk,
         U32(0) + U32(0) + U32(0x00020001) + U32(0) +
             Records({{17, 6}, {17 | ReplyMark, 24}, {18 | BangMark, 40}}),
         "header has no stamp",
         Records({{17, 6}, {17 | ReplyMark | Written, 24}, {18 | BangMark, 40}})},
        {"a reserved bit set in the header", Talk,
         U32(Stamp) + U32(0) + U32(0x00020001) + U32(0x100) +
             Records({{17, 6}, {17 | ReplyMark, 24}, {18 | BangMark, 40}}),
         "header has reserved bits set",
         Records({{17, 6}, {17 | ReplyMark | Written, 24}, {18 | BangMark, 40}})},
        {"a header cut short", Talk, U32(Stamp) + U32(0), "ends inside its header",
         Records({{17, 6}, {17, 24}, {18, 40}})},
        {"another log's map", "OTHER\r\nFORUM>SAY\r\nhello\r\nFORUM>SAY\r\nbye\r\n",
         header + Records({{17, 6}, {17 | ReplyMark, 24}, {18 | BangMark, 40}}),
         "does not begin on a line", Records({{17, 7}, {17, 25}, {18, 41}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReset();
        WriteFile(dir / "LOG", c.log);
        WriteFile(dir / "LOG.QUV", c.map);
        SetFileTime(dir / "LOG", 1996, 3, 7, 13, 45, 30);  // not newer than the map
        EXPECT_EQ(Run({dir / "LOG"}), 0);
        EXPECT_TRUE(BrowserRan());
        EXPECT_EQ(errors.rfind("quv: " + dir / "LOG.QUV: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.fault), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(ReadFile(dir / "LOG.QUV"), fresh + c.saved);
    }
}

TEST_F(MainSequence, AFittingMapWhoseLogGrewIsAnalysedOnWhateverTheFileTimesSay) {
    WriteFile(dir / "quv.CFG", "\n0\n" + dir / "PAD" + "\n");  // the stored reply mark is drafted
    const std::string header = U32(Stamp) + U32(0) + U32(0) + U32(0);
    const std::string first = Talk.substr(0, 24);
    WriteFile(dir / "LOG", Talk);
    WriteFile(dir / "LOG.QUV", header + Records({{17, 6}, {18 | ReplyMark, 24}}));
    SetFileTime(dir / "LOG", 1996, 3, 7, 13, 45, 30);  // copied with its old time
    EXPECT_EQ(Run({dir / "LOG"}), 0);
    EXPECT_EQ(errors, "");
    EXPECT_NE(output, "") << "the analysis ran";
    EXPECT_EQ(ReadFile(dir / "LOG.QUV").substr(16),
              Records({{17, 6}, {17 | ReplyMark | Written, 24}, {18, 40}}));
}

TEST_F(MainSequence, AMapFileThatCannotBeSavedEndsTheRunWithItsReasonAndStatusOne) {
    for (FileCall call : {FileCall::Write, FileCall::Sync, FileCall::Rename}) {
        SCOPED_TRACE(static_cast<int>(call));
        FakeReset();
        FailFileCall(call, 1, EIO);
        EXPECT_EQ(Run({dir / "LOG"}), 1);
        FailFileCall(call, 0, 0);
        EXPECT_FALSE(BrowserRan());
        EXPECT_EQ(errors,
                  "quv: " + dir / "LOG.QUV: the map file cannot be saved: " + strerror(EIO) + "\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 3)
            << "no temporary file is left";
    }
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

TEST_F(MainSequence, ALogWhoseMapFileCannotBeWrittenIsShownAndNothingIsWritten) {
    std::string path = dir.path;
    while (FileNameSize - 5 - path.size() > 200) path += "/" + std::string(150, 'd');
    fs::create_directories(path);
    // A log path so long that ".QUV" no longer fits a file-name buffer.
    std::string longLog = path + "/" + std::string(FileNameSize - 4 - path.size() - 1, 'L');
    ASSERT_EQ(longLog.size(), FileNameSize - 4);
    WriteFile(dir / "victim", "keep me");
    struct {
        const char* name;
        std::string settings;
        std::string log;
        std::string named;  ///< the name the first line is about
        const char* why;
        const char* planted;  ///< what stands at the map file's name, or null
    } cases[] = {
        {"no such map directory", dir / "no/such/dir\n", dir / "LOG", dir / "no/such/dir/LOG.QUV",
         "the map file cannot be written: No such file or directory", nullptr},
        {"a log named like its map file", "", dir / "LOG.QUV", dir / "LOG.QUV",
         "the map file would be the log itself", nullptr},
        {"the same, reached through a map directory", ".\n", "LOG.QUV", "./LOG.QUV",
         "the map file would be the log itself", nullptr},
        {"no room for the extension", "", longLog, longLog, "File name too long", nullptr},
        {"a directory at the map file's name", "", dir / "LOG", dir / "LOG.QUV",
         "the map file is not a regular file", "directory"},
        {"a FIFO there", "", dir / "LOG", dir / "LOG.QUV", "the map file is not a regular file",
         "fifo"},
        {"a link to a file there", "", dir / "LOG", dir / "LOG.QUV",
         "the map file is not a regular file", "link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReset();
        WriteFile(dir / "quv.CFG", c.settings);
        fs::path log = c.log[0] == '/' ? fs::path(c.log) : fs::path(dir.path) / c.log;
        WriteFile(log, Log);
        std::string planted = dir / "LOG.QUV";
        std::string what = c.planted ? c.planted : "";
        if (what == "directory") fs::create_directories(planted + "/in");
        if (what == "fifo") {
            ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0);
        }
        if (what == "link") fs::create_symlink(dir / "victim", planted);
        std::error_code ignored;
        auto cwd = fs::current_path();
        fs::current_path(dir.path);
        EXPECT_EQ(Run({c.log}), 0);
        fs::current_path(cwd);
        EXPECT_TRUE(BrowserRan());
        EXPECT_EQ(errors.rfind("quv: " + c.named + ": ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
        EXPECT_NE(errors.find("will not be kept"), std::string::npos);
        EXPECT_EQ(ReadFile(log), Log);
        if (c.planted) {
            // Left as it was, and nothing made beside it.
            fs::file_status status = fs::symlink_status(planted);
            EXPECT_TRUE(fs::is_directory(status) || fs::is_fifo(status) || fs::is_symlink(status));
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 6);
            fs::remove_all(planted);
        }
        fs::remove(log);
    }
    EXPECT_EQ(ReadFile(dir / "victim"), "keep me");
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(MainSequence, APadThatCannotBeWrittenEndsWithStatusOneAndKeepsTheDraftPending) {
    // A forum message under its room header; every row gets the reply-mark key,
    // which only the message takes.
    std::string log;
    for (const char* line :
         {"FORUM>MES 3", "- FKAIDO MES( 3):Room                                96/03/07 -", "",
          "00001/00001 TRM45120  Taro             subject", "(03)   96/03/06 20:14", "text", ""})
        log += std::string(line) + "\r\n";
    WriteFile(dir / "LOG", log);
    WriteFile(dir / "quv.CFG", "\n0\n/dev/full\n");
    WriteFile(dir / "quv.KEY", "1B=FF\n72=11\n6A=02\n");
    for (int row = 0; row < 6; ++row) FakeKeys({'r', 'j'});
    EXPECT_EQ(Run({dir / "LOG"}), 1);
    EXPECT_NE(errors.find("quv: pad file /dev/full: "), std::string::npos);
    EXPECT_NE(output.find("PAD file \"/dev/full\" can not open.\n"), std::string::npos);
    EXPECT_FALSE(Fake.signalsHeld) << "the signals are given back once the map file is saved";
    std::string map = ReadFile(dir / "LOG.QUV");
    int marked = 0;
    for (size_t k = 16; k + 8 <= map.size(); k += 8) {
        uint32_t word = static_cast<uint8_t>(map[k]) | static_cast<uint8_t>(map[k + 1]) << 8;
        if (word & 0x80) ++marked;
        EXPECT_EQ(word & 0x400, 0u) << "Written on record " << (k - 16) / 8;
    }
    EXPECT_EQ(marked, 1);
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
