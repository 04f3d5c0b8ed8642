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
// in the pads; the entries left keep their marks.
//
// At the end one line for each pad file says how many drafts went into it,
// so the user learns where they are. The files are tallied in a small fixed
// table; a run that fills more pad files than it holds reports the table
// whenever it is full and starts it again, so a file may then get two lines.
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

void CountDraft(const char* padName) {
    for (int i = 0; i < TheTally.count; ++i)
        if (strcmp(TheTally.files[i].name, padName) == 0) {
            ++TheTally.files[i].drafts;
            return;
        }
    if (TheTally.count == TalliedPads) ReportTally();
    PadCount& file = TheTally.files[TheTally.count++];
    snprintf(file.name, sizeof file.name, "%s", padName);
    file.drafts = 1;
}

// Copies `length` bytes from the log's position into the pad as quoted lines.
void CopyQuotedText(FILE* log, uint32_t length, FILE* pad) {
    const char* prefix = TheSettings.QuotePrefix;
    bool lineDue = true;
    int previous = EOF;
    for (uint32_t k = 0; k < length; ++k) {
        int byte = fgetc(log);
        if (byte == EOF) break;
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
}

// Writes the draft of entry i after the header that routing wrote into `pad`.
void WriteDraftBody(LogMap& map, int32_t i, FILE* pad) {
    uint16_t kind = static_cast<uint16_t>(SeekEntry(map, i)) & KindMask;
    CopyQuotedText(map.log, EndOf(map, i) - StartOf(map, i), pad);
    WriteClosing(
        kind == EntryKind::MailMessage ? TheSettings.MailClosing : TheSettings.MessageClosing, pad);
    fputs("/POST\r\n", pad);
}

}  // namespace

int WritePads(LogMap& map, const char* logName, const char* mapName) {
    // Nothing of an earlier run or of the analysis carries into the drafts:
    // one entry gives the same draft whether or not this run analysed the log.
    TheDraft = {};
    TheTally.count = 0;
    TheDraft.templates = OpenProgramFile(ProgramPath, "CFG");
    TheDraft.logName = logName;
    TheDraft.mapName = mapName;
    int32_t lastWritten = -1;
    for (int32_t i = 0; HasMapEntry(map, i) && !TheDraft.padFailed; ++i) {
        // The text before the first boundary belongs to no area and cannot
        // be answered; its mark stays for the user to see.
        if (i == 0 || !IsPendingReply(map, i)) continue;
        FILE* pad = RouteDraft(map, i, lastWritten);
        if (pad == nullptr) {
            ReportPadFailure();
            break;
        }
        WriteDraftBody(map, i, pad);
        if (!FinishDraft()) break;
        SetWritten(map, i);
        CountDraft(TheDraft.padName);
        lastWritten = i;
    }
    ClosePad();
    if (TheDraft.templates != nullptr) fclose(TheDraft.templates);
    TheDraft.templates = nullptr;
    ReportTally();
    return TheDraft.padFailed ? -1 : 0;
}
