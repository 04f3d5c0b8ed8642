// Start-up and shutdown; see startup.h.
//
// The arena grows with the log, so its starting size only decides how soon
// it first grows: the default is the capacity quv always had without -m,
// and -m keeps working for anyone who sets a size.
#include "frame/startup.h"

#include <cerrno>
#include <cstdio>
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
constexpr char UsageLine[] = "Usage:quv [-mMapSize] logfile";

/// How an option is written: alone, or with its value joined to its name.
enum class OptionForm {
    Alone,   ///< the whole argument is the name ("--version")
    Joined,  ///< the value follows the name in the same argument ("-m300"; a name
             ///< "--name=" takes "--name=VALUE")
    Next,    ///< the value is the next argument ("--print 3-7")
};

/// One option of the command line: how it is written, what it sets, and its
/// line in --help. A new option is one row here and a field in Options.
struct OptionRow {
    const char* names[2];                       ///< its names; the second may be null
    OptionForm form;                            ///< alone or with a joined value
    bool anyCase;                               ///< its letters may be given in either case
    void (*take)(Options&, const char* value);  ///< sets what it says (`value` follows the name);
                                                ///< null for "--", which ends the options
    const char* shown;                          ///< the option as --help shows it
    const char* help;                           ///< what it does, as --help says it
};

void TakeMapSize(Options& options, const char* value) {
    options.mapSize = ClampMapSize(ReadNumber(value));
}
void TakeHelp(Options& options, const char*) { options.help = true; }
void TakeVersion(Options& options, const char*) { options.version = true; }

void TakeMode(Options& options, RunMode mode, const char* option) {
    if (options.mode != RunMode::Browse && options.mode != mode && options.faulty == nullptr) {
        options.faulty = option;
        options.fault = "goes with none of --list, --print and --mbox";
    }
    options.mode = mode;
}
void TakeList(Options& options, const char*) { TakeMode(options, RunMode::List, "--list"); }
void TakePrint(Options& options, const char* value) {
    TakeMode(options, RunMode::Print, "--print");
    options.entries = value;
}
void TakeMbox(Options& options, const char*) { TakeMode(options, RunMode::Mbox, "--mbox"); }
void TakeEncoding(Options& options, const char* value) {
    options.encodingGiven = EncodingNamed(value, &options.encoding);
    if (!options.encodingGiven && options.faulty == nullptr) {
        options.faulty = "--encoding";
        options.fault = "names none of sjis, utf-8, euc-jp and iso-2022-jp";
    }
}

// One row per option, in the order --help lists them.
// clang-format off
constexpr OptionRow OptionTable[] = {
    {{"-m", nullptr}, OptionForm::Joined, true, TakeMapSize, "-mSIZE, -MSIZE",
     "start the index with room for SIZE entries (at least 128)"},
    {{"-h", "--help"}, OptionForm::Alone, false, TakeHelp, "-h, --help",
     "show this help and end"},
    {{"--version", nullptr}, OptionForm::Alone, false, TakeVersion, "--version",
     "show the version line and end"},
    {{"--list", nullptr}, OptionForm::Alone, false, TakeList, "--list",
     "print the title list's rows instead of browsing"},
    {{"--print", nullptr}, OptionForm::Next, false, TakePrint, "--print N,N-M",
     "print the text of the entries numbered"},
    {{"--mbox", nullptr}, OptionForm::Alone, false, TakeMbox, "--mbox",
     "print every message as one mail of an mbox, in UTF-8"},
    {{"--encoding=", nullptr}, OptionForm::Joined, false, TakeEncoding, "--encoding=NAME",
     "read the logs as sjis, utf-8, euc-jp or iso-2022-jp"},
    {{"--", nullptr}, OptionForm::Alone, false, nullptr, "--",
     "end of the options: the next argument is the log"},
};
// clang-format on

/// One environment variable quv reads, for --help.
struct EnvironmentRow {
    const char* name;  ///< the variable, or variables
    const char* help;  ///< what quv takes from it
};

constexpr EnvironmentRow EnvironmentTable[] = {
    {"LANG, LC_ALL", "the character set of the screen and the messages"},
    {"TERM", "the terminal's type"},
    {"HOME", "~/.config/quv/ when XDG_CONFIG_HOME is not set"},
    {"XDG_CONFIG_HOME", "your own quv.CFG, quv.KEY, quv.PTO and quv.HP, in quv/"},
    {"XDG_CONFIG_DIRS", "the system's copies, in quv/ under each (/etc/xdg)"},
    {"ESCDELAY", "milliseconds to wait after Esc for the rest of a key (25)"},
    {"QUV_AMBIGUOUS", "wide or narrow: how the terminal draws ambiguous-width signs"},
};

/// Columns of the first column of the help's tables.
constexpr int HelpNameColumns = 17;

void PrintUsage() {
    PutLine(VersionLine);
    PutLine(UsageLine);
}

void PrintHelpRow(const char* name, const char* help) {
    char line[160];
    snprintf(line, sizeof line, "  %-*s%s", HelpNameColumns, name, help);
    PutLine(line);
}

/// The option row that `argument` is written by, and where its value
/// begins; null when it is none.
const OptionRow* FindOption(const char* argument, const char** value) {
    for (const OptionRow& row : OptionTable) {
        for (const char* name : row.names) {
            if (name == nullptr) continue;
            size_t length = strlen(name);
            bool named = row.anyCase ? EqualIgnoringCase(argument, name, static_cast<int>(length))
                                     : strncmp(argument, name, length) == 0;
            bool whole = row.form != OptionForm::Joined;
            if (!named || (whole && argument[length] != '\0')) continue;
            *value = argument + length;
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

Options TakeOptions(int argc, char** argv) {
    Options options{};
    options.logIndex = 1;
    for (; options.logIndex < argc && argv[options.logIndex][0] == '-'; ++options.logIndex) {
        const char* argument = argv[options.logIndex];
        const char* value = nullptr;
        const OptionRow* row = FindOption(argument, &value);
        if (row == nullptr) {
            if (options.unknown == nullptr) options.unknown = argument;
            continue;
        }
        if (row->take == nullptr) {  // the argument after "--" is the log
            ++options.logIndex;
            break;
        }
        if (row->form == OptionForm::Next) {
            if (options.logIndex + 1 >= argc) {
                if (options.faulty == nullptr) {
                    options.faulty = argument;
                    options.fault = "needs a value after it";
                }
                continue;
            }
            value = argv[++options.logIndex];
        }
        row->take(options, value);
    }
    return options;
}

void PrintHelp() {
    PrintUsage();
    PutLine("");
    PutLine("Options:");
    for (const OptionRow& row : OptionTable) PrintHelpRow(row.shown, row.help);
    PutLine("");
    PutLine("Environment:");
    for (const EnvironmentRow& row : EnvironmentTable) PrintHelpRow(row.name, row.help);
    PutLine("");
    PutLine("See quv(1).");
}

int16_t ObtainArena(LogMap& map, uint32_t mapSize) {
    map.arena = nullptr;
    if (mapSize != 0 ? TakeArena(map, mapSize) == 0
                     : TakeArena(map, DefaultMapSize) == 0 || TakeArena(map, MinMapSize) == 0)
        return 0;
    PutLine(NotEnoughMemoryText);
    char line[96];
    snprintf(line, sizeof line, "no memory for an index of %lu entries",
             static_cast<unsigned long>(mapSize != 0 ? mapSize : MinMapSize));
    ReportFailureBecause(line, ENOMEM);
    return -1;
}

int16_t StartUp(int argc, char** argv, LogMap& map, Options* options) {
    if (argc < 2) {
        PrintUsage();
        return -1;
    }
    *options = TakeOptions(argc, argv);
    if (options->help || options->version) {
        if (options->help)
            PrintHelp();
        else
            PutLine(VersionLine);
        return StartUpAnswered;
    }
    if (options->unknown != nullptr || options->faulty != nullptr) {
        if (options->unknown != nullptr)
            ReportFileFailure(options->unknown, "unknown option", 0);
        else
            ReportFileFailure(options->faulty, options->fault, 0);
        ReportLine(UsageLine);
        return -1;
    }
    bool browse = options->mode == RunMode::Browse;
    if (!browse) MessagesToStandardError();
    if (ReadSettings(ProgramPath) != 0) return -1;
    if (ReadKeyMap(ProgramPath) != 0) return -1;
    if (browse && OpenTerminal() != 0) return -1;
    if (ObtainArena(map, options->mapSize) != 0) return -1;
    map.encodingGiven = options->encodingGiven;
    map.encoding = options->encodingGiven ? options->encoding : Encoding::ShiftJis;
    ResetScreenTables();
    if (browse) HideCursor();
    return 0;
}

void ShutDown(LogMap& map) {
    GiveBackArena(map);
    RestoreCursor();
}
