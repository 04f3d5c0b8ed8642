// The line reader; see line_reader.h for what a line is.
//
// Bytes come through getc_unlocked: the program has one thread, and the
// stream's lock taken for every byte cost more than all the analysis does
// with the lines.
#include "logstore/line_reader.h"

// Cuts a byte stream into cleaned lines of at most LineWidth bytes and keeps count of the bytes
// each one used up. ReadLine drops or applies control bytes as they come and keeps double-byte
// characters whole. The count is added to ReadPosition, which is shared and only ever grows here,
// so a caller who wants one line's size must zero it first.
uint32_t ReadPosition = 0;

namespace {

// Classes are bits because ranges overlap: 0x81 can lead or trail, so only its place in the text
// tells which it is.
constexpr uint8_t ClassOf(int b) {
    if (b >= 0x40 && b <= 0x7E) return TrailByteClass;
    if (b == 0x80 || b == 0xA0) return TrailByteClass;
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) return LeadByteClass | TrailByteClass;
    if (b >= 0xA1 && b <= 0xA5) return HalfKatakanaPunct | TrailByteClass;
    if (b >= 0xA6 && b <= 0xDF) return HalfKatakana | TrailByteClass;
    return 0;
}

constexpr int Backspace = 0x08;
constexpr int Tab = 0x09;
constexpr int LineFeed = 0x0A;
constexpr int CarriageReturn = 0x0D;

// The bytes gathered so far are given up, and ReadPosition does not move.
int16_t EndOfFile(char* line) {
    line[0] = '\0';
    return -1;
}

}  // namespace

const uint8_t ByteClass[256] = {
#define ROW(base)                                                                           \
    ClassOf(base + 0), ClassOf(base + 1), ClassOf(base + 2), ClassOf(base + 3),             \
        ClassOf(base + 4), ClassOf(base + 5), ClassOf(base + 6), ClassOf(base + 7),         \
        ClassOf(base + 8), ClassOf(base + 9), ClassOf(base + 10), ClassOf(base + 11),       \
        ClassOf(base + 12), ClassOf(base + 13), ClassOf(base + 14), ClassOf(base + 15)
    ROW(0x00), ROW(0x10), ROW(0x20), ROW(0x30), ROW(0x40), ROW(0x50), ROW(0x60), ROW(0x70),
    ROW(0x80), ROW(0x90), ROW(0xA0), ROW(0xB0), ROW(0xC0), ROW(0xD0), ROW(0xE0), ROW(0xF0),
#undef ROW
};

int16_t ReadLine(FILE* stream, char* line) {
    int n = 0;
    uint32_t taken = 0;
    for (;;) {
        // Tested before reading, so a line end right after a full line stays in the stream and the
        // next call returns 0.
        if (n == LineWidth) break;
        int c = getc_unlocked(stream);
        if (c == EOF) return EndOfFile(line);
        ++taken;
        if (c == LineFeed) break;
        if (c == CarriageReturn) {
            int next = getc_unlocked(stream);
            if (next == EOF) return EndOfFile(line);
            if (next == LineFeed)
                ++taken;
            else
                ungetc(next, stream);
            break;
        }
        if (LeadByte(static_cast<uint8_t>(c))) {
            // Two bytes no longer fit, so the lead byte goes back uncounted and opens the next
            // line.
            if (n == LineWidth - 1) {
                ungetc(c, stream);
                --taken;
                break;
            }
            int second = getc_unlocked(stream);
            if (second == EOF) return EndOfFile(line);
            ++taken;
            line[n++] = static_cast<char>(c);
            line[n++] = static_cast<char>(second);
            continue;
        }
        if (c == Backspace) {
            if (n > 0) --n;
            continue;
        }
        if (c < 0x20 && c != Tab) continue;
        line[n++] = static_cast<char>(c);
    }
    line[n] = '\0';
    // Counts file bytes, not kept ones: a, backspace, b, LF gives length 1 but adds 4.
    ReadPosition += taken;
    return static_cast<int16_t>(n);
}
