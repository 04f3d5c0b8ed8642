// The title list driven through the fake terminal: bar, scrolls, pages,
// outline mode, marks, and what each step pushes to the display.
#include "browser/browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/log_fixture.h"

namespace {

using namespace EntryKind;

// Entry 0 "entry 0", entry i of kinds[i - 1] with the one line "entry i", then EndOfLog.
std::vector<TestEntry> Numbered(const std::vector<uint16_t>& kinds) {
    std::vector<TestEntry> entries = {{None, Lines({"entry 0"})}};
    for (size_t i = 0; i < kinds.size(); ++i)
        entries.push_back({kinds[i], Lines({"entry " + std::to_string(i + 1)})});
    entries.push_back({EndOfLog, ""});
    return entries;
}

std::vector<uint16_t> Headers(int n) {
    return std::vector<uint16_t>(static_cast<size_t>(n), RoomHeader);
}

// Rows 0 to rows - 1 as a person sees them, trailing blanks dropped.
std::vector<std::string> Shown(int rows = TheViewScreen.rows) {
    std::vector<std::string> shown;
    for (int row = 0; row < rows; ++row) shown.push_back(FakeShownText(row));
    return shown;
}

int HighlightedRow() {
    int found = -1;
    for (int row = 0; row < TheViewScreen.rows; ++row)
        if (FakeDisplayAttr(row, 79) == HighlightAttr) {
            EXPECT_EQ(found, -1) << "two bars";
            found = row;
        }
    return found;
}

// The rows pushed by events from `from` on, in order.
std::vector<int> PushedRows(size_t from) {
    std::vector<int> rows;
    for (size_t i = from; i < Fake.events.size(); ++i)
        if (Fake.events[i].kind == DisplayEvent::Push) rows.push_back(Fake.events[i].row);
    return rows;
}

class TitleListTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBrowser(); }
    static int32_t Run(TestMap& log, int32_t first) { return RunTitleList(log.map, first); }
};

TEST_F(TitleListTest, CountOneShowsTwoRowsAndTheBarStopsOnTheLast) {
    TestMap log(Numbered({}));
    FakeKeys({CmdDown, CmdDown, CmdDown});
    EXPECT_EQ(Run(log, 0), 1);
    std::vector<std::string> expected(25, "");
    expected[0] = "entry 0";
    expected[1] = "[EOF]";
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(HighlightedRow(), 1);
}

// Entry numbers beyond 16 bits: the bar scrolls across 32767 both ways, and
// paging reaches the end of the log and comes back to its start.
TEST_F(TitleListTest, ALogOfMoreThan32767EntriesScrollsAndPagesThroughIt) {
    TestMap log(Numbered(Headers(40000)));
    ASSERT_EQ(log.map.count, 40001u);

    Keys(CmdDown, 30);
    EXPECT_EQ(Run(log, 32740), 32770);
    EXPECT_EQ(HighlightedRow(), 24);
    EXPECT_EQ(FakeShownText(0), "entry 32746");
    EXPECT_EQ(FakeShownText(21), "entry 32767");
    EXPECT_EQ(FakeShownText(22), "entry 32768");

    ResetBrowser();
    Keys(CmdUp, 30);
    EXPECT_EQ(Run(log, 32780), 32750);
    EXPECT_EQ(HighlightedRow(), 0);
    EXPECT_EQ(FakeShownText(17), "entry 32767");

    ResetBrowser();
    Keys(CmdPageDown, 1601);  // the last one finds the empty rows below [EOF] and stays
    Keys(CmdDown, 3);
    EXPECT_EQ(Run(log, 0), 40001);
    EXPECT_EQ(FakeShownText(0), "entry 40000");
    EXPECT_EQ(FakeShownText(1), "[EOF]");
    EXPECT_EQ(HighlightedRow(), 1);

    ResetBrowser();
    Keys(CmdPageUp, 1601);
    EXPECT_EQ(Run(log, 40000), 0);
    EXPECT_EQ(FakeShownText(0), "entry 0");
    EXPECT_EQ(FakeShownText(24), "entry 24");
}

TEST_F(TitleListTest, StartAboveCountShowsTheLastEntryOnTop) {
    for (int first : {5, -1, 32767}) {
        SCOPED_TRACE(first);
        ResetBrowser();
        TestMap log(Numbered(Headers(3)));
        EXPECT_EQ(Run(log, first), 4);
        EXPECT_EQ(FakeShownText(0), "[EOF]");
        EXPECT_EQ(FakeShownText(1), "");
    }
}

TEST_F(TitleListTest, BarStepPushesOnlyTheTwoRowsItChanges) {
    TestMap log(Numbered(Headers(40)));
    FakeKeys({CmdDown, CmdDown, CmdUp});
    size_t start = Fake.events.size();
    Run(log, 0);
    // The first page: slices of 8, 8, 8 and 1 rows, then the bar row.
    std::vector<int> pushes = PushedRows(start);
    ASSERT_EQ(pushes.size(), 26u + 6u);
    EXPECT_EQ(std::vector<int>(pushes.begin() + 26, pushes.end()),
              (std::vector<int>{0, 1, 1, 2, 1, 2}));
    EXPECT_EQ(HighlightedRow(), 1);
    EXPECT_EQ(TheBrowser.list.barRow, 1);
}

TEST_F(TitleListTest, ScrollingPastTheLastEntryLeavesABlankBarRow) {
    TestMap log(Numbered(Headers(30)));  // count 31, on the bottom row from top 7
    Keys(CmdDown, 24);
    FakeKeys({CmdDown, CmdDown, CmdOpen});
    EXPECT_EQ(Run(log, 7), 32);  // count + 1
    EXPECT_EQ(FakeShownText(0), "entry 8");
    EXPECT_EQ(FakeShownText(23), "[EOF]");
    EXPECT_EQ(FakeShownText(24), "");
    EXPECT_EQ(HighlightedRow(), 24);
    EXPECT_EQ(TheBrowser.list.topEntry, 8);
}

TEST_F(TitleListTest, ScrollPushesOnlyTheNewRowAndTheOldBarRow) {
    TestMap log(Numbered(Headers(40)));
    Keys(CmdDown, 25);  // the last one scrolls
    Run(log, 0);
    ASSERT_GE(Fake.events.size(), 3u);
    size_t scroll = Fake.events.size() - 3;
    EXPECT_EQ(Fake.events[scroll].kind, DisplayEvent::DeleteTop);
    EXPECT_EQ(PushedRows(scroll), (std::vector<int>{23, 24}));
    EXPECT_EQ(FakeShownText(0), "entry 1");
    EXPECT_EQ(FakeShownText(24), "entry 25");
    EXPECT_EQ(HighlightedRow(), 24);
}

TEST_F(TitleListTest, ScrollBackAfterScrollingOnShowsTheEntryBefore) {
    TestMap log(Numbered(Headers(40)));
    Keys(CmdDown, 26);  // two scrolls: entries 2 to 26 shown
    Keys(CmdUp, 24);    // bar to the top row
    FakeKeys({CmdUp});
    EXPECT_EQ(Run(log, 0), 1);
    EXPECT_EQ(FakeShownText(0), "entry 1");
    EXPECT_EQ(FakeShownText(1), "entry 2");
    EXPECT_EQ(FakeShownText(24), "entry 25");
    EXPECT_EQ(HighlightedRow(), 0);
    EXPECT_EQ(TheBrowser.list.topEntry, 1);
}

TEST_F(TitleListTest, PageDownOntoAnEmptyPageAndBack) {
    TestMap log(Numbered(Headers(30)));  // count 31, on the bottom row from top 7
    FakeKeys({CmdPageDown});
    EXPECT_EQ(Run(log, 7), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>(25, ""));
    EXPECT_EQ(HighlightedRow(), 0);

    ResetBrowser();
    FakeKeys({CmdPageDown, CmdPageUp, CmdPageDown, CmdUp});
    EXPECT_EQ(Run(log, 7), 31);
    EXPECT_EQ(FakeShownText(0), "[EOF]");
    EXPECT_EQ(FakeShownText(1), "");
}

TEST_F(TitleListTest, PageUpStopsAtEntryZero) {
    struct Case {
        int top;       ///< the top entry before CmdPageUp
        int expected;  ///< the top entry after it
    } cases[] = {{0, 0}, {1, 0}, {24, 0}, {25, 0}, {30, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        ResetBrowser();
        TestMap log(Numbered(Headers(60)));
        FakeKeys({CmdPageUp});
        EXPECT_EQ(Run(log, c.top), c.expected);
        EXPECT_EQ(TheBrowser.list.topEntry, c.expected);
        EXPECT_EQ(FakeShownText(0), "entry " + std::to_string(c.expected));
    }
}

// Headings: entries 3, 6 and 9 in a list of room headers and messages.
std::vector<uint16_t> OutlineKinds(int entries) {
    std::vector<uint16_t> kinds;
    for (int e = 1; e <= entries; ++e) kinds.push_back(e % 3 == 0 ? RoomHeader : ForumMessage);
    return kinds;
}

TEST_F(TitleListTest, OutlineModeOnShowsTheHeadingBeforeAndOffTheEntryUnderTheBar) {
    TestMap log(Numbered(OutlineKinds(10)));
    FakeKeys({CmdDown, CmdDown, CmdDown, CmdDown, CmdOutline});  // bar on entry 8
    EXPECT_EQ(Run(log, 4), 6);
    EXPECT_EQ(TheBrowser.list.outline, 1);
    // The end of the log is no heading.
    EXPECT_EQ(Shown(4), (std::vector<std::string>{"entry 6", "entry 9", "", ""}));
    EXPECT_EQ(HighlightedRow(), 0);

    ResetBrowser();
    FakeKeys({CmdDown, CmdDown, CmdDown, CmdDown, CmdOutline, CmdDown, CmdOutline});
    EXPECT_EQ(Run(log, 4), 9);
    EXPECT_EQ(TheBrowser.list.outline, 0);
    EXPECT_EQ(Shown(3), (std::vector<std::string>{"entry 9", " entry 10", "[EOF]"}));
    EXPECT_EQ(HighlightedRow(), 0);
}

// The outline does not list a conference room command, but switching it on at
// one keeps that command on top; at a message the heading before it, passing
// over the command, goes there.
TEST_F(TitleListTest, OutlineModeOnKeepsAConferenceRoomCommandOnTop) {
    TestMap log(Numbered({RoomHeader, ForumMessage, ConferenceRoom, ForumMessage, RoomHeader}));
    struct Case {
        int32_t bar;  ///< the entry under the bar when the outline goes on
        int32_t top;  ///< the entry on the top row, under the bar, afterwards
    } cases[] = {{3, 3}, {4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        ResetBrowser();
        FakeKeys({CmdOutline});
        EXPECT_EQ(Run(log, c.bar), c.top);
        EXPECT_EQ(Shown(3), (std::vector<std::string>{FakeShownText(0), "entry 5", ""}));
    }
}

TEST_F(TitleListTest, OutlineBarCanRestOnTheEmptyRowAfterTheLastHeading) {
    TestMap log(Numbered(OutlineKinds(10)));
    FakeKeys({CmdOutline, CmdDown, CmdDown, CmdDown, CmdDown, CmdDown, CmdOpen});
    EXPECT_EQ(Run(log, 0), -1);
    EXPECT_EQ(Shown(5), (std::vector<std::string>{"entry 0", "entry 3", "entry 6", "entry 9", ""}));
    EXPECT_EQ(HighlightedRow(), 4);
}

TEST_F(TitleListTest, OutlinePageUpNearTheStartFillsFromTheFirstHeadings) {
    TestMap log(Numbered(OutlineKinds(200)));  // 66 headings
    FakeKeys({CmdOutline, CmdPageUp});
    EXPECT_EQ(Run(log, 30), 3);
    EXPECT_EQ(FakeShownText(0), "entry 3");
    EXPECT_EQ(FakeShownText(1), "entry 6");
    EXPECT_EQ(FakeShownText(24), "entry 75");

    ResetBrowser();
    FakeKeys({CmdOutline, CmdPageUp});
    EXPECT_EQ(Run(log, 1), 0);  // from entry 1 the page before begins with entry 0
    EXPECT_EQ(FakeShownText(0), "entry 0");
    EXPECT_EQ(FakeShownText(1), "entry 3");

    // Back from the second page: entry 0 is no longer reached, the first
    // heading leads and the page is filled on downward.
    ResetBrowser();
    FakeKeys({CmdOutline, CmdPageDown, CmdPageUp});
    EXPECT_EQ(Run(log, 0), 3);
    EXPECT_EQ(FakeShownText(23), "entry 72");
    EXPECT_EQ(FakeShownText(24), "entry 75");
}

TEST_F(TitleListTest, OutlineReachesEntryZeroOnlyFromEntryOne) {
    TestMap log(Numbered({RoomHeader, ForumMessage, RoomHeader}));
    for (uint8_t back : {CmdUp, CmdPageUp}) {
        SCOPED_TRACE(static_cast<int>(back));
        ResetBrowser();
        FakeKeys({CmdOutline, back});
        EXPECT_EQ(Run(log, 1), 0);
        EXPECT_EQ(Shown(4), (std::vector<std::string>{"entry 0", "entry 1", "entry 3", ""}));
    }
}

TEST_F(TitleListTest, OutlinePageDownAndScrollsStepFromHeadingToHeading) {
    TestMap log(Numbered(OutlineKinds(200)));
    FakeKeys({CmdOutline, CmdPageDown});
    EXPECT_EQ(Run(log, 0), 75);
    EXPECT_EQ(FakeShownText(24), "entry 147");

    // After a scroll the bar is on entry 25: on puts heading 24 on top, off keeps it there.
    ResetBrowser();
    Keys(CmdDown, 25);
    FakeKeys({CmdOutline, CmdDown, CmdOutline});
    EXPECT_EQ(Run(log, 0), 27);
    EXPECT_EQ(FakeShownText(1), " entry 28");
}

TEST_F(TitleListTest, MarksShowAsTheMarkCharacterOnTheBarRow) {
    TestMap log(Numbered({ForumMessage, ForumMessage, RoomHeader}));
    log.words[1] |= EntryFlag::Written;  // written earlier, then marked again
    FakeKeys({CmdDown, CmdReplyMark});
    Run(log, 0);
    EXPECT_EQ(FakeShownText(1), "#entry 1");
    EXPECT_EQ(log.Flags(1), EntryFlag::ReplyMark);

    ResetBrowser();
    FakeKeys({CmdDown, CmdAtMark, CmdDown, CmdBangMark, CmdDown, CmdReplyMark});
    Run(log, 0);
    EXPECT_EQ(Shown(4), (std::vector<std::string>{"entry 0", "@entry 1", "!entry 2", "entry 3"}));
    EXPECT_EQ(log.Flags(3), 0u);  // a heading cannot be answered: no mark, a beep
    EXPECT_EQ(Fake.beeps, 1);
    EXPECT_EQ(HighlightedRow(), 3);

    ResetBrowser();
    FakeKeys({CmdClearMarks});
    Run(log, 0);
    EXPECT_EQ(Shown(3), (std::vector<std::string>{"entry 0", " entry 1", " entry 2"}));
    for (int e = 0; e < 4; ++e) EXPECT_EQ(log.Flags(e), 0u);
}

TEST_F(TitleListTest, OnlyMessagesTakeTheReplyMarkAndStoredMarksStay) {
    for (uint16_t kind = Login; kind <= LoginNotice; ++kind) {
        SCOPED_TRACE(kind);
        const bool message = kind >= ForumMessage && kind <= BulletinMessage;
        ResetBrowser();
        TestMap log(Numbered({kind, kind}));
        log.words[2] |= EntryFlag::ReplyMark;  // a mark an older run left on entry 2
        FakeKeys({CmdDown, CmdReplyMark, CmdBangMark, CmdDown, CmdReplyMark, CmdAtMark});
        Run(log, 0);
        EXPECT_EQ(log.Flags(1), (message ? EntryFlag::ReplyMark : 0u) | EntryFlag::BangMark);
        EXPECT_EQ(log.Flags(2), (message ? 0u : EntryFlag::ReplyMark) | EntryFlag::AtMark);
        EXPECT_EQ(Fake.beeps, message ? 0 : 2);
    }
}

TEST_F(TitleListTest, MarkOnEntryCountChangesNothing) {
    TestMap log(Numbered({ForumMessage}));
    uint32_t before[2] = {log.words[0], log.words[1]};
    FakeKeys({CmdReplyMark, CmdBangMark, CmdAtMark});
    Run(log, 2);
    EXPECT_EQ(log.words[0], before[0]);
    EXPECT_EQ(log.words[1], before[1]);
    EXPECT_EQ(FakeShownText(0), "[EOF]");
    EXPECT_EQ(HighlightedRow(), 0);
    EXPECT_EQ(Fake.beeps, 1);
}

TEST_F(TitleListTest, RedrawDropsOneKeyTypedWhileASliceIsDrawn) {
    TestMap log(Numbered(Headers(100)));
    // The first page takes 26 events; the page down's first slice ends at 34.
    FakeKeys({CmdPageDown});
    FakeKeyArriving(CmdDown, 30);
    FakeKeys({CmdDown});
    EXPECT_EQ(Run(log, 0), 26);  // one CmdDown dropped, one carried out
    EXPECT_EQ(HighlightedRow(), 1);
    EXPECT_EQ(FakeShownText(24), "entry 49");
}

TEST_F(TitleListTest, ReturnFromTheContentsViewPutsItsEntryOnTopInNormalMode) {
    TestMap log(Numbered(OutlineKinds(10)));
    FakeKeys({CmdOutline, CmdDown, CmdOpen, CmdNextEntry, CmdNextEntry, CmdLeave});
    EXPECT_EQ(Run(log, 0), 5);
    EXPECT_EQ(TheBrowser.list.outline, 0);
    EXPECT_EQ(TheBrowser.list.barRow, 0);
    EXPECT_EQ(FakeShownText(0), "-entry 5");  // read on the way
    EXPECT_EQ(FakeShownText(1), "entry 6");
    EXPECT_EQ(HighlightedRow(), 0);
    EXPECT_EQ(log.Flags(3), EntryFlag::Read);
}

TEST_F(TitleListTest, ScreensOfOneAndTwoRowsStillDrawAndStep) {
    for (int rows : {1, 2}) {
        SCOPED_TRACE(rows);
        ResetBrowser(rows);
        TestMap log(Numbered(Headers(5)));
        FakeKeys({CmdDown, CmdDown, CmdDown, CmdPageDown, CmdUp, CmdPageUp});
        EXPECT_EQ(Run(log, 0), 2);
        EXPECT_EQ(HighlightedRow(), 0);
        EXPECT_EQ(FakeShownText(0), "entry 2");
        EXPECT_EQ(FakeShownText(rows - 1), rows == 1 ? "entry 2" : "entry 3");
    }
}

}  // namespace
