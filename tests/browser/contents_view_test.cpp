// The contents view driven through the fake terminal: line and page steps,
// the moves between entries, marks, and entries far longer than the table of
// line starts.
#include "browser/contents_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/log_fixture.h"

namespace {

using namespace EntryKind;

// n lines "<name> 0" to "<name> n-1".
std::string NumberedLines(const std::string& name, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += name + " " + std::to_string(i) + "\r\n";
    return text;
}

// Entry 0 one line, entry 1 of `kind` with `lines` lines, entry 2 one line, EndOfLog.
std::vector<TestEntry> Around(uint16_t kind, int lines) {
    return {{None, NumberedLines("zero", 1)},
            {kind, NumberedLines("line", lines)},
            {RoomHeader, NumberedLines("two", 1)},
            {EndOfLog, ""}};
}

class ContentsViewTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBrowser(); }
    static int16_t Run(TestMap& log, int e) {
        FakeKeys({CmdLeave});
        return RunContentsView(log.map, static_cast<int16_t>(e));
    }
};

TEST_F(ContentsViewTest, AnEntryOnOnePageStepsToItsNeighbours) {
    struct Case {
        uint8_t command;   ///< the one command given on entry 1
        int16_t expected;  ///< the entry shown afterwards
    } cases[] = {{CmdDown, 2},   {CmdPageDown, 2},  {CmdNextEntry, 2}, {CmdUp, 0},
                 {CmdPageUp, 0}, {CmdPrevEntry, 0}, {0x7E, 1},         {CmdOpen, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        ResetBrowser();
        TestMap log(Around(RoomHeader, 3));
        FakeKeys({c.command});
        EXPECT_EQ(Run(log, 1), c.expected);
        EXPECT_EQ(FakeShownText(0), c.expected == 0   ? "zero 0"
                                    : c.expected == 2 ? "two 0"
                                                      : "line 0");
        EXPECT_EQ(FakeShownText(1), c.expected == 1 ? "line 1" : "");
    }
}

TEST_F(ContentsViewTest, BackToThePreviousEntryShowsItFromItsFirstLine) {
    TestMap log(Around(RoomHeader, 60));
    FakeKeys({CmdUp});
    EXPECT_EQ(Run(log, 2), 1);
    EXPECT_EQ(FakeShownText(0), "line 0");
    EXPECT_EQ(FakeShownText(24), "line 24");
}

TEST_F(ContentsViewTest, PageStepIsTheScreenLessTheOverlap) {
    struct Case {
        int16_t overlap;  ///< the PageOverlap setting
        int top;          ///< the first line shown after one page down
    } cases[] = {{1, 24}, {0, 25}, {5, 20}, {24, 1}, {25, 1}, {300, 1}, {-3, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap);
        ResetBrowser();
        TheSettings.PageOverlap = c.overlap;
        TestMap log(Around(RoomHeader, 100));
        FakeKeys({CmdPageDown});
        EXPECT_EQ(Run(log, 1), 1);
        EXPECT_EQ(FakeShownText(0), "line " + std::to_string(c.top));
        EXPECT_EQ(FakeShownText(24), "line " + std::to_string(c.top + 24));
    }
}

TEST_F(ContentsViewTest, ShortLastPageThenOnToTheNextEntry) {
    TestMap log(Around(RoomHeader, 60));
    FakeKeys({CmdPageDown, CmdPageDown});  // tops 24 and 48: lines 48 to 59, then blank
    EXPECT_EQ(Run(log, 1), 1);
    EXPECT_EQ(FakeShownText(0), "line 48");
    EXPECT_EQ(FakeShownText(11), "line 59");
    EXPECT_EQ(FakeShownText(12), "");
    EXPECT_EQ(FakeShownText(24), "");

    ResetBrowser();
    FakeKeys({CmdPageDown, CmdPageDown, CmdPageDown});
    EXPECT_EQ(Run(log, 1), 2);
    FakeKeys({CmdDown, CmdDown, CmdDown, CmdPageUp});  // down to top line 3, then back a page
    EXPECT_EQ(Run(log, 1), 1);
    EXPECT_EQ(FakeShownText(0), "line 0");
}

TEST_F(ContentsViewTest, ForumMessageIsNotPagedForOneLineBeyondTheKeptOnes) {
    struct Case {
        uint16_t kind;     ///< the entry's kind
        int lines;         ///< its lines
        int16_t expected;  ///< the entry shown after one page down
        const char* top;   ///< the text on its top row
    } cases[] = {
        {ForumMessage, 26, 2, "two 0"},    // lines 24 and 25: only one beyond the kept line
        {RoomHeader, 26, 1, "line 24"},    // other kinds show that page
        {ForumMessage, 27, 1, "line 24"},  // two lines beyond it are worth a page
        {ForumMessage, 25, 2, "two 0"},    // the first page was the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.lines);
        ResetBrowser();
        TestMap log(Around(c.kind, c.lines));
        FakeKeys({CmdPageDown});
        EXPECT_EQ(Run(log, 1), c.expected);
        EXPECT_EQ(FakeShownText(0), c.top);
        if (c.expected == 2) {
            EXPECT_EQ(FakeShownText(1), "");
        }
    }
}

TEST_F(ContentsViewTest, LineStepsScrollAndPushOneRow) {
    TestMap log(Around(RoomHeader, 30));
    FakeKeys({CmdDown, CmdDown});
    Run(log, 1);
    ASSERT_GE(Fake.events.size(), 2u);
    const DisplayEvent& scroll = Fake.events[Fake.events.size() - 2];
    EXPECT_EQ(scroll.kind, DisplayEvent::DeleteTop);
    EXPECT_EQ(Fake.events.back().kind, DisplayEvent::Push);
    EXPECT_EQ(Fake.events.back().row, 24);
    EXPECT_EQ(FakeShownText(0), "line 2");
    EXPECT_EQ(FakeShownText(24), "line 26");

    ResetBrowser();
    FakeKeys({CmdDown, CmdDown, CmdUp});
    Run(log, 1);
    EXPECT_EQ(Fake.events[Fake.events.size() - 2].kind, DisplayEvent::InsertTop);
    EXPECT_EQ(Fake.events.back().row, 0);
    EXPECT_EQ(FakeShownText(0), "line 1");
    EXPECT_EQ(FakeShownText(24), "line 25");
}

TEST_F(ContentsViewTest, LineStepBackFromAShortLastPageKeepsTheEnd) {
    TestMap log(Around(RoomHeader, 30));
    // Page down to lines 24 to 29, one line back: the end is still on the
    // screen, so the next line step goes on to the next entry.
    FakeKeys({CmdPageDown, CmdUp, CmdDown});
    EXPECT_EQ(Run(log, 1), 2);
    EXPECT_EQ(FakeShownText(0), "two 0");

    ResetBrowser();
    FakeKeys({CmdPageDown, CmdUp});
    EXPECT_EQ(Run(log, 1), 1);
    EXPECT_EQ(FakeShownText(0), "line 23");
    EXPECT_EQ(FakeShownText(6), "line 29");
    EXPECT_EQ(FakeShownText(7), "");

    // The page goes on where it is: a mark redraws it at the same top line,
    // and a page step on goes to the next entry.
    ResetBrowser();
    FakeKeys({CmdPageDown, CmdUp, CmdBangMark});
    EXPECT_EQ(Run(log, 1), 1);
    EXPECT_EQ(FakeShownText(0), "line 23");
    ResetBrowser();
    FakeKeys({CmdPageDown, CmdUp, CmdPageDown});
    EXPECT_EQ(Run(log, 1), 2);
    EXPECT_EQ(FakeShownText(0), "two 0");
}

TEST_F(ContentsViewTest, EndOfLogShowsOneEmptyLineAndStays) {
    TestMap log(Around(RoomHeader, 3));
    FakeKeys({CmdDown, CmdPageDown, CmdNextEntry});
    EXPECT_EQ(Run(log, 3), 3);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(FakeShownText(row), "");
}

TEST_F(ContentsViewTest, ShowingAnEntrySetsItsReadFlag) {
    TestMap log(Around(ForumMessage, 3));
    FakeKeys({CmdNextEntry});
    EXPECT_EQ(Run(log, 0), 1);
    EXPECT_EQ(log.Flags(0), EntryFlag::Read);
    EXPECT_EQ(log.Flags(1), EntryFlag::Read);
    EXPECT_EQ(log.Flags(2), 0u);
}

TEST_F(ContentsViewTest, PendingReplyHighlightsTheFirstLine) {
    TestMap log(Around(ForumMessage, 40));
    FakeKeys({CmdReplyMark});
    Run(log, 1);
    EXPECT_EQ(FakeDisplayAttr(0, 0), HighlightAttr);
    EXPECT_EQ(FakeDisplayAttr(1, 0), NormalAttr);
    EXPECT_EQ(log.Flags(1), EntryFlag::Read | EntryFlag::ReplyMark);

    ResetBrowser();
    FakeKeys({CmdDown, CmdUp});  // scrolled away and back, the line comes back highlighted
    Run(log, 1);
    EXPECT_EQ(FakeDisplayAttr(0, 79), HighlightAttr);
    EXPECT_EQ(FakeDisplayAttr(1, 0), NormalAttr);

    ResetBrowser();
    FakeKeys({CmdReplyMark});  // unmarked: the highlight goes
    Run(log, 1);
    EXPECT_EQ(FakeDisplayAttr(0, 0), NormalAttr);
    EXPECT_EQ(log.Flags(1), EntryFlag::Read);

    ResetBrowser();
    log.words[1] |= EntryFlag::ReplyMark | EntryFlag::Written;  // written: no longer pending
    Run(log, 1);
    EXPECT_EQ(FakeDisplayAttr(0, 0), NormalAttr);
}

TEST_F(ContentsViewTest, ReplyMarkOnAnEntryThatIsNoMessageOnlyBeeps) {
    for (uint16_t kind : {EntryKind::RoomHeader, EntryKind::Login, EntryKind::PostComment}) {
        SCOPED_TRACE(kind);
        ResetBrowser();
        TestMap log(Around(kind, 3));
        FakeKeys({CmdReplyMark, CmdBangMark});
        Run(log, 1);
        EXPECT_EQ(log.Flags(1), EntryFlag::Read | EntryFlag::BangMark);
        EXPECT_EQ(Fake.beeps, 1);
        EXPECT_EQ(FakeDisplayAttr(0, 0), NormalAttr);
    }
}

// The user's own sent mail cannot be answered: the mark beeps, and the view
// reads on as before.
TEST_F(ContentsViewTest, ReplyMarkOnTheUsersOwnSentMailOnlyBeeps) {
    std::string divider =
        "---/ Sent mail /---------------------/ 96/03/08 08:40 -------------------";
    TestMap log(std::vector<TestEntry>{{None, NumberedLines("zero", 1)},
                                       {MailMessage, divider + "\r\n" + NumberedLines("line", 40)},
                                       {EndOfLog, ""}});
    FakeKeys({CmdReplyMark, CmdDown});
    Run(log, 1);
    EXPECT_EQ(log.Flags(1), EntryFlag::Read);
    EXPECT_EQ(Fake.beeps, 1);
    EXPECT_EQ(FakeShownText(0), "line 0");
    EXPECT_EQ(FakeShownText(23), "line 23");
}

TEST_F(ContentsViewTest, MarkAtTheEndOfAnEntryShowsItFromTheStart) {
    TestMap log(Around(ForumMessage, 40));
    FakeKeys({CmdPageDown, CmdBangMark});
    Run(log, 1);
    EXPECT_EQ(FakeShownText(0), "line 0");
    EXPECT_EQ(log.Flags(1), EntryFlag::Read | EntryFlag::BangMark);

    ResetBrowser();
    FakeKeys({CmdDown, CmdAtMark, CmdClearMarks, CmdClearWritten});  // not at the end: same page
    Run(log, 1);
    EXPECT_EQ(FakeShownText(0), "line 1");
    EXPECT_EQ(log.Flags(1), EntryFlag::Read);
}

TEST_F(ContentsViewTest, LongLogLineTakesSeveralRows) {
    std::string longLine = std::string(80, 'a') + std::string(80, 'b') + "tail";
    TestMap log({{None, ""}, {RoomHeader, Lines({longLine, "next"})}, {EndOfLog, ""}});
    Run(log, 1);
    EXPECT_EQ(FakeShownText(0), std::string(80, 'a'));
    EXPECT_EQ(FakeShownText(1), std::string(80, 'b'));
    EXPECT_EQ(FakeShownText(2), "tail");
    EXPECT_EQ(FakeShownText(3), "next");
}

TEST_F(ContentsViewTest, EntryOfManyThousandLinesReadsToItsEndAndBack) {
    const int lines = 70000;  // beyond the line-start table and beyond 16 bits
    TestMap log(Around(RoomHeader, lines));
    int pages = (lines - 25) / 24 + 1;  // page downs to the last page
    Keys(CmdPageDown, pages);
    Run(log, 1);
    int lastTop = pages * 24;
    EXPECT_EQ(FakeShownText(0), "line " + std::to_string(lastTop));
    EXPECT_EQ(FakeShownText(lines - 1 - lastTop), "line " + std::to_string(lines - 1));

    // Line steps back and on, deep in the entry.
    ResetBrowser();
    Keys(CmdPageDown, pages);
    Keys(CmdPageUp, 1);
    Keys(CmdUp, 30);
    Keys(CmdDown, 5);
    Run(log, 1);
    int top = lastTop - 24 - 30 + 5;
    EXPECT_EQ(FakeShownText(0), "line " + std::to_string(top));
    EXPECT_EQ(FakeShownText(24), "line " + std::to_string(top + 24));

    // And back one page at a time to the start.
    ResetBrowser();
    Keys(CmdPageDown, pages);
    Keys(CmdPageUp, pages);
    EXPECT_EQ(Run(log, 1), 1);
    EXPECT_EQ(FakeShownText(0), "line 0");
    EXPECT_EQ(FakeShownText(24), "line 24");
}

TEST_F(ContentsViewTest, ScreensOfOneAndTwoRowsStillPageAndStep) {
    for (int rows : {1, 2}) {
        SCOPED_TRACE(rows);
        ResetBrowser(rows);
        TestMap log(Around(RoomHeader, 5));
        FakeKeys({CmdDown, CmdDown, CmdUp, CmdPageDown});
        EXPECT_EQ(Run(log, 1), 1);
        // One row: the overlap is cut to 0, a page is one line. Two rows: one line kept.
        EXPECT_EQ(FakeShownText(0), "line 2");
        EXPECT_EQ(FakeShownText(rows - 1), rows == 1 ? "line 2" : "line 3");
    }
}

}  // namespace
