// The main sequence: one run from start-up to shutdown, in a fixed order that
// never goes back.
//
// The log is opened first and locked for the run, so a second quv on it ends
// before it touches anything. The map file is then loaded and trusted only
// when it fits the log; a map that does not is dropped with one line saying
// why, and the log is analysed afresh with the flags of unchanged entries
// carried over. A fitting map whose log grew is analysed on from where it
// stopped. The map file is never cut: after an analysis the new map replaces
// it whole at once, and again when quv ends, so a run that dies at any point
// leaves the map of the last save. A map file that cannot be written (a
// read-only directory or medium, a name that does not fit or that is the log
// itself) does not keep the log from being read: the user is told once that
// marks will not be kept, and the run goes on without saving.
#include "frame/main_sequence.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/analysis.h"
#include "analysis/map_check.h"
#include "browser/reload.h"
#include "browser/browser.h"
#include "frame/export.h"
#include "frame/mbox.h"
#include "frame/startup.h"
#include "frame/texts.h"
#include "logstore/log_map.h"
#include "logstore/map_file.h"
#include "pad/pad_writer.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/replacement.h"
#include "platform/terminal.h"
#include "settings/settings.h"

namespace {

/// What one run holds between start-up and shutdown.
struct Run {
    LogMap map;                  ///< the log map and the open log
    int32_t lastEntry;           ///< entry the title list starts at; kept in the map file
    int16_t spare;               ///< second view value, written back as the map file had it
    bool mapReadable;            ///< false when there is no map file name, or it names the log
    bool keepMap;                ///< false when the map file cannot be written this run
    int status;                  ///< the exit status so far
    char mapName[FileNameSize];  ///< the map file of the log
};

/// How the map came up to date.
enum class MapState {
    Ready,   ///< the map describes the whole log
    Failed,  ///< nothing to show (after the message); the map file is as it was
};

/// The log that cannot be opened, on standard output as it always was, and
/// why on standard error; `error` is the errno of the failed opening.
void ReportCannotOpen(const char* name, int error) {
    PutName(name);
    PutText(":can not open.");
    EndLine();
    if (name[0] == '\0')
        ReportFailure("no log file is named (quv --help shows the usage)");
    else if (error == EINVAL)  // a FIFO, a device: never read
        ReportFileFailure(name, "the log cannot be opened: it is no regular file", 0);
    else
        ReportFileFailure(name, "the log cannot be opened", error);
}

/// The one place that tells the user the index ran full: the index grows
/// with the log, so only memory (or the index's top size) can stop it.
void ReportIndexFull(const char* logName) {
    PutLine(MapFullText);
    PutLine(MapFullAdviceText);
    ReportFileFailure(logName, "the index of the log cannot grow", ENOMEM);
}

/// Whether the map file can be saved this run; says once why not.
bool MapCanBeKept(const Run& run, const char* logName) {
    int error = 0;
    const char* why = nullptr;
    if (run.mapName[0] == '\0') {
        error = ENAMETOOLONG;
        why = "no map file name can be made for the log";
    } else if (!run.mapReadable) {
        why = "the map file would be the log itself";
    } else if (ProbeReplacement(run.mapName) != 0) {
        error = errno;
        why = "the map file cannot be written";
    } else {
        return true;
    }
    ReportFileFailure(run.mapName[0] != '\0' ? run.mapName : logName, why, error);
    ReportFailure(
        "marks and Written flags will not be kept; line 1 of quv.CFG can name a "
        "map directory");
    return false;
}

/// The one save of the run's map file; 0, or -1 with errno at the cause.
int16_t WriteRunMap(const Run& run) {
    return run.keepMap ? SaveMapFile(run.map, run.mapName, run.lastEntry, run.spare) : 0;
}

/// Saves the map file when it can be kept; false after the message when saving failed.
bool SaveMap(Run& run) {
    if (WriteRunMap(run) == 0) return true;
    ReportFileFailure(run.mapName, "the map file cannot be saved", errno);
    run.status = 1;
    return false;
}

/// Loads the map file; true when its map fits the log. A map that does not
/// fit is cleared and its fault named.
bool LoadFittingMap(Run& run) {
    uint64_t fileSize = 0;
    if (LoadMapFile(run.map, run.mapName, &run.lastEntry, &run.spare, &fileSize) != 0) return false;
    const char* fault = FaultInRecords(run.map, fileSize, StreamSize(run.map.log));
    if (!fault) fault = FaultAgainstLog(run.map);
    if (!fault) return true;
    ReportFileFailure(run.mapName, fault, 0);
    ClearMap(run.map);
    run.lastEntry = 0;
    run.spare = 0;
    return false;
}

/// Analyses the log from the map's last boundary, or from its start with the
/// old map's flags carried over.
MapState Analyse(Run& run, const char* logName, bool resume) {
    if (resume) {
        PrepareResume(run.map);
    } else {
        ClearMap(run.map);
        fseek(run.map.log, 0, SEEK_SET);
    }
    if (AnalyseLog(run.map) != 0) {
        ReportIndexFull(logName);
        run.status = 1;
        return MapState::Failed;
    }
    if (!resume && run.mapReadable) CarryFlagsOver(run.map, run.mapName);
    return SaveMap(run) ? MapState::Ready : MapState::Failed;
}

/// Loads the map file, and analyses what the log holds beyond it when there
/// is none, it does not fit, or the log grew since.
MapState BringMapUpToDate(Run& run, const char* logName) {
    run.lastEntry = 0;
    run.spare = 0;
    ClearMap(run.map);
    if (!run.mapReadable || !LoadFittingMap(run)) return Analyse(run, logName, false);
    if (GetFileStamp(logName) <= run.map.stamp && !LineFollowsMap(run.map)) return MapState::Ready;
    return Analyse(run, logName, true);
}

/// The browser's save after a reload: the bar's entry is where the next run
/// starts; a failure is the browser's to show (standard error would write
/// over the screen), and the save on the way out tries again.
int16_t SaveForBrowser(void* context, const LogMap&, int32_t barEntry) {
    Run& run = *static_cast<Run*>(context);
    run.lastEntry = barEntry;
    return WriteRunMap(run);
}

/// The browser on the full screen, then the drafts and the map file, which
/// keeps the user's flags and where the bar was. From the browser's start
/// until the map file is saved a signal only asks to leave, so the drafts
/// and the save always finish. A pad that could not be written makes the
/// run's status 1.
void BrowseAndSave(Run& run, const char* logName) {
    SetMapSaver({SaveForBrowser, &run});
    EnterFullScreen();
    ClearScreen();
    run.lastEntry = RunTitleList(run.map, run.lastEntry);
    ClearScreen();
    LeaveFullScreen();
    SetMapSaver({nullptr, nullptr});
    if (WritePads(run.map, logName, run.mapName) != 0) run.status = 1;
    SaveMap(run);
    ReleaseLeaveSignals();
}

/// The runs that write text on standard output instead of browsing.
int RunForOutput(LogMap& map, const Options& options) {
    switch (options.mode) {
        case RunMode::List: return PrintTitleList(map);
        case RunMode::Print: return PrintEntries(map, map.logName, options.entries);
        case RunMode::Mbox: return WriteMbox(map);
        default: return 0;
    }
}

/// Opens and locks the log; false after the message when it cannot be had.
bool OpenTheLog(Run& run, const char* logName) {
    LogOpening outcome;
    run.map.log = OpenLog(logName, &outcome);
    int error = errno;
    if (outcome == LogOpening::TooLarge)
        ReportFileFailure(logName, "the log is 4 GiB or larger, more than quv can index", 0);
    else if (outcome == LogOpening::InUse)
        ReportFileFailure(logName, "the log is open in another quv", 0);
    else if (outcome == LogOpening::CannotOpen)
        ReportCannotOpen(logName, error);
    return run.map.log != nullptr;
}

}  // namespace

int RunMainSequence(const char* programPath, int argc, char** argv) {
    snprintf(ProgramPath, sizeof ProgramPath, "%s", programPath);
    IgnoreBrokenPipe();
    Run run{};
    Options options{};
    int16_t started = StartUp(argc, argv, run.map, &options);
    if (started != 0) return started == StartUpAnswered ? 0 : 1;
    const char* logName = options.logIndex < argc ? argv[options.logIndex] : "";
    if (!OpenTheLog(run, logName)) {
        ShutDown(run.map);
        return 1;
    }
    if (MakeMapFileName(run.mapName, logName, TheSettings.MapDirectory) != 0) run.mapName[0] = '\0';
    run.mapReadable = run.mapName[0] != '\0' && !IsFileOf(run.mapName, run.map.log);
    run.keepMap = MapCanBeKept(run, logName);
    run.map.logName = logName;
    run.map.mapName = run.mapName[0] != '\0' ? run.mapName : nullptr;
    if (BringMapUpToDate(run, logName) == MapState::Ready) {
        if (options.mode == RunMode::Browse)
            BrowseAndSave(run, logName);
        else if (int status = RunForOutput(run.map, options); status != 0)
            run.status = status;
    }
    ShutDown(run.map);
    fclose(run.map.log);
    run.map.log = nullptr;
    return run.status;
}

int RunQuv(int argc, char** argv) {
    char path[FileNameSize];
    FindProgramPath(argc > 0 ? argv[0] : nullptr, path);
    return RunMainSequence(path, argc, argv);
}
