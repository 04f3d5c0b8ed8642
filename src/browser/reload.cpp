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
};

MapKeeping Keeping{{nullptr, nullptr, nullptr}, nullptr, 0, 0, 0};

// A save that failed is not tried again until the flags change again; the
// save on the way out tries in any case.
void Save(const LogMap& map, int32_t barEntry) {
    if (!Keeping.saver.save) return;
    Keeping.barEntry = barEntry;
    Keeping.savedChanges = map.flagChanges;
    errno = 0;
    if (Keeping.saver.save(Keeping.saver.context, map, barEntry) == 0) return;
    PostNotice(MapNotSavedText, errno != 0 ? strerror(errno) : "");
}

bool LogReplaced() { return Keeping.saver.follow && Keeping.saver.follow(Keeping.saver.context); }

}  // namespace

void SetMapSaver(MapSaver saver, const LogMap* map, int32_t barEntry) {
    Keeping = MapKeeping{saver, map, barEntry, map ? map->flagChanges : 0, 0};
    SetSuspendHook(saver.save && map ? SaveChangedMarks : nullptr);
}

int MapTendingDue() {
    if (!Keeping.saver.save || !Keeping.map) return -1;
    int64_t now = MonotonicMilliseconds();
    if (Keeping.nextLook == 0) Keeping.nextLook = now + MapTendingInterval;
    return Keeping.nextLook <= now ? 0 : static_cast<int>(Keeping.nextLook - now);
}

void TendMapFile() {
    if (!Keeping.map) return;
    Keeping.nextLook = MonotonicMilliseconds() + MapTendingInterval;
    LogReplaced();
    SaveChangedMarks();
}

void SaveChangedMarks() {
    if (Keeping.map && Keeping.map->flagChanges != Keeping.savedChanges)
        Save(*Keeping.map, Keeping.barEntry);
}

int32_t ReloadLog(LogMap& map, int32_t barEntry) {
    if (map.count == 0) return -1;
    // The file at the log's name is another now: it is read when quv starts again.
    if (LogReplaced()) {
        PostNotice(LogReplacedText);
        return -1;
    }
    ShowBottomNotice(AnalysingText);
    FlushDisplay();
    uint32_t before = map.count;
    SilenceMessages(true);
    Analysis outcome = AnalyseOn(map);
    SilenceMessages(false);
    DismissNotice();
    int32_t added = map.count > before ? static_cast<int32_t>(map.count - before) : 0;
    if (outcome != Analysis::Done) {
        PostNotice(outcome == Analysis::IndexFull ? ReloadMapFullText : ReloadTooLargeText);
        return -1;
    }
    char count[16];
    snprintf(count, sizeof count, "%d", static_cast<int>(added));
    char detail[32];
    snprintf(detail, sizeof detail, "%s%s", count, CountUnitText);
    PostNotice(NewEntriesText, detail);
    Save(map, barEntry);
    return added > 0 ? static_cast<int32_t>(before) : -1;
}
