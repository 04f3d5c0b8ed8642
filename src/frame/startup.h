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

/// What a run does once the log's map is up to date.
enum class RunMode : uint8_t {
    Browse,  ///< the browser on the terminal, then the drafts
    List,    ///< --list: the title list's rows on standard output
    Print,   ///< --print: the text of the entries named
    Mbox,    ///< --mbox: every message as a mail of an mbox
};

/// What the options of a command line say.
struct Options {
    uint32_t mapSize;     ///< starting capacity from the last -m, clamped; 0 when no -m was given
    int logIndex;         ///< index of the log name in argv; argc when there is none
    bool help;            ///< -h or --help stood among the options
    bool version;         ///< --version stood among the options
    const char* unknown;  ///< the first argument that is no option quv knows; null when none
    RunMode mode;         ///< what the run does; Browse unless an option says otherwise
    const char* entries;  ///< --print's entries ("3", "3-7", "3,5-7"); null without --print
    const char* faulty;   ///< the first option given wrongly (its value missing, a second
                          ///< mode); null when none
    const char* fault;    ///< what is wrong with it
    bool encodingGiven;   ///< --encoding named the encoding of the logs
    Encoding encoding;    ///< the encoding it named
};

/// Reads the arguments after the program name up to the first that does not
/// begin with "-" (or up to and past "--"), by the options table. A "-m" or
/// "-M" takes the number that follows it in the same argument, clamped to
/// MinMapSize..MaxMapSize (a negative number gives MinMapSize); "--print"
/// takes the argument after it.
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
/// or wrongly given option named with the usage on standard error; then the
/// settings and key map files of ProgramPath, the terminal (not for a run
/// that writes text to standard output instead, whose messages then go to
/// standard error), the arena, the screen tables and the hidden cursor; the
/// map takes the encoding --encoding names, for every log of the run. 0
/// and the options (the log name's index among them) in `options`;
/// StartUpAnswered; or -1 after the failing step has printed its message.
int16_t StartUp(int argc, char** argv, LogMap& map, Options* options);

/// Gives the arena back and restores the cursor.
void ShutDown(LogMap& map);
