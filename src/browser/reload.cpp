// Reload; see reload.h.
#include "browser/reload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/resume.h"
#include "browser/bottom_row.h"
#include "browser/texts.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace {

/// What the browser keeps of the map file between keys.
struct MapKeeping {
    MapSaver saver;         ///< how the map file is saved
    const LogMap* map;      ///< the map the browser shows
    int32_t barEntry;       ///< the entry the last save named for the next start
    uint32_t savedChanges;  ///< the map's flagChanges at the last save
    int64_t nextLook;       ///< when the next look is due (MonotonicMilliseconds); 0: not set
    int unshownError;       ///< the errno of a failed save no bottom row has shown yet, or 0
};

MapKeeping Keeping{{nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// Saves the map file; a failure is posted on `bottom`, or kept for the next
// look when there is none. A save that failed is not tried again until the
// flags change again; the save on the way out tries in any case.
void Save(BottomRow* bottom, const LogMap& map, int32_t barEntry) {
    if (!Keeping.saver.save) return;
    Keeping.barEntry = barEntry;
    Keeping.savedChanges = map.flagChanges;
    errno = 0;
    if (Keeping.saver.save(Keeping.saver.context, map, barEntry) == 0) return;
    int error = errno != 0 ? errno : EIO;
    if (bottom)
        PostNotice(*bottom, MapNotSavedText, strerror(error));
    else
        Keeping.unshownError = error;
}

void SaveChanged(BottomRow* bottom) {
    if (Keeping.map && Keeping.map->flagChanges != Keeping.savedChanges)
        Save(bottom, *Keeping.map, Keeping.barEntry);
}

// Before a suspend, when no bottom row is at hand.
void SaveBeforeStop() { SaveChanged(nullptr); }

bool LogReplaced() { return Keeping.saver.follow && Keeping.saver.follow(Keeping.saver.context); }

}  // namespace

void SetMapSaver(MapSaver saver, const LogMap* map, int32_t barEntry) {
    Keeping = MapKeeping{saver, map, barEntry, map ? map->flagChanges : 0, 0, 0};
    SetSuspendHook(saver.save && map ? SaveBeforeStop : nullptr);
}

int MapTendingDue() {
    if (!Keeping.saver.save || !Keeping.map) return -1;
    int64_t now = MonotonicMilliseconds();
    if (Keeping.nextLook == 0) Keeping.nextLook = now + MapTendingInterval;
    return Keeping.nextLook <= now ? 0 : static_cast<int>(Keeping.nextLook - now);
}

void TendMapFile(BottomRow& bottom) {
    if (!Keeping.map) return;
    Keeping.nextLook = MonotonicMilliseconds() + MapTendingInterval;
    LogReplaced();
    SaveChanged(nullptr);
    if (Keeping.unshownError == 0) return;
    PostNotice(bottom, MapNotSavedText, strerror(Keeping.unshownError));
    Keeping.unshownError = 0;
    ShowPostedNotice(bottom);
}

void SaveChangedMarks(BottomRow& bottom) { SaveChanged(&bottom); }

int32_t ReloadLog(BottomRow& bottom, LogMap& map, int32_t barEntry) {
    if (map.count == 0) return -1;
    // The file at the log's name is another now: it is read when quv starts again.
    if (LogReplaced()) {
        PostNotice(bottom, LogReplacedText);
        return -1;
    }
    ShowBottomNotice(bottom, AnalysingText);
    FlushDisplay();
    uint32_t before = map.count;
    SilenceMessages(true);
    Analysis outcome = AnalyseOn(map);
    SilenceMessages(false);
    DismissNotice(bottom);
    int32_t added = map.count > before ? static_cast<int32_t>(map.count - before) : 0;
    if (outcome != Analysis::Done) {
        PostNotice(bottom, outcome == Analysis::IndexFull ? ReloadMapFullText : ReloadTooLargeText);
        return -1;
    }
    char count[16];
    snprintf(count, sizeof count, "%d", static_cast<int>(added));
    char detail[32];
    snprintf(detail, sizeof detail, "%s%s", count, CountUnitText);
    PostNotice(bottom, NewEntriesText, detail);
    Save(&bottom, map, barEntry);
    return added > 0 ? static_cast<int32_t>(before) : -1;
}
