// Fuzz target: the analysis pass over arbitrary bytes taken as a log.
//
// The map is small so that the full-table path is reached too. Beyond the
// sanitizers it checks what every reader of the map relies on: a result of 0
// or -1, no more entries than slots, end positions that never fall and lie
// within the log, kinds from the table, an EndOfLog boundary last after a
// pass that succeeded, and ProbeArea leaving the stream where it found it.
// The classifier and MatchRoomHeader's area name, which the pad writer uses
// on stored lines, are run over every line as well.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/analysis.h"
#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "analysis/recognisers.h"
#include "text/line_reader.h"
#include "logstore/log_map.h"
#include "settings/settings.h"

namespace {

constexpr uint16_t Slots = 64;
uint32_t Ends[Slots];
uint32_t Words[Slots];

void Check(bool condition) {
    if (!condition) abort();
}

void CheckMap(const LogMap& map, int16_t result, size_t size) {
    Check(result == 0 || result == -1);
    Check(map.count <= map.capacity);
    for (uint32_t k = 0; k < map.count; ++k) {
        uint32_t kind = map.words[k] & KindMask;
        Check(kind >= EntryKind::Login && kind <= EntryKind::LoginNotice);
        Check(map.ends[k] <= size);
        Check(k == 0 || map.ends[k - 1] <= map.ends[k]);
    }
    if (result == 0)
        Check(map.count > 0 && (map.words[map.count - 1] & KindMask) == EntryKind::EndOfLog);
}

void ClassifyEveryLine(FILE* log) {
    rewind(log);
    char line[LineBufferSize];
    int16_t length;
    while ((length = ReadLine(log, line)) >= 0) {
        uint16_t start = 0;
        ClassifyLine(line, &start);
        Check(start <= 9);  // callers index the line with it
        char name[AreaNameSize];
        if (MatchRoomHeader(line, length, name) > 0) Check(memchr(name, 0, sizeof name) != nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The progress lines would drown libFuzzer's own output.
    if (!freopen("/dev/null", "w", stdout)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // fmemopen refuses an empty buffer; the empty log is a unit test
    FILE* log = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!log) return 0;
    ResetSettings();
    TheSettings.StrictNumbering = data[0] & 1;
    Rooms = {};
    LogMap map = {};
    map.ends = Ends;
    map.words = Words;
    map.capacity = Slots;
    map.log = log;
    ClearMap(map);

    ProbeArea(log);
    Check(ftell(log) == 0);
    int16_t result = AnalyseLog(map);
    CheckMap(map, result, size);
    ClassifyEveryLine(log);
    fclose(log);
    return 0;
}
