// Reload; see reload.h.
#include "browser/reload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/analysis.h"
#include "browser/bottom_row.h"
#include "browser/texts.h"
#include "logstore/map_file.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace {

MapSaver Saver{nullptr, nullptr};

/// The record a pass overwrites first: the old end-of-log boundary.
struct OldEnd {
    uint32_t count;  ///< count before the pass
    uint32_t end;    ///< its last record's end position
    uint32_t word;   ///< and its word, kind and flags
};

// The slots the pass filled are emptied again: slots beyond count hold no flags.
void PutBack(LogMap& map, const OldEnd& old) {
    for (uint32_t k = old.count; k < map.count && k < map.capacity; ++k) {
        map.ends[k] = 0;
        map.words[k] = 0;
    }
    map.count = old.count;
    map.ends[old.count - 1] = old.end;
    map.words[old.count - 1] = old.word;
}

// The pass itself; false when the map ran full (the old map is then back).
bool AnalyseQuietly(LogMap& map) {
    OldEnd old{map.count, map.ends[map.count - 1], map.words[map.count - 1]};
    uint32_t stamp = map.stamp;
    SilenceMessages(true);
    PrepareResume(map);
    int16_t result = AnalyseLog(map);
    SilenceMessages(false);
    if (result == 0) return true;
    PutBack(map, old);
    map.stamp = stamp;
    return false;
}

void Save(BottomRow& bottom, const LogMap& map, int32_t barEntry) {
    if (!Saver.save) return;
    errno = 0;
    if (Saver.save(Saver.context, map, barEntry) == 0) return;
    PostNotice(bottom, MapNotSavedText, errno != 0 ? strerror(errno) : "");
}

}  // namespace

void SetMapSaver(MapSaver saver) { Saver = saver; }

void SaveMapNow(BottomRow& bottom, const LogMap& map, int32_t barEntry) {
    Save(bottom, map, barEntry);
}

int32_t ReloadLog(BottomRow& bottom, LogMap& map, int32_t barEntry) {
    if (map.count == 0) return -1;
    ShowBottomNotice(bottom, AnalysingText);
    FlushDisplay();
    uint32_t before = map.count;
    bool whole = AnalyseQuietly(map);
    DismissNotice(bottom);
    int32_t added = static_cast<int32_t>(map.count - before);
    if (!whole) {
        PostNotice(bottom, ReloadMapFullText);
        return -1;
    }
    char count[16];
    snprintf(count, sizeof count, "%d", static_cast<int>(added));
    char detail[32];
    snprintf(detail, sizeof detail, "%s%s", count, CountUnitText);
    PostNotice(bottom, NewEntriesText, detail);
    Save(bottom, map, barEntry);
    return added > 0 ? static_cast<int32_t>(before) : -1;
}
