// Screen output: rows of text and the highlight bar into the screen image,
// and the pushes that bring the display up to date.
//
// The platform keeps the image and the window; the browser keeps how many of
// the window's rows its views use and, per row, how much may differ between
// the image and the display, so a refresh pushes only the leftmost cells of a
// row that can have changed: the larger of its shown and written extents.
#pragma once
#include <cstdint>

#include "platform/terminal.h"

constexpr uint8_t NormalAttr = 0x0F;     ///< normal text
constexpr uint8_t HighlightAttr = 0xF0;  ///< the highlight bar (reverse video)

/// The views' part of the screen. Only this layer writes it.
struct ViewScreen {
    int16_t rows;                          ///< rows the views use, 1 to the window's rows
    uint8_t shownExtent[MaxScreenRows];    ///< leading cells the display may show from before
    uint8_t writtenExtent[MaxScreenRows];  ///< leading cells that hold the row's present text
};

/// The views' screen of the run.
extern ViewScreen TheViewScreen;

/// Every shown extent to 80, every written extent to 0, and the views on
/// every row of the window (start-up).
void ResetScreenTables();
/// The views use the window's rows, one less while the status row is on
/// (a window of one row has no room for it).
void FitViewRows(bool statusRow);
/// The views use `rows` rows (1 to the window's): the help page takes them all.
void SetViewRows(int rows);
/// Writes up to 80 bytes of `text` into row `row` (0-based), spaces after it.
void WriteRow(int row, const char* text);
/// Sets the attribute of all 80 cells of `row` to HighlightAttr or NormalAttr.
void SetRowHighlight(int16_t row, bool on);
/// Turns cells `first` to `end` - 1 of `row` to the other attribute (a
/// search match stands out on a highlighted line too); the row's written
/// extent reaches at least `end`.
void ReverseCells(int16_t row, int first, int end);
/// Pushes rows first to end - 1, each by the larger of its two extents.
void RefreshRows(int16_t first, int16_t end);
/// The views' rows move up one row; the bottom row becomes blank.
void ScrollUpOneRow();
/// The views' rows move down one row; the top row becomes blank.
void ScrollDownOneRow();
/// Copies the written extents to the shown ones for every row of the screen.
void SettleExtents();
/// Writes `text` into the window's last row and pushes it, whether or not the
/// views use that row (the status row lives there while they do not).
void ShowBottomRow(const char* text);
/// Puts `cells` (RowBytes of character and attribute bytes, as the image
/// held them) back into the window's last row and pushes it.
void RestoreBottomRow(const uint8_t* cells);
/// The screen after its size changed or it was drawn over: image, display
/// and extents blank, ready for a view to be drawn whole.
void BlankScreen();
