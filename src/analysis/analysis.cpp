// Stand-in until the analysis pass lands: the log becomes a single entry.
#include "analysis/analysis.h"

#include "analysis/entry_kind.h"
#include "logstore/map_file.h"

uint16_t ProbeArea(FILE*) { return 0; }

int16_t AnalyseLog(LogMap& map) {
    long start = ftell(map.log);
    (void)start;
    if (AppendEntry(map, static_cast<uint32_t>(ftell(map.log)), EntryKind::EndOfLog) != 0) return -1;
    map.stamp = 1;
    return 0;
}
