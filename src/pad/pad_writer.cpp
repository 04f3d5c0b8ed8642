// The pad writer: turns every entry marked for a reply and not yet written
// into a reply draft (header, quoted text, closing, "/POST").
//
// The quoted text is read from the log a line at a time through the line
// reader, so it is cleaned as everything quv shows is: control bytes vanish
// (a backspace takes the byte before it, a tab stays) and no draft holds a
// byte below 0x20 but its tabs and line ends. Only one piece of a line is held
// at a time, so entries and lines of any size pass. Every line end of the
// entry (LF, CR LF or a lone CR) becomes CR LF and every line gets the quote
// prefix. The quote stops where the session after the message begins: the
// first prompt line after its first line, as the text of a message that
// --mbox writes does (analysis/message_text.h). Written is set only once the
// whole draft has reached its pad: a draft that failed is cut off the pad
// again and stays pending, so the next run writes it once, whole. A pad that
// cannot be opened or written stops the run, so the drafts keep their order
// in the pads; the entries left keep their marks.
//
// At the end one line for each pad file says how many drafts went into it,
// so the user learns where they are, and how many of them name a PATIO or
// HomeParty owner the log never gave, which the user must fill in. The files are tallied in a small
// fixed table; a run that fills more pad files than it holds reports the table whenever it is full
// and starts it again, so a file may then get two lines.
#include "pad/pad_writer.h"

#include <cstdio>
#include <cstring>

#include "analysis/message_text.h"
#include "analysis/sent_mail.h"
#include "logstore/entry_kind.h"
#include "platform/paths.h"
#include "pad/draft_context.h"
#include "pad/pad_file.h"
#include "pad/routing.h"
#include "pad/templates.h"
#include "pad/texts.h"
#include "platform/console.h"
#include "settings/settings.h"
#include "text/line_reader.h"

namespace {

/// Pad files the tally holds at once.
constexpr int TalliedPads = 16;

/// One pad file and the drafts written into it this run.
struct PadCount {
    char name[FileNameSize];  ///< the pad file as it was opened
    int32_t drafts;           ///< drafts written into it
    int32_t needingHand;      ///< of them, drafts holding the owner placeholder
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
        if (TheTally.files[i].needingHand > 0) {
            snprintf(number, sizeof number, "%ld",
                     static_cast<long>(TheTally.files[i].needingHand));
            PutText(DraftsNeedingHandText);
            PutText(number);
            PutText(DraftsNeedingHandEndText);
        }
        EndLine();
    }
    TheTally.count = 0;
}

void CountDraft(const char* padName, bool needsHand) {
    for (int i = 0; i < TheTally.count; ++i)
        if (strcmp(TheTally.files[i].name, padName) == 0) {
            ++TheTally.files[i].drafts;
            TheTally.files[i].needingHand += needsHand ? 1 : 0;
            return;
        }
    if (TheTally.count == TalliedPads) ReportTally();
    PadCount& file = TheTally.files[TheTally.count++];
    snprintf(file.name, sizeof file.name, "%s", padName);
    file.drafts = 1;
    file.needingHand = needsHand ? 1 : 0;
}

// Writes the `length` bytes of a piece of a line. The line reader keeps a
// control byte only as the second byte of a broken character; the draft
// holds none.
void WritePiece(const char* piece, int16_t length, FILE* pad) {
    for (int16_t k = 0; k < length; ++k) {
        auto byte = static_cast<uint8_t>(piece[k]);
        if (byte >= 0x20 || byte == '\t') fputc(byte, pad);
    }
}

// Copies message i's text (analysis/message_text.h: up to the session that
// follows it) into the pad as quoted lines, each the quote prefix, the line
// as the line reader gives it and CR LF. A line longer than the reader's
// width is joined again from its pieces.
void CopyQuotedText(LogMap& map, int32_t i, FILE* pad) {
    const char* prefix = TheSettings.QuotePrefix;
    MessageReader reader;
    StartMessageText(reader, map, i);
    char piece[LineBufferSize];
    bool lineStart = true;
    bool ended = false;
    for (int16_t n; (n = NextMessagePiece(reader, piece, ended)) >= 0;) {
        if (lineStart) fputs(prefix, pad);
        WritePiece(piece, n, pad);
        if (ended) fputs("\r\n", pad);
        lineStart = ended;
    }
}

// Writes the draft of entry i after the header that routing wrote into `pad`.
void WriteDraftBody(DraftContext& draft, LogMap& map, int32_t i, FILE* pad) {
    uint16_t kind = KindOf(map, i);
    CopyQuotedText(map, i, pad);
    WriteClosing(
        draft,
        kind == EntryKind::MailMessage ? TheSettings.MailClosing : TheSettings.MessageClosing, pad);
    fputs("/POST\r\n", pad);
}

}  // namespace

int WritePads(LogMap& map, const char* logName, const char* mapName) {
    // Nothing of an earlier run or of the analysis carries into the drafts:
    // one entry gives the same draft whether or not this run analysed the log.
    DraftContext draft = {};
    TheTally.count = 0;
    draft.templates = OpenProgramFile(ProgramPath, "CFG");
    draft.logName = logName;
    draft.mapName = mapName;
    int32_t lastWritten = -1;
    for (int32_t i = 0; HasMapEntry(map, i) && !draft.padFailed; ++i) {
        // The text before the first boundary belongs to no area, and the
        // user's own sent mail has nobody to answer: neither gets a draft,
        // and a mark stored on one stays for the user to see.
        if (i == 0 || !IsPendingReply(map, i) || IsOwnSentMail(map, i)) continue;
        draft.needsHand = false;
        FILE* pad = RouteDraft(draft, map, i, lastWritten);
        if (pad == nullptr) {
            ReportPadFailure(draft);
            break;
        }
        WriteDraftBody(draft, map, i, pad);
        if (!FinishDraft(draft)) break;
        SetWritten(map, i);
        CountDraft(draft.padName, draft.needsHand);
        lastWritten = i;
    }
    ClosePad(draft);
    if (draft.templates != nullptr) fclose(draft.templates);
    draft.templates = nullptr;
    ReportTally();
    return draft.padFailed ? -1 : 0;
}
