// Search: finding a pattern in Shift-JIS text, in one line or streamed through
// a log file.
//
// A match starts on a character boundary of its line (never on a second
// byte), ASCII letters match in either case, and full-width letters and
// digits match their ASCII forms, so both sides are compared folded: every
// character is taken to its folded form (lower-case ASCII for letters and
// digits of either width, itself otherwise). A match never spans a line end.
//
// The stream search reads the file through one fixed buffer, so its memory
// does not grow with the log, and keeps no index. It looks for the forms the
// pattern's first character can take in the text (at most four: two cases,
// two full-width forms) with vector compares of a byte and the byte after it,
// 16 positions a step, and folds and compares only there; the character
// boundary is checked last, from the line's start, and only for what already
// matched. A full-width form is looked for by both its bytes, since its first
// byte alone (0x82) begins most kana. A line
// longer than the buffer is searched in pieces, each read as a line start.
#pragma once
#include <cstdint>
#include <cstdio>

/// Bytes a pattern holds: a log line's width.
constexpr int PatternCapacity = 80;

/// A pattern, folded, and the bytes that can begin a match.
struct Pattern {
    uint8_t folded[PatternCapacity];  ///< the pattern with every character folded
    int32_t length;                   ///< bytes of `folded`; 0 for no pattern
    uint8_t firstBytes[4];            ///< the first byte of each form the first character takes
    int16_t secondBytes[4];           ///< its second byte, or -1 for a one-byte form
    int32_t formCount;                ///< forms in use, 1 to 4
};

/// Folds the Shift-JIS text `sjis` into `pattern`; false (length 0) when it is
/// empty or longer than PatternCapacity bytes.
bool MakePattern(Pattern& pattern, const char* sjis);

/// The first match in `line` (`length` bytes) that starts on a character
/// boundary at or after byte `from`: its start, with its length in bytes in
/// `matchLength`; -1 when there is none.
int32_t FindInLine(const Pattern& pattern, const char* line, int32_t length, int32_t from,
                   int32_t* matchLength);

/// The start of the first match in bytes `from` to `to` - 1 of `file`, or -1.
/// `from` must be a line start.
int64_t SearchForward(FILE* file, const Pattern& pattern, uint32_t from, uint32_t to);

/// The start of the last match in bytes `from` to `to` - 1 of `file`, or -1.
/// `from` and `to` must be line starts.
int64_t SearchBackward(FILE* file, const Pattern& pattern, uint32_t from, uint32_t to);
