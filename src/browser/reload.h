// Reload: the analysis of what the log gained while it was being browsed.
//
// The pass runs as at start-up, from where the last pass stopped, but under
// the full screen: its progress lines would write over the views, so the
// messages are silenced while it runs and the bottom row says what happens.
// Every flag stays where it was, since entries before the old end keep their
// records. A map that runs full keeps the map it had: half an analysis would
// leave no end-of-log entry. The map file is saved afterwards through the
// routine the main sequence saves it with, so there is one way to save it.
#pragma once
#include <cstdint>

#include "browser/bottom_row.h"
#include "logstore/log_map.h"

/// How the map file is saved: set by the main sequence; without it a reload
/// saves nothing.
struct MapSaver {
    int16_t (*save)(void* context, const LogMap& map, int32_t barEntry);  ///< 0 when saved
    void* context;                                                        ///< passed to `save`
};

/// Sets the routine a reload saves the map file with.
void SetMapSaver(MapSaver saver);

/// Saves the map file at once, with `barEntry` as the entry to start at next
/// time: before running anything that may not come back (a command the user
/// pipes an entry to). A failure is posted on `bottom`.
void SaveMapNow(BottomRow& bottom, const LogMap& map, int32_t barEntry);

/// Analyses what the log gained since it was read and saves the map file,
/// with `barEntry` as the entry to start at next time. Says on `bottom` what
/// it does and posts a notice with the number of new entries (or why there
/// are none); gives the first new entry, or -1 when none came.
int32_t ReloadLog(BottomRow& bottom, LogMap& map, int32_t barEntry);
