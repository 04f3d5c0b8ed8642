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
// does not grow with the log, and keeps no index. It looks first for one
// character of the pattern: the one whose forms (at most four: two cases,
// two full-width forms) the text at hand holds fewest of, counted over the
// start of the text and again wherever they turn out dense. So a pattern
// whose first character stands everywhere (a hiragana, or a full-width
// letter whose two bytes the kana hold across their characters) costs no
// more than a rare one. The forms are found with vector compares of a byte
// and the byte after it, 32 positions a step; the whole pattern is compared,
// folded, only at the few places where it may begin before them, and the
// character boundary is checked last, from the line's start, only for what
// already matched. A line longer than the buffer is searched in pieces, each
// read as a line start.
#pragma once
#include <cstdint>
#include <cstdio>

/// Bytes a pattern holds: a log line's width.
constexpr int PatternCapacity = 80;

/// A pattern, folded.
struct Pattern {
    uint8_t folded[PatternCapacity];  ///< the pattern with every character folded
    int32_t length;                   ///< bytes of `folded`; 0 for no pattern
};

/// Folds the Shift-JIS text `sjis` into `pattern`; false (length 0) when it is
/// empty, or it or its folded form is longer than PatternCapacity bytes.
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
