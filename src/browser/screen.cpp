// Screen output: the browser's only way to the display.
//
// Rows are written into the screen image and pushed afterwards, each by the
// larger of the two extents, so a refresh sends only the leftmost cells that
// can differ from what the display shows. This relies on every row being
// written whole (text, then spaces), so the cells right of both extents are
// spaces on the display and in the image alike. Rows outside the screen are
// ignored rather than trusted, so a view on a screen of one or two rows can
// name its neighbour rows without writing past the tables.
#include "browser/screen.h"

#include <cstring>

ViewScreen TheViewScreen = {25, {}, {}};

namespace {

bool OnScreen(int row) { return row >= 0 && row < TheViewScreen.rows; }

uint8_t* RowCells(int row) { return TheScreen.image + row * RowBytes; }

// Writes a row of the window, whether the views use it or not.
void WriteCells(int row, const char* text) {
    uint8_t* cells = RowCells(row);
    int length = 0;
    while (length < ScreenColumns && text[length] != '\0') {
        cells[2 * length] = static_cast<uint8_t>(text[length]);
        cells[2 * length + 1] = NormalAttr;
        ++length;
    }
    for (int column = length; column < ScreenColumns; ++column) {
        cells[2 * column] = ' ';
        cells[2 * column + 1] = NormalAttr;
    }
    TheViewScreen.writtenExtent[row] = static_cast<uint8_t>(length);
}

void PushRow(int row) {
    int cells = TheViewScreen.shownExtent[row] > TheViewScreen.writtenExtent[row]
                    ? TheViewScreen.shownExtent[row]
                    : TheViewScreen.writtenExtent[row];
    PushCells(row, cells);
    TheViewScreen.shownExtent[row] = TheViewScreen.writtenExtent[row];
}

}  // namespace

void ResetScreenTables() {
    memset(TheViewScreen.shownExtent, ScreenColumns, sizeof TheViewScreen.shownExtent);
    memset(TheViewScreen.writtenExtent, 0, sizeof TheViewScreen.writtenExtent);
    SetViewRows(TheScreen.windowRows);
}

void FitViewRows(bool statusRow) {
    SetViewRows(TheScreen.windowRows - (statusRow && TheScreen.windowRows > 1 ? 1 : 0));
}

void SetViewRows(int rows) { TheViewScreen.rows = static_cast<int16_t>(rows < 1 ? 1 : rows); }

void WriteRow(int row, const char* text) {
    if (OnScreen(row)) WriteCells(row, text);
}

void SetRowHighlight(int16_t row, bool on) {
    if (!OnScreen(row)) return;
    uint8_t* cells = RowCells(row);
    for (int column = 0; column < ScreenColumns; ++column)
        cells[2 * column + 1] = on ? HighlightAttr : NormalAttr;
    TheViewScreen.writtenExtent[row] = ScreenColumns;
}

void ReverseCells(int16_t row, int first, int end) {
    if (!OnScreen(row)) return;
    uint8_t* cells = RowCells(row);
    for (int c = first < 0 ? 0 : first; c < end && c < ScreenColumns; ++c)
        cells[2 * c + 1] = cells[2 * c + 1] == HighlightAttr ? NormalAttr : HighlightAttr;
    if (end > TheViewScreen.writtenExtent[row])
        TheViewScreen.writtenExtent[row] =
            static_cast<uint8_t>(end < ScreenColumns ? end : ScreenColumns);
}

void RefreshRows(int16_t first, int16_t end) {
    for (int row = first < 0 ? 0 : first; row < end && row < TheViewScreen.rows; ++row)
        PushRow(row);
}

void ScrollUpOneRow() {
    DeleteTopLine(TheViewScreen.rows);
    int last = TheViewScreen.rows - 1;
    memmove(TheViewScreen.shownExtent, TheViewScreen.shownExtent + 1, static_cast<size_t>(last));
    memmove(TheViewScreen.writtenExtent, TheViewScreen.writtenExtent + 1,
            static_cast<size_t>(last));
    TheViewScreen.shownExtent[last] = 0;
    TheViewScreen.writtenExtent[last] = 0;
}

void ScrollDownOneRow() {
    InsertTopLine(TheViewScreen.rows);
    size_t moved = static_cast<size_t>(TheViewScreen.rows - 1);
    memmove(TheViewScreen.shownExtent + 1, TheViewScreen.shownExtent, moved);
    memmove(TheViewScreen.writtenExtent + 1, TheViewScreen.writtenExtent, moved);
    TheViewScreen.shownExtent[0] = 0;
    TheViewScreen.writtenExtent[0] = 0;
}

void SettleExtents() {
    memcpy(TheViewScreen.shownExtent, TheViewScreen.writtenExtent,
           static_cast<size_t>(TheViewScreen.rows));
}

void ShowBottomRow(const char* text) {
    int row = TheScreen.windowRows - 1;
    if (row < 0) return;
    WriteCells(row, text);
    PushRow(row);
}

void RestoreBottomRow(const uint8_t* cells) {
    int row = TheScreen.windowRows - 1;
    if (row < 0) return;
    memcpy(RowCells(row), cells, RowBytes);
    TheViewScreen.writtenExtent[row] = ScreenColumns;
    PushRow(row);
}

void BlankScreen() {
    ClearScreen();
    memset(TheViewScreen.shownExtent, 0, sizeof TheViewScreen.shownExtent);
    memset(TheViewScreen.writtenExtent, 0, sizeof TheViewScreen.writtenExtent);
}
