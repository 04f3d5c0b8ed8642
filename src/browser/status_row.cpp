// The status row; see status_row.h. Its texts are Shift-JIS like every other
// text of the screen, and the row is cut at 80 bytes on a character boundary.
#include "browser/status_row.h"

#include <cstdio>
#include <cstring>

#include "logstore/entry_kind.h"
#include "browser/screen.h"
#include "browser/texts.h"
#include "logstore/log_map.h"

namespace {

// Appends `piece` and a blank to `text` (81 bytes) while it fits whole.
void Append(char* text, const char* piece) {
    size_t used = strlen(text);
    size_t length = strlen(piece);
    // The 1 counts the blank, so the terminator lands at index 80 at the latest. With 70 bytes
    // used, a piece of 9 still fits (80), while one of 10 is left out whole; a shorter piece after
    // it may still go in.
    if (used + length + 1 > 80) return;
    memcpy(text + used, piece, length);
    text[used + length] = ' ';
    text[used + length + 1] = '\0';
}

// The Written flag counts only together with ReplyMark, where it picks between the two reply
// words; alone it adds nothing.
void AppendMarks(char* text, uint32_t flags) {
    if ((flags & EntryFlag::ReplyMark) != 0)
        Append(text, (flags & EntryFlag::Written) != 0 ? WrittenReplyWord : PendingReplyWord);
    if ((flags & EntryFlag::BangMark) != 0) Append(text, "!");
    if ((flags & EntryFlag::AtMark) != 0) Append(text, "@");
}

void AppendLines(char* text, const StatusInfo& info) {
    // A negative length means the total is not known yet, so "5-28" stands without the "/90" that
    // a known length of 90 adds.
    char lines[64];
    if (info.length >= 0)
        snprintf(lines, sizeof lines, "%lld-%lld/%lld%s", static_cast<long long>(info.firstLine),
                 static_cast<long long>(info.lastLine), static_cast<long long>(info.length),
                 LinesWord);
    else
        snprintf(lines, sizeof lines, "%lld-%lld%s", static_cast<long long>(info.firstLine),
                 static_cast<long long>(info.lastLine), LinesWord);
    Append(text, lines);
    if (info.atEnd) Append(text, "(END)");
}

const char* ViewWord(ViewId view) {
    switch (view) {
        case ViewId::Contents: return ContentsViewWord;
        case ViewId::Shelf: return ShelfViewWord;
        default: return ListViewWord;
    }
}

void AppendPosition(char* text, const StatusInfo& info) {
    char position[32];
    // Logs are counted from 1, entries from 0 as the map numbers them.
    int32_t shown = info.view == ViewId::Shelf ? info.entry + 1 : info.entry;
    // Tests the entry itself, not `shown`, which for -1 on the shelf would be 0 and pass as a
    // number. Log 0 of 5 reads "1/5", list entry 0 of 120 reads "0/120", and an empty row reads
    // "-/120".
    if (info.entry < 0)
        snprintf(position, sizeof position, "-/%ld", static_cast<long>(info.count));
    else
        snprintf(position, sizeof position, "%ld/%ld", static_cast<long>(shown),
                 static_cast<long>(info.count));
    Append(text, position);
}

}  // namespace

// The order of the pieces is their priority: each takes its room from the 80 bytes before the
// next, so the log's name, coming last, is the first to lack space.
void ComposeStatus(const StatusInfo& info, char* text) {
    text[0] = '\0';
    Append(text, ViewWord(info.view));
    AppendPosition(text, info);
    // An empty row has no kind to describe, and the shelf leaves kind and flags at zero, which
    // would read as a real entry's.
    if (info.entry >= 0 && info.view != ViewId::Shelf) {
        Append(text, DescribeKind(info.kind).label);
        AppendMarks(text, info.flags);
    }
    if (info.view == ViewId::Contents)
        AppendLines(text, info);
    else if (info.outline)
        Append(text, OutlineModeWord);
    if (info.encoding) Append(text, info.encoding);
    if (info.log) Append(text, info.log);
    size_t length = strlen(text);
    if (length > 0) text[length - 1] = '\0';  // the blank after the last piece
}

const char* ShownEncoding(const LogMap& map) {
    if (map.encoding == Encoding::ShiftJis && !map.encodingGiven) return nullptr;
    return EncodingName(map.encoding);
}

void ShowStatus(bool on, const StatusInfo& info) {
    // When the views fill the window there is no row to spare, and the text would land on a view's
    // own bottom row.
    if (!on || TheViewScreen.rows >= TheScreen.windowRows) return;
    char text[81];
    ComposeStatus(info, text);
    ShowBottomRow(text);
}
