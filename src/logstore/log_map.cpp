// Log map operations; see log_map.h for the layout.
#include "logstore/log_map.h"

#include <cstring>

#include "logstore/texts.h"
#include "platform/console.h"

void ClearMap(LogMap& map) {
    if (map.capacity > 0) {
        memset(map.ends, 0, sizeof(uint32_t) * map.capacity);
        memset(map.words, 0, sizeof(uint32_t) * map.capacity);
    }
    map.count = 0;
}

int16_t AppendEntry(LogMap& map, uint32_t position, uint16_t kind) {
    if (map.count >= map.capacity) {
        PutLine(MapFullText);
        PutLine(MapFullAdviceText);
        return -1;
    }
    map.ends[map.count] = position;
    map.words[map.count] = (map.words[map.count] & ~KindMask) | (kind & KindMask);
    ++map.count;
    return 0;
}

int16_t SeekEntry(LogMap& map, int16_t i) {
    if (static_cast<uint16_t>(i) > map.count) return -1;
    fseek(map.log, static_cast<long>(StartOf(map, i)), SEEK_SET);
    return i == 0 ? 0 : static_cast<int16_t>(map.words[i - 1] & 0xFFFF);
}

namespace {

void ChangeFlag(LogMap& map, int16_t i, MarkOp op, uint32_t flag) {
    if (!HasMapEntry(map, i)) return;
    uint32_t& word = map.words[i];
    switch (op) {
        case MarkOp::Set: word |= flag; break;
        case MarkOp::Toggle: word ^= flag; break;
        case MarkOp::Clear: word &= ~flag; break;
    }
}

void ClearFlagsEverywhere(LogMap& map, uint32_t flags) {
    for (uint16_t k = 0; k < map.count; ++k) map.words[k] &= ~flags;
}

}  // namespace

void ChangeReplyMark(LogMap& map, int16_t i, MarkOp op) {
    if (!HasMapEntry(map, i)) return;
    ChangeFlag(map, i, op, EntryFlag::ReplyMark);
    map.words[i] &= ~EntryFlag::Written;
}

void ChangeRead(LogMap& map, int16_t i, MarkOp op) { ChangeFlag(map, i, op, EntryFlag::Read); }

void ChangeBangMark(LogMap& map, int16_t i, MarkOp op) {
    ChangeFlag(map, i, op, EntryFlag::BangMark);
}

void ChangeAtMark(LogMap& map, int16_t i, MarkOp op) { ChangeFlag(map, i, op, EntryFlag::AtMark); }

int IsPendingReply(const LogMap& map, int16_t i) {
    if (!HasMapEntry(map, i)) return 0;
    uint32_t word = map.words[i];
    return (word & EntryFlag::ReplyMark) && !(word & EntryFlag::Written) ? 1 : 0;
}

void SetWritten(LogMap& map, int16_t i) {
    if (HasMapEntry(map, i)) map.words[i] |= EntryFlag::Written;
}

void ClearAllMarks(LogMap& map) {
    ClearFlagsEverywhere(map, EntryFlag::ReplyMark | EntryFlag::BangMark | EntryFlag::AtMark |
                                  EntryFlag::Written);
}

void ClearAllWritten(LogMap& map) { ClearFlagsEverywhere(map, EntryFlag::Written); }
