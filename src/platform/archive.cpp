// The file system for a shelf of logs; see archive.h.
#include "platform/archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005 and
// changes within one second can still be told apart.
FileIdentity IdentityOf(const struct stat& status) {
    return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
            static_cast<uint64_t>(status.st_size),
            static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

/// Opens `path` as a regular file only, never through a link; -1 with errno set.
int OpenRegular(const char* path, int flags) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end, since the type is
    // checked only afterwards. The mode 0600 counts only when `flags` holds O_CREAT.
    int fd = open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    struct stat status;
    if (fstat(fd, &status) != 0) {
        // close may set errno itself, so the cause is kept across it.
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The type the directory gives, where it gives one; some file systems (and
// systems) leave it to a look of its own.
bool IsRegularEntry(int directory, const dirent& entry) {
#ifdef DT_REG
    if (entry.d_type == DT_REG) return true;
    // A link is typed DT_LNK and ends here; only DT_UNKNOWN goes on to fstatat.
    if (entry.d_type != DT_UNKNOWN) return false;
#endif
    struct stat status;
    return fstatat(directory, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode);
}

}  // namespace

bool IdentifyFile(const char* path, FileIdentity* identity) {
    struct stat status;
    if (stat(path, &status) != 0) return false;
    *identity = IdentityOf(status);
    return true;
}

bool IdentifyStream(FILE* stream, FileIdentity* identity) {
    struct stat status;
    // Sees what has reached the file; bytes still in the stream's buffer are not in the size.
    if (fstat(fileno(stream), &status) != 0) return false;
    *identity = IdentityOf(status);
    return true;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs;
}

bool IsDirectory(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

int ListRegularFiles(const char* path, void (*take)(void* context, const char* name),
                     void* context) {
    DIR* directory = opendir(path);
    if (directory == nullptr) return -1;
    int fd = dirfd(directory);
    // readdir gives null both at the end and on failure, and only errno tells them apart. It is
    // cleared before every call because `take` or fstatat may have set it.
    errno = 0;
    for (dirent* entry; (entry = readdir(directory)) != nullptr; errno = 0)
        if (IsRegularEntry(fd, *entry)) take(context, entry->d_name);
    int error = errno;
    closedir(directory);
    errno = error;
    return error == 0 ? 0 : -1;
}

// A read error ends the loop as the end of the file does, so the result is then the bytes got so
// far, possibly 0.
long ReadCacheFile(const char* path, void* bytes, size_t capacity) {
    int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0) return -1;
    size_t got = 0;
    while (got < capacity) {
        ssize_t n = read(fd, static_cast<char*>(bytes) + got, capacity - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    return static_cast<long>(got);
}

int WriteCacheFile(const char* path, const void* bytes, size_t size) {
    int fd = OpenRegular(path, O_WRONLY | O_CREAT);
    if (fd < 0) return -1;
    size_t done = 0;
    // Emptied only here, not by O_TRUNC in the open, so that nothing is cut before OpenRegular has
    // found a regular file. A failure skips the writing.
    int error = ftruncate(fd, 0) == 0 ? 0 : errno;
    while (error == 0 && done < size) {
        ssize_t n = write(fd, static_cast<const char*>(bytes) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno; EIO stands in for it and ends the loop.
        if (n <= 0) error = n < 0 ? errno : EIO;
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    // A delayed write error may first show at close; an earlier error takes precedence.
    if (close(fd) != 0 && error == 0) error = errno;
    errno = error;
    return error == 0 ? 0 : -1;
}
