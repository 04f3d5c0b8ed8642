// The analysis pass over small logs: the boundaries it appends (given as the
// line number where each entry begins), the progress it prints, the two
// modes, the numbering rules and a full map. A resumed pass is in resume_test.cpp.
#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "support/sjis.h"
#include "analysis/texts.h"
#include "logstore/log_map.h"
#include "logstore/map_file.h"
#include "platform/clock.h"
#include "settings/settings.h"
#include "support/test_files.h"
#include "support/test_map.h"

namespace {

using namespace EntryKind;
using Boundaries = std::vector<std::pair<int, uint16_t>>;  // line number (from 1), kind

// Runs AnalyseLog over fixture files and logs built in place, and compares the boundaries, printed
// lines and global state it leaves with written-out expectations. The test class resets the shared
// state before each test; Open puts a log behind the map, then Analyse runs the pass and turns the
// map's byte positions into line numbers through the copy in `text`. A test that runs several logs
// clears the map between them itself. ProbeArea is also tried alone, on temporary streams.
constexpr uint16_t ArenaSlots = 1024;

const ClockTime PassEnd = {1996, 3, 7, 13, 45, 31};
// PassEnd packed as an MS-DOS date and time: (1996 - 1980) << 25, 3 << 21, 7 << 16, 13 << 11, 45
// << 5 and 31 / 2. Seconds are kept in steps of two, so the odd 31 becomes 15.
constexpr uint32_t PassEndStamp = 0x20676DAF;

std::string ReadFixture(const std::string& name) {
    return test_files::ReadFile(std::string(QUV_FIXTURES) + "/analysis/" + name);
}

// The line number (from 1) that begins at `position`, or -1 inside a line.
int LineAt(const std::string& log, uint32_t position) {
    int line = 1;
    for (uint32_t k = 0; k < position && k < log.size(); ++k)
        if (log[k] == '\n') ++line;
    // Position 0 is tested first so that `position - 1` cannot wrap. A position equal to the log's
    // size counts as a line start if the log ends in '\n', which gives EndOfLog the number after
    // the last line: 34 for a log of 33 lines.
    bool atStart = position == 0 || (position <= log.size() && log[position - 1] == '\n');
    return atStart ? line : -1;
}

struct PassResult {
    int16_t result;                    ///< what AnalyseLog gave
    Boundaries boundaries;             ///< every MapEntry, as line and kind
    std::vector<std::string> printed;  ///< the lines printed, Shift-JIS
    LogMap map;                        ///< the map afterwards
};

class AnalyseLogTest : public testing::Test {
protected:
    // The settings, Rooms and the clock are shared by all tests in the program, so what an earlier
    // test left must not reach this one. The fixed clock makes the map's stamp a value the tests
    // can name.
    void SetUp() override {
        ResetSettings();
        Rooms = {};
        FixClock(&PassEnd);
        ClearMap(map);
    }
    void TearDown() override { FixClock(nullptr); }

    // Puts `log` into a temporary file that the map reads from its start.
    void Open(const std::string& log) {
        // Analyse counts line ends in this copy, so it has to hold the same bytes as the file
        // behind the map.
        text = log;
        testMap.SetLog(log);
    }

    // Standard output is captured around the pass alone. The loop then reads the map from entry 0,
    // so entries left from an earlier pass would show up too; KindMask drops the other bits of
    // each word.
    PassResult Analyse() {
        testing::internal::CaptureStdout();
        int16_t result = AnalyseLog(map);
        std::string out = testing::internal::GetCapturedStdout();
        PassResult run{result, {}, {}, map};
        for (uint32_t k = 0; k < map.count; ++k)
            run.boundaries.push_back({LineAt(text, map.ends[k]), map.words[k] & KindMask});
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) run.printed.push_back(line);
        return run;
    }

    PassResult AnalyseFixture(const std::string& name) {
        Open(ReadFixture(name));
        return Analyse();
    }

    test_files::TestMap testMap{ArenaSlots};  ///< the log and its map
    // Refers into `testMap`, which must therefore stay declared before it: members are initialised
    // in the order of declaration.
    LogMap& map = testMap.map;                ///< the map under test
    std::string text;                         ///< the log's bytes
};

// The start and end texts frame every completed pass, so `Printed({})` stands for a pass that
// reports nothing in between.
std::vector<std::string> Printed(std::initializer_list<std::string> between) {
    std::vector<std::string> lines = {AnalysisStartText};
    for (const std::string& line : between) lines.push_back(line);
    lines.push_back(AnalysisEndText);
    return lines;
}

// Line `number` (from 1) of a log, without its line end.
std::string LineOf(const std::string& log, int number) {
    std::istringstream lines(log);
    std::string line;
    for (int k = 0; k < number; ++k) std::getline(lines, line);
    // getline takes off the '\n' but leaves the '\r' of a "\r\n" line end; the printed lines are
    // expected without it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

TEST_F(AnalyseLogTest, DividesATypicalSession) {
    PassResult run = AnalyseFixture("normal.log");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.boundaries, (Boundaries{{1, Login},
                                          {4, LoginNotice},
                                          {5, LoginNotice},
                                          {7, LoginNotice},
                                          {8, ServiceMove},
                                          {9, ConferenceRoom},
                                          {14, RoomHeader},
                                          {15, ForumMessage},
                                          {19, ForumMessage},
                                          {31, PostComment},
                                          {32, Patio},
                                          {33, Logout},
                                          {34, EndOfLog}}));
    EXPECT_EQ(run.printed, Printed({LineOf(text, 14), PatioAreaText}));
    EXPECT_EQ(run.map.stamp, PassEndStamp);
    EXPECT_EQ(Rooms.roomWanted[3 - 1], 0);  // taken with its header
}

TEST_F(AnalyseLogTest, FollowsBannersRoomListsAndNumberLimits) {
    PassResult run = AnalyseFixture("rooms.log");
    EXPECT_EQ(run.boundaries, (Boundaries{{1, ConferenceRoom},
                                          {8, ForumMessage},
                                          {11, ForumMessage},
                                          {18, ForumMessage},
                                          {24, ForumMessage},
                                          {26, EndOfLog}}));
    EXPECT_EQ(run.printed, Printed({LineOf(text, 7)}));
    // Rooms are numbered from 1 and the array from 0, hence the - 1. Room 2 is still wanted after
    // the pass, room 4 is not.
    EXPECT_EQ(Rooms.roomWanted[2 - 1], 1);
    EXPECT_EQ(Rooms.roomWanted[4 - 1], 0);
}

TEST_F(AnalyseLogTest, StrictNumberingRefusesFallingNumbersAndOtherTotals) {
    struct Case {
        uint8_t setting;
        Boundaries expected;
    } cases[] = {
        {1,
         {{1, ConferenceRoom},
          {2, RoomHeader},
          {3, ForumMessage},
          {6, ForumMessage},
          {9, ForumMessage},
          {18, Logout},
          {19, EndOfLog}}},
        {0,
         {{1, ConferenceRoom},
          {2, RoomHeader},
          {3, ForumMessage},
          {6, ForumMessage},
          {9, ForumMessage},
          {12, ForumMessage},
          {15, ForumMessage},
          {18, Logout},
          {19, EndOfLog}}},
    };
    for (const Case& c : cases) {
        TheSettings.StrictNumbering = c.setting;
        // SetUp ran once, before the first case, so the rooms and entries of that pass have to be
        // cleared here for the second.
        Rooms = {};
        ClearMap(map);
        // The setting is widened to int because a uint8_t would be written as a character in the
        // failure message.
        EXPECT_EQ(AnalyseFixture("strict.log").boundaries, c.expected) << int{c.setting};
    }
}

TEST_F(AnalyseLogTest, TakesMailInFallingOrderWithTitleLines) {
    PassResult run = AnalyseFixture("mail.log");
    EXPECT_EQ(run.boundaries, (Boundaries{{1, Mail},
                                          {2, MailMessage},
                                          {4, MailMessage},
                                          {8, MailMessage},
                                          {12, MailMessage},
                                          {13, Logout},
                                          {14, EndOfLog}}));
    EXPECT_EQ(run.printed, Printed({LineOf(text, 2), LineOf(text, 4), LineOf(text, 8)}));
}

TEST_F(AnalyseLogTest, TakesRisingHomePartyAndFallingBulletinNumbers) {
    PassResult run = AnalyseFixture("homeparty.log");
    EXPECT_EQ(run.boundaries, (Boundaries{{1, HomeParty},
                                          {2, HomePartyMessage},
                                          {4, HomePartyMessage},
                                          {6, HomePartyMessage},
                                          {7, HomeParty},
                                          {8, HomeParty},
                                          {9, HomePartyMessage},
                                          {10, BulletinBoard},
                                          {11, BulletinMessage},
                                          {12, BulletinMessage},
                                          {14, Announcements},
                                          {15, Patio},
                                          {16, EndOfLog}}));
    EXPECT_EQ(run.printed, Printed({HomePartyAreaText, HomePartyAreaText, HomePartyAreaText,
                                    BulletinAreaText, AnnouncementsAreaText, PatioAreaText}));
}

TEST_F(AnalyseLogTest, ReadsALogThatBeginsInsideAListing) {
    Open(ReadFixture("listing.log"));
    EXPECT_EQ(ProbeArea(map.log), ConferenceRoom);
    // The probe must leave the stream at the start, since the pass that follows reads the same
    // file.
    EXPECT_EQ(ftell(map.log), 0);
    PassResult run = Analyse();
    EXPECT_EQ(
        run.boundaries,
        (Boundaries{{1, ForumMessage}, {5, ForumMessage}, {10, ForumMessage}, {14, EndOfLog}}));
    EXPECT_EQ(run.printed, Printed({LineOf(text, 9)}));
    EXPECT_EQ(Rooms.currentRoom, 0);  // FORUM>MES 5 was not looked at
}

// In listing mode the numbers of mail, bulletin and notice lists need not
// fall; HomeParty numbers must still rise.
TEST_F(AnalyseLogTest, ListingModeRelaxesTheOrderOfFallingLists) {
    auto mail = [](const char* number) {
        return Line(54, {{0, number}, {22, "ABC12345"}, {40, "96/03/07 13:45"}}) + "\r\n" +
               Sjis("    題名：x") + "\r\n";
    };
    auto homeParty = [](const char* number) {
        return Line(40, {{0, number}, {3, "  [96/03/07 13:45]  ABC12345"}}) + "\r\n";
    };
    auto bulletin = [](const char* number) {
        return Line(40, {{0, number}, {3, "   ABC12345   3/07 x"}}) + "\r\n";
    };
    auto notice = [](const char* number) {
        return Line(30, {{2, number}, {6, "96/03/07"}}) + "\r\n";
    };
    struct Case {
        std::string log;
        Boundaries expected;
    } cases[] = {
        {mail(" 3") + mail(" 5"), {{1, MailMessage}, {3, MailMessage}, {5, EndOfLog}}},
        {bulletin(" 10") + bulletin(" 12"),
         {{1, BulletinMessage}, {2, BulletinMessage}, {3, EndOfLog}}},
        {notice(" 1") + notice(" 2"), {{1, LoginNotice}, {2, LoginNotice}, {3, EndOfLog}}},
        {homeParty("005") + homeParty("005") + homeParty("003") + homeParty("007"),
         {{1, HomePartyMessage}, {4, HomePartyMessage}, {5, EndOfLog}}},
    };
    for (const Case& c : cases) {
        ClearMap(map);
        Open(c.log);
        EXPECT_EQ(Analyse().boundaries, c.expected) << c.log;
    }
}

TEST(ProbeArea, FindsTheAreaOfTheFirstListingLine) {
    const std::string notice = Sjis("   1  96/03/07   メンテナンス");
    // Puts the name at byte 22 and the date at byte 40, the same columns as the mail lines of the
    // listing mode test: 2 + 20 = 22, then 8 bytes of name and 10 spaces.
    const std::string mailLine = std::string(" 5") + std::string(20, ' ') + "ABC12345" +
                                 std::string(10, ' ') + "96/03/07 13:45";
    struct Case {
        std::string log;
        uint16_t area;
    } cases[] = {
        {"x\r\n\r\n" + mailLine + "\r\n", Mail},
        {"003  [96/03/07 13:45]  ABC12345 x\r\n", HomeParty},
        {"  5   ABC12345   3/07 売ります  \r\n", BulletinBoard},
        {notice + "\r\n", Login},
        {"FORUM>BYE\r\n" + notice + "\r\n", 0},        // a prompt comes first
        {std::string(10, '\n') + notice + "\r\n", 0},  // beyond the tenth line
        {std::string(9, '\n') + notice + "\r\n", Login},
        {"", 0},
    };
    // The prompt line in front would give 0 if the probe began at the start of the file, as the
    // case with the same prompt shows, so a right area also proves where it began.
    for (const Case& c : cases) {
        // The probe starts at the stream's position and returns there.
        const std::string before = "FORUM>BYE\r\n";
        // tmpfile opens a binary stream, so "\r\n" stays two bytes and ftell can be compared with
        // a string's size.
        FILE* log = tmpfile();
        fputs((before + c.log).c_str(), log);
        // Besides passing over the prompt, this seek is needed between writing and reading on one
        // stream.
        fseek(log, static_cast<long>(before.size()), SEEK_SET);
        EXPECT_EQ(ProbeArea(log), c.area) << c.log;
        EXPECT_EQ(ftell(log), static_cast<long>(before.size()));
        fclose(log);
    }
}

TEST_F(AnalyseLogTest, AnEmptyLogGivesOnlyTheEnd) {
    Open("");
    PassResult run = Analyse();
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.boundaries, (Boundaries{{1, EndOfLog}}));
    EXPECT_EQ(run.printed, Printed({}));
    EXPECT_EQ(run.map.stamp, PassEndStamp);
}

TEST_F(AnalyseLogTest, LeavesALastLineWithoutLineEndForLater) {
    PassResult run = AnalyseFixture("noeol.log");
    EXPECT_EQ(run.boundaries, (Boundaries{{1, PostComment}, {2, EndOfLog}}));
    // Byte 11 is where the unfinished line starts, not the end of the file, so that line stays
    // outside the entries and a later pass can read it whole.
    EXPECT_EQ(run.map.ends[1], 11u);
}

TEST_F(AnalyseLogTest, EndsAtAHeaderWhoseSecondLineIsMissing) {
    Open(
        "FORUM>MES 3\r\n- FCMD MES( 3):x         96/03/07 -\r\n"
        "012/040   ABC12345  Yamada          96/03/07 13:45\r\n( 3)");
    PassResult run = Analyse();
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.boundaries, (Boundaries{{1, ConferenceRoom}, {2, RoomHeader}, {4, EndOfLog}}));
}

TEST_F(AnalyseLogTest, AFullMapReadsOnAndCountsWhatTheWholeLogNeeds) {
    // Less than the 202 entries this log needs, so the map runs full partway through the equal
    // lines.
    map.capacity = 128;
    std::string log;
    for (int k = 0; k < 200; ++k) log += "FORUM>SAY\r\n";
    log += "FORUM>MES 3\r\n";  // counted alike after the map ran full
    Open(log);
    // A mark unlike PassEndStamp: finding it unchanged below shows that a pass that ran out of
    // room does not stamp the map.
    map.stamp = 7;
    // Captured here rather than through Analyse, which does not pass the second argument.
    testing::internal::CaptureStdout();
    uint32_t needed = 0;
    EXPECT_EQ(AnalyseLog(map, &needed), -1);
    // The end text is missing, since the pass did not complete.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(AnalysisStartText) + "\n");
    EXPECT_EQ(needed, 202u);  // 201 boundaries and the end of the log
    EXPECT_EQ(map.count, 128);
    EXPECT_EQ(map.stamp, 7u);
}

}  // namespace
