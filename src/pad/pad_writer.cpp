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
// At the end one line for each pad file says how many drafts reached the disk in it,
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

/// The drafts in the open pad that are not yet known to be on the disk.
struct Batch {
    int count;                       ///< drafts in the batch
    int32_t needingHand;             ///< of them, drafts holding the owner placeholder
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

void CountDrafts(const char* padName, int32_t drafts, int32_t needingHand) {
    for (int i = 0; i < TheTally.count; ++i)
        if (strcmp(TheTally.files[i].name, padName) == 0) {
            TheTally.files[i].drafts += drafts;
            TheTally.files[i].needingHand += needingHand;
            return;
        }
    if (TheTally.count == TalliedPads) ReportTally();
    PadCount& file = TheTally.files[TheTally.count++];
    snprintf(file.name, sizeof file.name, "%s", padName);
    file.drafts = drafts;
    file.needingHand = needingHand;
}

void AddToBatch(const DraftContext& draft, int32_t i) {
    if (TheBatch.count == 0) {
        snprintf(TheBatch.pad, sizeof TheBatch.pad, "%s", draft.padName);
        TheBatch.needingHand = 0;
    }
    TheBatch.entries[TheBatch.count++] = i;
    TheBatch.needingHand += draft.needsHand ? 1 : 0;
}

// What the last sync did with the batch: on the disk, its drafts count and
// their flags are saved; lost, they are pending again. False when the
// writer is to stop.
bool SettleBatch(DraftContext& draft, LogMap& map, const FlagSaver& saver) {
    PadSync outcome = draft.lastSync;
    draft.lastSync = PadSync::None;
    if (outcome == PadSync::None) return true;
    int count = TheBatch.count;
    TheBatch.count = 0;
    if (outcome == PadSync::Lost) {
        for (int k = 0; k < count; ++k) ClearWritten(map, TheBatch.entries[k]);
        return false;
    }
    CountDrafts(TheBatch.pad, count, TheBatch.needingHand);
    return saver.save == nullptr || saver.save(saver.context) == 0;
}

void ReportShortLog(const DraftContext& draft, int32_t i) {
    char line[FileNameSize + 160];
    snprintf(line, sizeof line,
             "%s: the log ends before entry %ld does (it was cut?): its draft and the ones after "
             "it are not written",
             draft.logName != nullptr ? draft.logName : "the log", static_cast<long>(i));
    ReportFailure(line);
}

// Writes the `length` bytes of a piece of a line. The line reader keeps a
// control byte only as the second byte of a broken character; the draft
// holds none.
void WritePiece(DraftContext& draft, const char* piece, int16_t length, FILE* pad) {
    int16_t run = 0;
    for (int16_t k = 0; k <= length; ++k) {
        auto byte = k < length ? static_cast<uint8_t>(piece[k]) : uint8_t{0};
        if (byte >= 0x20 || byte == '\t') continue;
        WritePadText(draft, pad, piece + run, static_cast<size_t>(k - run));
        run = static_cast<int16_t>(k + 1);
    }
}

// Copies message i's text (analysis/message_text.h: up to the session that
// follows it) into the pad as quoted lines, each the quote prefix, the line
// as the line reader gives it and CR LF. A line longer than the reader's
// width is joined again from its pieces. False when the log ends before the
// entry does.
bool CopyQuotedText(DraftContext& draft, LogMap& map, int32_t i, FILE* pad) {
    const char* prefix = TheSettings.QuotePrefix;
    MessageReader reader;
    StartMessageText(reader, map, i);
    char piece[LineBufferSize];
    bool lineStart = true;
    bool ended = false;
    for (int16_t n; (n = NextMessagePiece(reader, piece, ended)) >= 0;) {
        if (lineStart) WritePadText(draft, pad, prefix);
        WritePiece(draft, piece, n, pad);
        if (ended) WritePadText(draft, pad, "\r\n");
        lineStart = ended;
    }
    return !reader.entry.cut;
}

// Writes the draft of entry i after the header that routing wrote into
// `pad`; false when the log does not hold the entry's whole text.
bool WriteDraftBody(DraftContext& draft, LogMap& map, int32_t i, FILE* pad) {
    uint16_t kind = KindOf(map, i);
    if (!CopyQuotedText(draft, map, i, pad)) return false;
    WriteClosing(
        draft,
        kind == EntryKind::MailMessage ? TheSettings.MailClosing : TheSettings.MessageClosing, pad);
    WritePadText(draft, pad, "/POST\r\n");
    return true;
}

// Writes the draft of pending entry i; false when the writer is to stop.
bool WriteDraft(DraftContext& draft, LogMap& map, int32_t i, int32_t lastWritten,
                const FlagSaver& saver) {
    draft.needsHand = false;
    FILE* pad = RouteDraft(draft, map, i, lastWritten);
    // Routing may have left a pad for another: its batch was synced on the way.
    if (!SettleBatch(draft, map, saver) || draft.padFailed) {
        DropDraft(draft);
        return false;
    }
    if (pad == nullptr) {
        ReportPadFailure(draft);
        return false;
    }
    if (!WriteDraftBody(draft, map, i, pad)) {
        DropDraft(draft);
        ReportShortLog(draft, i);
        return false;
    }
    if (!FinishDraft(draft)) {
        SettleBatch(draft, map, saver);  // the drafts before it were synced as the pad closed
        return false;
    }
    SetWritten(map, i);
    AddToBatch(draft, i);
    return TheBatch.count < DraftsPerSync || (SyncPad(draft) && SettleBatch(draft, map, saver));
}

}  // namespace

int WritePads(LogMap& map, const char* logName, const char* mapName, FlagSaver saver) {
    // Nothing of an earlier run or of the analysis carries into the drafts:
    // one entry gives the same draft whether or not this run analysed the log.
    DraftContext draft = {};
    draft.padEncoding = map.encoding;
    TheTally.count = 0;
    TheBatch.count = 0;
    draft.templates = OpenProgramFile(ProgramPath, "CFG");
    draft.logName = logName;
    draft.mapName = mapName;
    int32_t lastWritten = -1;
    bool whole = true;
    for (int32_t i = 0; HasMapEntry(map, i) && whole; ++i) {
        // The text before the first boundary belongs to no area, and the
        // user's own sent mail has nobody to answer: neither gets a draft,
        // and a mark stored on one stays for the user to see.
        if (i == 0 || !IsPendingReply(map, i) || IsOwnSentMail(map, i)) continue;
        whole = WriteDraft(draft, map, i, lastWritten, saver);
        if (whole) lastWritten = i;
    }
    ClosePad(draft);
    if (!SettleBatch(draft, map, saver)) whole = false;
    if (draft.templates != nullptr) fclose(draft.templates);
    draft.templates = nullptr;
    ReportTally();
    return whole && !draft.padFailed ? 0 : -1;
}
