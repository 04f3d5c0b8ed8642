// The program's own path and the file-name routines that several subsystems
// share: the settings, key map and conversion files are named after the
// program, the map file after the log, the pad files after their area.
//
// Names live in buffers of FileNameSize (PATH_MAX) bytes. An extension is
// looked for only in the file-name part (after the last "/"), and a dot that
// begins the file-name part is no extension, so ".hidden" gives ".hidden.QUV".
// A result that would not fit is refused: the routine gives -1 and the
// caller treats the name as a file that cannot be opened.
#pragma once
#include <cstddef>
#include <cstdio>

#include "platform/files.h"

/// The real path of the running program, kept for the whole run.
extern char ProgramPath[FileNameSize];

/// The real path of the running executable (from /proc/self/exe, else argv0),
/// stored zero-terminated in `path` of FileNameSize bytes.
void FindProgramPath(const char* argv0, char* path);

/// The file-name part of a path: everything after its last "/".
const char* FilePart(const char* path);

/// Replaces the extension of `name` (a buffer of `capacity` bytes) by
/// `extension`, adding "." when the name has none. -1 (name unchanged) when
/// the result would not fit.
int ReplaceExtension(char* name, size_t capacity, const char* extension);

/// `directory`, a "/" unless it ends in one, and the file-name part of
/// `path`, into `destination` of `capacity` bytes. -1 when it does not fit
/// (the destination then holds as much as fits).
int PlaceInDirectory(char* destination, size_t capacity, const char* directory, const char* path);

/// `path` with its extension replaced, into `destination` of FileNameSize
/// bytes; -1 when it does not fit.
int NameWithExtension(char* destination, const char* path, const char* extension);

/// ProgramPath with its extension replaced (the files beside the program).
inline int NameBesideProgram(char* destination, const char* extension) {
    return NameWithExtension(destination, ProgramPath, extension);
}

/// The user's own copy of the program file with `extension`: the program's
/// file name with that extension in $XDG_CONFIG_HOME/quv/ (~/.config/quv/
/// when that is unset, empty or not absolute), into `destination` of
/// FileNameSize bytes. -1 when there is no such place or the name does not fit.
int UserFileName(char* destination, const char* programPath, const char* extension);

/// Opens the file of the program at `programPath` with `extension` (quv.CFG,
/// quv.KEY ...) for reading, a regular file only: the user's own copy when
/// there is one, else the one beside the program. A user's copy that is there
/// but cannot be read gets a "quv: " line and is not passed over. When no file
/// opens and `message` is given, prints it as one line: `message` alone, or
/// with `nameEnd` the message, the name tried last and `nameEnd`. Null when it
/// cannot be opened.
FILE* OpenProgramFile(const char* programPath, const char* extension, const char* message = nullptr,
                      const char* nameEnd = nullptr);
