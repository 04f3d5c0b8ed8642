// Start-up and shutdown; see startup.h.
//
// Without -m the capacity equals the block's size in paragraphs, so the two
// arrays fill only half of the block. Half of it is wasted, but the capacity,
// and with it which logs fit, stays what users of quv have always had.
#include "frame/startup.h"

#include <cstring>

#include "browser/screen.h"
#include "platform/paths.h"
#include "frame/texts.h"
#include "text/text.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/terminal.h"
#include "settings/key_map.h"
#include "settings/settings.h"

namespace {

/// The first size the arena search asks for, in paragraphs (128 KB).
constexpr uint32_t LargestArena = 8192;
/// The step and the last size of the arena search, in paragraphs.
constexpr uint32_t ArenaStep = 64;
/// The version line, first of the usage lines.
constexpr char VersionLine[] = "Quorvane. Version 0.43";

uint16_t ClampMapSize(int32_t number) {
    uint16_t size = static_cast<uint16_t>(number);
    if (size < MinMapSize) return MinMapSize;
    if (size > MaxMapSize) return MaxMapSize;
    return size;
}

/// Paragraphs that hold `entries` 32-bit values.
uint32_t ParagraphsFor(uint32_t entries) {
    return (entries + 3) / 4;
}

void PlaceArrays(LogMap& map, uint8_t* block, uint16_t capacity) {
    map.arena = block;
    map.capacity = capacity;
    map.count = 0;
    map.ends = reinterpret_cast<uint32_t*>(block);
    map.words = reinterpret_cast<uint32_t*>(block + ParagraphsFor(capacity) * ParagraphBytes);
}

void PrintUsage() {
    PutLine(VersionLine);
    PutLine("Usage:quv [-mMapSize] logfile");
}

/// Answers "-h", "--help" and "--version" before the log name; false when
/// none of them stands there.
bool AnswerQuestion(int argc, char** argv) {
    for (int k = 1; k < argc && argv[k][0] == '-'; ++k) {
        if (strcmp(argv[k], "-h") == 0 || strcmp(argv[k], "--help") == 0) {
            PrintUsage();
            return true;
        }
        if (strcmp(argv[k], "--version") == 0) {
            PutLine(VersionLine);
            return true;
        }
    }
    return false;
}

}  // namespace

Options TakeOptions(int argc, char** argv) {
    Options options{0, 1};
    for (; options.logIndex < argc && argv[options.logIndex][0] == '-'; ++options.logIndex) {
        const char* argument = argv[options.logIndex];
        if (EqualIgnoringCase(argument, "-m", 2))
            options.mapSize = ClampMapSize(ReadNumber(argument + 2));
    }
    return options;
}

int16_t ObtainArena(LogMap& map, uint16_t mapSize) {
    map.arena = nullptr;
    if (mapSize != 0) {
        if (uint8_t* block = AllocateParagraphs(2 * ParagraphsFor(mapSize))) {
            PlaceArrays(map, block, mapSize);
            return 0;
        }
    } else {
        for (uint32_t size = LargestArena; size >= ArenaStep; size -= ArenaStep) {
            if (uint8_t* block = AllocateParagraphs(size)) {
                PlaceArrays(map, block, static_cast<uint16_t>(size));
                return 0;
            }
        }
    }
    PutLine(NotEnoughMemoryText);
    return -1;
}

int16_t StartUp(int argc, char** argv, LogMap& map, int* logIndex) {
    if (argc < 2) {
        PrintUsage();
        return -1;
    }
    if (AnswerQuestion(argc, argv)) return StartUpAnswered;
    if (ReadSettings(ProgramPath) != 0) return -1;
    if (ReadKeyMap(ProgramPath) != 0) return -1;
    Options options = TakeOptions(argc, argv);
    if (OpenTerminal() != 0) return -1;
    if (ObtainArena(map, options.mapSize) != 0) return -1;
    ResetScreenTables();
    HideCursor();
    *logIndex = options.logIndex;
    return 0;
}

void ShutDown(LogMap& map) {
    FreeParagraphs(map.arena);
    map.arena = nullptr;
    map.ends = map.words = nullptr;
    map.capacity = map.count = 0;
    RestoreCursor();
}
