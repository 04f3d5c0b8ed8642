// Whether a loaded map is the index of the log it is opened with: its
// boundaries are read back from the log and must be where, and what, the
// analysis would put them.
//
// Only a sample is read (the first boundary, the last and a few between), so
// a map of any size is checked in a handful of reads; a map that passes can
// still differ from a fresh analysis between the samples, but a map of
// another log, of a log that was cut and written again, or of the same log
// under another analysis, fails at once.
#pragma once
#include <cstdint>

#include "logstore/log_map.h"

/// Boundaries read between the first and the last.
constexpr int SampledBoundaries = 6;

/// Why the map's sampled boundaries do not fit its log, as one short English
/// clause; null when they do. Each must fall on a line start of the log (the
/// end of a long line's piece counts where no line end is found near it), and
/// the line there must have the shape the stored kind is given for. Moves the
/// log stream and nothing else.
const char* FaultAgainstLog(LogMap& map);

/// True when the log holds a whole line after the map's last boundary: it
/// grew since the map was made, whatever the file times say.
bool LineFollowsMap(LogMap& map);
