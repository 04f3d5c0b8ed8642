// Screen output: rows of text and the highlight bar into the screen image,
// and the pushes that bring the display up to date.
//
// Two per-row tables remember how much of each row may differ between the
// image and the display, so a refresh pushes only the leftmost cells of a row
// that can have changed: max(ShownExtent, WrittenExtent) cells.
#pragma once
#include <cstdint>

#include "platform/terminal.h"

constexpr uint8_t NormalAttr = 0x0F;     ///< normal text
constexpr uint8_t HighlightAttr = 0xF0;  ///< the highlight bar (reverse video)

/// Leading cells of each row the display may still show from earlier output.
extern uint8_t ShownExtent[MaxScreenRows];
/// Leading cells of each row that hold its present content in the image.
extern uint8_t WrittenExtent[MaxScreenRows];
/// The 1-based row the next WriteRow writes; callers set it. Wider than a
/// byte so that row 256 of a 256-row screen can be named.
extern uint16_t OutputRow;

/// Every ShownExtent to 80, every WrittenExtent to 0 (start-up).
void ResetScreenTables();
/// Writes up to 80 bytes of `text` into row OutputRow - 1, spaces after it.
void WriteRow(const char* text);
/// Sets the attribute of all 80 cells of `row` to HighlightAttr or NormalAttr.
void SetRowHighlight(int16_t row, bool on);
/// Pushes rows first to end - 1, each by the larger of its two extents.
void RefreshRows(int16_t first, int16_t end);
/// The whole screen moves up one row; the bottom row becomes blank.
void ScrollUpOneRow();
/// The whole screen moves down one row; the top row becomes blank.
void ScrollDownOneRow();
/// Copies WrittenExtent to ShownExtent for every row of the screen.
void SettleExtents();
