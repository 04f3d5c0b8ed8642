// Analysing new text; see resume.h.
#include "analysis/resume.h"

#include <cstring>

#include "analysis/analysis.h"
#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "platform/files.h"
#include "text/line_reader.h"

namespace {

/// Where a pass goes back to.
struct Restart {
    uint32_t first;     ///< the first boundary read again; those before it stay
    uint32_t position;  ///< where the pass begins: that boundary, or 0
};

/// A run of map slots read as entries: entry j ends at ends[j], and begins
/// where entry j - 1 ends (the first at `start`, with kind `kind`).
struct Entries {
    const uint32_t* ends;  ///< the end of each entry
    uint32_t* words;       ///< the word of each entry: the next one's kind, its own flags
    uint32_t count;        ///< entries in the run
    uint32_t start;        ///< where the first entry begins
    uint16_t kind;         ///< the first entry's kind
    uint32_t Start(uint32_t j) const { return j == 0 ? start : ends[j - 1]; }
    uint16_t Kind(uint32_t j) const {
        return j == 0 ? kind : static_cast<uint16_t>(words[j - 1] & KindMask);
    }
};

/// The map's entries from `first` on, as a run.
Entries TailOf(const LogMap& map, uint32_t first, uint32_t slot, uint32_t count) {
    return Entries{map.ends + slot, map.words + slot, count,
                   StartOf(map, static_cast<int32_t>(first)),
                   KindOf(map, static_cast<int32_t>(first))};
}

// True when the command on `line` leaves the room selection the same
// whatever it was before: applied to two selections that differ everywhere.
bool ChoosesRoomsWhole(const char* line) {
    RoomCommand command;
    ClassifyLine(line, nullptr, &command);
    RoomSelection none{};
    RoomSelection every{};
    every.currentRoom = 7;
    memset(every.roomWanted, 1, sizeof every.roomWanted);
    TrackRooms(none, command);
    TrackRooms(every, command);
    return memcmp(&none, &every, sizeof none) == 0;
}

// The last boundary before the end of the log where a pass can begin with
// nothing to learn from the text before it; the log's start when there is none.
Restart FindRestart(LogMap& map) {
    if (map.count < 2) return Restart{0, 0};
    fseek(map.log, 0, SEEK_SET);
    ReadPosition = 0;
    if (ProbeArea(map.log) != 0) return Restart{0, 0};  // one listing, from the first line on
    char line[LineBufferSize];
    for (uint32_t k = map.count - 1; k-- > 0;) {
        if ((map.words[k] & KindMask) != EntryKind::ConferenceRoom) continue;
        fseek(map.log, static_cast<long>(map.ends[k]), SEEK_SET);
        if (ReadLine(map.log, line) > 0 && ChoosesRoomsWhole(line)) return Restart{k, map.ends[k]};
    }
    return Restart{0, 0};
}

// Gives every entry of `fresh` the flags of the entry of `old` with its start,
// end and kind; the last of `old`, which the old end of the log closed, needs
// only its start and kind, since the text after it may have lengthened it.
// Entries that begin at one place (the empty entry 0 before a first line
// that opens an entry) are told apart by their kind.
void CarryFlags(const Entries& old, Entries& fresh) {
    uint32_t j = 0;
    for (uint32_t k = 0; k < old.count; ++k) {
        uint32_t start = old.Start(k);
        while (j < fresh.count && fresh.Start(j) < start) ++j;
        for (uint32_t n = j; n < fresh.count && fresh.Start(n) == start; ++n) {
            if (fresh.Kind(n) != old.Kind(k) || (k + 1 < old.count && fresh.ends[n] != old.ends[k]))
                continue;
            fresh.words[n] = (fresh.words[n] & ~EntryFlag::All) | (old.words[k] & EntryFlag::All);
            break;
        }
    }
}

bool TooLarge(FILE* log) { return StreamSize(log) >= LogSizeLimit; }

// Empties slots [from, to): slots beyond count hold nothing.
void ClearSlots(LogMap& map, uint32_t from, uint32_t to) {
    for (uint32_t k = from; k < to; ++k) map.ends[k] = map.words[k] = 0;
}

// Reads `log` from `restart` into the slots after the map's count; gives the
// entries read, which begin with entry restart.first, or the failure (the
// slots emptied again).
Analysis PassBeside(LogMap& map, FILE* log, const Restart& restart, uint32_t* made) {
    uint32_t count = map.count;
    if (TooLarge(log)) return Analysis::TooLarge;
    FILE* own = map.log;
    map.log = log;
    fseek(log, static_cast<long>(restart.position), SEEK_SET);
    // A pass from the log's start begins with no rooms chosen; the command a
    // later restart begins at chooses them whole.
    Rooms = RoomSelection{};
    int16_t result = AnalyseLog(map);
    map.log = own;
    *made = map.count - count;
    Analysis outcome = result != 0     ? Analysis::IndexFull
                       : TooLarge(log) ? Analysis::TooLarge
                                       : Analysis::Done;
    if (outcome != Analysis::Done) ClearSlots(map, count, map.count);
    map.count = count;
    return outcome;
}

// The log's encoding before an analysis of the map's log (see resume.h).
void TellEncoding(LogMap& map) {
    if (map.encodingGiven) return;
    if (map.count == 0) {
        SetLogEncoding(map, ChosenEncoding(WeighStream(map.log, 0)));
        return;
    }
    if (map.encoding != Encoding::ShiftJis) return;
    long end = static_cast<long>(map.ends[map.count - 1]);
    Encoding told = ChosenEncoding(WeighStream(map.log, end));
    if (told != Encoding::ShiftJis && EvidenceEmpty(WeighStream(map.log, 0, end)))
        SetLogEncoding(map, told);
}

}  // namespace

Analysis AnalyseOn(LogMap& map) {
    TellEncoding(map);
    uint32_t count = map.count;
    uint32_t stamp = map.stamp;
    Restart restart = FindRestart(map);
    uint32_t made = 0;
    Analysis outcome = PassBeside(map, map.log, restart, &made);
    if (outcome != Analysis::Done) {
        map.stamp = stamp;
        return outcome;
    }
    Entries old = TailOf(map, restart.first, restart.first, count - restart.first);
    Entries fresh = TailOf(map, restart.first, count, made);
    CarryFlags(old, fresh);
    uint32_t first = restart.first;
    memmove(map.ends + first, map.ends + count, made * sizeof *map.ends);
    memmove(map.words + first, map.words + count, made * sizeof *map.words);
    map.count = first + made;
    ClearSlots(map, map.count, count + made);
    return Analysis::Done;
}

Analysis AnalyseBeside(LogMap& map, FILE* log, LogMap* made) {
    Encoding encoding = map.encodingGiven ? map.encoding : ChosenEncoding(WeighStream(log, 0));
    SetStreamEncoding(log, encoding);
    uint32_t stamp = map.stamp;
    uint32_t entries = 0;
    Analysis outcome = PassBeside(map, log, Restart{0, 0}, &entries);
    uint32_t newStamp = map.stamp;
    map.stamp = stamp;
    if (outcome != Analysis::Done) return outcome;
    *made = LogMap{};
    made->count = made->capacity = entries;
    made->ends = map.ends + map.count;
    made->words = map.words + map.count;
    made->stamp = newStamp;
    made->log = log;
    made->encoding = encoding;
    made->encodingGiven = map.encodingGiven;
    Entries old = TailOf(map, 0, 0, map.count);
    Entries fresh{made->ends, made->words, entries, 0, 0};
    CarryFlags(old, fresh);
    return Analysis::Done;
}

void ForgetBeside(LogMap& map, const LogMap& made) {
    ClearSlots(map, map.count, map.count + made.count);
}

int32_t SameEntryIn(const LogMap& from, int32_t i, const LogMap& to) {
    if (static_cast<uint32_t>(i) > from.count) return 0;
    uint32_t start = StartOf(from, i);
    uint32_t low = 0, high = to.count;  // the first entry beginning at or after start
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (StartOf(to, static_cast<int32_t>(middle)) < start)
            low = middle + 1;
        else
            high = middle;
    }
    return StartOf(to, static_cast<int32_t>(low)) == start ? static_cast<int32_t>(low) : 0;
}
