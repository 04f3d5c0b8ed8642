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
// does not grow with the log, and keeps no index. It looks for the bytes that
// can begin the pattern's first character with a vector compare, 16 bytes a
// step, and folds and compares only there; the character boundary is checked
// last, from the line's start, and only for what already matched. A line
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
    uint8_t anchors[4];               ///< bytes that can begin (or end the lead of) a match
    int32_t anchorCount;              ///< anchors in use, 1 to 4
    uint8_t anchorLead[256];          ///< per anchor byte: 0 when a match starts on it,
                                      ///< else the byte that must stand just before it
    bool isAnchor[256];               ///< per byte: one of `anchors`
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
