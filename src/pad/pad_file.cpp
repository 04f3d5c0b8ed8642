// Pad file naming and the conversion files.
//
// A draft goes to the one PadFile, or to a file per area in PadDirectory
// whose extension tells forum rooms, mail and other areas apart. The open pad
// is kept while the name stays, so consecutive drafts for one area cost one
// open. Pads are only ever appended to (O_APPEND), under an exclusive lock
// held while the pad is open, so another quv writing the same pad waits
// instead of mixing its drafts in; a final DOS end-of-file byte is removed
// under the lock before the first draft. A file that exists but cannot be
// opened for writing is never truncated or created anew. A pad is a regular
// file of the user's own, reached through no link; anything else at its name
// counts as a pad that cannot be opened. The drafts written into a pad count
// as written only once the pad is synced: a failed sync cuts them off again,
// since what of them reached the disk is not known. Area names come
// from the log; a name whose file part is empty, "." or ".." would name the
// pad directory or its parent, and counts as a pad that cannot be opened, as
// does a name of the log, its map file, or the program and its own files: a
// draft appended there would damage what quv reads.
//
// PATIO and HomeParty owners appear in the log only as member IDs; the
// conversion files beside the program turn an ID into the user's own name.
#include "pad/pad_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/recognisers.h"
#include "platform/paths.h"
#include "pad/texts.h"
#include "text/sjis.h"
#include "text/line_reader.h"
#include "text/text.h"
#include "pad/draft_context.h"
#include "pad/templates.h"
#include "platform/console.h"
#include "settings/settings.h"

namespace {

/// Lines of a move entry searched for the member ID typed at the move.
constexpr int MoveTargetLines = 30;
/// Bytes of a member ID.
constexpr int MemberIdLength = 8;
/// Bytes the pad stream gathers before it writes.
constexpr size_t PadBufferSize = 64 * 1024;

// True when the file part of `name` is a file of its own inside its directory.
bool NamesAFile(const char* name) {
    const char* slash = strrchr(name, '/');
    const char* file = slash ? slash + 1 : name;
    return strcmp(file, "") != 0 && strcmp(file, ".") != 0 && strcmp(file, "..") != 0;
}

// The pad file name for the current area into `name`; false when it does not
// fit or does not name a file inside the pad directory.
bool BuildPadName(char* name) {
    const Settings& s = TheSettings;
    if (s.PadDirectory[0] == '\0') {
        CopyText(name, FileNameSize, s.PadFile);
        return true;
    }
    const char* area = TheDraft.area;
    const char* part = area[0] != '\0' ? area : s.PadFile;
    if (PlaceInDirectory(name, FileNameSize, s.PadDirectory, part) != 0) return false;
    if (!NamesAFile(name)) return false;
    if (s.PadNaming == 0) return ReplaceExtension(name, FileNameSize, "PAD") == 0;
    if (UpperAscii(static_cast<uint8_t>(area[0])) == 'F') {
        char extension[8] = "M";
        AppendText(extension, sizeof extension,
                   FormatDecimal(static_cast<uint16_t>(TheDraft.currentRoom), 2));
        return ReplaceExtension(name, FileNameSize, extension) == 0;
    }
    if (strcmp(area, "MAIL") == 0) return ReplaceExtension(name, FileNameSize, "NEW") == 0;
    return true;
}

// True when `name` is a file quv reads: the log, its map file, the program,
// or one of its own files, beside it or the user's copy.
bool NamesQuvsOwnFile(const char* name) {
    if (TheDraft.logName != nullptr && SameFile(name, TheDraft.logName)) return true;
    if (TheDraft.mapName != nullptr && SameFile(name, TheDraft.mapName)) return true;
    if (SameFile(name, ProgramPath)) return true;
    static const char* const OwnFiles[] = {"CFG", "KEY", "PTO", "HP"};
    for (const char* extension : OwnFiles) {
        char own[FileNameSize];
        if (NameBesideProgram(own, extension) == 0 && SameFile(name, own)) return true;
        if (UserFileName(own, ProgramPath, extension) == 0 && SameFile(name, own)) return true;
    }
    return false;
}

// Opens the pad `name` into TheDraft, or sets padProblem.
void OpenNamedPad(const char* name) {
    if (NamesQuvsOwnFile(name)) {
        TheDraft.padProblem = "the name is the log's, its map file's or one of quv's own files";
        return;
    }
    FILE* pad = OpenForAppending(name);
    // One pad is open at a time. A buffer larger than any common draft makes
    // each draft one write, so a kill leaves whole drafts behind it.
    static char buffer[PadBufferSize];
    if (pad != nullptr) setvbuf(pad, buffer, _IOFBF, sizeof buffer);
    int64_t length = pad != nullptr ? FlushAppended(pad) : -1;
    if (length < 0) {
        TheDraft.padProblem = ErrorText(errno);
        if (pad != nullptr) fclose(pad);
        return;
    }
    TheDraft.pad = pad;
    TheDraft.padLength = length;
    TheDraft.padSyncedLength = length;
    TheDraft.unsyncedDrafts = 0;
}

// The drafts finished since the last sync are on the disk now, or lost.
void Settle(PadSync outcome) {
    if (TheDraft.unsyncedDrafts > 0) TheDraft.lastSync = outcome;
    TheDraft.unsyncedDrafts = 0;
}

void ReportUncut(const char* what, int error) {
    char line[FileNameSize + 160];
    snprintf(line, sizeof line, "pad file %s: %s stays at its end: %s", TheDraft.padName, what,
             strerror(error));
    ReportFailure(line);
}

// The member ID typed at a move, when `line` (of `length` bytes) is a move line.
const char* MoveLineTarget(const char* line, int length) {
    struct MoveLine {
        const char* start;  ///< the bytes the line begins with
        int idColumn;       ///< where the member ID begins
        int wildcard;       ///< a column that may hold any byte, or -1
    };
    static const MoveLine Forms[] = {
        {FullWidthColon, 2, -1},
        {"HP>MOVE ", 8, -1},
        {"PATIO(?)>MOVE ", 14, 6},
    };
    for (const MoveLine& form : Forms) {
        if (length != form.idColumn + MemberIdLength) continue;
        bool same = true;
        for (int k = 0; k < form.idColumn && same; ++k)
            same = k == form.wildcard ? line[k] != '\0' : line[k] == form.start[k];
        if (same && IsMemberId(line + form.idColumn) > 0) return line + form.idColumn;
    }
    return nullptr;
}

}  // namespace

FILE* OpenPad() {
    char name[FileNameSize];
    bool usable = BuildPadName(name);
    if (usable && TheDraft.pad != nullptr && strcmp(TheDraft.padName, name) == 0)
        return TheDraft.pad;
    ClosePad();
    CopyText(TheDraft.padName, sizeof TheDraft.padName, name);
    TheDraft.padProblem = nullptr;
    if (usable)
        OpenNamedPad(name);
    else
        TheDraft.padProblem = "the name is too long or names no file in the pad directory";
    return TheDraft.pad;
}

bool SyncPad() {
    int error = SyncAppended(TheDraft.pad);
    if (error == 0) {
        TheDraft.padSyncedLength = TheDraft.padLength;
        Settle(PadSync::OnDisk);
        return true;
    }
    int cut = AbandonAppended(TheDraft.pad, TheDraft.padSyncedLength);
    TheDraft.pad = nullptr;
    Settle(PadSync::Lost);
    TheDraft.padProblem = ErrorText(error);
    ReportPadFailure();
    if (cut != 0) ReportUncut("what did not reach the disk", cut);
    return false;
}

void ClosePad() {
    if (TheDraft.pad == nullptr || !SyncPad()) return;
    // Synced: a failing close loses nothing.
    fclose(TheDraft.pad);
    TheDraft.pad = nullptr;
}

void ReportPadFailure() {
    TheDraft.padFailed = true;
    PutText("PAD file \"");
    PutName(TheDraft.padName);
    PutText("\" can not open.");
    EndLine();
    char line[FileNameSize + 160];
    snprintf(line, sizeof line, "pad file %s: %s", TheDraft.padName,
             TheDraft.padProblem != nullptr ? TheDraft.padProblem : "cannot be written");
    ReportFailure(line);
}

bool FinishDraft() {
    int64_t length = FlushAppended(TheDraft.pad);
    if (length >= 0) {
        TheDraft.padLength = length;
        ++TheDraft.unsyncedDrafts;
        return true;
    }
    TheDraft.padProblem = ErrorText(errno);
    int cut = CutAppended(TheDraft.pad, TheDraft.padLength);
    ReportPadFailure();
    if (cut != 0) ReportUncut("the unfinished draft", cut);
    ClosePad();  // the drafts before it still go to the disk
    return false;
}

void DropDraft() {
    if (TheDraft.pad == nullptr) return;
    if (int cut = CutAppended(TheDraft.pad, TheDraft.padLength))
        ReportUncut("the unfinished draft", cut);
}

void FindMoveTarget(LogMap& map, int32_t j) {
    SeekEntry(map, j);
    char line[LineBufferSize];
    for (int k = 0; k < MoveTargetLines; ++k) {
        int16_t length = ReadLine(map.log, line);
        if (length < 0) break;
        if (const char* id = MoveLineTarget(line, length)) {
            CopyText(TheDraft.moveTarget, sizeof TheDraft.moveTarget, id);
            break;
        }
    }
    CopyText(TheDraft.area, sizeof TheDraft.area, TheDraft.moveTarget);
}

int ConvertName(const char* extension, const char* key, char* destination) {
    FILE* file =
        OpenProgramFile(ProgramPath, extension, ConversionFileText, ConversionUnreadableText);
    if (file == nullptr) return -1;
    size_t keyLength = strlen(key);
    char line[LineBufferSize];
    // An empty key would match the first line; no owner has an empty ID.
    while (keyLength > 0 && ReadLine(file, line, LastLine::Take) >= 0) {
        if (strncmp(line, key, keyLength) != 0) continue;
        if (const char* comma = strchr(line, ','))
            CopyText(destination, sizeof TheDraft.area, comma + 1);
        break;
    }
    fclose(file);
    return 0;
}
