// The pad writer: turns every entry marked for a reply and not yet written
// into a reply draft in its pad file.
#pragma once
#include "logstore/log_map.h"

/// Writes the pending drafts and sets Written on each one that reached its
/// pad whole. No pad is ever the log `logName` or the map file `mapName`
/// (null: not known). 0, or -1 when a pad could not be opened or written
/// (after its message); the drafts not written stay pending.
int WritePads(LogMap& map, const char* logName = nullptr, const char* mapName = nullptr);
