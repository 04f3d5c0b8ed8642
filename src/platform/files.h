// The file service: byte streams and file times.
//
// Everything above the platform reads and writes files through C stdio
// streams; there is no text mode on Linux, so every stream is a byte stream
// and the callers drop line ends themselves. OpenFile adds the two rules that
// fopen lacks: a directory is not a file, and a name at or beyond PATH_MAX
// cannot be opened.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdio>

#include "platform/clock.h"

/// Capacity of every file-name buffer, terminator included.
constexpr size_t FileNameSize = PATH_MAX;

/// fopen with `mode`, refusing directories and over-long names (null then).
FILE* OpenFile(const char* path, const char* mode);

/// The local time of the file's last modification; false when it cannot be read.
bool FileModifiedTime(const char* path, ClockTime* time);
