// Screen output: rows of text and the highlight bar into the screen image,
// and the pushes that bring the display up to date.
//
// Two per-row tables remember how much of each row may differ between the
// image and the display, so a refresh pushes only the leftmost cells of a row
// that can have changed: the larger of its shown and written extents (see Screen).
#pragma once
#include <cstdint>

#include "platform/terminal.h"

constexpr uint8_t NormalAttr = 0x0F;     ///< normal text
constexpr uint8_t HighlightAttr = 0xF0;  ///< the highlight bar (reverse video)

/// Every shown extent to 80, every written extent to 0 (start-up).
void ResetScreenTables();
/// Writes up to 80 bytes of `text` into row `row` (0-based), spaces after it.
void WriteRow(int row, const char* text);
/// Sets the attribute of all 80 cells of `row` to HighlightAttr or NormalAttr.
void SetRowHighlight(int16_t row, bool on);
/// Pushes rows first to end - 1, each by the larger of its two extents.
void RefreshRows(int16_t first, int16_t end);
/// The whole screen moves up one row; the bottom row becomes blank.
void ScrollUpOneRow();
/// The whole screen moves down one row; the top row becomes blank.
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
