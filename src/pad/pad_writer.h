// The pad writer: turns every entry marked for a reply and not yet written
// into a reply draft in its pad file.
#pragma once
#include "logstore/log_map.h"

/// Drafts written into one pad between two syncs (and saves of the map file).
constexpr int DraftsPerSync = 2048;

/// How the pad writer has the map file saved once the drafts of a pad are on
/// the disk, so their Written flags are too.
struct FlagSaver {
    int16_t (*save)(void* context);  ///< saves the map; 0, or -1 after its message
    void* context;                   ///< passed to `save`
};

/// Writes the pending drafts and sets Written on each one that reached its
/// pad whole, saving the flags with `saver` after each sync of a pad. No pad
/// is ever the log `logName` or the map file `mapName` (null: not known). 0,
/// or -1 when a pad could not be opened, written or synced, the log ended
/// early or a save failed (after its message); the drafts not on the disk
/// stay pending.
int WritePads(LogMap& map, const char* logName = nullptr, const char* mapName = nullptr,
              FlagSaver saver = {nullptr, nullptr});
