// Opening the log: a regular file only, never a blocking open, and one quv
// per log.
//
// The lock is flock on the log itself: the log always exists and can be
// opened for reading, also on read-only media and when its map file cannot be
// created, whereas the map file is replaced by rename on every save and so
// cannot carry a lock. The lock is advisory: the terminal program still
// writing the log is not hindered.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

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

}  // namespace

FILE* OpenLog(const char* path, LogOpening* outcome) {
    *outcome = LogOpening::CannotOpen;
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
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, "rb");
    if (!stream) return Refuse(fd, errno);
    *outcome = LogOpening::Opened;
    return stream;
}

unsigned long long StreamSize(FILE* stream) {
    struct stat status;
    if (fstat(fileno(stream), &status) != 0) return 0;
    return static_cast<unsigned long long>(status.st_size);
}

bool IsFileOf(const char* path, FILE* stream) {
    struct stat named, open;
    return stat(path, &named) == 0 && fstat(fileno(stream), &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}
