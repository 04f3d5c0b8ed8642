// The analysis pass: divides a capture log into entries of the log map.
#pragma once
#include <cstdint>
#include <cstdio>

#include "logstore/log_map.h"

/// The area a log begins in when it begins inside a listing (1, 3, 5, 7, 9),
/// or 0; reads at most 10 lines and puts the stream back.
uint16_t ProbeArea(FILE* log);

/// Reads the log from the stream's position to its end, appending the
/// boundaries it finds and an EndOfLog boundary, prints its progress and
/// stamps the map. Only a pass from the log's start looks for a listing
/// (ProbeArea); a later one must begin where nothing before it counts
/// (AnalyseOn finds such a place). 0, or -1 when the map ran full: the pass then reads on to
/// the end and `entriesNeeded`, when given, receives the records the whole
/// map would need (the ones held, the ones that did not fit and EndOfLog).
int16_t AnalyseLog(LogMap& map, uint32_t* entriesNeeded = nullptr);
