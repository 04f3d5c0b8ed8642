// The line reader: the one reader of text lines for every file quv reads.
//
// A line of a capture log is a row of the terminal's 80-column screen, so a
// longer line comes back in pieces of at most 80 bytes, and a Shift-JIS
// double-byte character is never split between two pieces. Control bytes
// vanish (a backspace erases the byte before it, a tab stays), and
// ReadPosition counts every byte taken from the stream, so callers know where
// each line began in the file. A line still without its line end at the end
// of the file is not returned: in a log that is the line the terminal program
// was still writing, left for the next analysis. Settings, key maps and
// conversion files have no such line; they ask for LastLine::Take.
//
// Two ways in, one set of rules. ReadLine takes bytes from a stdio stream and
// leaves the stream exactly where the next line begins, so callers may mix it
// with fseek, ftell and getc. A LineScanner reads the stream ahead in large
// blocks into a buffer of its own and looks at single bytes only where a line
// ends, a control byte stands or a double-byte character may cross the end of
// the width; it is for one long sequential pass (the analysis), and between
// StartScan and EndScan nothing else may read or move the stream.
#pragma once
#include <cstdint>
#include <cstdio>

#include "text/sjis.h"

/// Bytes of text a line can hold.
constexpr int LineWidth = 80;
/// Size of every line buffer: the text and its terminating zero byte.
constexpr int LineBufferSize = LineWidth + 1;

/// Bytes taken from the stream by ReadLine; callers set it, ReadLine adds.
extern uint32_t ReadPosition;

/// What becomes of a last line that the end of the file cuts off.
enum class LastLine : uint8_t {
    HoldBack,  ///< not returned: a log's line still being written
    Take,      ///< returned as a line (a half character at its end dropped)
};

/// Reads one line into `line` (LineBufferSize bytes); gives its length, 0 to
/// 80, or -1 at the end of the file (the buffer then holds an empty line).
int16_t ReadLine(FILE* stream, char* line, LastLine last = LastLine::HoldBack);
/// ReadLine, telling in `ended` whether the line stopped at its line end
/// (false: it was cut at the width, or by the end of the file, and the next
/// call gives the rest of the same line).
int16_t ReadLinePiece(FILE* stream, char* line, LastLine last, bool& ended);

/// Bytes a LineScanner reads from its stream at a time.
constexpr uint32_t ScanBlockSize = 64 * 1024;
/// Bytes after a block that the scanner may load and ignore: a line's width.
constexpr uint32_t ScanSlack = LineWidth;

/// A sequential reader of one stream through a buffer of its own.
struct LineScanner {
    FILE* stream;                               ///< the stream read, positioned after the buffer
    uint32_t block;                             ///< bytes asked for per read, 1 to ScanBlockSize
    uint32_t next;                              ///< first byte of `buffer` not yet taken
    uint32_t end;                               ///< bytes of `buffer` filled
    long start;                                 ///< stream position of buffer[0]
    uint8_t buffer[ScanBlockSize + ScanSlack];  ///< the bytes read ahead
};

/// Begins scanning `stream` from its position; `block` is for tests that
/// want small reads (0 or anything above ScanBlockSize gives ScanBlockSize).
void StartScan(LineScanner& scanner, FILE* stream, uint32_t block = 0);
/// ReadLine's result for the next line of the scanned stream (the log rule
/// for a last line); adds to ReadPosition in the same way.
int16_t ScanLine(LineScanner& scanner, char* line);
/// Where the next line begins: the stream position ReadLine would have left.
long ScanPosition(const LineScanner& scanner);
/// Ends the scan and moves the stream to ScanPosition.
void EndScan(LineScanner& scanner);
