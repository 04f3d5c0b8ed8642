// The file service: byte streams and file times.
//
// Everything above the platform reads and writes files through C stdio
// streams; there is no text mode on Linux, so every stream is a byte stream
// and the callers drop line ends themselves. OpenFile adds the two rules that
// fopen lacks: a directory is not a file, and a name at or beyond PATH_MAX
// cannot be opened.
//
// Files that others may share and that must never lose what they hold (the
// pad files) are only appended to, under an exclusive advisory lock held
// from opening to closing, so two programs writing one file never mix their
// pieces. The writer flushes after every whole piece and checks it; a piece
// that failed is cut off again, so the file holds only whole pieces.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/clock.h"

/// Capacity of every file-name buffer, terminator included.
constexpr size_t FileNameSize = PATH_MAX;

/// fopen with `mode`, refusing directories and over-long names (null then).
FILE* OpenFile(const char* path, const char* mode);

/// The local time of the file's last modification; false when it cannot be read.
bool FileModifiedTime(const char* path, ClockTime* time);

/// Logs at or above this size cannot be indexed: positions are 32-bit.
constexpr unsigned long long LogSizeLimit = 1ULL << 32;

/// What became of opening a log.
enum class LogOpening {
    Opened,      ///< a regular file under 4 GiB, locked for this run
    CannotOpen,  ///< missing, unreadable, or no regular file (device, FIFO, directory)
    TooLarge,    ///< a regular file of LogSizeLimit bytes or more
    InUse,       ///< another quv holds the log
};

/// Opens a log for reading without ever blocking (a FIFO is refused, not
/// waited on) and holds an advisory lock on it until the stream is closed,
/// so that one log is open in one quv at a time. A file system that keeps no
/// locks is used unlocked. Null unless the outcome is Opened; errno holds the
/// cause of CannotOpen.
FILE* OpenLog(const char* path, LogOpening* outcome);

/// The size in bytes of the file behind an open stream; 0 when unknown.
unsigned long long StreamSize(FILE* stream);

/// True when `path` names the file that `stream` has open.
bool IsFileOf(const char* path, FILE* stream);

/// True when `a` and `b` name one file: the same device and inode when both
/// exist, else the same directory and the same file-name part.
bool SameFile(const char* a, const char* b);

/// Opens (or creates, as the umask allows) the user's own text file `path`
/// for appending; a link is followed, as the user named it. Never blocks: a
/// FIFO, a device or a directory is refused (EINVAL, EISDIR). Null with
/// errno set when it cannot.
FILE* OpenForSaving(const char* path);

/// Opens (or creates) `path` for appending only (O_APPEND), waits for an
/// exclusive flock on it, and removes a final 0x1A (a DOS end-of-file byte).
/// Null with errno set when it cannot.
FILE* OpenForAppending(const char* path);
/// Flushes what was appended and gives the file's length, where the next
/// piece begins; -1 with errno set when anything appended since the stream
/// was opened failed to reach the file.
int64_t FlushAppended(FILE* stream);
/// Drops what is still buffered, cuts the file back to `length` (a piece that
/// did not reach it whole) and closes it; 0, or the errno of a failed cut.
int AbandonAppended(FILE* stream, int64_t length);
/// Flushes, syncs and closes a stream of OpenForAppending; 0, or the errno
/// of what failed.
int CloseAppended(FILE* stream);
