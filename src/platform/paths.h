// The program's own path and the file-name routines that several subsystems
// share: the settings, key map and conversion files are named after the
// program, the map file after the log, the pad files after their area.
//
// The program's files (quv.CFG, quv.KEY, quv.PTO, quv.HP) are each looked
// for on their own, in this order: the user's $XDG_CONFIG_HOME/quv/, each
// of $XDG_CONFIG_DIRS/quv/ (/etc/xdg/quv/), beside the program, and the
// installed data directory, first as reached from the program's directory
// (a package or a moved prefix keeps working) and then as configured (for
// a program whose own path could not be found).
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

/// The real path of the running executable (from /proc/self/exe, else from
/// argv0 as CommandPath finds it), stored zero-terminated in `path` of
/// FileNameSize bytes.
void FindProgramPath(const char* argv0, char* path);

/// The real path of the program that the command `argv0` started, where
/// there is no /proc: `argv0` itself when it holds a "/", else the first
/// executable regular file of that name in the directories of `searchPath`
/// (as PATH lists them; an empty entry is the current directory). `argv0` as
/// it stands when neither gives a file. Into `path` of FileNameSize bytes.
void CommandPath(const char* argv0, const char* searchPath, char* path);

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
/// quv.KEY ...) for reading, a regular file only: the first of its places
/// (above) that holds a file. Something there that cannot be read (a
/// directory, a FIFO, a link to a device, no permission) gets a "quv: " line
/// with the reason and is not passed over. When none opens and `message` is
/// given, prints it as one line: `message` alone, or with `nameEnd` the
/// message, the name beside the program and `nameEnd`; and, when nothing was
/// there at all, one "quv: " line on standard error that names the file and
/// every place it was looked for. Null when it cannot be opened. A file
/// that is valid UTF-8 with bytes beyond ASCII is given as its Shift-JIS
/// form, line for line, from a temporary file (text/encoding.h).
FILE* OpenProgramFile(const char* programPath, const char* extension, const char* message = nullptr,
                      const char* nameEnd = nullptr);

/// True when `name` is one of the program's files with `extension`, in any
/// of its places (SameFile).
bool IsProgramFile(const char* name, const char* programPath, const char* extension);

/// True when `name` is a file quv reads and nothing may be written into: the
/// log `logName`, its map file `mapName` (either may be null), the program
/// at ProgramPath, or one of its own files in any of their places.
bool NamesQuvsOwnFile(const char* name, const char* logName, const char* mapName);
