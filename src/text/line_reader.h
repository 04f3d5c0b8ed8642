// The line reader: the one reader of text lines for every file quv reads.
//
// A line of a capture log is a row of the terminal's 80-column screen, so a
// longer line comes back in pieces of at most 80 bytes, and a Shift-JIS
// double-byte character is never split between two pieces. Control bytes
// vanish (a backspace erases the byte before it, a tab stays), and
// ReadPosition counts every byte taken from the stream, so callers know where
// each line began in the file. A line still without its line end at the end
// of the file is not returned: in a log that is the line the terminal program
// was still writing, left for the next analysis.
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

/// Reads one line into `line` (LineBufferSize bytes); gives its length, 0 to
/// 80, or -1 at the end of the file (the buffer then holds an empty line).
int16_t ReadLine(FILE* stream, char* line);
