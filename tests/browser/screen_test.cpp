// Screen output: what reaches the display, and how many cells each push sends.
#include "browser/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_terminal.h"

namespace {

// Checks how rows travel from the screen image to the display and what each push costs in cells.
// Writing or highlighting changes the image and a row's written extent; a refresh of a half-open
// row range then pushes the larger of the written and the shown extent and makes the shown one
// equal to the written one. SetUp resets the fake terminal before the screen tables, and tests
// that want another height repeat both calls in that order.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReset(25);
        ResetScreenTables();
    }
    static void Write(int row, const std::string& text) { WriteRow(row, text.c_str()); }
    // The cell counts of the pushes recorded since event `from`, as (row, cells).
    static std::vector<std::pair<int, int>> PushesSince(size_t from) {
        std::vector<std::pair<int, int>> pushes;
        for (size_t i = from; i < Fake.events.size(); ++i)
            if (Fake.events[i].kind == DisplayEvent::Push)
                pushes.emplace_back(Fake.events[i].row, Fake.events[i].count);
        return pushes;
    }
};

// After a reset a row counts as 80 cells shown, so even empty text goes out whole. In the second
// round row 0 needs max(3, 5) = 5 cells: "abc" and two blanks over the old "rt".
TEST_F(ScreenTest, FirstRefreshPushesWholeRowsThenOnlyWhatCanDiffer) {
    Write(0, "short");
    Write(1, "");
    RefreshRows(0, 2);
    EXPECT_EQ(PushesSince(0), (std::vector<std::pair<int, int>>{{0, 80}, {1, 80}}));
    EXPECT_EQ(FakeShownText(0), "short");

    // Now the display shows 5 and 0 cells of text: a count of 0 goes out as it is.
    size_t mark = Fake.events.size();
    Write(0, "abc");
    Write(1, "");
    RefreshRows(0, 2);
    EXPECT_EQ(PushesSince(mark), (std::vector<std::pair<int, int>>{{0, 5}, {1, 0}}));
    EXPECT_EQ(FakeShownText(0), "abc");
}

TEST_F(ScreenTest, ShorterTextPushesTheOldLengthSoNoTailRemains) {
    Write(3, std::string(80, 'x'));
    RefreshRows(3, 4);
    size_t mark = Fake.events.size();
    Write(3, "0123456789");
    RefreshRows(3, 4);
    EXPECT_EQ(PushesSince(mark), (std::vector<std::pair<int, int>>{{3, 80}}));
    EXPECT_EQ(FakeDisplayRow(3), "0123456789" + std::string(70, ' '));
    // The push covered the old tail, so from here on only the 10 new cells count as shown.
    EXPECT_EQ(TheViewScreen.shownExtent[3], 10);
}

TEST_F(ScreenTest, LongTextIsCutAtEightyColumns) {
    // 82 bytes: the 79 a's leave one column, which "b" takes, and "cd" is dropped.
    Write(0, std::string(79, 'a') + "bcd");
    EXPECT_EQ(TheViewScreen.writtenExtent[0], 80);
    EXPECT_EQ(FakeImageRow(0), std::string(79, 'a') + "b");
    Write(1, "");
    EXPECT_EQ(TheViewScreen.writtenExtent[1], 0);
    EXPECT_EQ(FakeImageRow(1), std::string(80, ' '));
    // Row 1 starts RowBytes into the image. A cell is a character byte followed by its attribute
    // byte, hence the odd offset.
    for (int column = 0; column < 80; ++column)
        EXPECT_EQ(TheScreen.image[RowBytes + 2 * column + 1], NormalAttr);
}

TEST_F(ScreenTest, HighlightChangesAttributesOnlyAndIsPushedWhole) {
    Write(2, "bar");
    RefreshRows(2, 3);
    SetRowHighlight(2, true);
    // The extent has to grow from 3 to 80, or the refresh would send 3 cells and the bar would end
    // behind "bar".
    EXPECT_EQ(TheViewScreen.writtenExtent[2], 80);
    size_t mark = Fake.events.size();
    RefreshRows(2, 3);
    EXPECT_EQ(PushesSince(mark), (std::vector<std::pair<int, int>>{{2, 80}}));
    EXPECT_EQ(FakeShownText(2), "bar");
    EXPECT_EQ(FakeDisplayAttr(2, 0), HighlightAttr);
    EXPECT_EQ(FakeDisplayAttr(2, 79), HighlightAttr);

    // The highlighted push left 80 cells shown, so this refresh reaches column 79 and clears the
    // bar there too.
    SetRowHighlight(2, false);
    RefreshRows(2, 3);
    EXPECT_EQ(FakeShownText(2), "bar");
    EXPECT_EQ(FakeDisplayAttr(2, 1), NormalAttr);
    EXPECT_EQ(FakeDisplayAttr(2, 79), NormalAttr);
}

TEST_F(ScreenTest, ScrollsShiftBothExtentTablesWithTheRows) {
    // Row r gets r + 1 letters, so an extent tells which row it came from.
    for (int row = 0; row < 25; ++row) Write(row, std::string(static_cast<size_t>(row + 1), 'r'));
    RefreshRows(0, 25);
    Write(24, "new");  // written, not yet pushed: 3 against 25 shown

    // The pair of row 24, 25 shown and 3 written, must move to row 23 together; a later refresh
    // there then still covers the 25 old cells.
    ScrollUpOneRow();
    EXPECT_EQ(Fake.events.back().kind, DisplayEvent::DeleteTop);
    EXPECT_EQ(TheViewScreen.shownExtent[0], 2);
    EXPECT_EQ(TheViewScreen.shownExtent[23], 25);
    EXPECT_EQ(TheViewScreen.writtenExtent[23], 3);
    EXPECT_EQ(TheViewScreen.shownExtent[24], 0);
    EXPECT_EQ(TheViewScreen.writtenExtent[24], 0);
    EXPECT_EQ(FakeShownText(0), "rr");

    ScrollDownOneRow();
    EXPECT_EQ(Fake.events.back().kind, DisplayEvent::InsertTop);
    EXPECT_EQ(TheViewScreen.shownExtent[0], 0);
    EXPECT_EQ(TheViewScreen.writtenExtent[0], 0);
    EXPECT_EQ(TheViewScreen.shownExtent[1], 2);
    EXPECT_EQ(TheViewScreen.writtenExtent[24], 3);
    EXPECT_EQ(FakeShownText(0), "");
}

TEST_F(ScreenTest, RowsOffTheScreenAreIgnored) {
    // With one row only index 0 is valid. The refresh range from -1 to 2 is clipped to that row,
    // not refused.
    FakeReset(1);
    ResetScreenTables();
    Write(1, "beyond");
    SetRowHighlight(-1, true);
    SetRowHighlight(1, true);
    RefreshRows(-1, 2);
    EXPECT_EQ(PushesSince(0), (std::vector<std::pair<int, int>>{{0, 80}}));
    EXPECT_EQ(TheViewScreen.writtenExtent[1], 0);
    EXPECT_EQ(FakeImageRow(1), std::string(80, ' '));
}

TEST_F(ScreenTest, TheLastRowOfTheTallestScreenCanBeWritten) {
    FakeReset(MaxScreenRows);
    ResetScreenTables();
    Write(MaxScreenRows - 1, "bottom");
    RefreshRows(MaxScreenRows - 1, MaxScreenRows);
    EXPECT_EQ(FakeShownText(MaxScreenRows - 1), "bottom");
    EXPECT_EQ(FakeShownText(0), "");
}

TEST_F(ScreenTest, SettleExtentsMakesBothTablesAgree) {
    Write(0, "text");
    SetRowHighlight(1, true);
    // No refresh has run, so row 0 still counts as 80 cells shown; settling takes over its written
    // extent, 4.
    SettleExtents();
    EXPECT_EQ(TheViewScreen.shownExtent[0], 4);
    EXPECT_EQ(TheViewScreen.shownExtent[1], 80);
    EXPECT_EQ(TheViewScreen.shownExtent[25], 80);  // rows below the screen keep their start value
}

}  // namespace
