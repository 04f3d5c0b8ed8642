// The map file: loading and saving the log map of one log, the checks a
// loaded map must pass, carrying flags over to a fresh analysis, and the
// file stamp that tells whether the log changed. See map_file.h for the format.
//
// The file is read and written a block of half a megabyte at a time, its
// records packed and unpacked as whole words where the machine is
// little-endian like the file: a map of millions of entries costs a few
// dozen calls and little more than the copy.
// Saving goes through a whole-file replacement, never in place, so the old
// map stays whole until the new one is on the disk; the cost is that a
// directory that takes no new file cannot have its map files updated at all.
#include "logstore/map_file.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include "logstore/entry_kind.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/replacement.h"

namespace {

/// Records moved per block.
constexpr size_t BlockRecords = 64 * 1024;
constexpr uint32_t AllFlags = EntryFlag::All;

/// The block the records pass through on their way to and from the file.
uint8_t Block[BlockRecords * MapRecordBytes];

uint32_t Decode(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void Encode(uint32_t value, uint8_t* at) {
    for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(value >> (8 * k));
}

/// Reads up to `size` bytes; what the file does not hold is filled with 0xFF,
/// which no valid header or MapWord has. Gives the bytes that were there.
size_t ReadPadded(FILE* file, uint8_t* buffer, size_t size) {
    size_t got = fread(buffer, 1, size, file);
    memset(buffer + got, 0xFF, size - got);
    return got;
}

/// What a map file's header holds.
struct Header {
    uint32_t stamp;     ///< the stamp
    uint32_t view;      ///< the view word
    Encoding encoding;  ///< the log's encoding
};

/// The header; the reason when it is not a map file's, else null.
const char* ReadHeader(FILE* file, Header* header) {
    uint8_t bytes[MapHeaderBytes];
    if (ReadPadded(file, bytes, sizeof bytes) < sizeof bytes)
        return "the map file ends inside its header";
    header->stamp = Decode(bytes);
    header->view = Decode(bytes + 8);
    uint32_t encoding = Decode(bytes + 12);
    // This version writes the reserved word as 0, and an encoding it knows.
    if (Decode(bytes + 4) != 0 || encoding >= EncodingCount)
        return "the map file's header has reserved bits set";
    header->encoding = static_cast<Encoding>(encoding);
    if (header->stamp == 0) return "the map file's header has no stamp";
    return nullptr;
}

/// Records a file of `size` bytes holds, a cut last one included.
uint64_t RecordsIn(uint64_t size) {
    return size <= MapHeaderBytes ? 0
                                  : (size - MapHeaderBytes + MapRecordBytes - 1) / MapRecordBytes;
}

/// Records of the map from `k` on packed into the block, `n` of them. The
/// arrays are taken apart from the map first: a store into the block could
/// otherwise be a store into the map record, read again for every entry.
void PackRecords(const LogMap& map, uint32_t k, size_t n) {
    const uint32_t* __restrict words = map.words + k;
    const uint32_t* __restrict ends = map.ends + k;
    uint8_t* __restrict out = Block;
    for (size_t r = 0; r < n; ++r) {
        if constexpr (std::endian::native == std::endian::little) {
            uint64_t record = static_cast<uint64_t>(ends[r]) << 32 | words[r];
            memcpy(out + r * MapRecordBytes, &record, sizeof record);
        } else {
            Encode(words[r], out + r * MapRecordBytes);
            Encode(ends[r], out + r * MapRecordBytes + 4);
        }
    }
}

/// The block's first `n` records unpacked into the map from `k` on.
void UnpackRecords(LogMap& map, uint32_t k, size_t n) {
    uint32_t* __restrict words = map.words + k;
    uint32_t* __restrict ends = map.ends + k;
    const uint8_t* __restrict in = Block;
    for (size_t r = 0; r < n; ++r) {
        if constexpr (std::endian::native == std::endian::little) {
            uint64_t record;
            memcpy(&record, in + r * MapRecordBytes, sizeof record);
            words[r] = static_cast<uint32_t>(record);
            ends[r] = static_cast<uint32_t>(record >> 32);
        } else {
            words[r] = Decode(in + r * MapRecordBytes);
            ends[r] = Decode(in + r * MapRecordBytes + 4);
        }
    }
}

/// Reads the records into the map, growing its arena for them (at once for
/// the `records` the file's size tells); stops at the file's end or where
/// the arena cannot grow.
void ReadRecords(LogMap& map, FILE* file, uint64_t records) {
    if (records <= MaxMapSize) ReserveMap(map, static_cast<uint32_t>(records));
    uint32_t k = 0;
    while (k < map.capacity || GrowMap(map)) {
        size_t left = static_cast<size_t>(map.capacity - k);
        size_t want = left < BlockRecords ? left : BlockRecords;
        size_t got = ReadPadded(file, Block, want * MapRecordBytes);
        size_t records = (got + MapRecordBytes - 1) / MapRecordBytes;
        UnpackRecords(map, k, records);
        k += static_cast<uint32_t>(records);
        if (records < want) break;
    }
    map.count = k;
    ++map.edits;
}

uint32_t ViewWord(uint32_t count, int32_t lastEntry, int16_t spare) {
    if (count > NarrowViewRecords) return static_cast<uint32_t>(lastEntry);
    return static_cast<uint16_t>(lastEntry) | static_cast<uint32_t>(static_cast<uint16_t>(spare))
                                                  << 16;
}

int WriteRecords(const LogMap& map, Replacement& file) {
    for (uint32_t k = 0; k < map.count;) {
        size_t n = map.count - k < BlockRecords ? map.count - k : BlockRecords;
        PackRecords(map, k, n);
        if (WriteReplacement(file, Block, n * MapRecordBytes) != 0) return -1;
        k += static_cast<uint32_t>(n);
    }
    return 0;
}

const char* FaultInRecord(const LogMap& map, uint32_t k) {
    uint32_t word = map.words[k];
    uint32_t kind = word & KindMask;
    if (kind == EntryKind::None || kind >= EntryKind::KindCount)
        return "an entry of a kind that does not exist";
    if ((word & ~(KindMask | AllFlags)) != 0) return "bits that are neither kind nor flag";
    if (k > 0 && map.ends[k] < map.ends[k - 1]) return "entry ends that fall";
    if (kind == EntryKind::EndOfLog && k + 1 != map.count)
        return "the end of the log before its last entry";
    return nullptr;
}

/// One entry of a map file as CarryFlagsOver compares it.
struct OldEntry {
    uint32_t start;  ///< where it begins
    uint32_t end;    ///< where it ends
    uint32_t kind;   ///< its kind
    uint32_t flags;  ///< its flag bits
};

/// Moves `entry`'s flags to the entry of the map at or after `*next` that
/// begins where it does, when that entry also ends there and has its kind.
/// Entries that begin at one place (the empty entry 0 before a first line
/// that opens an entry) are told apart by end and kind; each entry of the
/// map takes flags once.
int32_t CarryOne(LogMap& map, const OldEntry& entry, uint32_t* next) {
    while (*next < map.count && StartOf(map, *next) < entry.start) ++*next;
    for (uint32_t i = *next; i < map.count && StartOf(map, i) == entry.start; ++i) {
        if (EndOf(map, i) != entry.end || KindOf(map, i) != entry.kind) continue;
        map.words[i] = (map.words[i] & ~AllFlags) | entry.flags;
        *next = i + 1;
        return 1;
    }
    return 0;
}

}  // namespace

uint32_t PackDosStamp(const ClockTime& time) {
    uint32_t date = static_cast<uint32_t>((time.year - 1980) * 512 + time.month * 32 + time.day);
    uint32_t clock = static_cast<uint32_t>(time.hour * 2048 + time.minute * 32 + time.second / 2);
    return (date << 16) | (clock & 0xFFFF);
}

int MakeMapFileName(char* destination, const char* logPath, const char* mapDirectory) {
    if (mapDirectory[0] != '\0') {
        if (PlaceInDirectory(destination, FileNameSize, mapDirectory, logPath) != 0) return -1;
    } else {
        if (strlen(logPath) >= FileNameSize) return -1;
        strcpy(destination, logPath);
    }
    return ReplaceExtension(destination, FileNameSize, "QUV");
}

int16_t LoadMapFile(LogMap& map, const char* name, int32_t* lastEntry, int16_t* spare,
                    MapFileFacts* facts) {
    MapFileFacts found{0, Encoding::ShiftJis, nullptr, 0};
    if (!facts) facts = &found;
    *facts = found;
    FILE* file = OpenRegularFile(name, Links::Refuse);
    if (!file) {
        if (errno != ENOENT)
            *facts = MapFileFacts{0, Encoding::ShiftJis, "the map file cannot be read", errno};
        return -1;
    }
    facts->size = StreamSize(file);
    Header header{0, 0, Encoding::ShiftJis};
    // An empty file is what a map file of old was while an analysis ran.
    const char* fault = facts->size > 0 ? ReadHeader(file, &header) : nullptr;
    if (facts->size == 0 || fault) {
        facts->fault = fault;
        fclose(file);
        return -1;
    }
    uint32_t view = header.view;
    map.stamp = header.stamp;
    facts->encoding = header.encoding;
    if (!map.encodingGiven) SetLogEncoding(map, header.encoding);
    ReadRecords(map, file, RecordsIn(facts->size));
    if (map.count > NarrowViewRecords) {
        *lastEntry = static_cast<int32_t>(view);
        *spare = 0;
    } else {
        *lastEntry = static_cast<int16_t>(view & 0xFFFF);
        *spare = static_cast<int16_t>(view >> 16);
    }
    fclose(file);
    return 0;
}

int16_t SaveMapFile(const LogMap& map, const char* name, int32_t lastEntry, int16_t spare) {
    Replacement file;
    if (BeginReplacement(file, name) != 0) return -1;
    uint8_t header[MapHeaderBytes] = {};
    Encode(map.stamp, header);
    Encode(ViewWord(map.count, lastEntry, spare), header + 8);
    Encode(static_cast<uint32_t>(map.encoding), header + 12);
    if (WriteReplacement(file, header, sizeof header) != 0 || WriteRecords(map, file) != 0) {
        AbandonReplacement(file);
        return -1;
    }
    return CommitReplacement(file) == 0 ? 0 : -1;
}

const char* FaultInRecords(const LogMap& map, uint64_t fileSize, uint64_t logSize) {
    if (fileSize < MapHeaderBytes || (fileSize - MapHeaderBytes) % MapRecordBytes != 0)
        return "the map file ends inside a record";
    if (RecordsIn(fileSize) > map.count)
        return "the map file holds more entries than memory allows";
    if (map.count == 0) return "the map file holds no entries";
    for (uint32_t k = 0; k < map.count; ++k)
        if (const char* fault = FaultInRecord(map, k)) return fault;
    if ((map.words[map.count - 1] & KindMask) != EntryKind::EndOfLog)
        return "the map file does not end with the end of the log";
    if (map.ends[map.count - 1] > logSize) return "the log is shorter than its map file says";
    return nullptr;
}

int32_t CarryFlagsOver(LogMap& map, const char* name) {
    FILE* file = OpenRegularFile(name, Links::Refuse);
    if (!file) return 0;
    int32_t carried = 0;
    OldEntry entry{0, 0, 0, 0};
    uint32_t next = 0;
    if (fread(Block, 1, MapHeaderBytes, file) == MapHeaderBytes) {
        size_t records;
        do {
            records = fread(Block, 1, sizeof Block, file) / MapRecordBytes;
            for (size_t r = 0; r < records; ++r) {
                uint32_t word = Decode(Block + r * MapRecordBytes);
                entry.end = Decode(Block + r * MapRecordBytes + 4);
                entry.flags = word & AllFlags;
                carried += CarryOne(map, entry, &next);
                entry = OldEntry{entry.end, 0, word & KindMask, 0};
            }
        } while (records == BlockRecords);
    }
    fclose(file);
    if (carried > 0) ++map.edits;
    return carried;
}

Encoding MapFileEncoding(const char* name) {
    FILE* file = OpenRegularFile(name, Links::Refuse);
    if (!file) return Encoding::ShiftJis;
    Header header{0, 0, Encoding::ShiftJis};
    if (ReadHeader(file, &header) != nullptr) header.encoding = Encoding::ShiftJis;
    fclose(file);
    return header.encoding;
}

uint32_t GetFileStamp(const char* path) {
    ClockTime time;
    return FileModifiedTime(path, &time) ? PackDosStamp(time) : 0;
}
