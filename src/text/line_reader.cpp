// The line reader; see line_reader.h for what a line is.
//
// Bytes come through getc_unlocked: the program has one thread, and the
// stream's lock taken for every byte cost more than all the analysis does
// with the lines.
#include "text/line_reader.h"

uint32_t ReadPosition = 0;

namespace {

constexpr int Backspace = 0x08;
constexpr int Tab = 0x09;
constexpr int LineFeed = 0x0A;
constexpr int CarriageReturn = 0x0D;

int16_t EndOfFile(char* line) {
    line[0] = '\0';
    return -1;
}

}  // namespace

int16_t ReadLine(FILE* stream, char* line) {
    int n = 0;
    uint32_t taken = 0;
    for (;;) {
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
    ReadPosition += taken;
    return static_cast<int16_t>(n);
}
