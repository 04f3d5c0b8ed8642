// The line reader as it was first written, a byte at a time through
// getc_unlocked and ungetc: the reference the differential tests hold the
// block reader to. Kept here, byte for byte in its rules, so that any change
// of the fast reader's results shows up as a difference.
#pragma once
#include <cstdint>
#include <cstdio>

#include "text/line_reader.h"

namespace reference {

/// The old ReadLine: same contract, same ReadPosition counting (`position`).
inline int16_t ReadLineByteAtATime(FILE* stream, char* line, uint32_t& position) {
    int n = 0;
    uint32_t taken = 0;
    for (;;) {
        if (n == LineWidth) break;
        int c = getc_unlocked(stream);
        if (c == EOF) {
            line[0] = '\0';
            return -1;
        }
        ++taken;
        if (c == 0x0A) break;
        if (c == 0x0D) {
            int next = getc_unlocked(stream);
            if (next == EOF) {
                line[0] = '\0';
                return -1;
            }
            if (next == 0x0A)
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
            if (second == EOF) {
                line[0] = '\0';
                return -1;
            }
            ++taken;
            line[n++] = static_cast<char>(c);
            line[n++] = static_cast<char>(second);
            continue;
        }
        if (c == 0x08) {
            if (n > 0) --n;
            continue;
        }
        if (c < 0x20 && c != 0x09) continue;
        line[n++] = static_cast<char>(c);
    }
    line[n] = '\0';
    position += taken;
    return static_cast<int16_t>(n);
}

}  // namespace reference
