// The summary file: what the shelf shows of one log (its counts and the
// dates it holds), kept beside the log's map so that a shelf of thousands of
// logs appears without loading a map.
//
// A summary only stands for the log and the map file it was made from: it
// names both by their identity (device, inode, size and modification time),
// and once either differs it is not used but made again from the map. So it
// never decides anything the map does not, and deleting it costs one load
// of the map. Its name is the map file's with the extension "QUS".
//
// Format, every number unsigned 64-bit little-endian: the eight bytes
// "QUVSUMM1"; the log's identity and the map file's (device, inode, size,
// modification time in nanoseconds each); entries, messages, unread and
// marked; the first and the last date (eight bytes each, zero bytes for
// none); and the FNV-1a hash of everything before it.
#pragma once
#include <cstdint>

#include "platform/archive.h"

/// Bytes of a date as a log shows it: YY/MM/DD.
constexpr int DateBytes = 8;

/// What the shelf shows of a log.
struct LogSummary {
    uint32_t entries;               ///< records of its map
    uint32_t messages;              ///< message entries
    uint32_t unread;                ///< messages not yet shown
    uint32_t marked;                ///< entries with a reply, "!" or "@" mark
    char firstDate[DateBytes + 1];  ///< the first date its messages carry; empty for none
    char lastDate[DateBytes + 1];   ///< the last
};

/// The summary file's name for the map file `mapName`, into `destination` of
/// FileNameSize bytes; -1 when it does not fit.
int MakeSummaryFileName(char* destination, const char* mapName);

/// Loads the summary file `name` into `summary` when it was made from the
/// files `log` and `map` as they are now; false (`summary` unchanged) when it
/// was not, or it cannot be read or is damaged.
bool LoadSummaryFile(const char* name, const FileIdentity& log, const FileIdentity& map,
                     LogSummary* summary);

/// Writes the summary of the files `log` and `map`. 0, or -1 with errno set.
int16_t SaveSummaryFile(const char* name, const FileIdentity& log, const FileIdentity& map,
                        const LogSummary& summary);
