// The entry out of the browser; see entry_out.h.
#include "browser/entry_out.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "browser/bottom_row.h"
#include "browser/reload.h"
#include "browser/screen.h"
#include "browser/texts.h"
#include "browser/views.h"
#include "logstore/entry_text.h"
#include "platform/charset.h"
#include "platform/command.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "text/base64.h"
#include "text/line_reader.h"

namespace {

const char* NoRecall(const Browser&) { return ""; }

// The offered file name: "<log>-<entry>.txt", the log's name without its
// extension, shown as the screen's text; nothing when it has no such form.
void OfferFileName(const Browser& b, char* text) {
    text[0] = '\0';
    const char* log = b.map->logName != nullptr ? b.map->logName : "";
    char name[FileNameSize];
    snprintf(name, sizeof name, "%s", FilePart(log));
    char* dot = strrchr(name, '.');
    if (dot != nullptr && dot != name) *dot = '\0';
    char offered[FileNameSize + 32];
    snprintf(offered, sizeof offered, "%s-%ld.txt", name[0] != '\0' ? name : "entry",
             static_cast<long>(Peer(b).entry(b)));
    if (LocaleToCp932(offered, text, PromptCapacity - 1) < 0) text[0] = '\0';
}

// The entry the command acts on; -1 (after a beep and a word) for a row
// without text: the end-of-log row or an empty row.
int32_t EntryWithText(Browser& b) {
    int32_t e = Peer(b).entry(b);
    if (HasMapEntry(*b.map, e)) return e;
    NothingFound(b.bottom, NoTextText);
    return -1;
}

// The prompt's answer in the locale's set into `out` (FileNameSize bytes);
// false when it does not convert.
bool AnswerInLocale(const Browser& b, char* out) {
    TextConverter text{};
    if (!OpenTextConverter(text, TextSet::Locale)) return false;
    const char* answer = b.bottom.prompt.text;
    size_t length = ConvertText(text, answer, strlen(answer), out);
    out[length] = '\0';
    CloseTextConverter(text);
    return true;
}

void PostNumbers(BottomRow& bottom, const char* before, int64_t first, const char* middle,
                 const char* second, const char* after) {
    char text[ScreenColumns * 2];
    snprintf(text, sizeof text, "%s%lld%s%s%s", before, static_cast<long long>(first), middle,
             second, after);
    PostNotice(bottom, text);
}

// Writes entry e into the command's input; a command that stops reading
// ends the text early, which is its own affair.
void FeedCommand(LogMap& map, int32_t e, ChildCommand& child) {
    TextConverter text{};
    if (child.input == nullptr || !OpenTextConverter(text, TextSet::Locale)) return;
    WriteEntryText(map, e, text, child.input);
    CloseTextConverter(text);
}

void PostCommandEnd(BottomRow& bottom, const CommandEnd& end) {
    if (end.exited && end.code == 0) return;
    char number[16];
    snprintf(number, sizeof number, "%d", end.code);
    PostNotice(bottom, end.exited ? CommandStatusText : CommandSignalText, number);
}

// Sends `length` bytes of UTF-8 into the copy through `state`.
void CopyBytes(Base64& state, const char* bytes, size_t length) {
    char encoded[Base64Capacity(ConvertedCapacity(LineWidth) + 1)];
    size_t n = Base64Add(state, reinterpret_cast<const uint8_t*>(bytes), length, encoded);
    AddToClipboardCopy(encoded, n);
}

}  // namespace

const CommandPrompt PipePrompt = {"|", NoRecall};
const CommandPrompt SavePrompt = {SavePromptText, NoRecall, OfferFileName};

Outcome PipeEntry(Browser& b) {
    int32_t e = EntryWithText(b);
    if (e < 0) return Outcome::Refused;
    char command[FileNameSize];
    if (!AnswerInLocale(b, command)) return Outcome::Refused;
    // The marks must outlive a command that takes the terminal down with it.
    SaveChangedMarks(b.bottom);
    LeaveFullScreen();
    ChildCommand child;
    if (StartCommand(command, child)) {
        FeedCommand(*b.map, e, child);
        PostCommandEnd(b.bottom, FinishCommand(child));
        WaitForKeyPress(PressKeyText);
    } else {
        PostNotice(b.bottom, CommandNotRunText, strerror(errno));
    }
    EnterFullScreen();
    FitViewRows(b.statusRow);
    BlankScreen();
    return Outcome::LayOut;
}

Outcome SaveEntry(Browser& b) {
    int32_t e = EntryWithText(b);
    if (e < 0) return Outcome::Refused;
    char name[FileNameSize];
    if (!AnswerInLocale(b, name)) return Outcome::Refused;
    if (NamesQuvsOwnFile(name, b.map->logName, b.map->mapName)) {
        NothingFound(b.bottom, SaveRefusedText);
        return Outcome::Refused;
    }
    FILE* file = OpenForSaving(name);
    TextConverter text{};
    TextWritten written{0, 0, file == nullptr ? errno : 0};
    if (file != nullptr && OpenTextConverter(text, TextSet::Locale)) {
        written = WriteEntryText(*b.map, e, text, file);
        CloseTextConverter(text);
    }
    if (file != nullptr && fclose(file) != 0 && written.error == 0) written.error = errno;
    if (written.error != 0) {
        Beep();
        PostNotice(b.bottom, SaveFailedText, ErrorText(written.error));
        return Outcome::Refused;
    }
    PostNumbers(b.bottom, "", written.lines, SavedLinesText, b.bottom.prompt.text, SavedEndText);
    return Outcome::Done;
}

Outcome CopyEntry(Browser& b) {
    int32_t e = EntryWithText(b);
    if (e < 0) return Outcome::Refused;
    TextConverter text{};
    if (!OpenTextConverter(text, TextSet::Utf8)) return Outcome::Refused;
    EntryReader reader;
    StartEntryText(reader, *b.map, e);
    Base64 state{};
    char piece[LineBufferSize];
    char utf8[ConvertedCapacity(LineWidth) + 1];
    int64_t lines = 0;
    int64_t bytes = 0;
    bool cut = false;
    bool ended = false;
    BeginClipboardCopy();
    for (int16_t n; (n = NextEntryPiece(reader, piece, ended)) >= 0;) {
        size_t length = ConvertText(text, piece, static_cast<size_t>(n), utf8);
        if (ended) utf8[length++] = '\n';
        if (bytes + static_cast<int64_t>(length) > CopyLimit) {
            cut = true;
            break;
        }
        CopyBytes(state, utf8, length);
        bytes += static_cast<int64_t>(length);
        lines += ended ? 1 : 0;
    }
    char last[4];
    AddToClipboardCopy(last, Base64End(state, last));
    EndClipboardCopy();
    CloseTextConverter(text);
    char count[24];
    snprintf(count, sizeof count, "%lld", static_cast<long long>(bytes));
    PostNumbers(b.bottom, cut ? CopiedPartText : "", lines, CopiedLinesText, count,
                CopiedBytesText);
    return Outcome::Done;
}
