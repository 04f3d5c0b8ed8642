// Opening the log: a regular file only, never a blocking open, and one quv
// per log.
//
// The lock is flock on the log itself: the log always exists and can be
// opened for reading, also on read-only media and when its map file cannot be
// created, whereas the map file is replaced by rename on every save and so
// cannot carry a lock. The lock is advisory: the terminal program still
// writing the log is not hindered. A lock belongs to the file, not to its
// name: a log replaced by rename between the open and the lock would leave
// quv holding a file nobody else opens, so the name is checked again once the
// lock is held, and the new file opened in its place.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "text/line_reader.h"

namespace {

/// Closes `fd` and gives null with errno left at `error`.
FILE* Refuse(int fd, int error) {
    close(fd);
    errno = error;
    return nullptr;
}

/// Takes the run's lock; false when another process holds it.
bool Lock(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno != EWOULDBLOCK;
    }
    return true;
}

/// Times the name is opened again when it names another file once locked.
constexpr int LockTries = 8;

/// True when `path` still names the file open on `fd`.
bool StillNamed(const char* path, int fd) {
    struct stat named, open;
    return stat(path, &named) == 0 && fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

FILE* OpenOnce(const char* path, LogOpening* outcome, bool* moved) {
    *outcome = LogOpening::CannotOpen;
    *moved = false;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0) return Refuse(fd, errno);
    if (!S_ISREG(status.st_mode)) return Refuse(fd, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    if (static_cast<unsigned long long>(status.st_size) >= LogSizeLimit) {
        *outcome = LogOpening::TooLarge;
        return Refuse(fd, EFBIG);
    }
    if (!Lock(fd)) {
        *outcome = LogOpening::InUse;
        return Refuse(fd, EWOULDBLOCK);
    }
    if (!StillNamed(path, fd)) {
        *moved = true;
        return Refuse(fd, ESTALE);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, "rb");
    if (!stream) return Refuse(fd, errno);
    *outcome = LogOpening::Opened;
    return stream;
}

}  // namespace

FILE* OpenLog(const char* path, LogOpening* outcome) {
    bool moved = true;
    FILE* stream = nullptr;
    for (int k = 0; k < LockTries && moved; ++k) stream = OpenOnce(path, outcome, &moved);
    // A new stream is read as Shift-JIS until its encoding is known.
    if (stream) SetStreamEncoding(stream, Encoding::ShiftJis);
    return stream;
}

void CloseLog(FILE* log) {
    SetStreamEncoding(log, Encoding::ShiftJis);
    fclose(log);
}

unsigned long long StreamSize(FILE* stream) {
    struct stat status;
    if (fstat(fileno(stream), &status) != 0) return 0;
    return static_cast<unsigned long long>(status.st_size);
}

bool IsFileOf(const char* path, FILE* stream) { return StillNamed(path, fileno(stream)); }
