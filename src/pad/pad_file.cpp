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
// The drafts are written in the log's encoding, and one pad holds drafts of
// one encoding: a pad whose bytes say they are another's (an empty or
// 7-bit pad fits any) is left as it is, and the drafts go to the pad named
// with their encoding beside it ("FKAIDO.utf-8.PAD" for "FKAIDO.PAD"), which
// must fit in turn. The user is told once per run. What a pad holds is told
// before it is opened for writing, so a pad that does not fit is not even
// opened; the verdicts of a run are kept for the pads it opens again, up to
// a small table, so a pad is read for them about once.
//
// PATIO and HomeParty owners appear in the log only as member IDs; the
// conversion files beside the program turn an ID into the user's own name.
#include "pad/pad_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "logstore/entry_kind.h"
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
#include "text/encoding.h"

namespace {

/// Lines of a move entry searched for the member ID typed at the move.
constexpr int MoveTargetLines = 30;
/// Bytes the pad stream gathers before it writes.
constexpr size_t PadBufferSize = 64 * 1024;

/// The buffer of the one pad open at a time. Larger than any common draft,
/// it makes each draft one write, so a kill leaves whole drafts behind it.
char PadBuffer[PadBufferSize];

/// Shift-JIS bytes encoded at a time on their way into a pad.
constexpr size_t EncodedPiece = 256;
/// Their bytes in the pad's encoding.
uint8_t EncodedBuffer[EncodedCapacity(EncodedPiece)];

/// Pads whose encoding a run keeps.
constexpr uint8_t WeighedPads = 16;

/// What a pad holds, as told this run.
struct PadVerdict {
    char name[FileNameSize];  ///< the pad
    bool fits;                ///< empty, 7-bit, or in the drafts' encoding
    Encoding held;            ///< the encoding its bytes are in, where they tell one
};

/// The verdicts of this run: the first DraftContext::padsWeighed are in use.
PadVerdict Verdicts[WeighedPads];

// True when the file part of `name` is a file of its own inside its directory.
bool NamesAFile(const char* name) {
    const char* slash = strrchr(name, '/');
    const char* file = slash ? slash + 1 : name;
    return strcmp(file, "") != 0 && strcmp(file, ".") != 0 && strcmp(file, "..") != 0;
}

// The pad file name for the current area into `name`; false when it does not
// fit or does not name a file inside the pad directory.
bool BuildPadName(const DraftContext& draft, char* name) {
    const Settings& s = TheSettings;
    if (s.PadDirectory[0] == '\0') {
        CopyText(name, FileNameSize, s.PadFile);
        return true;
    }
    const char* area = draft.area;
    const char* part = area[0] != '\0' ? area : s.PadFile;
    if (PlaceInDirectory(name, FileNameSize, s.PadDirectory, part) != 0) return false;
    if (!NamesAFile(name)) return false;
    if (s.PadNaming == 0) return ReplaceExtension(name, FileNameSize, "PAD") == 0;
    if (UpperAscii(static_cast<uint8_t>(area[0])) == 'F') {
        char extension[8] = "M";
        AppendText(extension, sizeof extension,
                   FormatDecimal(static_cast<uint16_t>(draft.currentRoom), 2));
        return ReplaceExtension(name, FileNameSize, extension) == 0;
    }
    if (strcmp(area, "MAIL") == 0) return ReplaceExtension(name, FileNameSize, "NEW") == 0;
    return true;
}

// True, with padProblem set, when `name` is the log, its map file or one of quv's own files.
bool NamesOwnFile(DraftContext& draft, const char* name) {
    if (!NamesQuvsOwnFile(name, draft.logName, draft.mapName)) return false;
    draft.padProblem = "the name is the log's, its map file's or one of quv's own files";
    return true;
}

// Opens the pad `name` into the context, or sets padProblem.
void OpenNamedPad(DraftContext& draft, const char* name) {
    if (NamesOwnFile(draft, name)) return;
    FILE* pad = OpenForAppending(name);
    if (pad != nullptr) setvbuf(pad, PadBuffer, _IOFBF, sizeof PadBuffer);
    int64_t length = pad != nullptr ? FlushAppended(pad) : -1;
    if (length < 0) {
        draft.padProblem = ErrorText(errno);
        if (pad != nullptr) fclose(pad);
        return;
    }
    draft.pad = pad;
    draft.padLength = length;
    draft.padSyncedLength = length;
    draft.unsyncedDrafts = 0;
    draft.encoder = FreshEncoding();
}

// What the pad `name` holds: a pad that cannot be read is left for the
// opening to judge. `told` is set when the verdict is new this run.
const PadVerdict& VerdictOf(DraftContext& draft, const char* name, bool* told) {
    *told = false;
    for (uint8_t k = 0; k < draft.padsWeighed; ++k)
        if (strcmp(Verdicts[k].name, name) == 0) return Verdicts[k];
    if (draft.padsWeighed == WeighedPads) draft.padsWeighed = 0;
    PadVerdict& verdict = Verdicts[draft.padsWeighed++];
    CopyText(verdict.name, sizeof verdict.name, name);
    verdict.fits = true;
    verdict.held = draft.padEncoding;
    if (FILE* pad = OpenRegularFile(name, Links::Refuse)) {
        EncodingEvidence evidence = WeighStream(pad, 0);
        fclose(pad);
        verdict.held = ChosenEncoding(evidence);
        verdict.fits = EvidenceEmpty(evidence) || verdict.held == draft.padEncoding;
        *told = true;
    }
    return verdict;
}

// `name` with the encoding's name before the extension of its file part
// (or after a file part with none) into `named`; false when it does not fit.
bool EncodingPadName(const char* name, Encoding encoding, char* named) {
    const char* slash = strrchr(name, '/');
    const char* file = slash != nullptr ? slash + 1 : name;
    const char* dot = strrchr(file, '.');
    int stem = static_cast<int>(dot != nullptr && dot != file ? dot - name : strlen(name));
    int n =
        snprintf(named, FileNameSize, "%.*s.%s%s", stem, name, EncodingName(encoding), name + stem);
    return n > 0 && static_cast<size_t>(n) < FileNameSize;
}

// The not-mixed line: "quv.PAD には sjis の下書きがあるので、utf-8 の下書きは
// quv.utf-8.PAD に書きます".
void ReportOtherEncoding(const DraftContext& draft, const PadVerdict& wanted, const char* named) {
    PutName(wanted.name);
    PutText(PadHoldsText);
    PutText(EncodingName(wanted.held));
    PutText(PadHoldsEncodingText);
    PutText(EncodingName(draft.padEncoding));
    PutText(PadDraftsGoText);
    PutName(named);
    PutText(PadDraftsGoEndText);
    EndLine();
}

// Opens the pad the area names, or the pad named with the drafts' encoding
// when that one holds drafts in another; sets padProblem when neither can be had.
void OpenFittingPad(DraftContext& draft, const char* wanted) {
    if (NamesOwnFile(draft, wanted)) return;
    bool told = false;
    const PadVerdict& verdict = VerdictOf(draft, wanted, &told);
    if (verdict.fits) {
        OpenNamedPad(draft, wanted);
        return;
    }
    char named[FileNameSize];
    if (!EncodingPadName(wanted, draft.padEncoding, named)) {
        draft.padProblem = "it holds drafts in another encoding; named with the encoding, too long";
        return;
    }
    if (told) ReportOtherEncoding(draft, verdict, named);
    CopyText(draft.padName, sizeof draft.padName, named);
    if (VerdictOf(draft, named, &told).fits)
        OpenNamedPad(draft, named);
    else
        draft.padProblem = "it holds drafts in another encoding than the log's";
}

// The drafts finished since the last sync are on the disk now, or lost.
void Settle(DraftContext& draft, PadSync outcome) {
    if (draft.unsyncedDrafts > 0) draft.lastSync = outcome;
    draft.unsyncedDrafts = 0;
}

void ReportUncut(const DraftContext& draft, const char* what, int error) {
    char line[FileNameSize + 160];
    snprintf(line, sizeof line, "pad file %s: %s stays at its end: %s", draft.padName, what,
             strerror(error));
    ReportFailure(line);
}

// Cuts the open pad back to `length`; the stream to go on with may be a new
// one (pad stays null when none can be had).
void CutPad(DraftContext& draft, int64_t length, const char* what) {
    int error = 0;
    FILE* kept = CutAppended(draft.pad, length, &error);
    if (kept != nullptr && kept != draft.pad) setvbuf(kept, PadBuffer, _IOFBF, sizeof PadBuffer);
    draft.pad = kept;
    draft.encoder = FreshEncoding();  // the pad ends in text that ended its encoding
    if (error != 0) ReportUncut(draft, what, error);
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

// The member ID typed at the move of entry j into `id`; false when it names
// none. Only the entry's own lines count: an ID further on was typed at a
// later move, into another PATIO or HomeParty.
bool MoveIdOf(LogMap& map, int32_t j, char* id) {
    SeekEntry(map, j);
    const long end = HasMapEntry(map, j) ? static_cast<long>(EndOf(map, j)) : -1;
    char line[LineBufferSize];
    for (int k = 0; k < MoveTargetLines && (end < 0 || ftell(map.log) < end); ++k) {
        int16_t length = ReadLine(map.log, line);
        if (length < 0) break;
        if (const char* found = MoveLineTarget(line, length)) {
            CopyText(id, MemberIdLength + 1, found);
            return true;
        }
    }
    return false;
}

}  // namespace

FILE* OpenPad(DraftContext& draft) {
    char name[FileNameSize];
    bool usable = BuildPadName(draft, name);
    if (usable && draft.pad != nullptr && strcmp(draft.padWanted, name) == 0) return draft.pad;
    ClosePad(draft);
    CopyText(draft.padWanted, sizeof draft.padWanted, name);
    CopyText(draft.padName, sizeof draft.padName, name);
    draft.padProblem = nullptr;
    if (usable)
        OpenFittingPad(draft, name);
    else
        draft.padProblem = "the name is too long or names no file in the pad directory";
    return draft.pad;
}

bool SyncPad(DraftContext& draft) {
    int error = SyncAppended(draft.pad);
    if (error == 0) {
        draft.padSyncedLength = draft.padLength;
        Settle(draft, PadSync::OnDisk);
        return true;
    }
    int cut = AbandonAppended(draft.pad, draft.padSyncedLength);
    draft.pad = nullptr;
    Settle(draft, PadSync::Lost);
    draft.padProblem = ErrorText(error);
    ReportPadFailure(draft);
    if (cut != 0) ReportUncut(draft, "what did not reach the disk", cut);
    return false;
}

void ClosePad(DraftContext& draft) {
    if (draft.pad == nullptr || !SyncPad(draft)) return;
    // Synced: a failing close loses nothing.
    fclose(draft.pad);
    draft.pad = nullptr;
}

void ReportPadFailure(DraftContext& draft) {
    draft.padFailed = true;
    PutText("PAD file \"");
    PutName(draft.padName);
    PutText("\" can not open.");
    EndLine();
    char line[FileNameSize + 160];
    snprintf(line, sizeof line, "pad file %s: %s", draft.padName,
             draft.padProblem != nullptr ? draft.padProblem : "cannot be written");
    ReportFailure(line);
}

void WritePadText(DraftContext& draft, FILE* pad, const char* text, size_t n) {
    if (draft.padEncoding == Encoding::ShiftJis) {
        fwrite(text, 1, n, pad);
        return;
    }
    for (size_t at = 0; at < n; at += EncodedPiece) {
        size_t piece = n - at < EncodedPiece ? n - at : EncodedPiece;
        const auto* sjis = reinterpret_cast<const uint8_t*>(text + at);
        fwrite(EncodedBuffer, 1,
               EncodeText(draft.padEncoding, draft.encoder, sjis, piece, EncodedBuffer), pad);
    }
}

bool FinishDraft(DraftContext& draft) {
    size_t end = FinishEncoding(draft.padEncoding, draft.encoder, EncodedBuffer);
    fwrite(EncodedBuffer, 1, end, draft.pad);
    int64_t length = FlushAppended(draft.pad);
    if (length >= 0) {
        draft.padLength = length;
        ++draft.unsyncedDrafts;
        return true;
    }
    draft.padProblem = ErrorText(errno);
    ReportPadFailure(draft);
    CutPad(draft, draft.padLength, "the unfinished draft");
    ClosePad(draft);  // the drafts before it still go to the disk
    return false;
}

void DropDraft(DraftContext& draft) {
    if (draft.pad != nullptr) CutPad(draft, draft.padLength, "the unfinished draft");
}

void FindMoveTarget(DraftContext& draft, LogMap& map, int32_t j) {
    // A move that names no ID (an owner chosen from a list) re-enters the
    // PATIO or HomeParty the log named last at a move of its kind.
    uint16_t kind =
        KindOf(map, j) == EntryKind::HomeParty ? EntryKind::HomeParty : EntryKind::Patio;
    OwnerSeen& seen = kind == EntryKind::HomeParty ? draft.homePartyOwner : draft.patioOwner;
    // The last look is kept, so that the walks of one run never cover an
    // entry twice.
    char id[MemberIdLength + 1] = "";
    if (j == seen.entry) {
        CopyText(id, sizeof id, seen.id);
    } else if (!MoveIdOf(map, j, id)) {
        for (int32_t k = j - 1; k >= 1; --k) {
            if (k == seen.entry) {
                CopyText(id, sizeof id, seen.id);
                break;
            }
            if (KindOf(map, k) == kind && MoveIdOf(map, k, id)) break;
        }
    }
    seen.entry = j;
    CopyText(seen.id, sizeof seen.id, id);
    CopyText(draft.moveTarget, sizeof draft.moveTarget, id);
    draft.ownerUnknown = id[0] == '\0';
    CopyText(draft.area, sizeof draft.area, draft.moveTarget);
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
            CopyText(destination, sizeof DraftContext::area, comma + 1);
        break;
    }
    fclose(file);
    return 0;
}
