// The contents view: the text of one entry, a screen at a time, read straight
// from the log. Paging past the end goes on into the next entry, paging back
// past the first line into the previous one; showing an entry sets its Read flag.
//
// A line is what one ReadLine gives (a longer log line takes several). Lines
// cannot be found backwards, so the view keeps the start of the lines it has
// read in a fixed table of 3100 positions: for an entry of up to 3100 lines
// that is every line, and any earlier line is one seek away. A longer entry
// (an unanalysed log can be one huge entry) keeps every second line start each
// time the table fills, so it stays readable to its end and back, and reaching
// a line costs a seek and fewer reads than the stride between kept starts.
// Line numbers are 64-bit: an entry may have millions of lines.
//
// The entry's last line is remembered once a read has reached the end, so
// that a step on after a line step back from a short last page knows the end
// is still shown and goes on to the next entry.
//
// A command sets what the next drawing step is and the loop lets the view
// draw it (Settle). A command that changes nothing shows a finished entry from
// its start again. A new number of rows (the window's size, the status row)
// draws the page again from the same top line. That page is never taken as
// too short: the user did not ask to move.
//
// A jump lays the page out with its target line on top, and is never taken
// for a page step that shows too little: that rule is for paging only. A
// search looks through the lines of the entry shown first, then lets the
// stream search find the next entry that holds the pattern, and finds the
// line there; every match on the screen is shown in reverse video.
#include "browser/contents_view.h"

#include <cstring>

#include "browser/jumps.h"
#include "browser/reload.h"
#include "browser/screen.h"
#include "browser/status_row.h"
#include "browser/texts.h"
#include "logstore/entry_kind.h"
#include "platform/files.h"
#include "settings/key_map.h"
#include "settings/settings.h"
#include "text/line_reader.h"

namespace {

using State = PageState;

int16_t Rows() { return TheViewScreen.rows; }

void ResetLines(ContentsState& v, const LogMap& map) {
    uint32_t start = StartOf(map, v.e);
    v.end = HasMapEntry(map, v.e) ? EndOf(map, v.e) : 0;
    v.lineStarts[0] = start;
    v.slots = 1;
    v.stride = 1;
    v.knownLine = 0;
    v.knownStart = start;
    v.lastLine = -1;
}

/// Records the start of `line`, met while reading forward.
void NoteLineStart(ContentsState& v, int64_t line, uint32_t start) {
    if (line <= v.knownLine) return;
    v.knownLine = line;
    v.knownStart = start;
    if (line % v.stride != 0) return;
    if (v.slots == LineStartSlots) {
        for (int32_t k = 0; k < LineStartSlots / 2; ++k) v.lineStarts[k] = v.lineStarts[2 * k];
        v.slots = LineStartSlots / 2;
        v.stride *= 2;
    }
    v.lineStarts[v.slots++] = start;
}

/// Reads the line the stream is at; true when it reaches the entry's end.
bool ReadNextLine(Browser& b, char* line) {
    ContentsState& v = b.contents;
    ReadPosition = 0;
    bool atLogEnd = ReadLine(b.map->log, line) < 0;
    v.streamStart += atLogEnd ? 0 : ReadPosition;
    ++v.streamLine;
    NoteLineStart(v, v.streamLine, v.streamStart);
    // A log cut short since its analysis ends the entry too, so the view never
    // pages through empty lines without end.
    bool atEnd = v.streamStart >= v.end || atLogEnd;
    if (atEnd && v.lastLine < 0) v.lastLine = v.streamLine - 1;
    return atEnd;
}

/// Positions the stream at line `target`, reading forward from the nearest known start.
void SeekLine(Browser& b, int64_t target) {
    ContentsState& v = b.contents;
    if (target <= v.knownLine) {
        int64_t slot = target / v.stride;
        v.streamLine = slot * v.stride;
        v.streamStart = v.lineStarts[slot];
    } else {
        v.streamLine = v.knownLine;
        v.streamStart = v.knownStart;
    }
    fseek(b.map->log, static_cast<long>(v.streamStart), SEEK_SET);
    char line[LineBufferSize];
    while (v.streamLine < target) ReadNextLine(b, line);
}

// Every match of the last pattern in `line`, shown on `row`, turns to the
// other attribute, so it stands out on a highlighted first line too.
void MarkMatches(const Pattern& pattern, int16_t row, const char* line) {
    if (pattern.length == 0) return;
    int32_t length = static_cast<int32_t>(strlen(line));
    int32_t matched = 0;
    for (int32_t s = FindInLine(pattern, line, length, 0, &matched); s >= 0;
         s = FindInLine(pattern, line, length, s + matched, &matched))
        ReverseCells(row, s, s + matched);
}

void ShowLine(Browser& b, int16_t row, const char* line, int64_t lineNumber) {
    WriteRow(row, line);
    if (lineNumber == 0 && IsPendingReply(*b.map, b.contents.e)) SetRowHighlight(row, true);
    MarkMatches(b.jumps.pattern, row, line);
}

State DrawPage(Browser& b, bool mayBeShort) {
    ContentsState& v = b.contents;
    SeekLine(b, v.t);
    ChangeRead(*b.map, v.e, MarkOp::Set);
    char line[LineBufferSize];
    int16_t rows = Rows();
    int16_t n = 0;
    bool atEnd = false;
    while (n < rows && !atEnd) {
        atEnd = ReadNextLine(b, line);
        ShowLine(b, n, line, v.t + n);
        ++n;
    }
    // A forum message's last line is mostly its signature or a blank: a page
    // of only that is not worth showing.
    bool forumMessage = KindOf(*b.map, v.e) == EntryKind::ForumMessage;
    if (mayBeShort && v.t > 0 && (n <= v.overlap || (forumMessage && n <= v.overlap + 1)))
        return State::TooShort;
    for (int16_t row = n; row < rows; ++row) {
        WriteRow(row, "");
    }
    RefreshRows(0, rows);
    return atEnd ? State::AtEnd : State::More;
}

// The row above the bottom is read again only to reach the new bottom line;
// it already shows that text, moved up by the scroll.
State LineDown(Browser& b) {
    ContentsState& v = b.contents;
    int16_t rows = Rows();
    SeekLine(b, v.t + rows - 2);
    ScrollUpOneRow();
    char line[LineBufferSize];
    bool atEnd = false;
    for (int row = rows - 2; row < rows; ++row) {
        atEnd = ReadNextLine(b, line) || atEnd;
        if (row < 0) continue;  // a one-row screen
        ShowLine(b, static_cast<int16_t>(row), line, v.t + row);
    }
    RefreshRows(static_cast<int16_t>(rows - 1), rows);
    return atEnd ? State::AtEnd : State::More;
}

State LineUp(Browser& b) {
    SeekLine(b, b.contents.t);
    char line[LineBufferSize];
    ReadNextLine(b, line);
    ScrollDownOneRow();
    ShowLine(b, 0, line, b.contents.t);
    RefreshRows(0, 1);
    return State::More;
}

// True when the entry's last line, once known, is on the screen. After a line
// step back from a short last page the state is More, but the rows below the
// last line hold no line of this entry: a step on must not read them.
bool EndShown(const ContentsState& v) { return v.lastLine >= 0 && v.lastLine < v.t + Rows(); }

State TakeStep(Browser& b) {
    switch (b.contents.step) {
        case Step::LineDown: return LineDown(b);
        case Step::LineUp: return LineUp(b);
        case Step::SamePage: return DrawPage(b, false);
        default: return DrawPage(b, true);
    }
}

// The drawing step the last command asked for. Too little beyond the kept
// lines: the page step goes on to the next entry without a key read. The
// last entry has none, so it keeps the page it had, which was drawn once and
// so cannot be short.
void DrawStep(Browser& b) {
    ContentsState& v = b.contents;
    for (;;) {
        if (v.newEntry) {
            ResetLines(v, *b.map);
            v.t = v.startLine;
            v.startLine = 0;
            v.newEntry = false;
        }
        v.state = TakeStep(b);
        v.step = Step::FullPage;
        if (v.state != State::TooShort) return;
        if (HasMapEntry(*b.map, v.e)) {
            ++v.e;
            v.newEntry = true;
        } else {
            v.t = v.pageFrom;
        }
    }
}

int16_t ClampedOverlap() {
    int16_t overlap = TheSettings.PageOverlap;
    if (overlap < 0) return 0;
    return overlap < Rows() ? overlap : static_cast<int16_t>(Rows() - 1);
}

void Settle(Browser& b, Outcome outcome) {
    ContentsState& v = b.contents;
    switch (outcome) {
        case Outcome::Moved: break;
        case Outcome::Nothing:
        case Outcome::MarkChanged:
        case Outcome::MarksCleared: v.newEntry = v.state == State::AtEnd; break;
        case Outcome::LayOut:
            v.overlap = ClampedOverlap();
            v.step = Step::SamePage;
            break;
        default: return;
    }
    DrawStep(b);
}

void ShowPageStatus(Browser& b) {
    const ContentsState& v = b.contents;
    const LogMap& map = *b.map;
    StatusInfo info{};
    info.view = ViewId::Contents;
    info.log = b.shelf.openName[0] != '\0' ? b.shelf.openName : nullptr;
    info.encoding = ShownEncoding(map);
    info.entry = v.e;
    info.count = static_cast<int32_t>(map.count);
    info.kind = KindOf(map, v.e);
    info.flags = HasMapEntry(map, v.e) ? map.words[v.e] & ~KindMask : 0;
    info.firstLine = v.t + 1;
    int64_t bottom = v.t + Rows() - 1;
    info.lastLine = (v.lastLine >= 0 && v.lastLine < bottom ? v.lastLine : bottom) + 1;
    info.length = v.lastLine >= 0 ? v.lastLine + 1 : -1;
    info.atEnd = v.state == State::AtEnd || EndShown(v);
    ShowStatus(b.statusRow, info);
}

Outcome ToEntry(Browser& b, int32_t e) {
    b.contents.e = e;
    b.contents.newEntry = true;
    return Outcome::Moved;
}

int32_t Shown(const Browser& b) { return b.contents.e; }

BrowsePosition Position(const Browser& b) { return ContentsAt(b.contents.e, b.contents.t); }

/// Line `line` of entry e on the top row, or the page as it is when e is shown
/// and the line is on it; drawn as a jump.
Outcome ShowAt(Browser& b, int32_t e, int64_t line) {
    ContentsState& v = b.contents;
    v.step = Step::SamePage;
    if (e != v.e) {
        v.startLine = line;
        return ToEntry(b, e);
    }
    bool onPage = line >= v.t && line < v.t + Rows();
    if (!onPage) v.t = line;
    v.state = State::More;
    return Outcome::Moved;
}

Outcome Restore(Browser& b, const BrowsePosition& position) {
    return ShowAt(b, position.entry, position.topLine);
}

Outcome Enter(Browser& b, const BrowsePosition& position) {
    ContentsState& v = b.contents;
    v.e = position.entry;
    v.overlap = ClampedOverlap();
    v.startLine = position.topLine;
    v.pageFrom = 0;
    v.matchEntry = -1;
    v.step = position.topLine > 0 ? Step::SamePage : Step::FullPage;
    v.newEntry = true;
    return Outcome::Moved;
}

// Line `from` to `until` of entry e (until -1: to its end): the first line
// holding the pattern, or with `last` the last; -1 for none.
int64_t MatchingLine(LogMap& map, const Pattern& pattern, int32_t e, int64_t from, int64_t until,
                     bool last) {
    uint32_t position = StartOf(map, e);
    uint32_t end = HasMapEntry(map, e) ? EndOf(map, e) : 0;
    fseek(map.log, static_cast<long>(position), SEEK_SET);
    int64_t found = -1;
    char line[LineBufferSize];
    for (int64_t k = 0; position < end && (until < 0 || k <= until); ++k) {
        ReadPosition = 0;
        if (ReadLine(map.log, line) < 0) break;
        position += ReadPosition;
        int32_t matched = 0;
        if (k < from ||
            FindInLine(pattern, line, static_cast<int32_t>(strlen(line)), 0, &matched) < 0)
            continue;
        found = k;
        if (!last) break;
    }
    return found;
}

// A search begins beyond the last match while it is on the page, else beyond
// the top line, so that searching again moves on from one match to the next.
int64_t SearchOrigin(const ContentsState& v) {
    bool matchShown = v.matchEntry == v.e && v.matchLine >= v.t && v.matchLine < v.t + Rows();
    return matchShown ? v.matchLine : v.t;
}

Match FindLines(Browser& b, bool forward) {
    ContentsState& v = b.contents;
    LogMap& map = *b.map;
    const Pattern& pattern = b.jumps.pattern;
    int32_t e = v.e;
    int64_t origin = SearchOrigin(v);
    int64_t line = -1;
    if (forward)
        line = MatchingLine(map, pattern, e, origin + 1, -1, false);
    else if (origin > 0)
        line = MatchingLine(map, pattern, e, 0, origin - 1, true);
    // A hit of the stream search may span a split of a long line, which no
    // line shows whole: the search then goes on past that entry.
    while (line < 0 && (e = FindEntry(map, pattern, e, forward)) >= 0)
        line = MatchingLine(map, pattern, e, 0, -1, !forward);
    if (line < 0) return {-1, 0};
    v.matchEntry = e;
    v.matchLine = line;
    return {e, line};
}

int64_t EntryLastLine(Browser& b) {
    ContentsState& v = b.contents;
    if (v.lastLine < 0) {
        SeekLine(b, v.knownLine);
        char line[LineBufferSize];
        while (v.lastLine < 0) ReadNextLine(b, line);
    }
    return v.lastLine;
}

bool CanGoBack(const Browser& b) { return b.contents.e > 0; }
bool CanGoOn(const Browser& b) { return HasMapEntry(*b.map, b.contents.e); }
int64_t PageStep(const ContentsState& v) { return Rows() - v.overlap; }

}  // namespace

const ViewPeer ContentsPeer = {
    .section = ContentsSection,
    .helpHeading = ContentsHelpHeading,
    .enter = Enter,
    .restore = Restore,
    .settle = Settle,
    .status = ShowPageStatus,
    .entry = Shown,
    .position = Position,
    .show = ShowAt,
    .find = FindLines,
};

Outcome ContentsUp(Browser& b) {
    ContentsState& v = b.contents;
    if (v.t > 0) {
        --v.t;
        v.state = State::More;
        v.step = Step::LineUp;
        return Outcome::Moved;
    }
    return CanGoBack(b) ? ToEntry(b, v.e - 1) : Outcome::Nothing;
}

Outcome ContentsDown(Browser& b) {
    ContentsState& v = b.contents;
    if (v.state == State::More && !EndShown(v)) {
        ++v.t;
        v.step = Step::LineDown;
        return Outcome::Moved;
    }
    if (CanGoOn(b)) return ToEntry(b, v.e + 1);
    v.state = State::More;
    return Outcome::Moved;
}

Outcome ContentsPageUp(Browser& b) {
    ContentsState& v = b.contents;
    if (v.t > 0) {
        v.t = v.t > PageStep(v) ? v.t - PageStep(v) : 0;
        v.state = State::More;
        return Outcome::Moved;
    }
    return CanGoBack(b) ? ToEntry(b, v.e - 1) : Outcome::Nothing;
}

Outcome ContentsPageDown(Browser& b) {
    ContentsState& v = b.contents;
    if (v.state == State::More && !EndShown(v)) {
        v.pageFrom = v.t;
        v.t += PageStep(v);
        return Outcome::Moved;
    }
    if (CanGoOn(b)) return ToEntry(b, v.e + 1);
    v.state = State::More;
    return Outcome::Moved;
}

Outcome ContentsNextEntry(Browser& b) {
    return CanGoOn(b) ? ToEntry(b, b.contents.e + 1) : Outcome::Nothing;
}

Outcome ContentsPrevEntry(Browser& b) {
    return CanGoBack(b) ? ToEntry(b, b.contents.e - 1) : Outcome::Nothing;
}

Outcome ContentsFirst(Browser& b) {
    b.contents.t = 0;
    b.contents.state = State::More;
    return Outcome::Moved;
}

Outcome ContentsLast(Browser& b) {
    ContentsState& v = b.contents;
    int64_t top = EntryLastLine(b) - (Rows() - 1);
    v.t = top > 0 ? top : 0;
    v.state = State::More;
    v.step = Step::SamePage;
    return Outcome::Moved;
}

Outcome ContentsReload(Browser& b) {
    BrowsePosition before = Position(b);
    int32_t first = ReloadLog(b.bottom, *b.map, b.contents.e);
    if (first < 0) return Outcome::Refused;
    PushBack(b.jumps, before);
    return ShowAt(b, first, 0);
}

Outcome ContentsAtMatch(Browser& b, int32_t e, bool last) {
    int64_t line = MatchingLine(*b.map, b.jumps.pattern, e, 0, -1, last);
    if (line < 0) line = 0;  // a match across a split of a long line
    Outcome outcome = SwitchTo(b, ContentsAt(e, line));
    b.contents.matchEntry = e;
    b.contents.matchLine = line;
    return outcome;
}

Outcome ContentsLeave(Browser& b) {
    if (b.root == ViewId::Contents) return Outcome::Leave;
    return SwitchTo(b, ListAt(b.contents.e));
}
