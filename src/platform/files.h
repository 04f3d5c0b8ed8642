// The file service: byte streams and file times.
//
// Everything above the platform reads and writes files through C stdio
// streams; there is no text mode on Linux, so every stream is a byte stream
// and the callers drop line ends themselves. Every file quv reads or writes
// besides the log must be a regular file: it is opened without ever blocking
// (a FIFO is refused, not waited on) and checked after opening, so a device,
// a FIFO or a directory at its name is refused with a reason instead of
// hanging quv or feeding it endless bytes. Files quv writes (the map file,
// the pads) are also never reached through a symbolic link.
//
// Files that others may share and that must never lose what they hold (the
// pad files) are only appended to, under an exclusive advisory lock held
// from opening to closing, so two programs writing one file never mix their
// pieces. The writer flushes after every whole piece and checks it; a piece
// that failed is cut off again, so the file holds only whole pieces. A pad
// belongs to the user who runs quv: one made by someone else is refused, so
// nobody can collect another user's drafts by creating the file first.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/clock.h"

/// Capacity of every file-name buffer, terminator included.
constexpr size_t FileNameSize = PATH_MAX;

/// Causes of a refused file that errno has no word for; they lie above every
/// errno value, and ErrorText names them.
constexpr int NotRegularFile = 0x10001;  ///< a directory, device, FIFO or link stands there
constexpr int OtherUsersFile = 0x10002;  ///< the file belongs to another user

/// The reason for a failure with `error` (an errno or one of the above), as
/// strerror gives it.
const char* ErrorText(int error);

/// Whether symbolic links are followed to the file.
enum class Links : uint8_t {
    Follow,  ///< the user's own files, which they may keep elsewhere
    Refuse,  ///< files quv writes: a link there is refused
};

/// Opens a regular file for reading without ever blocking; null with errno
/// set (EISDIR for a directory, NotRegularFile for anything else but a
/// regular file, ENAMETOOLONG for an over-long name).
FILE* OpenRegularFile(const char* path, Links links);

/// 0 when `path` names a regular file or nothing at all; NotRegularFile when
/// something else stands there (a link, a directory, a device, a FIFO).
int RegularOrAbsent(const char* path);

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

/// Closes a log of OpenLog, which its readers take back to Shift-JIS first
/// (text/line_reader.h keeps the encoding of a stream until then).
void CloseLog(FILE* log);

/// The size in bytes of the file behind an open stream; 0 when unknown.
unsigned long long StreamSize(FILE* stream);

/// True when `path` names the file that `stream` has open.
bool IsFileOf(const char* path, FILE* stream);

/// True when `a` and `b` name one file: the same device and inode when both
/// exist, else the same directory and the same file-name part.
bool SameFile(const char* a, const char* b);

/// Opens (or creates, as the umask allows) the user's own text file `path`
/// for appending; a link is followed, as the user named it. Never blocks: a
/// directory (EISDIR), a FIFO or a device (NotRegularFile) is refused. Null
/// with errno set when it cannot.
FILE* OpenForSaving(const char* path);

/// Opens (or creates, mode 0600) the regular file `path` of this user for
/// appending only (O_APPEND), never through a link, waits for an exclusive
/// flock on it, and removes a final 0x1A (a DOS end-of-file byte). Null with
/// errno set when it cannot (NotRegularFile, OtherUsersFile among the causes).
FILE* OpenForAppending(const char* path);
/// Flushes what was appended and gives the file's length, where the next
/// piece begins; -1 with errno set when anything appended since the stream
/// was opened failed to reach the file.
int64_t FlushAppended(FILE* stream);
/// Drops what is still buffered and any error of the stream, and cuts the
/// file back to `length` (pieces that did not reach it whole, or not the
/// disk); `error` gets 0 or the errno of a failed cut. Gives the stream to go
/// on with, the lock still held: `stream` itself, or, where stdio cannot
/// drop a buffer, a new one on the same file; null when none can be had.
FILE* CutAppended(FILE* stream, int64_t length, int* error);
/// CutAppended, then closes the stream.
int AbandonAppended(FILE* stream, int64_t length);
/// Flushes and syncs what was appended, so it is on the disk: 0, or the
/// errno of what failed (the stream stays open either way).
int SyncAppended(FILE* stream);
/// Flushes, syncs and closes a stream of OpenForAppending; 0, or the errno
/// of what failed.
int CloseAppended(FILE* stream);
