// The shelf run in-process: a temporary directory holds the program's files
// and a directory of logs; the fake terminal records what the display showed
// at every wait for a key, the shipped key map gives the keys a user presses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fake/fake_terminal.h"
#include "frame/run_quv.h"
#include "frame/main_sequence.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "support/sjis.h"
#include "support/test_files.h"

namespace {

using test_files::ReadFile;
using test_files::TempDir;
using test_files::WriteFile;
namespace fs = std::filesystem;

constexpr uint16_t Enter = PcKey::Enter;
constexpr uint16_t Tab = PcKey::Tab;
constexpr uint16_t NextEntry = PcKey::CursorRight;

/// A forum log of one room: message k has `subjects[k]` as its subject and
/// "body of" it as its text, all of `date`. Its entries: the text before
/// the first boundary, the MES command, the room header, the messages (from
/// entry 3 on), the logout and the end.
std::string ForumLog(const std::string& date, const std::vector<std::string>& subjects) {
    std::string log =
        "FORUM>MES 3\r\n- FKAIDO MES( 3):Talk" + std::string(34, ' ') + date + " -\r\n\r\n";
    for (size_t k = 0; k < subjects.size(); ++k) {
        char header[96];
        snprintf(header, sizeof header, "%03zu/040   ABC12345  Taro              %s\r\n", k + 1,
                 subjects[k].c_str());
        log += header + ("(03)   " + date + " 20:14\r\nbody of " + subjects[k] + "\r\n\r\n");
    }
    return log + "FORUM>BYE\r\n";
}

/// A shelf row as the screen shows it.
std::string Row(const std::string& name, const char* first, const char* last, int entries,
                int messages, int unread, int marked) {
    char row[96];
    snprintf(row, sizeof row, "%-32s%-8s %-8s%9d%7d%7d%7d", name.c_str(), first, last, entries,
             messages, unread, marked);
    return row;
}

class ShelfTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string output;  ///< what the last run printed
    std::string errors;  ///< what it printed on standard error

    void SetUp() override {
        FakeReset();
        ClockTime clock{2001, 2, 3, 4, 5, 6};
        FixClock(&clock);
        WriteFile(dir / "quv.CFG", "\n0\n" + dir / "PAD" + "\n");
        fs::copy_file(QUV_DATA "/quv.KEY", dir / "quv.KEY");
        fs::create_directory(dir / "logs");
        WriteFile(dir / "logs/a.LOG", ForumLog("96/03/01", {"apple one", "banana"}));
        WriteFile(dir / "logs/b.log", ForumLog("96/03/02", {"cherry", "apple two", "damson"}));
        WriteFile(dir / "logs/c.LOG", ForumLog("96/03/03", {"apple three"}));
    }
    void TearDown() override { FixClock(nullptr); }

    int Run(std::vector<std::string> arguments) {
        QuvRun run = RunQuvIn(dir.path, arguments);
        output = run.output;
        errors = run.errors;
        return run.status;
    }
    /// Runs quv on the logs directory with `keys`; what the display showed at each wait.
    std::vector<SeenScreen> Browse(std::initializer_list<uint16_t> keys) {
        FakeReset();
        FakeKeys(keys);
        EXPECT_EQ(Run({dir / "logs"}), 0) << errors;
        return Fake.seen;
    }
    static std::string Bottom(const SeenScreen& screen) { return screen.rows.back(); }
    static std::string BarText(const SeenScreen& screen) { return screen.rows.at(screen.bar); }
};

TEST_F(ShelfTest, RowsShowEachLogInNameOrderAndComeFromTheSummariesOnceTheMapsExist) {
    WriteFile(dir / "logs/notes.txt", "no log\r\n");
    fs::create_directory(dir / "logs/d.LOG");
    fs::create_symlink(dir / "logs/a.LOG", dir / "logs/e.LOG");
    const std::vector<std::string> rows = {
        Row("a.LOG", "96/03/01", "96/03/01", 6, 2, 2, 0),
        Row("b.log", "96/03/02", "96/03/02", 7, 3, 3, 0),
        Row("c.LOG", "96/03/03", "96/03/03", 5, 1, 1, 0),
    };
    SeenScreen shelf = Browse({}).at(0);
    EXPECT_EQ(shelf.rows[0].rfind(Sjis("ログ"), 0), 0u) << "the heading";
    EXPECT_EQ(std::vector<std::string>(shelf.rows.begin() + 1, shelf.rows.begin() + 5),
              (std::vector<std::string>{rows[0], rows[1], rows[2], ""}));
    EXPECT_EQ(shelf.bar, 1);
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_NE(output.find(dir / "logs/" + name), std::string::npos) << "its analysis is named";
        EXPECT_TRUE(fs::exists(dir / "logs/" + name + ".QUS"));
    }

    // Known from the summaries: nothing is analysed; a log that grew is, alone.
    shelf = Browse({}).at(0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(shelf.rows[2], rows[1]);
    WriteFile(dir / "logs/b.log", ForumLog("96/03/02", {"cherry", "apple two", "damson", "fig"}));
    shelf = Browse({}).at(0);
    EXPECT_EQ(output.find(dir / "logs/a.LOG"), std::string::npos);
    EXPECT_NE(output.find(dir / "logs/b.log"), std::string::npos);
    EXPECT_EQ(shelf.rows[2], Row("b.log", "96/03/02", "96/03/02", 8, 4, 4, 0));
}

TEST_F(ShelfTest, OpeningALogAndLeavingItWritesItsDraftsSavesItsMapAndUpdatesItsRow) {
    // b.log: its second message marked; back on the shelf; a.LOG: its first.
    std::vector<SeenScreen> seen =
        Browse({'j', Enter, 'j', 'j', 'j', 'j', 'r', 'q', 'k', Enter, 'j', 'j', 'j', 'r', 'q'});
    EXPECT_EQ(seen[2].rows[0], "FORUM>MES 3") << "the title list of b.log";
    std::string leaving = Sjis("返信の下書き 1 件を ") + dir / "PAD" + Sjis(" に書きました");
    EXPECT_EQ(Bottom(seen[8]), leaving);
    EXPECT_EQ(seen[8].bar, 2) << "the bar on the log left";
    EXPECT_EQ(seen[8].rows[2], Row("b.log", "96/03/02", "96/03/02", 7, 3, 3, 1));
    EXPECT_EQ(Bottom(seen[15]), leaving);
    EXPECT_EQ(seen[15].rows[1], Row("a.LOG", "96/03/01", "96/03/01", 6, 2, 2, 1));
    std::string pad = ReadFile(dir / "PAD");
    EXPECT_NE(pad.find("body of apple two"), std::string::npos);
    EXPECT_NE(pad.find("body of apple one"), std::string::npos);
    EXPECT_EQ(pad.find("cherry"), std::string::npos);

    // Each log opens where its bar was left.
    seen = Browse({'j', Enter});
    EXPECT_EQ(BarText(seen[2]).find(Sjis("#")), 0u) << "the marked message under the bar";

    // A signal in a log leaves it, its draft written, and then the shelf.
    Browse({'j', 'j', Enter, 'j', 'j', 'j', 'r'});
    EXPECT_NE(ReadFile(dir / "PAD").find("body of apple three"), std::string::npos);
}

TEST_F(ShelfTest, SearchingOpensTheFirstLogThatHoldsThePatternAndGoesOnFromLogToLog) {
    FakeReset();
    FakeKeys({'/'});
    FakeType("apple");
    FakeKeys({Enter, 'n', 'n', 'n', 'N', Enter, 'N'});
    ASSERT_EQ(Run({dir / "logs"}), 0) << errors;
    const std::vector<SeenScreen>& seen = Fake.seen;
    const size_t found = 7;  // the wait after the typed pattern and its Enter
    std::string moved = Sjis("ログを移りました: ");
    struct {
        size_t screen;
        const char* log;  ///< the log the bottom row names; null for none
        const char* bar;  ///< what the bar's row holds
    } steps[] = {
        {found, "a.LOG", "apple one"},       {found + 1, "b.log", "apple two"},
        {found + 2, "c.LOG", "apple three"}, {found + 3, nullptr, "apple three"},
        {found + 4, "b.log", "apple two"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.screen);
        const SeenScreen& screen = seen.at(step.screen);
        EXPECT_NE(BarText(screen).find(step.bar), std::string::npos) << BarText(screen);
        if (step.log)
            EXPECT_EQ(Bottom(screen), moved + step.log);
        else
            EXPECT_EQ(Bottom(screen), Sjis("見つかりません"));
    }
    // From the contents view the search goes back into a.LOG's contents, on its last match.
    const SeenScreen& contents = seen.at(found + 6);
    EXPECT_EQ(contents.rows[0], "body of apple one");
    EXPECT_EQ(Bottom(contents), moved + "a.LOG");
}

TEST_F(ShelfTest, ALogThatAnotherQuvHoldsIsInUseOnItsRowAndCannotBeOpened) {
    int held = open((dir / "logs/b.log").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    std::vector<SeenScreen> seen = Browse({'j', Enter, 'j', Enter});
    std::string inUse = Sjis("使用中(ほかの quv が開いています)");
    EXPECT_EQ(seen[0].rows[2], std::string("b.log") + std::string(27, ' ') + inUse);
    EXPECT_EQ(seen[2].rows[2], seen[0].rows[2]) << "still the shelf";
    EXPECT_EQ(Bottom(seen[2]).rfind(inUse, 0), 0u);
    EXPECT_EQ(Fake.beeps, 1);
    EXPECT_EQ(seen[4].rows[0], "FORUM>MES 3") << "the other logs open";
    EXPECT_FALSE(fs::exists(dir / "logs/b.QUV")) << "a held log is not analysed";

    close(held);
    seen = Browse({'j', Enter, 'q'});
    EXPECT_EQ(seen[2].rows[0], "FORUM>MES 3") << "opened once it is free";
    EXPECT_EQ(seen[3].rows[2], Row("b.log", "96/03/02", "96/03/02", 7, 3, 3, 0));
}

TEST_F(ShelfTest, ALogThatCannotBeReadSaysWhyAndSpoilsNothingElse) {
    ASSERT_EQ(mkfifo((dir / "logs/fifo.log").c_str(), 0600), 0);
    FakeKeys({'j', Enter, 'j', Enter, 'q'});
    ASSERT_EQ(Run({dir / "logs/fifo.log", dir / "logs/missing.LOG", dir / "logs/a.LOG"}), 0);
    const std::vector<SeenScreen>& seen = Fake.seen;
    std::string cannot = Sjis("読めません: ");
    EXPECT_EQ(seen[0].rows[1], Row("a.LOG", "96/03/01", "96/03/01", 6, 2, 2, 0));
    EXPECT_EQ(seen[0].rows[2],
              "fifo.log" + std::string(24, ' ') + cannot + "it is no regular file");
    EXPECT_EQ(seen[0].rows[3],
              "missing.LOG" + std::string(21, ' ') + cannot + "No such file or directory");
    // Enter on either beeps and says why; the shelf stays as it was.
    EXPECT_EQ(Bottom(seen[2]).rfind(cannot + "it is no regular file  " + dir / "logs/fifo.log", 0),
              0u);
    EXPECT_EQ(std::vector<std::string>(seen[2].rows.begin(), seen[2].rows.end() - 1),
              std::vector<std::string>(seen[1].rows.begin(), seen[1].rows.end() - 1));
    EXPECT_EQ(Bottom(seen[4]).rfind(cannot + "No such file or directory", 0), 0u);
    EXPECT_EQ(Fake.beeps, 2);
    EXPECT_FALSE(fs::exists(dir / "logs/fifo.QUV"));
}

TEST_F(ShelfTest, TabGoesToTheNextLogWithUnreadMessages) {
    // Every message of b.log read (opened, then the next two entries), back to a.LOG.
    std::vector<SeenScreen> seen =
        Browse({'j', Enter, 'j', 'j', 'j', Enter, NextEntry, NextEntry, 'q', 'q', 'g', Tab, Tab});
    EXPECT_EQ(seen[10].rows[2], Row("b.log", "96/03/02", "96/03/02", 7, 3, 0, 0));
    EXPECT_EQ(seen[12].bar, 3) << "b.log is passed over";
    EXPECT_EQ(seen[13].bar, 3);
    EXPECT_EQ(Bottom(seen[13]), Sjis("未読のあるログはありません"));
}

bool Shows(const SeenScreen& screen, const std::string& text) {
    for (const std::string& row : screen.rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(ShelfTest, HelpAndTheStatusRowKnowTheShelf) {
    // Help on the shelf, closed; the status row; a log's list and its help.
    std::vector<SeenScreen> seen = Browse({'h', ' ', '=', Enter, 'h', ' '});
    EXPECT_EQ(seen[1].rows[0], Sjis("キー操作（ログの棚）"));
    EXPECT_TRUE(Shows(seen[1], Sjis("ログの見出し一覧を開く")));
    EXPECT_TRUE(Shows(seen[1], Sjis("次の未読のあるログへ")));
    EXPECT_EQ(Bottom(seen[3]), Sjis("棚 1/3 ") + dir / "logs/a.LOG");
    EXPECT_EQ(Bottom(seen[4]), Sjis("一覧 0/6 ログの先頭 a.LOG"));
    EXPECT_TRUE(Shows(seen[5], Sjis("棚へ戻る(返信の下書きを書く)")));
}

TEST_F(ShelfTest, PagesOfManyLogsKeepTheBarsRowAndEndOnFullPages) {
    for (int k = 0; k < 60; ++k) {
        char name[32];
        snprintf(name, sizeof name, "logs/m%02d.LOG", k);
        WriteFile(dir / name, ForumLog("96/04/01", {"x"}));
    }
    // 63 logs on 24 rows below the heading.
    std::vector<SeenScreen> seen = Browse(
        {'j', PcKey::PageDown, PcKey::PageDown, PcKey::PageDown, PcKey::PageUp, 'G', 'g', 'k'});
    struct {
        size_t screen;
        const char* top;  ///< the log on the first row below the heading
        int bar;
    } steps[] = {
        {1, "a.LOG", 2},    {2, "m21.LOG", 2},  {3, "m36.LOG", 2}, {4, "m36.LOG", 24},
        {5, "m12.LOG", 24}, {6, "m36.LOG", 24}, {7, "a.LOG", 1},   {8, "a.LOG", 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.screen);
        EXPECT_EQ(seen.at(step.screen).rows[1].rfind(step.top, 0), 0u) << seen[step.screen].rows[1];
        EXPECT_EQ(seen[step.screen].bar, step.bar);
    }
}

TEST_F(ShelfTest, ADirectoryWithoutLogsEndsWithStatusOne) {
    fs::create_directory(dir / "empty");
    WriteFile(dir / "empty/notes.txt", "no log\r\n");
    EXPECT_EQ(Run({dir / "empty"}), 1);
    EXPECT_EQ(errors, "quv: no log to show: the directories named hold no .LOG or .log file\n");
    EXPECT_TRUE(Fake.events.empty()) << "no screen";
}

}  // namespace
