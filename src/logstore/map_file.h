// The map file: the log map of one log kept between runs, so that an
// unchanged log opens at once and a grown log is analysed only from near
// where the last analysis stopped (analysis/resume.h).
//
// Format, all numbers unsigned 32-bit little-endian: the stamp (never 0), a
// reserved 0, the view word, the encoding word, then one record per
// MapEntry, its MapWord first and its end position second, to the end of
// the file. The encoding word is the log's encoding (text/encoding.h): 0 for
// Shift-JIS, so the map files of Shift-JIS logs are what they always were. The view
// word holds the entry under the bar: in its low 16 bits, with the spare value
// in the high 16, while the map has at most NarrowViewRecords records; the
// whole word beyond that, where an entry number needs more than 16 bits.
//
// A map file is only ever replaced whole (platform/replacement.h), and it is
// trusted only once its records fit the log (FaultInRecords here, the
// boundaries against the log's lines in the analysis).
#pragma once
#include <cstdint>
#include <cstdio>

#include "logstore/log_map.h"
#include "platform/clock.h"

/// The most records a map can have while its bar entry stays 16-bit.
constexpr uint32_t NarrowViewRecords = 32767;

/// Bytes before the first record.
constexpr uint64_t MapHeaderBytes = 16;
/// Bytes of one record.
constexpr uint64_t MapRecordBytes = 8;

/// A local time as an MS-DOS date (high 16 bits) and time (low 16 bits).
uint32_t PackDosStamp(const ClockTime& time);

/// The map file name of the log at `logPath`: beside the log, or in
/// `mapDirectory` when that is not empty, with the extension "QUV". -1 when
/// the name does not fit in FileNameSize bytes.
int MakeMapFileName(char* destination, const char* logPath, const char* mapDirectory);

/// What LoadMapFile found besides the records.
struct MapFileFacts {
    uint64_t size;      ///< bytes of the file
    Encoding encoding;  ///< the encoding its header names
    const char*
        fault;  ///< why a file that is there cannot be loaded; null when it can or is absent
    int error;  ///< the errno behind `fault`, or 0
};

/// Loads the map file into a cleared map, growing its arena for the records,
/// a record cut short by the file's end filled up with 0xFF bytes; the log
/// is read in the encoding the header names from then on, unless the map's
/// encoding was given. 0, or -1 with nothing changed: when there is no map
/// file (or an empty one), or, with `facts->fault` saying why, when it is no
/// regular file, cannot be read or its header is not a map file's (a stamp
/// of 0, the reserved word not 0, an encoding word that names none). A map
/// dropped for its header still lends its flags (CarryFlagsOver).
int16_t LoadMapFile(LogMap& map, const char* name, int32_t* lastEntry, int16_t* spare,
                    MapFileFacts* facts = nullptr);

/// Replaces the map file whole with the map. 0, or -1 with errno at the
/// cause and the old file as it was.
int16_t SaveMapFile(const LogMap& map, const char* name, int32_t lastEntry, int16_t spare);

/// Why a map loaded from a file of `fileSize` bytes cannot be the index of a
/// log of `logSize` bytes, as one short English clause; null when its records
/// hold: whole records, all of them loaded, known kinds, no bits
/// beside the kind and the flags, ends that never fall and stay within the
/// log, and the end of the log as the last record and only there.
const char* FaultInRecords(const LogMap& map, uint64_t fileSize, uint64_t logSize);

/// After a fresh analysis: every entry whose start, end and kind are those of
/// an entry in the map file `name` takes that entry's flags, so the marks of
/// unchanged entries outlive a map that had to be dropped, whatever its
/// header holds. Gives how many entries took flags; a file shorter than a
/// header, or no regular file, gives none.
int32_t CarryFlagsOver(LogMap& map, const char* name);

/// The encoding the header of the map file `name` names; Shift-JIS when it
/// cannot be read or is no map file's.
Encoding MapFileEncoding(const char* name);

/// The DosStamp of the file's last modification in local time; 0 when unreadable.
uint32_t GetFileStamp(const char* path);
