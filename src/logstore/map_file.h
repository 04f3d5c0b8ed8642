// The map file: the log map of one log kept between runs, so that an
// unchanged log opens at once and a grown log is analysed only from where the
// last analysis stopped.
//
// Format, all numbers unsigned 32-bit little-endian: the stamp (never 0), a
// reserved 0, the view word (lastEntry in the low 16 bits, spare in the high
// 16), a reserved 0, then one record per MapEntry, its MapWord first and its
// end position second, to the end of the file.
#pragma once
#include <cstdint>
#include <cstdio>

#include "logstore/log_map.h"
#include "platform/clock.h"

/// Four bytes little-endian; 0xFFFFFFFF when the first is missing, and a
/// later missing byte reads as 0xFF.
uint32_t ReadU32(FILE* stream);
/// Writes four bytes, least significant first.
void WriteU32(uint32_t value, FILE* stream);

/// A local time as an MS-DOS date (high 16 bits) and time (low 16 bits).
uint32_t PackDosStamp(const ClockTime& time);

/// The map file name of the log at `logPath`: beside the log, or in
/// `mapDirectory` when that is not empty, with the extension "QUV". -1 when
/// the name does not fit in FileNameSize bytes.
int MakeMapFileName(char* destination, const char* logPath, const char* mapDirectory);

/// Loads the map file into a cleared map, growing its arena for the records;
/// 0, or -1 with nothing changed.
int16_t LoadMapFile(LogMap& map, const char* name, int16_t* lastEntry, int16_t* spare);
/// Writes the map file; 0, or -1 when it cannot be opened for writing.
int16_t SaveMapFile(const LogMap& map, const char* name, int16_t lastEntry, int16_t spare);
/// The DosStamp of the file's last modification in local time; 0 when unreadable.
uint32_t GetFileStamp(const char* path);
/// Drops the last MapEntry and positions the log where the next pass begins.
void PrepareResume(LogMap& map);
