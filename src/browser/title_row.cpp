// Title rows: the one line of text the title list shows for an entry.
//
// Login and logout get a fixed banner, area entries a square marker and the
// area's name (some followed by a line picked from the entry's text), and
// messages their own header line with a flag mark in front. The text is read
// afresh from the log for every row and nothing is cached: a row costs at most
// 100 line reads, and the title list draws a screenful at a time.
#include "browser/title_row.h"

#include <cstring>

#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "browser/screen.h"
#include "browser/texts.h"
#include "text/sjis.h"
#include "text/line_reader.h"
#include "text/text.h"

namespace {

/// Where the colon of the area label begins: the marker and the area word
/// padded with spaces fill bytes 0 to 22.
constexpr size_t AreaColonColumn = 23;
/// Lines a forum move looks through for the forum's name line.
constexpr int ForumNameSearchLines = 100;
/// Lines the PATIO and HomeParty rules look through.
constexpr int AreaSearchLines = 50;
/// Byte from which the PATIO row shows the line after the "番号　" line.
constexpr size_t PatioTextColumn = 28;

/// The marker and area word of an area kind's row (the word is at most 16 bytes).
void BuildAreaLabel(char* row, uint16_t kind) {
    const KindRow& area = DescribeKind(kind);
    CopyText(row, LineBufferSize, area.marker == AreaMarker::Filled ? FilledMarker : HollowMarker);
    AppendText(row, LineBufferSize, area.label);
    size_t length = strlen(row);
    while (length < AreaColonColumn) row[length++] = ' ';
    row[length] = '\0';
    AppendText(row, LineBufferSize, FullWidthColon);
}

/// The flag mark of a message entry, from the flags of its own MapWord.
char MarkChar(const LogMap& map, int32_t e) {
    uint32_t flags = HasMapEntry(map, e) ? map.words[e] : 0;
    if (flags & EntryFlag::AtMark) return '@';
    if (flags & EntryFlag::BangMark) return '!';
    if (flags & EntryFlag::ReplyMark) return '#';
    if (flags & EntryFlag::Read) return '-';
    return ' ';
}

/// The message header with the mark in front: the bytes up to the header's
/// first field move right by one, so the text after that field keeps its columns.
void ApplyMarkRule(char* row, const char* line, int16_t length, char mark) {
    int16_t shifted = 20;
    if (length > 3 && line[3] == '/') shifted = 19;
    if (length > 3 && line[3] == ' ') shifted = 3;
    row[0] = mark;
    if (length <= shifted) {
        memcpy(row + 1, line, static_cast<size_t>(length));
        row[length + 1] = '\0';
        return;
    }
    memcpy(row + 1, line, static_cast<size_t>(shifted));
    memcpy(row + shifted + 1, line + shifted + 1, static_cast<size_t>(length - shifted - 1));
    row[length] = '\0';
}

/// A GO to a forum shows the forum's name line ("＜..." ending with the name);
/// a GO elsewhere shows the command line itself.
void ApplyServiceMoveRule(char* row, LogMap& map) {
    char first[LineBufferSize];
    if (ReadLine(map.log, first) < 0) return;
    uint16_t commandStart = 0;
    if (ClassifyLine(first, &commandStart) != EntryKind::ServiceMove) return;
    const char* space = strchr(first + commandStart, ' ');
    if (space == nullptr) return;
    if (UpperAscii(static_cast<uint8_t>(space[1])) != 'F') {
        AppendText(row, LineBufferSize, first);
        return;
    }
    const char* name = space + 1;
    size_t nameLength = strlen(name);
    char line[LineBufferSize];
    for (int k = 2; k <= ForumNameSearchLines; ++k) {
        if (ReadLine(map.log, line) < 0) return;
        size_t length = strlen(line);
        if (StartsWith(line, FullWidthLess) && length >= nameLength &&
            EqualIgnoringCase(line + length - nameLength, name, nameLength)) {
            AppendText(row, LineBufferSize, line);
            return;
        }
    }
}

/// A PATIO entry shows the line after its "番号　" line, from byte 28 on.
void ComposePatioRow(char* row, LogMap& map) {
    if (ReadLine(map.log, row) < 0) return;
    char line[LineBufferSize];
    for (int k = 2; k <= AreaSearchLines; ++k) {
        if (ReadLine(map.log, line) < 0) break;
        if (StartsWith(line, NumberText)) break;
    }
    BuildAreaLabel(row, EntryKind::Patio);
    if (ReadLine(map.log, line) > static_cast<int16_t>(PatioTextColumn))
        AppendText(row, LineBufferSize, line + PatioTextColumn);
}

/// A HomeParty entry shows the last line before its first "HP>" prompt.
void ComposeHomePartyRow(char* row, LogMap& map) {
    char shown[LineBufferSize];
    if (ReadLine(map.log, shown) < 0) return;
    char line[LineBufferSize];
    for (int k = 2; k <= AreaSearchLines; ++k) {
        if (ReadLine(map.log, line) < 0 || StartsWith(line, "HP>")) break;
        memcpy(shown, line, sizeof line);
    }
    BuildAreaLabel(row, EntryKind::HomeParty);
    AppendText(row, LineBufferSize, shown);
}

void ComposeRow(char* row, LogMap& map, int32_t e, uint16_t kind) {
    char line[LineBufferSize];
    switch (kind) {
        case EntryKind::Login: CopyText(row, LineBufferSize, LoginBanner); return;
        case EntryKind::Logout: CopyText(row, LineBufferSize, LogoutBanner); return;
        case EntryKind::EndOfLog: CopyText(row, LineBufferSize, "[EOF]"); return;
        case EntryKind::Patio: ComposePatioRow(row, map); return;
        case EntryKind::HomeParty: ComposeHomePartyRow(row, map); return;
        default: break;
    }
    if (IsMessageKind(kind)) {
        int16_t length = ReadLine(map.log, line);
        ApplyMarkRule(row, line, length < 0 ? 0 : length, MarkChar(map, e));
        return;
    }
    if (DescribeKind(kind).marker == AreaMarker::None) {
        ReadLine(map.log, row);
        return;
    }
    BuildAreaLabel(row, kind);
    if (kind == EntryKind::ServiceMove) ApplyServiceMoveRule(row, map);
    if (kind == EntryKind::DataLibrary) {
        ReadLine(map.log, line);
        AppendText(row, LineBufferSize, line);
    }
}

}  // namespace

void ComposeTitleText(LogMap& map, int32_t e, char* text) {
    text[0] = '\0';
    // The entry number, not the word, tells an entry above count: a damaged
    // map file can hold a word with bit 15 set, which SeekEntry gives as a
    // negative number for an entry that exists.
    if (static_cast<uint32_t>(e) > map.count) return;
    uint16_t word = static_cast<uint16_t>(SeekEntry(map, e));
    ComposeRow(text, map, e, word & KindMask);
}

void ComposeTitleRow(LogMap& map, int row, int32_t e) {
    if (static_cast<uint32_t>(e) > map.count) return;
    char text[LineBufferSize];
    ComposeTitleText(map, e, text);
    WriteRow(row, text);
}
