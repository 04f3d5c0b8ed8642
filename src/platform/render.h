// Rendering: cells of the screen image turned into what the display is sent.
//
// The image holds Shift-JIS bytes, two cells for a double-byte character,
// one for ASCII and half-width katakana. A Linux terminal takes text in the
// locale's character set and gives each character its own width, which for
// many double-byte characters (box drawing, Greek, Cyrillic, user-defined
// ones) is a single column. So the conversion is done one character at a
// time and the piece it gives is padded to the character's cells: columns on
// the display are always the columns of the image. A terminal set to draw
// the ambiguous-width characters two cells wide (TheScreen.ambiguousWide)
// gets them unpadded, marked so that the terminal code can place them itself:
// the screen library counts them as one cell, as the locale does. The conversion runs only
// on the way to the display; the image itself is never converted. This is
// pure logic over the C library's locale and iconv, so it is tested without
// a terminal.
#pragma once
#include <cstdint>

#include "platform/terminal.h"

/// One character on its way to the display.
struct RenderPiece {
    uint8_t column;  ///< the first cell it covers, 0 to 79
    uint8_t width;   ///< the cells it covers, 1 or 2; also its width on the display
    uint8_t attr;    ///< the attribute byte of its first cell
    bool ambiguous;  ///< two cells on the display, one by the locale's count (wide terminals only)
    char text[8];    ///< the character in the display's set, zero-terminated
};

/// The pieces of one row, left to right, without gaps.
struct RenderedRow {
    int count;                          ///< pieces in use
    RenderPiece pieces[ScreenColumns];  ///< the pieces
};

/// Sets LC_CTYPE from the environment, or to UTF-8 when the environment's
/// character set cannot show Japanese; the display's set is then the locale's.
void PrepareDisplayLocale();

/// `count` cells of `row` (80 cells of character and attribute bytes), widened
/// by one when they would end on the first byte of a double-byte character.
int WholeCharacterCount(const uint8_t* row, int count);

/// Renders cells 0 to WholeCharacterCount(row, count) - 1 of `row` in the
/// current locale's character set.
void RenderRow(const uint8_t* row, int count, RenderedRow* out);
