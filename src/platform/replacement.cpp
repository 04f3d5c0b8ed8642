// Replacing a file whole; see replacement.h.
//
// The temporary is "<target>.XXXXXX", so it lies in the target's directory
// (a rename never crosses file systems) and a stray one left by a power cut
// still says whose it was. A target name too long for that suffix cannot be
// replaced (ENAMETOOLONG).
#include "platform/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char TemporarySuffix[] = ".XXXXXX";

/// Permission bits a file created now with mode 0666 would get.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

mode_t ModeFor(const char* target) {
    struct stat status;
    if (lstat(target, &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
    return NewFileMode();
}

/// Syncs the directory holding `path`; file systems that cannot sync a
/// directory (EINVAL) count as done.
int SyncDirectoryOf(const char* path) {
    char directory[FileNameSize];
    snprintf(directory, sizeof directory, "%s", path);
    char* slash = strrchr(directory, '/');
    if (slash == directory)
        slash[1] = '\0';
    else if (slash)
        *slash = '\0';
    else
        strcpy(directory, ".");
    int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int synced = fsync(fd) == 0 || errno == EINVAL ? 0 : -1;
    int saved = errno;
    close(fd);
    errno = saved;
    return synced;
}

}  // namespace

int BeginReplacement(Replacement& replacement, const char* target) {
    replacement.fd = -1;
    replacement.target = target;
    if (strlen(target) + sizeof TemporarySuffix > sizeof replacement.temporary) {
        errno = ENAMETOOLONG;
        return -1;
    }
    strcpy(replacement.temporary, target);
    strcat(replacement.temporary, TemporarySuffix);
    replacement.fd = mkostemp(replacement.temporary, O_CLOEXEC);
    return replacement.fd < 0 ? -1 : 0;
}

int WriteReplacement(Replacement& replacement, const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t done = write(replacement.fd, at, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            if (done == 0) errno = EIO;
            return -1;
        }
        at += done;
        size -= static_cast<size_t>(done);
    }
    return 0;
}

int CommitReplacement(Replacement& replacement) {
    bool done =
        fchmod(replacement.fd, ModeFor(replacement.target)) == 0 && fsync(replacement.fd) == 0;
    if (!done) {
        AbandonReplacement(replacement);
        return -1;
    }
    int closed = close(replacement.fd);
    replacement.fd = -1;
    if (closed != 0 || rename(replacement.temporary, replacement.target) != 0) {
        AbandonReplacement(replacement);
        return -1;
    }
    return SyncDirectoryOf(replacement.target);
}

void AbandonReplacement(Replacement& replacement) {
    int saved = errno;
    if (replacement.fd >= 0) close(replacement.fd);
    replacement.fd = -1;
    unlink(replacement.temporary);
    errno = saved;
}

int ProbeReplacement(const char* target) {
    Replacement probe;
    if (BeginReplacement(probe, target) != 0) return -1;
    AbandonReplacement(probe);
    return 0;
}
