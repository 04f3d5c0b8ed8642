// Fuzz target: LoadMapFile over arbitrary bytes taken as a map file.
//
// A file that loads must give no more records than the map has slots, and
// saving what was loaded and loading that again must give the same map: the
// flags and positions a user relies on survive a run unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "logstore/log_map.h"
#include "logstore/map_file.h"

namespace {

constexpr uint16_t Slots = 32;

struct Map {
    uint32_t ends[Slots];
    uint32_t words[Slots];
    LogMap map;
    Map() : ends{}, words{}, map{} {
        map.ends = ends;
        map.words = words;
        map.capacity = Slots;
    }
};

void Check(bool condition) {
    if (!condition) abort();
}

const std::string& TempName(const char* which) {
    static std::string names[2];
    std::string& name = names[which[0] == 'b'];
    if (name.empty()) name = "/tmp/quv_map_fuzz_" + std::to_string(getpid()) + "_" + which + ".QUV";
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& input = TempName("a");
    FILE* file = fopen(input.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    Map loaded;
    int32_t lastEntry = 0;
    int16_t spare = 0;
    if (LoadMapFile(loaded.map, input.c_str(), &lastEntry, &spare) == 0) {
        Check(loaded.map.count <= loaded.map.capacity);
        const std::string& copy = TempName("b");
        Check(SaveMapFile(loaded.map, copy.c_str(), lastEntry, spare) == 0);
        Map again;
        int32_t lastAgain = 0;
        int16_t spareAgain = 0;
        Check(LoadMapFile(again.map, copy.c_str(), &lastAgain, &spareAgain) == 0);
        Check(again.map.count == loaded.map.count && again.map.stamp == loaded.map.stamp);
        Check(lastAgain == lastEntry && spareAgain == spare);
        Check(memcmp(again.ends, loaded.ends, sizeof loaded.ends) == 0);
        Check(memcmp(again.words, loaded.words, sizeof loaded.words) == 0);
        remove(copy.c_str());
    }
    remove(input.c_str());
    return 0;
}
