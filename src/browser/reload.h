// Reload: the analysis of what the log gained while it was being browsed.
//
// The pass runs as at start-up, from where the last pass stopped, but under
// the full screen: its progress lines would write over the views, so the
// messages are silenced while it runs and the bottom row says what happens.
// The pass reads again from the last point where nothing before it counts
// (analysis/resume.h), so the entries are those a first start on the whole
// log would give, and every flag stays with its entry. A map that runs full,
// or a log that has reached 4 GiB, keeps the map it had. The map file is
// saved afterwards through the routine the main sequence saves it with, so
// there is one way to save it.
//
// The marks are saved from here too, so that a crash or a kill while
// browsing loses none of them: a few seconds after they changed, when the
// key wait has waited long enough (TendMapFile), and at once before a
// suspend or anything else that may not come back (SaveChangedMarks). The
// same look lets the log's lock follow a log replaced by rename.
#pragma once
#include <cstdint>

#include "browser/bottom_row.h"
#include "logstore/log_map.h"

/// How the map file is saved: set by the main sequence; without it the
/// browser saves nothing.
struct MapSaver {
    int16_t (*save)(void* context, const LogMap& map, int32_t barEntry);  ///< 0 when saved
    void* context;                  ///< passed to `save` and `follow`
    bool (*follow)(void* context);  ///< moves the lock to the log's name; true once it was replaced
};

/// Milliseconds the key wait waits at most between two looks at the map file.
constexpr int MapTendingInterval = 2000;

/// Sets the routines the browser saves the map file with, for `map`, whose
/// bar starts at `barEntry`; the marks count as saved now.
void SetMapSaver(MapSaver saver, const LogMap* map = nullptr, int32_t barEntry = 0);

/// Milliseconds until the next look at the map file is due (0: now); -1 when
/// there is nothing to look after.
int MapTendingDue();
/// The look: lets the log's lock follow its name, and saves the map file
/// when its flags changed since the last save. A failed save is shown on
/// `bottom` at once, as is one that failed before a suspend.
void TendMapFile(BottomRow& bottom);
/// Saves the map file at once when its flags changed since the last save:
/// before running anything that may not come back (a suspend does it by
/// itself). A failure is posted on `bottom`.
void SaveChangedMarks(BottomRow& bottom);

/// Analyses what the log gained since it was read and saves the map file,
/// with `barEntry` as the entry to start at next time. Says on `bottom` what
/// it does and posts a notice with the number of new entries (or why there
/// are none); gives the first new entry, or -1 when none came.
int32_t ReloadLog(BottomRow& bottom, LogMap& map, int32_t barEntry);
