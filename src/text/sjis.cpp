// The Shift-JIS byte class table; see sjis.h.
#include "text/sjis.h"

namespace {

// Sorts each of the 256 byte values into class bits by range and lays them out as the table that
// LeadByte reads. A byte may carry two bits: 0x83 can begin a character or be the second byte of
// one, so a scan has to know from the bytes before it which of the two it is.
constexpr uint8_t ClassOf(int b) {
    if (b >= 0x40 && b <= 0x7E) return TrailByteClass;
    if (b == 0x80 || b == 0xA0) return TrailByteClass;
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) return LeadByteClass | TrailByteClass;
    if (b >= 0xA1 && b <= 0xA5) return HalfKatakanaPunct | TrailByteClass;
    if (b >= 0xA6 && b <= 0xDF) return HalfKatakana | TrailByteClass;
    return 0;
}

}  // namespace

// Each ROW gives 16 entries, so an entry's index is its byte value.
const uint8_t ByteClass[256] = {
#define ROW(base)                                                                                  \
    ClassOf(base + 0), ClassOf(base + 1), ClassOf(base + 2), ClassOf(base + 3), ClassOf(base + 4), \
        ClassOf(base + 5), ClassOf(base + 6), ClassOf(base + 7), ClassOf(base + 8),                \
        ClassOf(base + 9), ClassOf(base + 10), ClassOf(base + 11), ClassOf(base + 12),             \
        ClassOf(base + 13), ClassOf(base + 14), ClassOf(base + 15)
    ROW(0x00), ROW(0x10), ROW(0x20), ROW(0x30), ROW(0x40), ROW(0x50), ROW(0x60), ROW(0x70),
    ROW(0x80), ROW(0x90), ROW(0xA0), ROW(0xB0), ROW(0xC0), ROW(0xD0), ROW(0xE0), ROW(0xF0),
#undef ROW
};
