// Log maps for tests: TestMap has its arrays on the heap, its log a temporary
// file holding the given bytes, every field of the record initialised, and
// never grows; ArenaMap has an arena of its own, which grows as the program's.
//
// A TestMap is made either of a given capacity over any log bytes (the test
// then fills or analyses it), or from a list of entries, each with its kind
// and text: the log is their texts one after another and the records are the
// boundaries between them, as the analysis would have left them.
//
// The line reader keeps a stream's encoding by the stream: a log that is
// closed goes back to Shift-JIS first, as the program's logs do, so that no
// later stream that happens to get its place is read in its encoding.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "logstore/log_map.h"
#include "text/line_reader.h"
#include "platform/memory.h"

namespace test_files {

/// One entry of a test log.
struct TestEntry {
    uint16_t kind;     ///< EntryKind; the first entry's is not stored (entry 0 has none)
    std::string text;  ///< the entry's bytes in the log, line ends included
};

struct TestMap {
    std::vector<uint32_t> ends;   ///< storage of map.ends
    std::vector<uint32_t> words;  ///< storage of map.words
    LogMap map{};                 ///< the map under test

    explicit TestMap(uint32_t capacity, const std::string& log = "")
        : ends(capacity), words(capacity) {
        map.capacity = capacity;
        map.ends = ends.data();
        map.words = words.data();
        SetLog(log);
    }
    /// The map of `entries` (see Build).
    explicit TestMap(const std::vector<TestEntry>& entries) : TestMap(0) { Build(entries); }
    ~TestMap() { DropLog(); }
    TestMap(const TestMap&) = delete;
    TestMap& operator=(const TestMap&) = delete;

    /// Gives the map a new log holding `log`, read from its start in the map's encoding.
    void SetLog(const std::string& log) {
        DropLog();
        map.log = std::tmpfile();
        std::fwrite(log.data(), 1, log.size(), map.log);
        std::rewind(map.log);
        SetLogEncoding(map, map.encoding);
    }
    /// Closes the log, taken back to Shift-JIS first.
    void DropLog() {
        if (map.log == nullptr) return;
        SetStreamEncoding(map.log, Encoding::ShiftJis);
        std::fclose(map.log);
        map.log = nullptr;
    }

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

    /// Makes the log of `entries` and one record per boundary between two of
    /// them (where the earlier ends, the later's kind), flags clear; the
    /// capacity is one record more than the count.
    void Build(const std::vector<TestEntry>& entries) {
        std::string log;
        ends.clear();
        words.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            log += entries[i].text;
            if (i + 1 == entries.size()) break;
            ends.push_back(static_cast<uint32_t>(log.size()));
            words.push_back(entries[i + 1].kind);
        }
        map.count = static_cast<uint32_t>(ends.size());
        ends.push_back(0);  // keeps the arrays non-empty for a map of count 0
        words.push_back(0);
        map.capacity = static_cast<uint32_t>(ends.size());
        map.ends = ends.data();
        map.words = words.data();
        SetLog(log);
    }

    /// The flag bits of entry e.
    uint32_t Flags(int e) const { return words[static_cast<size_t>(e)] & ~KindMask; }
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
