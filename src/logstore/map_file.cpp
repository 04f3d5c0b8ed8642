// The map file: loading and saving the log map of one log, the file stamp
// that tells whether the log changed, and the set-up for a pass that goes on
// where the last one stopped. See map_file.h for the format.
//
// Saving writes a temporary file beside the map file and renames it into
// place, so a run that fails while saving (a full disk, a killed process)
// leaves the old map file whole instead of a cut one; the cost is a second
// name beside the map file for the moment of the save. Where that name cannot
// be made (no room in the name, a directory the user may not write to) the
// file is written in place as before. Loading trusts what follows a valid
// header: records are taken as they read, since a map file this program wrote
// never ends inside a record.
#include "logstore/map_file.h"

#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// What ReadU32 gives at the end of the file; no MapWord has all bits set.
constexpr uint32_t EndOfFile = 0xFFFFFFFF;

/// Extension of the temporary file a save goes through.
constexpr char SavingSuffix[] = ".new";

bool WriteMap(const LogMap& map, int16_t lastEntry, int16_t spare, FILE* file) {
    uint32_t view = static_cast<uint16_t>(lastEntry) |
                    static_cast<uint32_t>(static_cast<uint16_t>(spare)) << 16;
    WriteU32(map.stamp, file);
    WriteU32(0, file);
    WriteU32(view, file);
    WriteU32(0, file);
    for (uint32_t k = 0; k < map.count; ++k) {
        WriteU32(map.words[k], file);
        WriteU32(map.ends[k], file);
    }
    bool written = ferror(file) == 0;
    return fclose(file) == 0 && written;
}

}  // namespace

uint32_t ReadU32(FILE* stream) {
    int first = getc(stream);
    if (first == EOF) return EndOfFile;
    uint32_t value = static_cast<uint32_t>(first);
    for (int shift = 8; shift < 32; shift += 8) {
        int byte = getc(stream);
        value |= static_cast<uint32_t>(byte == EOF ? 0xFF : byte) << shift;
    }
    return value;
}

void WriteU32(uint32_t value, FILE* stream) {
    for (int shift = 0; shift < 32; shift += 8)
        putc(static_cast<int>((value >> shift) & 0xFF), stream);
}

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

int16_t LoadMapFile(LogMap& map, const char* name, int16_t* lastEntry, int16_t* spare) {
    FILE* file = OpenFile(name, "rb");
    if (!file) return -1;
    uint32_t stamp = ReadU32(file);
    bool valid = stamp != 0 && ReadU32(file) == 0;
    uint32_t view = valid ? ReadU32(file) : 0;
    valid = valid && ReadU32(file) == 0;
    if (!valid) {
        fclose(file);
        return -1;
    }
    map.stamp = stamp;
    *lastEntry = static_cast<int16_t>(view & 0xFFFF);
    *spare = static_cast<int16_t>(view >> 16);
    uint32_t k = 0;
    for (; k < map.capacity || GrowMap(map); ++k) {
        uint32_t word = ReadU32(file);
        if (word == EndOfFile) break;
        map.words[k] = word;
        map.ends[k] = ReadU32(file);
    }
    map.count = k;
    fclose(file);
    return 0;
}

int16_t SaveMapFile(const LogMap& map, const char* name, int16_t lastEntry, int16_t spare) {
    char saving[FileNameSize];
    FILE* file = nullptr;
    if (strlen(name) + sizeof SavingSuffix <= sizeof saving) {
        strcpy(saving, name);
        strcat(saving, SavingSuffix);
        file = OpenFile(saving, "wb");
    }
    if (!file) {
        // No second name to be had (too long, or a directory the user may not
        // write): writing in place is then the only way to keep the flags.
        file = OpenFile(name, "wb");
        return file && WriteMap(map, lastEntry, spare, file) ? 0 : -1;
    }
    if (!WriteMap(map, lastEntry, spare, file) || rename(saving, name) != 0) {
        remove(saving);
        return -1;
    }
    return 0;
}

uint32_t GetFileStamp(const char* path) {
    ClockTime time;
    return FileModifiedTime(path, &time) ? PackDosStamp(time) : 0;
}

void PrepareResume(LogMap& map) {
    if (map.count == 0) return;
    --map.count;
    fseek(map.log, static_cast<long>(map.ends[map.count]), SEEK_SET);
}
