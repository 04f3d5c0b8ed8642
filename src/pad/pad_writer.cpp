// The pad writer: turns every entry marked for a reply and not yet written
// into a reply draft (header, quoted text, closing, "/POST").
//
// The quoted text is copied byte by byte from the log, holding only the
// current and the previous byte, so entries of any size pass. Every line end
// of the entry (LF, CR LF or a lone CR) becomes CR LF and every line gets the
// quote prefix; all other bytes pass unchanged. Written is set before the
// copy: a draft whose pad was opened counts as written, so a later run never
// writes it twice. A pad that cannot be opened stops the run, so the drafts
// keep their order in the pads; the entries left keep their marks.
#include "pad/pad_writer.h"

#include "analysis/entry_kind.h"
#include "platform/paths.h"
#include "pad/draft_context.h"
#include "pad/routing.h"
#include "pad/templates.h"
#include "platform/console.h"
#include "settings/settings.h"

namespace {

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

void ReportPadFailure() {
    PutText("PAD file \"");
    PutName(TheDraft.padName);
    PutText("\" can not open.");
    EndLine();
}

// Writes the draft of entry i after the header that routing wrote into `pad`.
void WriteDraftBody(LogMap& map, int32_t i, FILE* pad) {
    uint16_t kind = static_cast<uint16_t>(SeekEntry(map, i)) & KindMask;
    CopyQuotedText(map.log, EndOf(map, i) - StartOf(map, i), pad);
    WriteClosing(kind == EntryKind::MailMessage ? TheSettings.MailClosing
                                                : TheSettings.MessageClosing,
                 pad);
    fputs("/POST\r\n", pad);
}

}  // namespace

void WritePads(LogMap& map) {
    // Nothing of an earlier run or of the analysis carries into the drafts:
    // one entry gives the same draft whether or not this run analysed the log.
    TheDraft = {};
    TheDraft.templates = OpenProgramFile(ProgramPath, "CFG");
    int32_t lastWritten = -1;
    for (int32_t i = 0; HasMapEntry(map, i); ++i) {
        // The text before the first boundary belongs to no area and cannot
        // be answered; its mark stays for the user to see.
        if (i == 0 || !IsPendingReply(map, i)) continue;
        FILE* pad = RouteDraft(map, i, lastWritten);
        if (pad == nullptr) {
            ReportPadFailure();
            break;
        }
        SetWritten(map, i);
        lastWritten = i;
        WriteDraftBody(map, i, pad);
    }
    if (TheDraft.pad != nullptr) fclose(TheDraft.pad);
    TheDraft.pad = nullptr;
    if (TheDraft.templates != nullptr) fclose(TheDraft.templates);
    TheDraft.templates = nullptr;
}
