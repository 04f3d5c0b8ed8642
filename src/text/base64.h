// Base64 (the standard alphabet, with padding) for text of any length that
// comes a piece at a time: the copy to the terminal's clipboard and the
// encoded words of mail headers.
//
// The encoder keeps the one or two bytes that do not yet make a group of
// three between pieces, so the pieces may be cut anywhere and the result is
// that of the whole text encoded at once.
#pragma once
#include <cstddef>
#include <cstdint>

/// The bytes an encoding holds back until a group of three is whole.
struct Base64 {
    uint8_t held[2];  ///< bytes of an unfinished group
    int count;        ///< how many of them, 0 to 2
};

/// Characters Base64Add may write for `length` bytes.
constexpr size_t Base64Capacity(size_t length) { return (length + 2) / 3 * 4; }

/// Encodes `length` bytes of `bytes` after what `state` holds into `out`
/// (room for Base64Capacity(length) characters, not terminated); gives the
/// characters written.
size_t Base64Add(Base64& state, const uint8_t* bytes, size_t length, char* out);
/// Ends the encoding: the last group with its padding into `out` (room for
/// 4); gives the characters written. `state` is then empty.
size_t Base64End(Base64& state, char* out);
