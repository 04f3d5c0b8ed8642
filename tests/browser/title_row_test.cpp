// Title rows: the row text of every kind of entry, read from small logs.
#include "browser/title_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/log_fixture.h"
#include "browser/texts.h"
#include "logstore/texts.h"
#include "text/sjis.h"

namespace {

using namespace EntryKind;

// Composes title rows from small logs built in memory and compares all 80 cells of the image row
// with the expected text. A table covers the kinds of entry, with entry 1 as the one composed;
// separate tests cover entry 0, a message in the last entry, and entry numbers outside the log.
// Expected rows with a label are built here: marker and word fill 23 bytes and the two-byte colon
// follows, so the text after a label starts at byte 25 and has 55 cells left.
std::string Label(const char* marker, const char* word) {
    std::string label = std::string(marker) + word;
    label.resize(23, ' ');
    return label + FullWidthColon;
}

std::string Repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line + "\r\n";
    return text;
}

// Composes the row of entry e into screen row 0 and gives its 80 cells.
std::string ComposedRow(TestMap& log, int e) {
    // The numbers used here are small, so the cast keeps them, -1 included.
    ComposeTitleRow(log.map, 0, static_cast<int16_t>(e));
    return FakeImageRow(0);
}

// The text must not exceed 80 bytes, because the unsigned subtraction would wrap round. A full row
// of 25 + 55 bytes gets no blanks.
std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

struct RowCase {
    const char* name;                ///< what the case shows
    std::vector<TestEntry> entries;  ///< the log; the row of entry 1 is composed
    uint32_t flags;                  ///< flags set on entry 1
    std::string expected;            ///< the row's text
};

// The name after GO is what the lines below are searched for. A line counts only if it also has
// the full-width sign, which is why "noise FCMPT" is passed over.
const std::string Forum = "FORUM>GO FCMPT";
const std::string Less = FullWidthLess;
// 23 bytes. Its case first offers a line with just the leading 19, which must not match, and then
// one with the whole name behind an "x", which must.
const std::string LongName = "FVERYLONGFORUMNAME12345";  // more than 19 bytes
// The title starts at byte 28, counted from 0, so the 28 p's are what the row leaves out.
const std::string PatioLine = std::string(28, 'p') + "Patio title";
// Behind 54 L's only one of the 55 cells is free, so both bytes are dropped, the last cell stays
// blank, and "tail" does not move up into it.
const std::string Kanji = "\x8a\xbf";  // one double-byte character

class TitleRowTest : public ::testing::Test {
protected:
    // The tests share row 0 of one screen image, so each starts from a fresh one.
    void SetUp() override { ResetBrowser(); }
};

TEST_F(TitleRowTest, EveryKindAndRule) {
    // clang-format off
    const std::vector<RowCase> cases = {
        {"login banner", {{None, ""}, {Login, Lines({"welcome"})}}, 0, LoginBanner},
        {"logout banner", {{None, ""}, {Logout, Lines({"FORUM>BYE"})}}, 0, LogoutBanner},
        {"end of log", {{None, ""}, {EndOfLog, ""}}, 0, "[EOF]"},
        {"area label alone", {{None, ""}, {Mail, Lines({"FORUM>MAIL"})}}, 0,
         Label(FilledMarker, MailWord)},
        {"hollow marker", {{None, ""}, {ConferenceRoom, Lines({"FORUM>MES 3"})}}, 0,
         Label(HollowMarker, ConferenceRoomWord)},
        {"comments label", {{None, ""}, {PostComment, Lines({"FORUM>SAY"})}}, 0,
         Label(HollowMarker, PostCommentWord)},
        {"library: label and line 1 up to byte 80",
         {{None, ""}, {DataLibrary, Lines({std::string(80, 'L')})}}, 0,
         Label(HollowMarker, DataLibraryWord) + std::string(55, 'L')},
        {"library: a character that does not fit is left out whole",
         {{None, ""}, {DataLibrary, Lines({std::string(54, 'L') + Kanji + "tail"})}}, 0,
         Label(HollowMarker, DataLibraryWord) + std::string(54, 'L')},
        {"other kinds show line 1", {{None, ""}, {RoomHeader, Lines({"Room 3 header", "x"})}}, 0,
         "Room 3 header"},
        {"an unknown kind shows line 1", {{None, ""}, {25, Lines({"odd"})}}, 0, "odd"},
        {"marks do not show on other kinds", {{None, ""}, {OtherService, Lines({"FORUM>RTC"})}},
         EntryFlag::ReplyMark | EntryFlag::AtMark, "FORUM>RTC"},

        {"forum move: the name line, name compared without case",
         {{None, ""}, {ServiceMove, Lines({Forum, "noise FCMPT", Less + "Welcome to fcmpt", "x"})}},
         0, Label(FilledMarker, ServiceMoveWord) + Less + "Welcome to fcmpt"},
        {"forum move: the name on line 100 is still found",
         {{None, ""}, {ServiceMove, Lines({Forum}) + Repeat("x", 98) + Lines({Less + "FCMPT"})}},
         0, Label(FilledMarker, ServiceMoveWord) + Less + "FCMPT"},
        {"forum move: no name line in lines 2 to 100 gives the label alone",
         {{None, ""}, {ServiceMove, Lines({Forum}) + Repeat("x", 99) + Lines({Less + "FCMPT"})}},
         0, Label(FilledMarker, ServiceMoveWord)},
        {"forum move: a long name is compared whole",
         {{None, ""},
          {ServiceMove, Lines({"FORUM>GO " + LongName, Less + LongName.substr(0, 19),
                               Less + "x" + LongName})}},
         0, Label(FilledMarker, ServiceMoveWord) + Less + "x" + LongName},
        {"move elsewhere: the command line, prompt included",
         {{None, ""}, {ServiceMove, Lines({"FORUM>GO NEWS", Less + "NEWS"})}}, 0,
         Label(FilledMarker, ServiceMoveWord) + "FORUM>GO NEWS"},
        {"move without a target", {{None, ""}, {ServiceMove, Lines({"FORUM>GO"})}}, 0,
         Label(FilledMarker, ServiceMoveWord)},
        {"move whose line is no GO command", {{None, ""}, {ServiceMove, Lines({"F ELSE"})}}, 0,
         Label(FilledMarker, ServiceMoveWord)},
        {"move at the end of the log", {{None, ""}, {ServiceMove, "FORUM>GO FX"}}, 0,
         Label(FilledMarker, ServiceMoveWord)},

        {"PATIO: the line after the number line, from byte 28",
         {{None, ""},
          {Patio, Lines({"FORUM>GO PATIO", "x", std::string(NumberText) + "1", PatioLine})}}, 0,
         Label(FilledMarker, PatioWord) + "Patio title"},
        {"PATIO: no number line gives line 51 from byte 28",
         {{None, ""},
          {Patio, Lines({"FORUM>GO PATIO"}) + Repeat("x", 49) + Lines({PatioLine, "y"})}}, 0,
         Label(FilledMarker, PatioWord) + "Patio title"},
        {"PATIO: line 1 is not examined",
         {{None, ""}, {Patio, Lines({std::string(NumberText), "x", PatioLine})}}, 0,
         Label(FilledMarker, PatioWord)},
        {"PATIO: a line of 28 bytes adds nothing",
         {{None, ""}, {Patio, Lines({"P", std::string(NumberText), std::string(28, 'p')})}}, 0,
         Label(FilledMarker, PatioWord)},
        {"PATIO at the end of the log is empty", {{None, ""}, {Patio, "unfinished"}}, 0, ""},

        {"HomeParty: prompt on line 2 shows line 1",
         {{None, ""}, {HomeParty, Lines({"FORUM>GO HP", "HP>READ"})}}, 0,
         Label(FilledMarker, HomePartyWord) + "FORUM>GO HP"},
        {"HomeParty: the last line before the prompt",
         {{None, ""}, {HomeParty, Lines({"FORUM>GO HP", "Our party", "hp>x", "HP>"})}}, 0,
         Label(FilledMarker, HomePartyWord) + "hp>x"},
        {"HomeParty: no prompt before the end of the log shows the last line",
         {{None, ""}, {HomeParty, Lines({"FORUM>GO HP", "a", "last"})}}, 0,
         Label(FilledMarker, HomePartyWord) + "last"},

        {"short header: 19 bytes shift, byte 19 is lost",
         {{None, ""}, {ForumMessage, Lines({"012/456789ABCDEFGHIJKLMN"})}}, EntryFlag::ReplyMark,
         "#012/456789ABCDEFGHIKLMN"},
        {"space at byte 3: 3 bytes shift",
         {{None, ""}, {MailMessage, Lines({"123 Subject"})}}, EntryFlag::Read, "-123Subject"},
        {"other headers: 20 bytes shift",
         {{None, ""}, {BulletinMessage, Lines({"12345678901234567890XYZ"})}}, 0,
         " 12345678901234567890YZ"},
        {"a header shorter than the shift keeps all of it",
         {{None, ""}, {HomePartyMessage, Lines({"Hi"})}}, EntryFlag::BangMark, "!Hi"},
        {"read and reply mark show the reply mark",
         {{None, ""}, {ForumMessage, Lines({"m"})}}, EntryFlag::Read | EntryFlag::ReplyMark, "#m"},
        {"at mark before all others", {{None, ""}, {ForumMessage, Lines({"m"})}},
         EntryFlag::AtMark | EntryFlag::BangMark | EntryFlag::ReplyMark, "@m"},
        {"written alone shows no mark", {{None, ""}, {ForumMessage, Lines({"m"})}},
         EntryFlag::Written, " m"},
    };
    // clang-format on
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TestEntry> entries = c.entries;
        // The closing entry makes entry 1 lie below the entry count, so it has a flags word of its
        // own to set. It also ends the text that the searches may read.
        entries.push_back({EndOfLog, ""});
        TestMap log(entries);
        log.words[1] |= c.flags;
        // The screen is not reset between cases, so the blanks also show that a shorter row wipes
        // the longer one before it. The empty PATIO row must therefore really be written as empty.
        EXPECT_EQ(ComposedRow(log, 1), Padded(c.expected));
    }
}

// Entry 0 has no label and no mark column: its row is the text up to the first line end, and
// "second" stays out.
TEST_F(TitleRowTest, EntryZeroShowsTheFirstLineOfTheLog) {
    TestMap log({{None, Lines({"first line", "second"})}, {EndOfLog, ""}});
    EXPECT_EQ(ComposedRow(log, 0), Padded("first line"));
}

// With two entries the count is 1, so entry 1 is the closing position and has no flags word. The
// "@" set on entry 0 must not turn up in its row; the mark column stays blank.
TEST_F(TitleRowTest, MessageInTheLastEntryHasNoFlagsToShow) {
    TestMap log({{None, ""}, {ForumMessage, Lines({"m"})}});  // entry 1 is entry count
    log.words[0] |= EntryFlag::AtMark;                        // entry 0's own flags
    EXPECT_EQ(ComposedRow(log, 1), Padded(" m"));
}

// The count is 1, so 2 is the first number too high and -1 lies below the range. Neither may touch
// the row, not even to blank it, so both the text and its extent of 4 survive.
TEST_F(TitleRowTest, EntryAboveCountWritesNothing) {
    TestMap log({{None, Lines({"text"})}, {EndOfLog, ""}});
    WriteRow(0, "kept");
    for (int e : {2, -1}) {
        ComposeTitleRow(log.map, 0, static_cast<int16_t>(e));
        EXPECT_EQ(FakeImageRow(0), Padded("kept"));
        EXPECT_EQ(TheViewScreen.writtenExtent[0], 4);
    }
}

}  // namespace
