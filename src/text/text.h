// Small routines on zero-terminated Shift-JIS byte strings, shared by the
// readers of the log, the settings and the drafts. Columns and lengths count
// bytes; nothing here converts a character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

/// Reads a decimal number at `text`: C white space skipped, one sign, then
/// digits up to the first other byte; no digits give 0. The digits gather in
/// unsigned 32-bit arithmetic (wrapping), taken as signed at the end. Inline:
/// the recognisers read several numbers of every header the analysis takes.
inline int32_t ReadNumber(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

/// Copies bytes while they are above 0x20, then the terminator; gives the
/// position in `source` where copying stopped. The destination must be large
/// enough for the word (see CopyWordBounded).
const char* CopyWord(char* destination, const char* source);

/// CopyWord that stores at most `capacity` - 1 bytes, never half of a
/// Shift-JIS double-byte character; the rest of the word is passed over.
/// Gives the position where the word ends in `source`.
const char* CopyWordBounded(char* destination, size_t capacity, const char* source);

/// Copies `source` cut to `capacity` - 1 bytes, never splitting a Shift-JIS
/// double-byte character; always terminates the destination.
void CopyText(char* destination, size_t capacity, const char* source);

/// Appends `source` to the text in `destination` as CopyText would.
void AppendText(char* destination, size_t capacity, const char* source);

/// True when `text` begins with the bytes of `prefix` (case counts). A byte
/// loop rather than strncmp: most texts differ at their first byte.
inline bool StartsWith(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++prefix, ++text)
        if (*text != *prefix) return false;
    return true;
}

/// ASCII character classes; bytes above 0x7F are in none of them.
constexpr bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }
inline bool IsCapital(uint8_t byte) { return byte >= 'A' && byte <= 'Z'; }
inline bool IsLetter(uint8_t byte) { return IsCapital(byte) || (byte >= 'a' && byte <= 'z'); }
inline bool IsHexDigit(uint8_t byte) {
    return IsDigit(byte) || (byte >= 'A' && byte <= 'F') || (byte >= 'a' && byte <= 'f');
}
/// A byte that belongs to a word: anything above the space.
inline bool IsWordByte(uint8_t byte) { return byte > 0x20; }

/// ASCII upper case of a byte; other bytes unchanged.
inline uint8_t UpperAscii(uint8_t byte) { return byte >= 'a' && byte <= 'z' ? byte - 0x20 : byte; }

/// True when the first `length` bytes of `a` and `b` are equal, ASCII letters
/// compared without regard to case; a terminator in either ends the match as
/// unequal unless both end together within `length`.
bool EqualIgnoringCase(const char* a, const char* b, size_t length);
