// The log map: the index of one log, a table of boundaries in the log file.
//
// MapEntry k is the pair ends[k] and words[k]: the offset where entry k ends
// and entry k + 1 begins, the kind of entry k + 1 (bits 0-4) and the flags of
// entry k (bits 6-10). The map describes count + 1 entries: entry 0 begins at
// offset 0 with kind None, entry count (after a full analysis, the EndOfLog
// row) has no MapEntry of its own and so takes no flags. Entry numbers are
// signed 32-bit and compared with count as unsigned numbers, so -1 (the empty
// row) is "too large".
//
// The two arrays live in the map arena, the program's one dynamic block: the
// ends in its lower half, the words in its upper half. The arena starts at
// the size start-up asks for and doubles whenever an append finds it full,
// so no log needs its size guessed; doubling keeps the moves few, and the
// memory service keeps the unused part of the arena from costing memory. A
// map whose arrays belong to someone else (arena null) never grows.
//
// Every operation here that changes an entry, the count or the stamp counts
// it in `edits`, and so must any code that writes the arrays itself: a map
// whose edits did not move since its file was loaded or saved is not saved
// again, so a quit or a reload that changed nothing costs no write.
#pragma once
#include <cstdint>
#include <cstdio>

#include "text/encoding.h"

/// The flag bits of a MapWord; they belong to the entry the MapEntry closes.
namespace EntryFlag {
constexpr uint32_t Read = 0x40;       ///< shown in the contents view
constexpr uint32_t ReplyMark = 0x80;  ///< to be written into a pad file as a reply
constexpr uint32_t BangMark = 0x100;  ///< user mark shown as "!"
constexpr uint32_t AtMark = 0x200;    ///< user mark shown as "@"
constexpr uint32_t Written = 0x400;   ///< written to a pad since ReplyMark last changed
/// Every flag bit.
constexpr uint32_t All = Read | ReplyMark | BangMark | AtMark | Written;
}  // namespace EntryFlag

/// Bits 0-4 of a MapWord: the kind of the entry that begins at its end.
constexpr uint32_t KindMask = 0x1F;

/// The fewest MapEntry slots an arena has.
constexpr uint32_t MinMapSize = 128;
/// The most MapEntry slots an arena grows to (8 GiB of arrays): more than a
/// log of 4 GiB can divide into, and every entry number stays positive.
constexpr uint32_t MaxMapSize = 0x40000000;

/// The one log map of the run.
struct LogMap {
    uint8_t* arena;        ///< the map arena holding both arrays; null while none is held
    uint32_t count;        ///< MapEntry records in use
    uint32_t capacity;     ///< MapEntry slots in the arrays
    uint32_t stamp;        ///< DosStamp of the moment the last analysis pass ended
    uint32_t* ends;        ///< capacity end positions, byte offsets into the log
    uint32_t* words;       ///< capacity MapWords
    FILE* log;             ///< the log stream, open for the whole run
    uint32_t flagChanges;  ///< counts the flag changes, so a saver can tell the marks changed
    uint32_t edits;        ///< counts every change of the entries, their flags, the count or
                           ///< the stamp: a map file that holds the map as it was at the same
                           ///< count need not be written again
    const char* logName;   ///< the log's name as given, for what is named after it; may be null
    const char* mapName;   ///< its map file's name, which nothing else may write; may be null
    Encoding encoding;     ///< what the log's bytes are decoded from; the map file keeps it
    bool encodingGiven;    ///< the user named the encoding: it is not told from the log, and a
                           ///< map file made for another does not fit
};

/// Reads the map's log in `encoding` from now on (text/line_reader.h).
void SetLogEncoding(LogMap& map, Encoding encoding);

/// Takes an arena of `capacity` slots (MinMapSize to MaxMapSize), zero-filled,
/// and places both arrays in it; -1 with nothing held when it is not granted.
int16_t TakeArena(LogMap& map, uint32_t capacity);
/// Gives the arena back; the map then holds no arrays.
void GiveBackArena(LogMap& map);
/// Doubles the arena, keeping every slot; false when the memory service
/// refuses, the arena is at MaxMapSize, or the map holds no arena.
bool GrowMap(LogMap& map);
/// Grows the arena to at least `slots` slots in one move, by as many
/// doublings as that takes; true when it holds them, false as GrowMap.
bool ReserveMap(LogMap& map, uint32_t slots);

/// Zeroes all capacity slots of both arrays and count; stamp stays.
void ClearMap(LogMap& map);
/// Appends a boundary at `position` whose entry has `kind`; keeps the slot's
/// flag bits. The arena grows when it is full; -1 when it cannot (the
/// caller tells the user).
int16_t AppendEntry(LogMap& map, uint32_t position, uint16_t kind);
/// Positions the log at the first byte of entry i and gives the low 16 bits
/// of words[i - 1] (0 for entry 0); -1 for i above count (stream not moved).
int16_t SeekEntry(LogMap& map, int32_t i);
/// What a change does to one flag of an entry.
enum class MarkOp : uint8_t {
    Set,     ///< the flag is on afterwards
    Toggle,  ///< the flag flips
    Clear,   ///< the flag is off afterwards
};

/// Changes ReplyMark of entry i below count; Written is cleared whatever `op` is.
void ChangeReplyMark(LogMap& map, int32_t i, MarkOp op);
/// Changes Read of entry i below count.
void ChangeRead(LogMap& map, int32_t i, MarkOp op);
/// Changes BangMark of entry i below count.
void ChangeBangMark(LogMap& map, int32_t i, MarkOp op);
/// Changes AtMark of entry i below count.
void ChangeAtMark(LogMap& map, int32_t i, MarkOp op);
/// 1 when entry i is below count, marked for a reply and not yet written.
int IsPendingReply(const LogMap& map, int32_t i);
/// Sets Written on entry i below count.
void SetWritten(LogMap& map, int32_t i);
/// Clears Written on entry i below count: its draft did not reach the disk.
void ClearWritten(LogMap& map, int32_t i);
/// Clears ReplyMark, BangMark, AtMark and Written of every entry.
void ClearAllMarks(LogMap& map);
/// Clears Written of every entry.
void ClearAllWritten(LogMap& map);

/// True when entry i has a MapEntry of its own (0 <= i < count, unsigned).
inline bool HasMapEntry(const LogMap& map, int32_t i) {
    return static_cast<uint32_t>(i) < map.count;
}
/// The kind of entry i (None for entry 0); i must be 0 to count.
inline uint16_t KindOf(const LogMap& map, int32_t i) {
    return i == 0 ? 0 : static_cast<uint16_t>(map.words[i - 1] & KindMask);
}
/// Where entry i (0 to count - 1) ends.
inline uint32_t EndOf(const LogMap& map, int32_t i) { return map.ends[i]; }
/// Where entry i (0 to count) begins.
inline uint32_t StartOf(const LogMap& map, int32_t i) { return i == 0 ? 0 : map.ends[i - 1]; }
