// The screen image's own line operations, shared by every terminal: the real
// one moves the screen image with its display, the test fake moves its recorded
// display the same way, so both keep the image exactly as a scroll leaves it.
#pragma once
#include <cstdint>

/// Sets row `row` of `image` to spaces in normal text.
void BlankImageRow(uint8_t* image, int row);
/// Moves rows 1 to `rows` - 1 of `image` up by one and blanks the bottom row.
void ShiftImageUp(uint8_t* image, int rows);
/// Moves rows 0 to `rows` - 2 of `image` down by one and blanks the top row.
void ShiftImageDown(uint8_t* image, int rows);
