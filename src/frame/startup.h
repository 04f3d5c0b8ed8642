// Start-up and shutdown: the command line, the settings and key map files,
// the terminal check, the map arena, and giving it all back at the end.
//
// Start-up either succeeds whole or fails before anything needs releasing,
// so a failed start-up ends the program without a shutdown. The pieces are
// separate so that the option rules and the arena request can be exercised
// without a terminal.
#pragma once
#include <cstdint>

#include "logstore/log_map.h"

/// The arena's starting capacity when no -m is given.
constexpr uint32_t DefaultMapSize = 8192;

/// What the options of a command line say.
struct Options {
    uint32_t mapSize;     ///< starting capacity from the last -m, clamped; 0 when no -m was given
    int logIndex;         ///< index of the log name in argv; argc when there is none
    bool help;            ///< -h or --help stood among the options
    bool version;         ///< --version stood among the options
    const char* unknown;  ///< the first argument that is no option quv knows; null when none
};

/// Reads the arguments after the program name up to the first that does not
/// begin with "-" (or up to and past "--"), by the options table. A "-m" or
/// "-M" takes the number that follows it in the same argument, clamped to
/// MinMapSize..MaxMapSize (a negative number gives MinMapSize).
Options TakeOptions(int argc, char** argv);

/// Prints what --help shows: the usage lines, one line per option and per
/// environment variable quv reads, and where the manual is.
void PrintHelp();

/// Takes the map arena and sets the map's arena, capacity, ends and words.
/// With mapSize 0 the arena starts at DefaultMapSize entries, or at
/// MinMapSize when that is not granted; otherwise at mapSize entries. The
/// arena grows as the log needs. -1 with the not-enough-memory message when
/// nothing is granted.
int16_t ObtainArena(LogMap& map, uint32_t mapSize);

/// What StartUp gives when the run is already complete: the usage or the
/// version was asked for and printed.
constexpr int16_t StartUpAnswered = 1;

/// Start-up of a run: the banner without arguments; the help for "-h" or
/// "--help", the version line for "--version" among the options; an unknown
/// option named with the usage on standard error; then the settings and key
/// map files of ProgramPath, the terminal, the arena, the screen tables and
/// the hidden cursor. 0 and the log name's index in `logIndex`;
/// StartUpAnswered; or -1 after the failing step has printed its message.
int16_t StartUp(int argc, char** argv, LogMap& map, int* logIndex);

/// Gives the arena back and restores the cursor.
void ShutDown(LogMap& map);
