// Line operations on a screen image; see screen_image.h.
#include "platform/screen_image.h"

#include <cstring>

#include "platform/terminal.h"

Screen TheScreen = {{}, 25, ScreenColumns, false};

namespace {
/// The attribute of a blank cell: normal text.
constexpr uint8_t BlankAttr = 0x0F;
}  // namespace

void BlankImageRow(uint8_t* image, int row) {
    uint8_t* cells = image + row * RowBytes;
    for (int c = 0; c < ScreenColumns; ++c) {
        cells[2 * c] = ' ';
        cells[2 * c + 1] = BlankAttr;
    }
}

void ShiftImageUp(uint8_t* image, int rows) {
    if (rows <= 0) return;
    memmove(image, image + RowBytes, static_cast<size_t>(rows - 1) * RowBytes);
    BlankImageRow(image, rows - 1);
}

void ShiftImageDown(uint8_t* image, int rows) {
    if (rows <= 0) return;
    memmove(image + RowBytes, image, static_cast<size_t>(rows - 1) * RowBytes);
    BlankImageRow(image, 0);
}
