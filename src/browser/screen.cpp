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

uint8_t ShownExtent[MaxScreenRows];
uint8_t WrittenExtent[MaxScreenRows];
uint16_t OutputRow;

namespace {

bool OnScreen(int row) { return row >= 0 && row < ScreenRows; }

uint8_t* RowCells(int row) { return ScreenBuffer + row * RowBytes; }

}  // namespace

void ResetScreenTables() {
    memset(ShownExtent, ScreenColumns, sizeof ShownExtent);
    memset(WrittenExtent, 0, sizeof WrittenExtent);
}

void WriteRow(const char* text) {
    int row = OutputRow - 1;
    if (!OnScreen(row)) return;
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
    WrittenExtent[row] = static_cast<uint8_t>(length);
}

void SetRowHighlight(int16_t row, bool on) {
    if (!OnScreen(row)) return;
    uint8_t* cells = RowCells(row);
    for (int column = 0; column < ScreenColumns; ++column)
        cells[2 * column + 1] = on ? HighlightAttr : NormalAttr;
    WrittenExtent[row] = ScreenColumns;
}

void RefreshRows(int16_t first, int16_t end) {
    for (int row = first < 0 ? 0 : first; row < end && row < ScreenRows; ++row) {
        int cells = ShownExtent[row] > WrittenExtent[row] ? ShownExtent[row] : WrittenExtent[row];
        PushCells(row, cells);
        ShownExtent[row] = WrittenExtent[row];
    }
}

void ScrollUpOneRow() {
    DeleteTopLine();
    int last = ScreenRows - 1;
    memmove(ShownExtent, ShownExtent + 1, static_cast<size_t>(last));
    memmove(WrittenExtent, WrittenExtent + 1, static_cast<size_t>(last));
    ShownExtent[last] = 0;
    WrittenExtent[last] = 0;
}

void ScrollDownOneRow() {
    InsertTopLine();
    size_t moved = static_cast<size_t>(ScreenRows - 1);
    memmove(ShownExtent + 1, ShownExtent, moved);
    memmove(WrittenExtent + 1, WrittenExtent, moved);
    ShownExtent[0] = 0;
    WrittenExtent[0] = 0;
}

void SettleExtents() { memcpy(ShownExtent, WrittenExtent, static_cast<size_t>(ScreenRows)); }
