// The main sequence: one run from start-up to shutdown, in a fixed order that
// never goes back.
//
// The map file decides how much of the log is read: a loaded map file whose
// stamp is not older than the log is used as it is; otherwise the map file
// is cut to length 0 and the analysis goes on from where the last pass
// stopped. Cutting it first means a run that dies during the analysis leaves
// an empty map file, and the next run analyses the whole log rather than
// trusting a stale index. A map file name that does not fit its buffer, or
// that is the log's own name (a log given with the extension "QUV", or a
// name with no room for the extension), is treated as a map file that cannot
// be opened: cutting it would destroy the log.
#include "frame/main_sequence.h"

#include <cstdio>
#include <cstring>

#include "analysis/analysis.h"
#include "browser/reload.h"
#include "browser/title_list.h"
#include "frame/startup.h"
#include "logstore/log_map.h"
#include "logstore/map_file.h"
#include "pad/pad_writer.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "settings/settings.h"

namespace {

/// What one run holds between start-up and shutdown.
struct Run {
    LogMap map;                  ///< the log map and the open log
    int16_t lastEntry;           ///< entry the title list starts at; kept in the map file
    int16_t spare;               ///< second view value, written back as the map file had it
    bool mapNameUsable;          ///< false when the map file name did not fit or names the log
    char mapName[FileNameSize];  ///< the map file of the log
};

void ReportCannotOpen(const char* name) {
    PutName(name);
    PutText(":can not open.");
    EndLine();
}

/// Loads the map file, and analyses what the log holds beyond it when there
/// is none or the log changed since. False when the map file cannot be made
/// anew for the analysis (after the message).
bool BringMapUpToDate(Run& run, const char* logName) {
    run.lastEntry = 0;
    run.spare = 0;
    ClearMap(run.map);
    if (run.mapNameUsable && LoadMapFile(run.map, run.mapName, &run.lastEntry, &run.spare) == 0 &&
        GetFileStamp(logName) <= run.map.stamp)
        return true;
    FILE* fresh = run.mapNameUsable ? OpenFile(run.mapName, "wb") : nullptr;
    if (!fresh) {
        ReportCannotOpen(run.mapName);
        return false;
    }
    fclose(fresh);
    PrepareResume(run.map);
    if (AnalyseLog(run.map) != 0) run.map.count = 0;
    return true;
}

/// The one way the map file of the run is saved: on the way out, and by the
/// browser after a reload.
int16_t SaveRunMap(void* context, const LogMap& map, int32_t barEntry) {
    Run& run = *static_cast<Run*>(context);
    return SaveMapFile(map, run.mapName, static_cast<int16_t>(barEntry), run.spare);
}

/// The browser on the full screen, then the drafts and the map file, which
/// keeps the user's flags and where the bar was.
void BrowseAndSave(Run& run) {
    SetMapSaver({SaveRunMap, &run});
    EnterFullScreen();
    ClearScreen();
    run.lastEntry = RunTitleList(run.map, run.lastEntry);
    ClearScreen();
    LeaveFullScreen();
    SetMapSaver({nullptr, nullptr});
    WritePads(run.map);
    SaveRunMap(&run, run.map, run.lastEntry);
}

}  // namespace

int RunMainSequence(const char* programPath, int argc, char** argv) {
    snprintf(ProgramPath, sizeof ProgramPath, "%s", programPath);
    Run run{};
    int logIndex = 0;
    if (StartUp(argc, argv, run.map, &logIndex) != 0) return 1;
    const char* logName = logIndex < argc ? argv[logIndex] : "";
    run.map.log = OpenFile(logName, "rb");
    if (!run.map.log) {
        ReportCannotOpen(logName);
        ShutDown(run.map);
        return 0;
    }
    run.mapNameUsable =
        MakeMapFileName(run.mapName, logName, TheSettings.MapDirectory) == 0 && strcmp(run.mapName, logName) != 0;
    if (BringMapUpToDate(run, logName) && run.map.count > 0) BrowseAndSave(run);
    ShutDown(run.map);
    fclose(run.map.log);
    run.map.log = nullptr;
    return 0;
}

int RunQuv(int argc, char** argv) {
    char path[FileNameSize];
    FindProgramPath(argc > 0 ? argv[0] : nullptr, path);
    return RunMainSequence(path, argc, argv);
}
