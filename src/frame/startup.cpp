// Start-up and shutdown; see startup.h.
//
// The arena grows with the log, so its starting size only decides how soon
// it first grows: the default is the capacity quv always had without -m,
// and -m keeps working for anyone who sets a size.
#include "frame/startup.h"

#include <cstring>

#include "browser/screen.h"
#include "platform/paths.h"
#include "frame/texts.h"
#include "frame/version.h"
#include "text/text.h"
#include "platform/console.h"
#include "platform/terminal.h"
#include "settings/key_map.h"
#include "settings/settings.h"

namespace {

uint32_t ClampMapSize(int32_t number) {
    if (number < static_cast<int32_t>(MinMapSize)) return MinMapSize;
    if (static_cast<uint32_t>(number) > MaxMapSize) return MaxMapSize;
    return static_cast<uint32_t>(number);
}

/// The version line, first of the usage lines.
constexpr char VersionLine[] = "Quorvane. Version " QUV_VERSION;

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

int16_t ObtainArena(LogMap& map, uint32_t mapSize) {
    map.arena = nullptr;
    if (mapSize != 0 ? TakeArena(map, mapSize) == 0
                     : TakeArena(map, DefaultMapSize) == 0 || TakeArena(map, MinMapSize) == 0)
        return 0;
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
    GiveBackArena(map);
    RestoreCursor();
}
