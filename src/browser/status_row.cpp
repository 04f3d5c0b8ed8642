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
    if (used + length + 1 > 80) return;
    memcpy(text + used, piece, length);
    text[used + length] = ' ';
    text[used + length + 1] = '\0';
}

void AppendMarks(char* text, uint32_t flags) {
    if ((flags & EntryFlag::ReplyMark) != 0)
        Append(text, (flags & EntryFlag::Written) != 0 ? WrittenReplyWord : PendingReplyWord);
    if ((flags & EntryFlag::BangMark) != 0) Append(text, "!");
    if ((flags & EntryFlag::AtMark) != 0) Append(text, "@");
}

void AppendLines(char* text, const StatusInfo& info) {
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

}  // namespace

void ComposeStatus(const StatusInfo& info, char* text) {
    text[0] = '\0';
    Append(text, info.contents ? ContentsViewWord : ListViewWord);
    char position[32];
    if (info.entry < 0)
        snprintf(position, sizeof position, "-/%ld", static_cast<long>(info.count));
    else
        snprintf(position, sizeof position, "%ld/%ld", static_cast<long>(info.entry),
                 static_cast<long>(info.count));
    Append(text, position);
    if (info.entry >= 0) {
        Append(text, DescribeKind(info.kind).label);
        AppendMarks(text, info.flags);
    }
    if (info.contents)
        AppendLines(text, info);
    else if (info.outline)
        Append(text, OutlineModeWord);
    size_t length = strlen(text);
    if (length > 0) text[length - 1] = '\0';  // the blank after the last piece
}

void ShowStatus(bool on, const StatusInfo& info) {
    if (!on || TheViewScreen.rows >= TheScreen.windowRows) return;
    char text[81];
    ComposeStatus(info, text);
    ShowBottomRow(text);
}
