// The jump commands through the fake terminal: first and last, next unread,
// marks, search, comment threads and back, in the title list and the contents
// view; where each leaves the bar and the page, and what a jump that finds
// nothing does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/sjis.h"
#include "browser/contents_view.h"
#include "browser/log_fixture.h"
#include "browser/browser.h"

namespace {

using namespace EntryKind;

constexpr uint16_t Enter = 0x0D;
constexpr uint16_t Escape = 0x1B;
constexpr uint16_t Backspace = 0x08;
constexpr uint16_t CursorUp = 0x148;

// A forum message: its header, its second line naming the room (and the
// message it comments on, when `answers` is above 0), and a body line.
TestEntry Message(int number, int room, int answers, const std::string& body = "body") {
    char header[80];
    char second[80];
    snprintf(header, sizeof header, "%03d/099   ABC%05d  name      subject %d", number, number,
             number);
    snprintf(second, sizeof second, "(%02d)   96/03/06 20:14", room);
    std::string comment = answers > 0 ? "   " + std::to_string(answers) + Sjis("へのコメント") : "";
    return {ForumMessage, Lines({header, second + comment, body})};
}

// Entry 0 to 43: a forum with room 3 (entries 5-34, numbers 1-30), room 5
// (36-37) and room 3 again (39), another forum (41), a mail (42), the end of
// the log (43).
std::vector<TestEntry> Forums() {
    std::vector<TestEntry> entries = {{None, Lines({"entry 0"})},
                                      {Login, Lines({"login"})},
                                      {ServiceMove, Lines({"GO FKAIDO"})},
                                      {ConferenceRoom, Lines({"MES 3"})},
                                      {RoomHeader, Lines({"room 3"})}};
    for (int number = 1; number <= 30; ++number) {
        int answers = number == 1 ? 2 : number == 12 ? 3 : number == 30 ? 12 : 0;
        std::string body = number == 5    ? Sjis("ＮＩＦＴＹ-Serve")
                           : number == 24 ? Sjis("来月、箱根の石畳を")
                           : number == 26 ? Sjis("亜亜")
                                          : "body";
        entries.push_back(Message(number, 3, answers, body));
    }
    entries.push_back({RoomHeader, Lines({"room 5"})});
    entries.push_back(Message(3, 5, 0));
    entries.push_back(Message(4, 5, 12));
    entries.push_back({RoomHeader, Lines({"room 3 again"})});
    entries.push_back(Message(31, 3, 3));
    entries.push_back({ServiceMove, Lines({"GO FOTHER"})});
    entries.push_back(Message(7, 3, 3));
    entries.push_back({MailMessage, Lines({"mail", "about nifty"})});
    entries.push_back({EndOfLog, ""});
    return entries;
}

void SetFlag(TestMap& log, int e, uint32_t flag) { log.words[static_cast<size_t>(e)] |= flag; }

std::string Utf8(const std::string& sjis) {
    iconv_t converter = iconv_open("UTF-8", "CP932");
    std::string out(sjis.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(sjis.data());
    size_t inLeft = sjis.size();
    char* to = out.data();
    size_t outLeft = out.size();
    iconv(converter, &in, &inLeft, &to, &outLeft);
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

// Scripts a search command, the pattern typed as UTF-8 and Enter.
void Search(uint8_t command, const std::string& utf8) {
    FakeKeys({command});
    FakeType(utf8);
    FakeKeys({Enter});
}

/// Where the title list left the bar and the page.
struct ListEnd {
    int bar;    ///< entry under the bar
    int top;    ///< entry on the top row
    int beeps;  ///< beeps heard
};

bool operator==(const ListEnd& a, const ListEnd& b) {
    return a.bar == b.bar && a.top == b.top && a.beeps == b.beeps;
}

std::ostream& operator<<(std::ostream& out, const ListEnd& end) {
    return out << "{bar " << end.bar << ", top " << end.top << ", beeps " << end.beeps << "}";
}

// The display row drawn as the bar; -1 for none, -2 for more than one.
int ShownBarRow() {
    int found = -1;
    for (int row = 0; row < TheViewScreen.rows; ++row)
        if (FakeDisplayAttr(row, 79) == HighlightAttr) found = found == -1 ? row : -2;
    return found;
}

ListEnd RunList(TestMap& log, int first) {
    int bar = RunTitleList(log.map, static_cast<int16_t>(first));
    EXPECT_EQ(ShownBarRow(), TheBrowser.list.barRow) << "the display shows the bar elsewhere";
    return {bar, TheBrowser.list.topEntry, Fake.beeps};
}

struct ListCase {
    const char* name;
    int first;          ///< entry the list starts at (on the top row)
    void (*script)();   ///< scripts the keys
    ListEnd end;        ///< where the list ends
    int lastRead = 20;  ///< messages 5 to this one are read
};

// Messages 5 to `lastRead` read, "!" on 10, a reply mark on 30, "@" on 42.
void SetFlags(TestMap& log, int lastRead) {
    for (int e = 5; e <= lastRead; ++e) SetFlag(log, e, EntryFlag::Read);
    SetFlag(log, 10, EntryFlag::BangMark);
    SetFlag(log, 30, EntryFlag::ReplyMark);
    SetFlag(log, 42, EntryFlag::AtMark);
}

TEST(TitleListJumps, BarAndPageAfterEachJump) {
    // clang-format off
    const ListCase cases[] = {
        {"first", 20, [] { FakeKeys({CmdFirst}); }, {0, 0, 0}},
        {"last: the page ends with the end of the log", 3, [] { FakeKeys({CmdLast}); }, {43, 19, 0}},
        {"last in outline mode: the last heading", 0, [] { FakeKeys({CmdOutline, CmdLast}); }, {40, 0, 0}},
        {"next unread off the page: on top", 0, [] { FakeKeys({CmdNextUnread}); }, {31, 31, 0}, 30},
        {"next unread on the page: the bar moves", 0, [] { FakeKeys({CmdNextUnread}); }, {21, 0, 0}},
        {"next unread: none", 42, [] { FakeKeys({CmdNextUnread}); }, {42, 42, 1}},
        {"next marked", 0, [] { FakeKeys({CmdNextMarked, CmdNextMarked}); }, {30, 30, 0}},
        {"previous marked from the end of the log", 43, [] { FakeKeys({CmdPrevMarked}); }, {42, 42, 0}},
        {"previous marked: none", 10, [] { FakeKeys({CmdPrevMarked}); }, {10, 10, 1}},
        {"comment: the message before, off the page", 16, [] { FakeKeys({CmdFollowComment}); }, {7, 7, 0}},
        {"comment: the message after, on the page", 5, [] { FakeKeys({CmdFollowComment}); }, {6, 5, 0}},
        {"comment: the same room, across room headers and another room's number", 39,
         [] { FakeKeys({CmdFollowComment}); }, {7, 7, 0}},
        {"comment: no such number in the room", 37, [] { FakeKeys({CmdFollowComment}); }, {37, 37, 1}},
        {"comment: never across a move to another forum", 41,
         [] { FakeKeys({CmdFollowComment}); }, {41, 41, 1}},
        {"comment: a mail has none", 42, [] { FakeKeys({CmdFollowComment}); }, {42, 42, 1}},
        {"comment: a message that comments on nothing", 8, [] { FakeKeys({CmdFollowComment}); }, {8, 8, 1}},
        {"next reply", 7, [] { FakeKeys({CmdNextReply}); }, {16, 7, 0}},
        {"next reply of a reply", 16, [] { FakeKeys({CmdNextReply}); }, {34, 16, 0}},
        {"next reply: none", 34, [] { FakeKeys({CmdNextReply}); }, {34, 34, 1}},
    };
    // clang-format on
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBrowser();
        TestMap log(Forums());
        SetFlags(log, c.lastRead);
        c.script();
        EXPECT_EQ(RunList(log, c.first), c.end);
    }
}

TEST(TitleListJumps, SearchFoldsCaseAndWidthAndKeepsToCharacterBoundaries) {
    // clang-format off
    const ListCase cases[] = {
        {"forward: full-width letters by ASCII", 0, [] { Search(CmdSearchForward, "nifty"); },
         {9, 0, 0}},
        {"again: the next one", 0, [] { Search(CmdSearchForward, "NIFTY"); FakeKeys({CmdSearchAgain}); },
         {42, 42, 0}},
        {"again past the last: nothing moves", 0,
         [] { Search(CmdSearchForward, "nifty"); FakeKeys({CmdSearchAgain, CmdSearchAgain}); },
         {42, 42, 1}},
        {"reverse after again", 0,
         [] { Search(CmdSearchForward, "nifty"); FakeKeys({CmdSearchAgain, CmdSearchReverse}); },
         {9, 9, 0}},
        {"backward from the end of the log", 43, [] { Search(CmdSearchBackward, "箱根"); }, {28, 28, 0}},
        {"backward: again goes on backward", 43,
         [] { Search(CmdSearchBackward, "nifty"); FakeKeys({CmdSearchAgain}); }, {9, 9, 0}},
        {"a double-byte pattern", 0, [] { Search(CmdSearchForward, "箱根"); }, {28, 28, 0}},
        {"bytes across two characters do not match", 0,
         [] { Search(CmdSearchForward, Utf8("\x9f\x88")); }, {0, 0, 1}},
        {"not there", 3, [] { Search(CmdSearchForward, "hakone"); }, {3, 3, 1}},
        {"Esc cancels", 0, [] { FakeKeys({CmdSearchForward}); FakeType("nifty"); FakeKeys({Escape}); },
         {0, 0, 0}},
        {"Backspace takes back a whole character", 0,
         [] { FakeKeys({CmdSearchForward}); FakeType("箱根x"); FakeKeys({Backspace, Enter}); },
         {28, 28, 0}},
        {"empty pattern repeats the last", 0,
         [] { Search(CmdSearchForward, "nifty"); Search(CmdSearchForward, ""); }, {42, 42, 0}},
        {"Up recalls the last pattern", 0,
         [] { Search(CmdSearchForward, "nifty"); FakeKeys({CmdSearchForward, CursorUp, Enter}); },
         {42, 42, 0}},
        {"again without a pattern", 5, [] { FakeKeys({CmdSearchAgain}); }, {5, 5, 1}},
    };
    // clang-format on
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBrowser();
        TestMap log(Forums());
        c.script();
        EXPECT_EQ(RunList(log, c.first), c.end);
    }
}

TEST(TitleListJumps, NothingFoundBeepsAndSaysSoUntilTheNextKey) {
    ResetBrowser();
    TestMap plain(Forums());
    RunList(plain, 0);
    std::string bottom = FakeShownText(24);
    ASSERT_NE(bottom, "");

    ResetBrowser();
    TestMap log(Forums());
    FakeKeys({CmdNextReply});
    EXPECT_EQ(RunList(log, 0), (ListEnd{0, 0, 1}));
    EXPECT_EQ(FakeShownText(24), Sjis("見つかりません"));

    ResetBrowser();
    TestMap again(Forums());
    FakeKeys({CmdNextReply, 0x7E});
    EXPECT_EQ(RunList(again, 0), (ListEnd{0, 0, 1}));

    EXPECT_EQ(FakeShownText(24), bottom) << "the row under the notice is back";
}

TEST(TitleListJumps, BackRetracesAChainOfJumps) {
    // Tab to 21, ] to 30 (a new page), /nifty to 42 (on that page), then a
    // comment follow that finds nothing and so is no jump.
    const ListEnd afterBacks[] = {{42, 30, 1}, {30, 30, 1}, {21, 0, 1}, {0, 0, 1}, {0, 0, 2}};
    for (int backs = 0; backs < 5; ++backs) {
        SCOPED_TRACE(backs);
        ResetBrowser();
        TestMap log(Forums());
        SetFlags(log, 20);
        FakeKeys({CmdNextUnread, CmdNextMarked});
        Search(CmdSearchForward, "nifty");
        FakeKeys({CmdFollowComment});
        Keys(CmdBack, backs);
        EXPECT_EQ(RunList(log, 0), afterBacks[backs]);
    }
}

TEST(TitleListJumps, TheBackRingKeepsTheNewest32) {
    // 40 jumps between the marks on 10 and 20: the first from entry 0, then
    // from 10 and 20 in turn. 32 backs reach where the 9th began (20); the
    // 33rd finds the ring empty rather than going on to entry 0.
    ResetBrowser();
    TestMap log(Forums());
    SetFlag(log, 10, EntryFlag::BangMark);
    SetFlag(log, 20, EntryFlag::BangMark);
    FakeKeys({CmdNextMarked});
    for (int jump = 2; jump <= 40; ++jump)
        FakeKeys({jump % 2 == 0 ? CmdNextMarked : CmdPrevMarked});
    Keys(CmdBack, 33);
    EXPECT_EQ(RunList(log, 0), (ListEnd{20, 0, 1}));
}

TEST(TitleListJumps, BackFromTheContentsViewToTheList) {
    ResetBrowser();
    TestMap log(Forums());
    FakeKeys({CmdNextMarked, CmdOpen, CmdBack});
    SetFlag(log, 30, EntryFlag::BangMark);
    EXPECT_EQ(RunList(log, 5), (ListEnd{5, 5, 0}));
    EXPECT_NE(log.Flags(30) & EntryFlag::Read, 0u);
}

TEST(TitleListJumps, BackFromTheListIntoTheContentsView) {
    // The contents view jumps from entry 7 to its reply 16 and returns to the
    // list; back there reopens the view on entry 7, which the list then shows.
    ResetBrowser();
    TestMap log(Forums());
    FakeKeys({CmdOpen, CmdNextReply, CmdOpen});
    EXPECT_EQ(RunList(log, 7), (ListEnd{16, 16, 0}));
    ResetBrowser();
    FakeKeys({CmdOpen, CmdNextReply, CmdOpen, CmdBack});
    EXPECT_EQ(RunList(log, 7), (ListEnd{7, 7, 0}));
}

// Entry 1: 40 lines, "nifty" on lines 30 and 32; entry 2: "ＮＩＦＴＹ" on line 3.
std::vector<TestEntry> Pages() {
    std::string first;
    for (int line = 0; line < 40; ++line)
        first += (line == 30   ? "go nifty now"
                  : line == 32 ? "NiFty"
                               : "line " + std::to_string(line)) +
                 std::string("\r\n");
    std::string second =
        Lines({"second 0", "second 1", "second 2", Sjis("ようこそＮＩＦＴＹへ"), "second 4"});
    return {
        {None, Lines({"entry 0"})}, {ForumMessage, first}, {ForumMessage, second}, {EndOfLog, ""}};
}

struct ContentsCase {
    const char* name;
    void (*script)();
    int entry;        ///< the entry shown at the end
    std::string top;  ///< the top row then
    int beeps;        ///< beeps heard
};

TEST(ContentsViewJumps, TopLineAfterEachJump) {
    // clang-format off
    const ContentsCase cases[] = {
        {"last page of the entry", [] { FakeKeys({CmdLast}); }, 1, "line 15", 0},
        {"first page after the last", [] { FakeKeys({CmdLast, CmdFirst}); }, 1, "line 0", 0},
        {"search: the line on top", [] { Search(CmdSearchForward, "nifty"); }, 1, "go nifty now", 0},
        {"again: a match on the page keeps the page",
         [] { Search(CmdSearchForward, "nifty"); FakeKeys({CmdSearchAgain}); }, 1, "go nifty now", 0},
        {"again: into the next entry",
         [] { Search(CmdSearchForward, "nifty"); Keys(CmdSearchAgain, 2); }, 2, Sjis("ようこそＮＩＦＴＹへ"), 0},
        {"again past the last match: nothing moves",
         [] { Search(CmdSearchForward, "nifty"); Keys(CmdSearchAgain, 3); }, 2, Sjis("ようこそＮＩＦＴＹへ"), 1},
        {"reverse: back into the entry before",
         [] { Search(CmdSearchForward, "nifty"); Keys(CmdSearchAgain, 2); FakeKeys({CmdSearchReverse}); },
         1, "NiFty", 0},
        {"backward from the start: nothing", [] { Search(CmdSearchBackward, "nifty"); }, 1, "line 0", 1},
        {"next unread message", [] { FakeKeys({CmdNextUnread}); }, 2, "second 0", 0},
        {"back after a search and a jump",
         [] { Search(CmdSearchForward, "nifty"); FakeKeys({CmdNextUnread, CmdBack}); }, 1, "go nifty now", 0},
        {"back twice", [] { Search(CmdSearchForward, "nifty"); FakeKeys({CmdNextUnread, CmdBack, CmdBack}); },
         1, "line 0", 0},
    };
    // clang-format on
    for (const ContentsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBrowser();
        TestMap log(Pages());
        c.script();
        EXPECT_EQ(RunContentsView(log.map, 1), c.entry);
        EXPECT_EQ(FakeShownText(0), c.top);
        EXPECT_EQ(Fake.beeps, c.beeps);
    }
}

TEST(ContentsViewJumps, EveryMatchOnTheScreenIsInReverseVideo) {
    ResetBrowser();
    TestMap log(Pages());
    Search(CmdSearchForward, "nifty");
    RunContentsView(log.map, 1);
    auto reversed = [](int row) {
        std::string cells;
        for (int column = 0; column < 14; ++column)
            cells += FakeDisplayAttr(row, column) == HighlightAttr ? '#' : '.';
        return cells;
    };
    EXPECT_EQ(reversed(0), "...#####......");  // "go nifty now"
    EXPECT_EQ(reversed(1), "..............");  // "line 31"
    EXPECT_EQ(reversed(2), "#####.........");  // "NiFty"
}

TEST(ContentsViewJumps, AFullWidthMatchIsReversedOverBothCellsOfEachCharacter) {
    ResetBrowser();
    TestMap log(Pages());
    Search(CmdSearchForward, "nifty");
    RunContentsView(log.map, 2);
    // "ようこそ" is 8 bytes, "ＮＩＦＴＹ" 10.
    for (int column = 0; column < 20; ++column)
        EXPECT_EQ(FakeDisplayAttr(3, column) == HighlightAttr, column >= 8 && column < 18)
            << column;
}

}  // namespace
