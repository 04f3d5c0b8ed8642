// Replacing a file whole: the new contents go to a unique temporary file in
// the target's directory, which is synced and renamed over the target, and
// the directory is synced, so a crash, a signal or a full disk leaves either
// the old file or the new one, never a mixture or a cut file.
//
// The temporary name is made by mkstemp (O_CREAT | O_EXCL), so no link
// planted at a guessable name is ever followed; the target itself, should it
// be a link, is replaced rather than written through. There is no in-place
// fallback: a directory that takes no new file means the file cannot be
// replaced, and the caller says so. Every failure leaves errno at its cause.
//
// A temporary never outlives a failure: every way out of a replacement
// removes it, and the signals that end a program by default (SIGINT, SIGTERM,
// SIGHUP) wait while one is open, so a user who interrupts quv just as it
// saves leaves no half-written file behind. Only SIGKILL or a crash can; the
// temporary is locked while it is written, so a later run can tell such a
// leftover (old and unlocked) from one being written now, and remove it.
#pragma once
#include <signal.h>

#include <cstddef>

#include "platform/files.h"

/// A replacement in progress.
struct Replacement {
    int fd;                        ///< the temporary file; -1 while none is open
    const char* target;            ///< the name the temporary takes on commit
    char temporary[FileNameSize];  ///< the temporary file's name
    sigset_t signals;              ///< the signal mask before the replacement began
};

/// Creates the temporary file for `target`. 0, or -1 with errno set.
int BeginReplacement(Replacement& replacement, const char* target);

/// Appends `size` bytes to the temporary file. 0, or -1 with errno set.
int WriteReplacement(Replacement& replacement, const void* bytes, size_t size);

/// Gives the temporary the target's permission bits (0600 when there is no
/// regular target), syncs it, renames it over the target and syncs the
/// directory. 0, or -1 with errno set and the temporary removed.
int CommitReplacement(Replacement& replacement);

/// Closes and removes the temporary file; errno stays as it was.
void AbandonReplacement(Replacement& replacement);

/// Whether `target` could be replaced now: a temporary file is made beside it
/// and removed again. 0, or -1 with errno set.
int ProbeReplacement(const char* target);

/// Removes the temporaries a killed run left beside `target`: files named like
/// its temporaries, older than a day and locked by nobody.
void RemoveStaleTemporaries(const char* target);
