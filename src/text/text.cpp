// Byte-string helpers; see text.h.
#include "text/text.h"

#include <cstring>

#include "text/sjis.h"

// Copies, appends and compares zero-terminated byte strings. The routines that take a capacity
// store a double-byte character whole or not at all, and CopyText is an append to an emptied
// destination, so both cut by one rule.
const char* CopyWord(char* destination, const char* source) {
    while (IsWordByte(*source)) *destination++ = *source++;
    *destination = '\0';
    return source;
}

const char* CopyWordBounded(char* destination, size_t capacity, const char* source) {
    size_t n = 0;
    bool full = false;
    while (IsWordByte(*source)) {
        // A character's second byte is below 0x40 only in a damaged text; it
        // then ends the word as CopyWord would end it.
        size_t width = LeadByte(static_cast<uint8_t>(*source)) && IsWordByte(source[1]) ? 2 : 1;
        // Once set, `full` stays set, so a narrower character after the cut is not stored: with
        // capacity 4, "ab", a double-byte character and "c" give "ab", not "abc".
        full = full || n + width >= capacity;
        for (size_t k = 0; k < width; ++k, ++source)
            if (!full) destination[n++] = *source;
    }
    if (capacity > 0) destination[n] = '\0';
    return source;
}

void AppendText(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) return;
    // The bound keeps n at most capacity - 1, so the terminator fits even when the destination
    // held none.
    size_t n = strnlen(destination, capacity - 1);
    while (*source != '\0') {
        size_t width = LeadByte(static_cast<uint8_t>(*source)) && source[1] != '\0' ? 2 : 1;
        if (n + width >= capacity) break;
        for (size_t k = 0; k < width; ++k) destination[n++] = *source++;
    }
    destination[n] = '\0';
}

void CopyText(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) return;
    destination[0] = '\0';
    AppendText(destination, capacity, source);
}

bool EqualIgnoringCase(const char* a, const char* b, size_t length) {
    for (size_t k = 0; k < length; ++k) {
        uint8_t x = UpperAscii(static_cast<uint8_t>(a[k]));
        uint8_t y = UpperAscii(static_cast<uint8_t>(b[k]));
        if (x != y) return false;
        // Both bytes are zero here, so nothing behind the terminators is read.
        if (x == '\0') return true;
    }
    return true;
}
