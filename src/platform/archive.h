// What a shelf of logs needs of the file system: the regular files of a
// directory, what tells that a file still holds what it held, and the small
// cache files kept beside the maps.
//
// A cache file holds nothing that cannot be made again from the log and its
// map, so it is written in place, without the temporary file and the syncs
// that a map's replacement takes: a thousand of them are written in a
// moment, and one cut short by a crash only fails its own check and is made
// again. Like every file quv reads or writes, it must be a regular file: no
// link is followed and a new one is made 0600.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

/// What identifies a file's present contents: another file, or the same file
/// changed, gives another identity.
struct FileIdentity {
    uint64_t device;     ///< the device it lies on
    uint64_t inode;      ///< its inode
    uint64_t size;       ///< its size in bytes
    int64_t modifiedNs;  ///< its last modification, nanoseconds since the epoch
};

/// The identity of the file at `path` (links followed); false when there is none.
bool IdentifyFile(const char* path, FileIdentity* identity);
/// The identity of the file `stream` has open; false when it cannot be had.
bool IdentifyStream(FILE* stream, FileIdentity* identity);
/// True when the two are one file with the same contents.
bool SameIdentity(const FileIdentity& a, const FileIdentity& b);

/// True when `path` names a directory (a link to one counts: the user named it).
bool IsDirectory(const char* path);

/// Calls `take` with the name of every regular file of the directory `path`
/// (links are not followed, so a link is no regular file here), in the
/// order the directory gives them. 0, or -1 with errno set when the
/// directory cannot be read.
int ListRegularFiles(const char* path, void (*take)(void* context, const char* name),
                     void* context);

/// Reads up to `capacity` bytes of the regular file `path` into `bytes`;
/// gives the bytes read, or -1 when it cannot be read (no file, a link, no
/// regular file).
long ReadCacheFile(const char* path, void* bytes, size_t capacity);
/// Writes `size` bytes as the whole of the regular file `path`, made 0600
/// when new. 0, or -1 with errno set.
int WriteCacheFile(const char* path, const void* bytes, size_t size);
