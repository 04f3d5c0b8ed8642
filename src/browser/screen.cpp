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

namespace {

bool OnScreen(int row) { return row >= 0 && row < TheScreen.rows; }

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
    TheScreen.writtenExtent[row] = static_cast<uint8_t>(length);
}

void PushRow(int row) {
    int cells = TheScreen.shownExtent[row] > TheScreen.writtenExtent[row]
                    ? TheScreen.shownExtent[row]
                    : TheScreen.writtenExtent[row];
    PushCells(row, cells);
    TheScreen.shownExtent[row] = TheScreen.writtenExtent[row];
}

}  // namespace

void ResetScreenTables() {
    memset(TheScreen.shownExtent, ScreenColumns, sizeof TheScreen.shownExtent);
    memset(TheScreen.writtenExtent, 0, sizeof TheScreen.writtenExtent);
}

void WriteRow(int row, const char* text) {
    if (OnScreen(row)) WriteCells(row, text);
}

void SetRowHighlight(int16_t row, bool on) {
    if (!OnScreen(row)) return;
    uint8_t* cells = RowCells(row);
    for (int column = 0; column < ScreenColumns; ++column)
        cells[2 * column + 1] = on ? HighlightAttr : NormalAttr;
    TheScreen.writtenExtent[row] = ScreenColumns;
}

void RefreshRows(int16_t first, int16_t end) {
    for (int row = first < 0 ? 0 : first; row < end && row < TheScreen.rows; ++row) PushRow(row);
}

void ScrollUpOneRow() {
    DeleteTopLine();
    int last = TheScreen.rows - 1;
    memmove(TheScreen.shownExtent, TheScreen.shownExtent + 1, static_cast<size_t>(last));
    memmove(TheScreen.writtenExtent, TheScreen.writtenExtent + 1, static_cast<size_t>(last));
    TheScreen.shownExtent[last] = 0;
    TheScreen.writtenExtent[last] = 0;
}

void ScrollDownOneRow() {
    InsertTopLine();
    size_t moved = static_cast<size_t>(TheScreen.rows - 1);
    memmove(TheScreen.shownExtent + 1, TheScreen.shownExtent, moved);
    memmove(TheScreen.writtenExtent + 1, TheScreen.writtenExtent, moved);
    TheScreen.shownExtent[0] = 0;
    TheScreen.writtenExtent[0] = 0;
}

void SettleExtents() {
    memcpy(TheScreen.shownExtent, TheScreen.writtenExtent, static_cast<size_t>(TheScreen.rows));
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
    TheScreen.writtenExtent[row] = ScreenColumns;
    PushRow(row);
}

void BlankScreen() {
    ClearScreen();
    memset(TheScreen.shownExtent, 0, sizeof TheScreen.shownExtent);
    memset(TheScreen.writtenExtent, 0, sizeof TheScreen.writtenExtent);
}
