// Log map operations; see log_map.h for the layout.
#include "logstore/log_map.h"

#include <cstring>

#include "platform/memory.h"
#include "text/line_reader.h"

namespace {

/// Paragraphs of one half of an arena of `capacity` slots.
uint32_t HalfFor(uint32_t capacity) { return (capacity + 3) / 4; }

// The words start at a paragraph boundary, not right behind the last end: 130 slots make halves of
// 33 paragraphs, room for 132. Count is left alone, so growing keeps the entries.
void PlaceArrays(LogMap& map, uint8_t* block, uint32_t capacity) {
    map.arena = block;
    map.capacity = capacity;
    map.ends = reinterpret_cast<uint32_t*>(block);
    map.words = reinterpret_cast<uint32_t*>(block + HalfFor(capacity) * ParagraphBytes);
}

}  // namespace

int16_t TakeArena(LogMap& map, uint32_t capacity) {
    uint8_t* block = AllocateParagraphs(2 * HalfFor(capacity));
    if (!block) return -1;
    PlaceArrays(map, block, capacity);
    map.count = 0;
    return 0;
}

// The size is worked out again from capacity, so capacity must still be the one the arena was
// placed with.
void GiveBackArena(LogMap& map) {
    FreeParagraphs(map.arena, 2 * HalfFor(map.capacity));
    map.arena = nullptr;
    map.ends = map.words = nullptr;
    map.capacity = map.count = 0;
}

// One slot more than capacity forces exactly one doubling, such as 128 to 256.
bool GrowMap(LogMap& map) { return ReserveMap(map, map.capacity + 1); }

bool ReserveMap(LogMap& map, uint32_t slots) {
    if (slots <= map.capacity) return true;
    // Doublings of the half, not of the capacity: a capacity that is no
    // multiple of four has a half that is rounded up.
    uint64_t capacity = map.capacity;
    // A capacity of 130 has a half of 33 and becomes 264. The 64-bit type lets the value pass
    // MaxMapSize without wrapping before it is refused.
    do capacity = 8 * static_cast<uint64_t>(HalfFor(static_cast<uint32_t>(capacity)));
    while (capacity < slots && capacity <= MaxMapSize);
    if (!map.arena || capacity > MaxMapSize) return false;
    auto grown = static_cast<uint32_t>(capacity);
    uint8_t* block = GrowHalves(map.arena, HalfFor(map.capacity), HalfFor(grown));
    if (!block) return false;
    // The words now begin further up, so pointers into either array taken before a growth are
    // stale.
    PlaceArrays(map, block, grown);
    return true;
}

void ClearMap(LogMap& map) {
    if (map.arena) {
        ZeroParagraphs(map.arena, 2 * HalfFor(map.capacity));
    } else if (map.capacity > 0) {
        // Arrays without an arena need not lie next to each other, so each is zeroed by itself.
        memset(map.ends, 0, sizeof(uint32_t) * map.capacity);
        memset(map.words, 0, sizeof(uint32_t) * map.capacity);
    }
    map.count = 0;
    ++map.edits;
}

int16_t AppendEntry(LogMap& map, uint32_t position, uint16_t kind) {
    if (map.count >= map.capacity && !GrowMap(map)) return -1;
    map.ends[map.count] = position;
    // Bits already in the slot are flags of the entry that ends here, while the kind is that of
    // the entry beginning here: 0x40 with kind 3 becomes 0x43. Slots must therefore be zeroed
    // before a new analysis, or old flags show up again.
    map.words[map.count] = (map.words[map.count] & ~KindMask) | (kind & KindMask);
    ++map.count;
    ++map.edits;
    return 0;
}

int16_t SeekEntry(LogMap& map, int32_t i) {
    // As unsigned, -1 is the largest number and is refused; i equal to count passes, since that
    // entry has a start.
    if (static_cast<uint32_t>(i) > map.count) return -1;
    fseek(map.log, static_cast<long>(StartOf(map, i)), SEEK_SET);
    return i == 0 ? 0 : static_cast<int16_t>(map.words[i - 1] & 0xFFFF);
}

namespace {

// Only a change that changes a bit counts, so opening an entry read before
// gives a saver nothing to do.
void Store(LogMap& map, uint32_t k, uint32_t word) {
    if (map.words[k] == word) return;
    map.words[k] = word;
    ++map.flagChanges;
    ++map.edits;
}

void ChangeFlag(LogMap& map, int32_t i, MarkOp op, uint32_t flag) {
    if (!HasMapEntry(map, i)) return;
    uint32_t word = map.words[i];
    switch (op) {
        case MarkOp::Set: word |= flag; break;
        case MarkOp::Toggle: word ^= flag; break;
        case MarkOp::Clear: word &= ~flag; break;
    }
    Store(map, static_cast<uint32_t>(i), word);
}

void ClearFlagsEverywhere(LogMap& map, uint32_t flags) {
    for (uint32_t k = 0; k < map.count; ++k) Store(map, k, map.words[k] & ~flags);
}

}  // namespace

void ChangeReplyMark(LogMap& map, int32_t i, MarkOp op) {
    if (!HasMapEntry(map, i)) return;
    ChangeFlag(map, i, op, EntryFlag::ReplyMark);
    // Done even when op left ReplyMark as it was: Set on 0x480 gives 0x80, so an entry already
    // written is pending again.
    Store(map, static_cast<uint32_t>(i), map.words[i] & ~EntryFlag::Written);
}

void ChangeRead(LogMap& map, int32_t i, MarkOp op) { ChangeFlag(map, i, op, EntryFlag::Read); }

void ChangeBangMark(LogMap& map, int32_t i, MarkOp op) {
    ChangeFlag(map, i, op, EntryFlag::BangMark);
}

void ChangeAtMark(LogMap& map, int32_t i, MarkOp op) { ChangeFlag(map, i, op, EntryFlag::AtMark); }

// A word of 0x80 gives 1; 0x480, marked but written, gives 0.
int IsPendingReply(const LogMap& map, int32_t i) {
    if (!HasMapEntry(map, i)) return 0;
    uint32_t word = map.words[i];
    return (word & EntryFlag::ReplyMark) && !(word & EntryFlag::Written) ? 1 : 0;
}

void SetWritten(LogMap& map, int32_t i) {
    if (HasMapEntry(map, i))
        Store(map, static_cast<uint32_t>(i), map.words[i] | EntryFlag::Written);
}

void ClearWritten(LogMap& map, int32_t i) {
    if (HasMapEntry(map, i))
        Store(map, static_cast<uint32_t>(i), map.words[i] & ~EntryFlag::Written);
}

// Read is left out on purpose of the mask, so entries already shown stay so.
void ClearAllMarks(LogMap& map) {
    ClearFlagsEverywhere(
        map, EntryFlag::ReplyMark | EntryFlag::BangMark | EntryFlag::AtMark | EntryFlag::Written);
}

void ClearAllWritten(LogMap& map) { ClearFlagsEverywhere(map, EntryFlag::Written); }

void SetLogEncoding(LogMap& map, Encoding encoding) {
    map.encoding = encoding;
    // With no stream yet, the encoding is still kept in the map.
    if (map.log) SetStreamEncoding(map.log, encoding);
}
