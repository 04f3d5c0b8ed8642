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
// marks will not be kept, and the run goes on without saving. Anything but a
// regular file at the map file's name (a directory, a FIFO, a link) is left
// alone the same way.
//
// Every save goes through one routine (WriteRunMap), which first makes sure
// the log at the name is still the file quv opened and locked: a log
// replaced by rename (an editor, a sync tool) is followed, its new file
// locked, and what is saved from then on is that file's own map, analysed
// afresh with the flags carried over; the map of the old file is never saved
// over it. While browsing, the browser looks every few seconds, so the lock
// moves on with the name before another quv can take the new file.
//
// All of this is one step per log (StartLog, then FinishLog and EndLog),
// which a run of one log takes once and a shelf takes for every log it
// opens. Before the shelf appears, each log it shows is known from the
// summary beside its map, or else taken through the same step, analysed
// where it has to be, its analysis headed by its name. A log opened from
// the shelf runs the step under the full screen: its analysis is silent
// and the browser catches what else it says.
#include "frame/main_sequence.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/map_check.h"
#include "analysis/resume.h"
#include "analysis/summary.h"
#include "browser/reload.h"
#include "browser/browser.h"
#include "frame/export.h"
#include "frame/mbox.h"
#include "frame/shelf_logs.h"
#include "frame/startup.h"
#include "frame/texts.h"
#include "logstore/log_map.h"
#include "logstore/map_file.h"
#include "logstore/summary_file.h"
#include "pad/pad_writer.h"
#include "platform/archive.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/replacement.h"
#include "platform/terminal.h"
#include "settings/settings.h"
#include "text/line_reader.h"

namespace {

/// Why a log cannot be indexed.
constexpr char LogTooLargeText[] = "the log is 4 GiB or larger, more than quv can index";

/// The file at the log's name once it is no longer the file quv opened.
struct Successor {
    FILE* log;           ///< that file, opened and locked; null while the log is the one opened
    bool lost;           ///< it could not be taken: nothing is saved any more this run
    bool held;           ///< its lock is held elsewhere, perhaps only for a moment: looked at again
    LogOpening outcome;  ///< why not
    int error;           ///< the errno of a CannotOpen
};

/// What one run holds between start-up and shutdown; a shelf's logs take it in turn.
struct Run {
    LogMap map;                  ///< the log map and the open log
    const char* logName;         ///< the log open, as named or found
    Successor successor;         ///< the file that replaced the log under quv, if one did
    LogOpening opening;          ///< how opening the last log went
    int openError;               ///< the errno of a log that could not be opened
    bool preparingShelf;         ///< the shelf's rows are being made (see StartLog)
    bool underScreen;            ///< the full screen is up: the analysis is silent
    int32_t lastEntry;           ///< entry the title list starts at; kept in the map file
    int16_t spare;               ///< second view value, written back as the map file had it
    bool mapReadable;            ///< false when there is no map file name, or it names the log
    bool keepMap;                ///< false when the map file cannot be written this run
    bool mapSaved;               ///< the map file holds the map as `savedEdits` found it
    uint32_t savedEdits;         ///< the map's edits when it was last loaded or saved
    int32_t savedEntry;          ///< and the bar's entry then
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
    } else if (IsFileOf(run.mapName, run.map.log)) {
        why = "the map file would be the log itself";
    } else if (RegularOrAbsent(run.mapName) != 0) {
        why = "the map file is not a regular file";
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

/// Lets the lock follow the log's name: when the name gives another file
/// than the one open, that file is opened and locked as the log's successor
/// (or the run loses the log, when it cannot be). True once the log was replaced.
bool FollowLog(Run& run) {
    Successor& next = run.successor;
    if (next.lost) return true;
    if (IsFileOf(run.logName, run.map.log)) {
        // Put back under its name: the file open is the log again.
        if (next.log) CloseLog(next.log);
        next.log = nullptr;
        next.held = false;
        return false;
    }
    if (next.log && IsFileOf(run.logName, next.log)) return true;
    LogOpening outcome;
    FILE* log = OpenLog(run.logName, &outcome);
    if (!log) {
        // A name with no file at all: the log was removed, not replaced.
        if (outcome == LogOpening::CannotOpen && errno == ENOENT) return next.log != nullptr;
        // A lock held elsewhere may be let go at the next look (a backup tool, a
        // probe); nothing is saved over the new file until then.
        if (outcome == LogOpening::InUse && !next.log) {
            next.held = true;
            next.outcome = outcome;
            return true;
        }
        next.lost = true;
        next.outcome = outcome;
        next.error = errno;
        return true;
    }
    if (next.log) CloseLog(next.log);
    next.log = log;
    next.held = false;
    return true;
}

/// The save once the log was replaced: the new file's own map, analysed
/// afresh with the flags of the entries it shares with the old one.
int16_t SaveSuccessorMap(Run& run) {
    LogMap made;
    SilenceMessages(true);
    Analysis outcome = AnalyseBeside(run.map, run.successor.log, &made);
    SilenceMessages(false);
    if (outcome != Analysis::Done) {
        errno = outcome == Analysis::TooLarge ? EFBIG : ENOMEM;
        return -1;
    }
    int16_t saved =
        SaveMapFile(made, run.mapName, SameEntryIn(run.map, run.lastEntry, made), run.spare);
    int error = errno;
    ForgetBeside(run.map, made);
    errno = error;
    return saved;
}

/// Notes that the map file holds the map as it is now.
void NoteSaved(Run& run) {
    run.mapSaved = true;
    run.savedEdits = run.map.edits;
    run.savedEntry = run.lastEntry;
}

/// The one save of the run's map file; 0, or -1 with errno at the cause. A
/// log lost to another quv is saved no more (the run's end says so). A map
/// the file holds already, with the bar where it was, is not written again:
/// a quit or a reload that changed nothing costs no write.
int16_t WriteRunMap(Run& run) {
    if (!run.keepMap) return 0;
    FollowLog(run);
    if (run.successor.lost || run.successor.held) return 0;
    if (run.successor.log) return SaveSuccessorMap(run);
    if (run.mapSaved && run.savedEdits == run.map.edits && run.savedEntry == run.lastEntry)
        return 0;
    if (SaveMapFile(run.map, run.mapName, run.lastEntry, run.spare) != 0) return -1;
    NoteSaved(run);
    return 0;
}

/// Saves the map file when it can be kept; false after the message when saving failed.
bool SaveMap(Run& run) {
    if (WriteRunMap(run) == 0) return true;
    ReportFileFailure(run.mapName, "the map file cannot be saved", errno);
    run.status = 1;
    return false;
}

/// What became of the log's name, once the run is over.
void ReportReplacedLog(Run& run) {
    Successor& next = run.successor;
    // Still held by another at the last save: this run's marks did not go in.
    if (next.held) next.lost = true;
    if (!next.lost) {
        if (next.log && run.keepMap)
            ReportFileFailure(run.logName,
                              "the log was replaced while quv ran: its map was made again from "
                              "the new file, with the marks carried over",
                              0);
        return;
    }
    run.status = 1;
    const char* why = next.outcome == LogOpening::InUse      ? "the new file is open in another quv"
                      : next.outcome == LogOpening::TooLarge ? "the new file is 4 GiB or larger"
                                                             : "the new file cannot be opened";
    char text[160];
    snprintf(text, sizeof text,
             "the log was replaced while quv ran and %s; this run's marks are not saved", why);
    ReportFileFailure(run.logName, text, next.outcome == LogOpening::CannotOpen ? next.error : 0);
}

/// Loads the map file; true when its map fits the log. A map that does not
/// fit is cleared and its fault named.
bool LoadFittingMap(Run& run) {
    MapFileFacts facts;
    if (LoadMapFile(run.map, run.mapName, &run.lastEntry, &run.spare, &facts) != 0) {
        if (facts.fault) ReportFileFailure(run.mapName, facts.fault, facts.error);
        return false;
    }
    const char* fault = run.map.encodingGiven && facts.encoding != run.map.encoding
                            ? "the map file was made reading the log in another encoding"
                            : FaultInRecords(run.map, facts.size, StreamSize(run.map.log));
    if (!fault) fault = FaultAgainstLog(run.map);
    if (!fault) {
        NoteSaved(run);
        return true;
    }
    ReportFileFailure(run.mapName, fault, 0);
    ClearMap(run.map);
    run.lastEntry = 0;
    run.spare = 0;
    return false;
}

/// Analyses what the log holds beyond the map, or the whole log afresh with
/// the old map's flags carried over.
MapState Analyse(Run& run, bool resume) {
    if (!resume) ClearMap(run.map);
    if (run.preparingShelf) {
        PutName(run.logName);
        EndLine();
    }
    SilenceMessages(run.underScreen);
    Analysis outcome = AnalyseOn(run.map);
    SilenceMessages(false);
    if (outcome != Analysis::Done) {
        if (outcome == Analysis::IndexFull)
            ReportIndexFull(run.logName);
        else
            ReportFileFailure(run.logName, LogTooLargeText, 0);
        run.status = 1;
        return MapState::Failed;
    }
    if (!resume && run.mapReadable) CarryFlagsOver(run.map, run.mapName);
    return SaveMap(run) ? MapState::Ready : MapState::Failed;
}

/// Loads the map file, and analyses what the log holds beyond it when there
/// is none, it does not fit, or the log grew since. A log grew when a whole
/// line follows its map, whatever the file times say: a log whose time alone
/// changed (touched, or written to without a line end) opens as an
/// unchanged one does, with nothing analysed and nothing saved.
MapState BringMapUpToDate(Run& run) {
    run.lastEntry = 0;
    run.spare = 0;
    ClearMap(run.map);
    if (!run.mapReadable || !LoadFittingMap(run)) return Analyse(run, false);
    if (!LineFollowsMap(run.map)) return MapState::Ready;
    return Analyse(run, true);
}

/// The browser's save (after a reload, and a few seconds after the marks
/// changed): the bar's entry is where the next run starts; a failure is the
/// browser's to show (standard error would write over the screen), and the
/// save on the way out tries again.
int16_t SaveForBrowser(void* context, const LogMap&, int32_t barEntry) {
    Run& run = *static_cast<Run*>(context);
    run.lastEntry = barEntry;
    return WriteRunMap(run);
}

bool FollowForBrowser(void* context) { return FollowLog(*static_cast<Run*>(context)); }

/// The pad writer's save of the Written flags of the drafts just synced.
int16_t SaveForPads(void* context) { return SaveMap(*static_cast<Run*>(context)) ? 0 : -1; }

/// The drafts of the log open, then its map file, which keeps the user's
/// flags and where the bar was. A pad that could not be written makes the
/// run's status 1.
void FinishLog(Run& run) {
    if (WritePads(run.map, run.logName, run.mapName, {SaveForPads, &run}) != 0) run.status = 1;
    SaveMap(run);
}

/// The browser's routines for the map file of the log open.
void LendMapSaver(Run& run) {
    SetMapSaver({SaveForBrowser, &run, FollowForBrowser}, &run.map, run.lastEntry);
}

/// The browser on the full screen, then the drafts and the map file. From
/// the browser's start until the map file is saved a signal only asks to
/// leave, so the drafts and the save always finish.
void BrowseAndSave(Run& run) {
    LendMapSaver(run);
    // No screen to browse on: the browser leaves at once, the drafts are still written.
    if (!EnterFullScreen()) run.status = 1;
    ClearScreen();
    run.lastEntry = RunTitleList(run.map, run.lastEntry);
    ClearScreen();
    LeaveFullScreen();
    SetMapSaver({nullptr, nullptr, nullptr});
    FinishLog(run);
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
    LogOpening& outcome = run.opening;
    run.map.log = OpenLog(logName, &outcome);
    int error = run.openError = errno;
    if (outcome == LogOpening::TooLarge)
        ReportFileFailure(logName, LogTooLargeText, 0);
    else if (outcome == LogOpening::InUse)
        ReportFileFailure(logName, "the log is open in another quv", 0);
    else if (outcome == LogOpening::CannotOpen)
        ReportCannotOpen(logName, error);
    return run.map.log != nullptr;
}

/// How the per-log step ended.
enum class LogStart {
    Ready,       ///< the log is open and its map describes it
    NotOpened,   ///< the log could not be opened (run.opening says how)
    NotIndexed,  ///< it was opened but has no map to show (it is closed again)
};

/// Closes the log open, and says what became of its name if it was
/// replaced meanwhile; the next log starts with no successor.
void EndLog(Run& run) {
    ReportReplacedLog(run);
    CloseLog(run.map.log);
    run.map.log = nullptr;
    if (run.successor.log) CloseLog(run.successor.log);
    run.successor = Successor{};
}

/// The per-log step: opens and locks the log, names its map file and brings
/// its map up to date, after the messages of anything that fails. While the
/// shelf's rows are being made, an analysis is headed by its log's name, and
/// the stale temporaries beside a map are left until its log is opened: a
/// directory of a thousand logs would be read a thousand times.
LogStart StartLog(Run& run, const char* logName) {
    run.logName = logName;
    if (!OpenTheLog(run, logName)) return LogStart::NotOpened;
    // Read as named, else in the encoding the map file or the log tells.
    SetLogEncoding(run.map, run.map.encodingGiven ? run.map.encoding : Encoding::ShiftJis);
    if (MakeMapFileName(run.mapName, logName, TheSettings.MapDirectory) != 0) run.mapName[0] = '\0';
    run.mapReadable = run.mapName[0] != '\0' && !IsFileOf(run.mapName, run.map.log) &&
                      RegularOrAbsent(run.mapName) == 0;
    run.keepMap = MapCanBeKept(run, logName);
    if (run.keepMap && !run.preparingShelf) RemoveStaleTemporaries(run.mapName);
    run.map.logName = logName;
    run.map.mapName = run.mapName[0] != '\0' ? run.mapName : nullptr;
    if (BringMapUpToDate(run) == MapState::Ready) return LogStart::Ready;
    EndLog(run);
    return LogStart::NotIndexed;
}

// ---- the shelf ----------------------------------------------------------------

/// What the row of a log that the step could not take says: how opening it
/// went (`opening`, `error`), or that it could not be indexed.
void TellWhy(ShelfRow& row, LogStart start, LogOpening opening, int error) {
    row.state = LogState::Unreadable;
    row.why = "";
    row.error = 0;
    if (start == LogStart::NotIndexed)
        row.why = "no index could be made";
    else if (opening == LogOpening::InUse)
        row.state = LogState::InUse;
    else if (opening == LogOpening::TooLarge)
        row.why = "4 GiB or larger";
    else if (error == EINVAL || error == EISDIR)  // how OpenLog refuses what is no regular file
        row.why = "it is no regular file";
    else
        row.error = error;
}

/// The summary file beside the map of the log at `logPath`; false when no name fits.
bool SummaryNameOf(const char* logPath, char* mapName, char* summaryName) {
    return MakeMapFileName(mapName, logPath, TheSettings.MapDirectory) == 0 &&
           MakeSummaryFileName(summaryName, mapName) == 0;
}

/// The row of the log open, from its map, and the summary saved beside the
/// map for the next shelf. The summary is a cache: one that cannot be saved
/// costs a load of the map next time, and is not worth a word.
void TakeSummary(Run& run, ShelfRow& row) {
    SummariseLog(run.map, &row.summary);
    row.state = LogState::Known;
    char summaryName[FileNameSize];
    FileIdentity log;
    FileIdentity map;
    if (run.keepMap && IdentifyStream(run.map.log, &log) && IdentifyFile(run.mapName, &map) &&
        MakeSummaryFileName(summaryName, run.mapName) == 0)
        SaveSummaryFile(summaryName, log, map, row.summary);
}

/// True when the row is known without the per-log step: the log cannot be
/// opened (the row says why), or the summary beside its map was made from
/// the log and the map as they are now. The log is looked at under its lock,
/// so a log that another quv holds is told as such.
bool KnownAtOnce(Run& run, ShelfRow& row) {
    FILE* probe = OpenLog(row.path, &run.opening);
    run.openError = errno;
    if (!probe) {
        TellWhy(row, LogStart::NotOpened, run.opening, run.openError);
        return true;
    }
    char mapName[FileNameSize];
    char summaryName[FileNameSize];
    FileIdentity log;
    FileIdentity map;
    bool holds = IdentifyStream(probe, &log) && SummaryNameOf(row.path, mapName, summaryName) &&
                 IdentifyFile(mapName, &map) &&
                 LoadSummaryFile(summaryName, log, map, &row.summary);
    CloseLog(probe);
    if (holds) row.state = LogState::Known;
    return holds;
}

/// Makes the row of a log known before the shelf appears.
void KnowRow(Run& run, ShelfRow& row) {
    if (KnownAtOnce(run, row)) return;
    LogStart start = StartLog(run, row.path);
    if (start != LogStart::Ready) return TellWhy(row, start, run.opening, run.openError);
    TakeSummary(run, row);
    EndLog(run);
}

int32_t OpenForShelf(void* context, ShelfRow& row) {
    Run& run = *static_cast<Run*>(context);
    LogStart start = StartLog(run, row.path);
    if (start != LogStart::Ready) {
        TellWhy(row, start, run.opening, run.openError);
        return -1;
    }
    LendMapSaver(run);
    return run.lastEntry;
}

void CloseForShelf(void* context, ShelfRow& row, int32_t barEntry) {
    Run& run = *static_cast<Run*>(context);
    SetMapSaver({nullptr, nullptr, nullptr});
    run.lastEntry = barEntry;
    FinishLog(run);
    TakeSummary(run, row);
    EndLog(run);
}

// A log not open is searched in its own encoding: the one named, else the one its map file keeps.
bool HoldsForShelf(void* context, ShelfRow& row, const Pattern& pattern) {
    const LogMap& map = static_cast<Run*>(context)->map;
    LogOpening outcome;
    FILE* log = OpenLog(row.path, &outcome);
    if (!log) {
        TellWhy(row, LogStart::NotOpened, outcome, errno);
        return false;
    }
    char mapName[FileNameSize];
    Encoding encoding = map.encoding;
    if (!map.encodingGiven)
        encoding = MakeMapFileName(mapName, row.path, TheSettings.MapDirectory) == 0
                       ? MapFileEncoding(mapName)
                       : Encoding::ShiftJis;
    SetStreamEncoding(log, encoding);
    bool found = SearchForward(log, pattern, 0, static_cast<uint32_t>(StreamSize(log))) >= 0;
    CloseLog(log);
    return found;
}

/// The shelf of the logs the command line names: every row known first,
/// then the browser on the full screen, each log opened from it taken
/// through the per-log step.
void BrowseShelf(Run& run, int argc, char** argv, int logIndex) {
    ShelfTable table;
    if (GatherLogs(table, argc, argv, logIndex) != 0) {
        run.status = 1;
        return;
    }
    run.preparingShelf = true;
    for (int32_t k = 0; k < table.shelf.count; ++k) KnowRow(run, table.shelf.rows[k]);
    run.preparingShelf = false;
    run.underScreen = true;
    table.shelf.service = {OpenForShelf, CloseForShelf, HoldsForShelf, &run};
    // No screen to browse on: the browser leaves at once.
    if (!EnterFullScreen()) run.status = 1;
    ClearScreen();
    RunShelf(run.map, table.shelf);
    ClearScreen();
    LeaveFullScreen();
    ReleaseLeaveSignals();
    run.underScreen = false;
    GiveBackLogs(table);
}

}  // namespace

int RunMainSequence(const char* programPath, int argc, char** argv) {
    snprintf(ProgramPath, sizeof ProgramPath, "%s", programPath);
    IgnoreWriteSignals();
    Run run{};
    Options options{};
    int16_t started = StartUp(argc, argv, run.map, &options);
    if (started != 0) return started == StartUpAnswered ? 0 : 1;
    int logIndex = options.logIndex;
    // A shelf is browsed; text out of quv comes from the one log named.
    if (options.mode == RunMode::Browse && WantsShelf(argc, argv, logIndex)) {
        BrowseShelf(run, argc, argv, logIndex);
    } else {
        LogStart start = StartLog(run, logIndex < argc ? argv[logIndex] : "");
        if (start == LogStart::NotOpened) run.status = 1;
        if (start == LogStart::Ready) {
            if (options.mode == RunMode::Browse)
                BrowseAndSave(run);
            else if (int status = RunForOutput(run.map, options); status != 0)
                run.status = status;
            EndLog(run);
        }
    }
    ShutDown(run.map);
    return run.status;
}

int RunQuv(int argc, char** argv) {
    char path[FileNameSize];
    FindProgramPath(argc > 0 ? argv[0] : nullptr, path);
    return RunMainSequence(path, argc, argv);
}
