// The pad writer: turns every entry marked for a reply and not yet written
// into a reply draft (header, quoted text, closing, "/POST").
//
// The quoted text is copied byte by byte from the log, holding only the
// current and the previous byte, so entries of any size pass. Every line end
// of the entry (LF, CR LF or a lone CR) becomes CR LF and every line gets the
// quote prefix; all other bytes pass unchanged. Written is set only once the
// whole draft has reached its pad: a draft that failed is cut off the pad
// again and stays pending, so the next run writes it once, whole. A pad that
// cannot be opened or written stops the run, so the drafts keep their order
// in the pads; the entries left keep their marks. A log that ends before an
// entry does (it was cut while quv ran) stops the run the same way.
//
// Written must also reach the disk with the drafts, or a run killed in the
// middle would write them all again next time. So each pad is synced when the
// writer leaves it and after every DraftsPerSync drafts, and each time the map
// file is saved with the flags of the drafts just synced: a kill at any
// moment doubles at most the drafts of one batch. A sync that fails clears
// the flags of its batch again, whose drafts are cut off the pad.
//
// At the end one line for each pad file says how many drafts reached the
// disk in it, so the user learns where they are. The files are tallied in a
// small fixed table; a run that fills more pad files than it holds reports
// the table whenever it is full and starts it again, so a file may then get
// two lines.
#include "pad/pad_writer.h"

#include <cstdio>
#include <cstring>

#include "logstore/entry_kind.h"
#include "platform/paths.h"
#include "pad/draft_context.h"
#include "pad/pad_file.h"
#include "pad/routing.h"
#include "pad/templates.h"
#include "pad/texts.h"
#include "platform/console.h"
#include "settings/settings.h"

namespace {

/// Pad files the tally holds at once.
constexpr int TalliedPads = 16;

/// One pad file and the drafts written into it this run.
struct PadCount {
    char name[FileNameSize];  ///< the pad file as it was opened
    int32_t drafts;           ///< drafts written into it
};

/// The drafts of this run per pad file, in the order the files were first used.
struct PadTally {
    int count;                    ///< files in use
    PadCount files[TalliedPads];  ///< the files
};

PadTally TheTally;

/// The drafts in the open pad that are not yet known to be on the disk.
struct Batch {
    int count;                       ///< drafts in the batch
    int32_t entries[DraftsPerSync];  ///< their entries, flagged Written
    char pad[FileNameSize];          ///< the pad they went into
};

Batch TheBatch;

void ReportTally() {
    for (int i = 0; i < TheTally.count; ++i) {
        char number[16];
        snprintf(number, sizeof number, "%ld", static_cast<long>(TheTally.files[i].drafts));
        PutText(DraftsWrittenText);
        PutText(number);
        PutText(DraftsWrittenToText);
        PutName(TheTally.files[i].name);
        PutText(DraftsWrittenEndText);
        EndLine();
    }
    TheTally.count = 0;
}

void CountDrafts(const char* padName, int32_t drafts) {
    for (int i = 0; i < TheTally.count; ++i)
        if (strcmp(TheTally.files[i].name, padName) == 0) {
            TheTally.files[i].drafts += drafts;
            return;
        }
    if (TheTally.count == TalliedPads) ReportTally();
    PadCount& file = TheTally.files[TheTally.count++];
    snprintf(file.name, sizeof file.name, "%s", padName);
    file.drafts = drafts;
}

void AddToBatch(int32_t i) {
    if (TheBatch.count == 0) snprintf(TheBatch.pad, sizeof TheBatch.pad, "%s", TheDraft.padName);
    TheBatch.entries[TheBatch.count++] = i;
}

// What the last sync did with the batch: on the disk, its drafts count and
// their flags are saved; lost, they are pending again. False when the
// writer is to stop.
bool SettleBatch(LogMap& map, const FlagSaver& saver) {
    PadSync outcome = TheDraft.lastSync;
    TheDraft.lastSync = PadSync::None;
    if (outcome == PadSync::None) return true;
    int count = TheBatch.count;
    TheBatch.count = 0;
    if (outcome == PadSync::Lost) {
        for (int k = 0; k < count; ++k) ClearWritten(map, TheBatch.entries[k]);
        return false;
    }
    CountDrafts(TheBatch.pad, count);
    return saver.save == nullptr || saver.save(saver.context) == 0;
}

void ReportShortLog(int32_t i) {
    char line[FileNameSize + 160];
    snprintf(line, sizeof line,
             "%s: the log ends before entry %ld does (it was cut?): its draft and the ones after "
             "it are not written",
             TheDraft.logName != nullptr ? TheDraft.logName : "the log", static_cast<long>(i));
    ReportFailure(line);
}

// Copies `length` bytes from the log's position into the pad as quoted
// lines; false when the log ends before them.
bool CopyQuotedText(FILE* log, uint32_t length, FILE* pad) {
    const char* prefix = TheSettings.QuotePrefix;
    bool lineDue = true;
    int previous = EOF;
    for (uint32_t k = 0; k < length; ++k) {
        int byte = fgetc(log);
        if (byte == EOF) return false;
        if (lineDue) fputs(prefix, pad);
        lineDue = false;
        if (byte == '\n') {
            if (previous != '\r') fputc('\r', pad);
            lineDue = true;
        } else if (previous == '\r') {
            // The CR before this byte ended a line of its own.
            fputc('\n', pad);
            fputs(prefix, pad);
        }
        fputc(byte, pad);
        previous = byte;
    }
    return true;
}

// Writes the draft of entry i after the header that routing wrote into
// `pad`; false when the log does not hold the entry's whole text.
bool WriteDraftBody(LogMap& map, int32_t i, FILE* pad) {
    uint16_t kind = static_cast<uint16_t>(SeekEntry(map, i)) & KindMask;
    if (!CopyQuotedText(map.log, EndOf(map, i) - StartOf(map, i), pad)) return false;
    WriteClosing(
        kind == EntryKind::MailMessage ? TheSettings.MailClosing : TheSettings.MessageClosing, pad);
    fputs("/POST\r\n", pad);
    return true;
}

// Writes the draft of pending entry i; false when the writer is to stop.
bool WriteDraft(LogMap& map, int32_t i, int32_t lastWritten, const FlagSaver& saver) {
    FILE* pad = RouteDraft(map, i, lastWritten);
    // Routing may have left a pad for another: its batch was synced on the way.
    if (!SettleBatch(map, saver) || TheDraft.padFailed) {
        DropDraft();
        return false;
    }
    if (pad == nullptr) {
        ReportPadFailure();
        return false;
    }
    if (!WriteDraftBody(map, i, pad)) {
        DropDraft();
        ReportShortLog(i);
        return false;
    }
    if (!FinishDraft()) {
        SettleBatch(map, saver);  // the drafts before it were synced as the pad closed
        return false;
    }
    SetWritten(map, i);
    AddToBatch(i);
    return TheBatch.count < DraftsPerSync || (SyncPad() && SettleBatch(map, saver));
}

}  // namespace

int WritePads(LogMap& map, const char* logName, const char* mapName, FlagSaver saver) {
    // Nothing of an earlier run or of the analysis carries into the drafts:
    // one entry gives the same draft whether or not this run analysed the log.
    TheDraft = {};
    TheTally.count = 0;
    TheBatch.count = 0;
    TheDraft.templates = OpenProgramFile(ProgramPath, "CFG");
    TheDraft.logName = logName;
    TheDraft.mapName = mapName;
    int32_t lastWritten = -1;
    bool whole = true;
    for (int32_t i = 0; HasMapEntry(map, i) && whole; ++i) {
        // The text before the first boundary belongs to no area and cannot
        // be answered; its mark stays for the user to see.
        if (i == 0 || !IsPendingReply(map, i)) continue;
        whole = WriteDraft(map, i, lastWritten, saver);
        if (whole) lastWritten = i;
    }
    ClosePad();
    if (!SettleBatch(map, saver)) whole = false;
    if (TheDraft.templates != nullptr) fclose(TheDraft.templates);
    TheDraft.templates = nullptr;
    ReportTally();
    return whole && !TheDraft.padFailed ? 0 : -1;
}
