// Replacing a file whole; see replacement.h.
//
// The temporary is "<target>.XXXXXX", so it lies in the target's directory
// (a rename never crosses file systems) and a stray one left by a power cut
// still says whose it was. A target name too long for that suffix cannot be
// replaced (ENAMETOOLONG).
#include "platform/replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/faults.h"
#include "platform/paths.h"

namespace {

constexpr char TemporarySuffix[] = ".XXXXXX";
/// Characters mkstemp puts in place of the X's.
constexpr size_t TemporaryLetters = sizeof TemporarySuffix - 2;
/// Seconds after which an unlocked temporary is taken for a killed run's.
constexpr time_t StaleAge = 24 * 60 * 60;

/// Permission bits a file created now with mode 0600 would get.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0600 & ~mask;
}

/// Holds the signals that would end the program while a temporary exists.
void HoldEndingSignals(sigset_t* previous) {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, previous);
}

/// Lets the held signals in again (one that came meanwhile is handled now).
void ReleaseEndingSignals(const sigset_t* previous) {
    int saved = errno;
    sigprocmask(SIG_SETMASK, previous, nullptr);
    errno = saved;
}

mode_t ModeFor(const char* target) {
    struct stat status;
    if (lstat(target, &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
    return NewFileMode();
}

/// The directory holding `path`, into `directory` of FileNameSize bytes.
void DirectoryOf(const char* path, char* directory) {
    snprintf(directory, FileNameSize, "%s", path);
    char* slash = strrchr(directory, '/');
    if (slash == directory)
        slash[1] = '\0';
    else if (slash)
        *slash = '\0';
    else
        strcpy(directory, ".");
}

/// Syncs the directory holding `path`; file systems that cannot sync a
/// directory (EINVAL) count as done.
int SyncDirectoryOf(const char* path) {
    char directory[FileNameSize];
    DirectoryOf(path, directory);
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
    HoldEndingSignals(&replacement.signals);
    replacement.fd = mkostemp(replacement.temporary, O_CLOEXEC);
    if (replacement.fd < 0) {
        ReleaseEndingSignals(&replacement.signals);
        return -1;
    }
    flock(replacement.fd, LOCK_EX | LOCK_NB);  // a file system without locks does without
    return 0;
}

int WriteReplacement(Replacement& replacement, const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    if (int error = InjectedFailure(FileCall::Write)) {
        errno = error;
        return -1;
    }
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

namespace {

/// fsync, or the failure a test asked for.
int Sync(int fd) {
    if (int error = InjectedFailure(FileCall::Sync)) {
        errno = error;
        return -1;
    }
    return fsync(fd);
}

/// rename, or the failure a test asked for.
int Rename(const char* from, const char* to) {
    if (int error = InjectedFailure(FileCall::Rename)) {
        errno = error;
        return -1;
    }
    return rename(from, to);
}

}  // namespace

int CommitReplacement(Replacement& replacement) {
    bool done =
        fchmod(replacement.fd, ModeFor(replacement.target)) == 0 && Sync(replacement.fd) == 0;
    if (!done) {
        AbandonReplacement(replacement);
        return -1;
    }
    int closed = close(replacement.fd);
    replacement.fd = -1;
    if (closed != 0 || Rename(replacement.temporary, replacement.target) != 0) {
        AbandonReplacement(replacement);
        return -1;
    }
    int synced = SyncDirectoryOf(replacement.target);
    ReleaseEndingSignals(&replacement.signals);
    return synced;
}

void AbandonReplacement(Replacement& replacement) {
    int saved = errno;
    if (replacement.fd >= 0) close(replacement.fd);
    replacement.fd = -1;
    unlink(replacement.temporary);
    ReleaseEndingSignals(&replacement.signals);
    errno = saved;
}

int ProbeReplacement(const char* target) {
    Replacement probe;
    if (BeginReplacement(probe, target) != 0) return -1;
    AbandonReplacement(probe);
    return 0;
}

namespace {

/// True when `name` is `stem` followed by the suffix of a temporary.
bool IsTemporaryName(const char* name, const char* stem) {
    size_t length = strlen(stem);
    if (strncmp(name, stem, length) != 0 || name[length] != '.') return false;
    const char* letters = name + length + 1;
    if (strlen(letters) != TemporaryLetters) return false;
    for (const char* p = letters; *p != '\0'; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')))
            return false;
    return true;
}

/// Removes the temporary `path` when it is a regular file older than a day
/// that nobody holds locked, and still the file the name gives.
void RemoveWhenStale(const char* path, time_t now) {
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat open, named;
    if (fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && now - open.st_mtime > StaleAge &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path, &named) == 0 &&
        named.st_dev == open.st_dev && named.st_ino == open.st_ino)
        unlink(path);
    close(fd);
}

}  // namespace

void RemoveStaleTemporaries(const char* target) {
    char directory[FileNameSize];
    DirectoryOf(target, directory);
    DIR* listing = opendir(directory);
    if (listing == nullptr) return;
    time_t now = time(nullptr);
    const char* stem = FilePart(target);
    while (const dirent* entry = readdir(listing)) {
        if (!IsTemporaryName(entry->d_name, stem)) continue;
        char path[FileNameSize];
        if (PlaceInDirectory(path, sizeof path, directory, entry->d_name) == 0)
            RemoveWhenStale(path, now);
    }
    closedir(listing);
}
