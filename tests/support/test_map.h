// Log maps for tests: TestMap has its arrays on the heap, its log a temporary
// file holding the given bytes, every field of the record initialised, and
// never grows; ArenaMap has an arena of its own, which grows as the program's.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "logstore/log_map.h"
#include "platform/memory.h"

namespace test_files {

struct TestMap {
    std::vector<uint32_t> ends;   ///< storage of map.ends
    std::vector<uint32_t> words;  ///< storage of map.words
    LogMap map{};                 ///< the map under test

    explicit TestMap(uint32_t capacity, const std::string& log = "")
        : ends(capacity), words(capacity) {
        map.capacity = capacity;
        map.ends = ends.data();
        map.words = words.data();
        map.log = std::tmpfile();
        std::fwrite(log.data(), 1, log.size(), map.log);
        std::rewind(map.log);
    }
    ~TestMap() { std::fclose(map.log); }
    TestMap(const TestMap&) = delete;
    TestMap& operator=(const TestMap&) = delete;

    /// Fills the first records with (end, word) pairs and sets count.
    void Fill(std::initializer_list<std::pair<uint32_t, uint32_t>> records) {
        uint32_t k = 0;
        for (const auto& [end, word] : records) {
            ends[k] = end;
            words[k] = word;
            ++k;
        }
        map.count = k;
    }
};

/// A map in an arena of its own, given back (and any memory cap lifted) at the end.
struct ArenaMap {
    LogMap map{};  ///< the map under test; no log
    explicit ArenaMap(uint32_t capacity) { TakeArena(map, capacity); }
    ~ArenaMap() {
        GiveBackArena(map);
        LimitParagraphs(0);
    }
    ArenaMap(const ArenaMap&) = delete;
    ArenaMap& operator=(const ArenaMap&) = delete;
};

}  // namespace test_files
