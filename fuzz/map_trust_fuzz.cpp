// Fuzz target: the checks a map file must pass before quv trusts it, over a
// log and a map file both taken from the input.
//
// Input: two bytes (little-endian) giving the log's length, the log, then
// the map file. A map that loads, passes the record checks and the checks
// against its log must be what every reader relies on: known kinds, no
// stray bits, ends that never fall and stay within the log, the end of the
// log last and only there. Every entry of it can be sought, and analysing on
// from it keeps it so. A map that does not load changes nothing and says why
// unless it is absent or empty. Whatever the file holds, carrying its flags
// onto a fresh analysis of the log changes only flags.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "analysis/map_check.h"
#include "analysis/resume.h"
#include "fuzz_files.h"
#include "logstore/log_map.h"
#include "logstore/map_file.h"
#include "settings/settings.h"

namespace {

using fuzz_files::Check;

void CheckTrusted(const LogMap& map, uint64_t logSize) {
    Check(map.count > 0);
    for (uint32_t k = 0; k < map.count; ++k) {
        uint32_t word = map.words[k];
        uint32_t kind = word & KindMask;
        Check(kind >= EntryKind::Login && kind <= EntryKind::LoginNotice);
        Check((word & ~(KindMask | EntryFlag::All)) == 0);
        Check(k == 0 || map.ends[k - 1] <= map.ends[k]);
        Check((kind == EntryKind::EndOfLog) == (k + 1 == map.count));
    }
    Check(map.ends[map.count - 1] <= logSize);
}

/// A map with an arena of its own over `log`.
struct Map {
    LogMap map{};
    explicit Map(FILE* log) {
        Check(TakeArena(map, MinMapSize) == 0);
        map.log = log;
    }
    ~Map() { GiveBackArena(map); }
};

void CheckLoaded(Map& loaded, const MapFileFacts& facts, uint64_t logSize) {
    Check(facts.fault == nullptr);
    RoomSelection rooms = Rooms;
    const char* fault = FaultInRecords(loaded.map, facts.size, logSize);
    if (!fault) fault = FaultAgainstLog(loaded.map);
    Check(memcmp(&rooms, &Rooms, sizeof rooms) == 0);
    if (fault) return;
    CheckTrusted(loaded.map, logSize);
    for (uint32_t i = 0; i <= loaded.map.count; ++i)
        Check(SeekEntry(loaded.map, static_cast<int32_t>(i)) != -1);
    Analysis outcome = AnalyseOn(loaded.map);
    Check(outcome != Analysis::TooLarge);
    if (outcome == Analysis::Done) CheckTrusted(loaded.map, logSize);
}

void CheckCarried(FILE* log, const std::string& mapPath, uint64_t logSize) {
    Map fresh(log);
    Rooms = {};
    Check(AnalyseOn(fresh.map) == Analysis::Done);
    CheckTrusted(fresh.map, logSize);
    std::string before;
    for (uint32_t k = 0; k < fresh.map.count; ++k) {
        uint32_t record[2] = {fresh.map.words[k] & KindMask, fresh.map.ends[k]};
        before.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    int32_t carried = CarryFlagsOver(fresh.map, mapPath.c_str());
    Check(carried >= 0 && static_cast<uint32_t>(carried) <= fresh.map.count);
    std::string after;
    for (uint32_t k = 0; k < fresh.map.count; ++k) {
        uint32_t record[2] = {fresh.map.words[k] & KindMask, fresh.map.ends[k]};
        after.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    Check(before == after);
    CheckTrusted(fresh.map, logSize);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_files::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t logSize = static_cast<size_t>(data[0] | data[1] << 8);
    if (logSize > size - 2) logSize = size - 2;
    std::string logPath = fuzz_files::WriteScratch("LOG", data + 2, logSize);
    std::string mapPath =
        fuzz_files::WriteScratch("LOG.QUV", data + 2 + logSize, size - 2 - logSize);
    FILE* log = fopen(logPath.c_str(), "rb");
    Check(log != nullptr);
    ResetSettings();
    Rooms = {};

    Map loaded(log);
    loaded.map.stamp = 7;
    int32_t lastEntry = 11;
    int16_t spare = 12;
    MapFileFacts facts{};
    if (LoadMapFile(loaded.map, mapPath.c_str(), &lastEntry, &spare, &facts) == 0) {
        CheckLoaded(loaded, facts, logSize);
    } else {
        Check(loaded.map.count == 0 && loaded.map.stamp == 7 && lastEntry == 11 && spare == 12);
        Check((facts.fault == nullptr) == (size - 2 - logSize == 0));
    }
    CheckCarried(log, mapPath, logSize);
    fclose(log);
    return 0;
}
