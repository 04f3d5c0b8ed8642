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
// A new number of rows (the window's size, the status row) draws the page
// again from the same top line. That page is never taken as too short: the
// user did not ask to move.
//
// A jump lays the page out with its target line on top, and is never taken
// for a page step that shows too little: that rule is for paging only. A
// search looks through the lines of the entry shown first, then lets the
// stream search find the next entry that holds the pattern, and finds the
// line there; every match on the screen is shown in reverse video.
#include "browser/contents_view.h"

#include <cstring>

#include "logstore/entry_kind.h"
#include "browser/bottom_row.h"
#include "browser/jumps.h"
#include "browser/key_wait.h"
#include "browser/reload.h"
#include "browser/reply_mark.h"
#include "browser/screen.h"
#include "browser/status_row.h"
#include "browser/texts.h"
#include "text/line_reader.h"
#include "settings/key_map.h"
#include "settings/settings.h"

namespace {

/// Line starts the view keeps for the entry shown.
constexpr int LineStartSlots = 3100;

/// The result of a drawing step.
enum PageState { More = 0, AtEnd = 1, TooShort = -1 };

/// The drawing step that shows the next screen.
enum class Step { FullPage, LineDown, LineUp, SamePage };

/// What a command asks of the view afterwards.
enum class Outcome { Draw, Unchanged, NewEntry, Leave, Stay };

/// The view of one entry and the line starts known in it.
struct View {
    LogMap* map;                          ///< the log map
    int32_t e;                            ///< the entry shown
    int64_t t;                            ///< the line on the top row
    int64_t pageFrom;                     ///< the top line before the last page step
    PageState state;                      ///< the last drawing step's result
    Step step;                            ///< the next drawing step
    int16_t overlap;                      ///< lines kept when paging, 0 to TheScreen.rows - 1
    uint32_t end;                         ///< where the entry ends (0 for entry count)
    uint32_t lineStarts[LineStartSlots];  ///< start of line k * stride in slot k
    int32_t slots;                        ///< slots of lineStarts in use
    int64_t stride;                       ///< lines between kept starts, a power of two
    int64_t knownLine;                    ///< the furthest line whose start is known
    uint32_t knownStart;                  ///< its start
    int64_t lastLine;      ///< the entry's last line; -1 until a read reached the end
    int64_t streamLine;    ///< the line the log stream is at
    uint32_t streamStart;  ///< its start
    int64_t startLine;     ///< the line a new entry shows on top (a jump's target)
    int32_t matchEntry;    ///< the entry of the last search's match, -1 for none
    int64_t matchLine;     ///< its line: the next search begins beyond it
};

View TheView;

void ResetLines(View& v) {
    uint32_t start = StartOf(*v.map, v.e);
    v.end = HasMapEntry(*v.map, v.e) ? EndOf(*v.map, v.e) : 0;
    v.lineStarts[0] = start;
    v.slots = 1;
    v.stride = 1;
    v.knownLine = 0;
    v.knownStart = start;
    v.lastLine = -1;
}

/// Records the start of `line`, met while reading forward.
void NoteLineStart(View& v, int64_t line, uint32_t start) {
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
bool ReadNextLine(View& v, char* line) {
    ReadPosition = 0;
    bool atLogEnd = ReadLine(v.map->log, line) < 0;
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
void SeekLine(View& v, int64_t target) {
    if (target <= v.knownLine) {
        int64_t slot = target / v.stride;
        v.streamLine = slot * v.stride;
        v.streamStart = v.lineStarts[slot];
    } else {
        v.streamLine = v.knownLine;
        v.streamStart = v.knownStart;
    }
    fseek(v.map->log, static_cast<long>(v.streamStart), SEEK_SET);
    char line[LineBufferSize];
    while (v.streamLine < target) ReadNextLine(v, line);
}

void HighlightPendingFirstLine(View& v, int64_t line, int16_t row) {
    if (line == 0 && IsPendingReply(*v.map, v.e)) SetRowHighlight(row, true);
}

// Every match of the last pattern in `line`, shown on `row`, turns to the
// other attribute, so it stands out on a highlighted first line too.
void MarkMatches(int16_t row, const char* line) {
    if (Jumps.pattern.length == 0 || row < 0 || row >= TheScreen.rows) return;
    int32_t length = static_cast<int32_t>(strlen(line));
    uint8_t* cells = TheScreen.image + row * RowBytes;
    int32_t matched = 0;
    for (int32_t s = FindInLine(Jumps.pattern, line, length, 0, &matched); s >= 0;
         s = FindInLine(Jumps.pattern, line, length, s + matched, &matched)) {
        for (int32_t c = s; c < s + matched && c < ScreenColumns; ++c)
            cells[2 * c + 1] = cells[2 * c + 1] == HighlightAttr ? NormalAttr : HighlightAttr;
        if (s + matched > TheScreen.writtenExtent[row])
            TheScreen.writtenExtent[row] = static_cast<uint8_t>(s + matched);
    }
}

void ShowLine(View& v, int16_t row, const char* line, int64_t lineNumber) {
    WriteRow(row, line);
    HighlightPendingFirstLine(v, lineNumber, row);
    MarkMatches(row, line);
}

PageState DrawPage(View& v, bool mayBeShort) {
    SeekLine(v, v.t);
    ChangeRead(*v.map, v.e, MarkOp::Set);
    char line[LineBufferSize];
    int16_t rows = TheScreen.rows;
    int16_t n = 0;
    bool atEnd = false;
    while (n < rows && !atEnd) {
        atEnd = ReadNextLine(v, line);
        ShowLine(v, n, line, v.t + n);
        ++n;
    }
    // A forum message's last line is mostly its signature or a blank: a page
    // of only that is not worth showing.
    bool forumMessage = KindOf(*v.map, v.e) == EntryKind::ForumMessage;
    if (mayBeShort && v.t > 0 && (n <= v.overlap || (forumMessage && n <= v.overlap + 1)))
        return TooShort;
    for (int16_t row = n; row < rows; ++row) {
        WriteRow(row, "");
    }
    RefreshRows(0, rows);
    return atEnd ? AtEnd : More;
}

// The row above the bottom is read again only to reach the new bottom line;
// it already shows that text, moved up by the scroll.
PageState LineDown(View& v) {
    int16_t rows = TheScreen.rows;
    SeekLine(v, v.t + rows - 2);
    ScrollUpOneRow();
    char line[LineBufferSize];
    bool atEnd = false;
    for (int row = rows - 2; row < rows; ++row) {
        atEnd = ReadNextLine(v, line) || atEnd;
        if (row < 0) continue;  // a one-row screen
        ShowLine(v, static_cast<int16_t>(row), line, v.t + row);
    }
    RefreshRows(static_cast<int16_t>(rows - 1), rows);
    return atEnd ? AtEnd : More;
}

PageState LineUp(View& v) {
    SeekLine(v, v.t);
    char line[LineBufferSize];
    ReadNextLine(v, line);
    ScrollDownOneRow();
    ShowLine(v, 0, line, v.t);
    RefreshRows(0, 1);
    return More;
}

// True when the entry's last line, once known, is on the screen. After a line
// step back from a short last page the state is More, but the rows below the
// last line hold no line of this entry: a step on must not read them.
bool EndShown(const View& v) { return v.lastLine >= 0 && v.lastLine < v.t + TheScreen.rows; }

PageState TakeStep(View& v) {
    switch (v.step) {
        case Step::LineDown: return LineDown(v);
        case Step::LineUp: return LineUp(v);
        case Step::SamePage: return DrawPage(v, false);
        default: return DrawPage(v, true);
    }
}

int16_t ClampedOverlap() {
    int16_t overlap = TheSettings.PageOverlap;
    if (overlap < 0) return 0;
    return overlap < TheScreen.rows ? overlap : static_cast<int16_t>(TheScreen.rows - 1);
}

void ShowPageStatus(const View& v) {
    StatusInfo info{};
    info.contents = true;
    info.entry = v.e;
    info.count = v.map->count;
    info.kind = KindOf(*v.map, v.e);
    info.flags = HasMapEntry(*v.map, v.e) ? v.map->words[v.e] & ~KindMask : 0;
    info.firstLine = v.t + 1;
    int64_t bottom = v.t + TheScreen.rows - 1;
    info.lastLine = (v.lastLine >= 0 && v.lastLine < bottom ? v.lastLine : bottom) + 1;
    info.length = v.lastLine >= 0 ? v.lastLine + 1 : -1;
    info.atEnd = v.state == AtEnd || EndShown(v);
    ShowStatus(info);
}

Outcome ToEntry(View& v, int32_t e) {
    v.e = e;
    return Outcome::NewEntry;
}

BrowsePosition ContentsPosition(const View& v) { return {true, v.e, v.t, 0, 0, 0}; }

/// Line `line` of entry e on the top row, or the page as it is when e is shown
/// and the line is on it; drawn as a jump.
Outcome ShowAt(View& v, int32_t e, int64_t line) {
    v.step = Step::SamePage;
    if (e != v.e) {
        v.e = e;
        v.startLine = line;
        return Outcome::NewEntry;
    }
    bool onPage = line >= v.t && line < v.t + TheScreen.rows;
    if (!onPage) v.t = line;
    v.state = More;
    return Outcome::Draw;
}

/// A jump to entry e from its first line, or a beep and a notice for none.
Outcome JumpTo(View& v, int32_t e) {
    if (e < 0) {
        NothingFound(NotFoundText);
        return Outcome::Stay;
    }
    PushBack(ContentsPosition(v));
    return ShowAt(v, e, 0);
}

// Line `from` to `until` of entry e (until -1: to its end): the first line
// holding the pattern, or with `last` the last; -1 for none.
int64_t MatchingLine(LogMap& map, int32_t e, int64_t from, int64_t until, bool last) {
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
            FindInLine(Jumps.pattern, line, static_cast<int32_t>(strlen(line)), 0, &matched) < 0)
            continue;
        found = k;
        if (!last) break;
    }
    return found;
}

// A search begins beyond the last match while it is on the page, else beyond
// the top line, so that searching again moves on from one match to the next.
int64_t SearchOrigin(const View& v) {
    bool matchShown =
        v.matchEntry == v.e && v.matchLine >= v.t && v.matchLine < v.t + TheScreen.rows;
    return matchShown ? v.matchLine : v.t;
}

Outcome SearchLines(View& v, bool forward, bool prompt) {
    if (prompt && !AskPattern(forward)) return Outcome::Stay;
    if (Jumps.pattern.length == 0) {
        NothingFound(NoPatternText);
        return Outcome::Stay;
    }
    if (!prompt) forward = forward == Jumps.forward;
    LogMap& map = *v.map;
    int32_t e = v.e;
    int64_t origin = SearchOrigin(v);
    int64_t line = -1;
    if (forward)
        line = MatchingLine(map, e, origin + 1, -1, false);
    else if (origin > 0)
        line = MatchingLine(map, e, 0, origin - 1, true);
    // A hit of the stream search may span a split of a long line, which no
    // line shows whole: the search then goes on past that entry.
    while (line < 0 && (e = FindEntry(map, Jumps.pattern, e, forward)) >= 0)
        line = MatchingLine(map, e, 0, -1, !forward);
    if (line < 0) {
        NothingFound(NotFoundText);
        return Outcome::Stay;
    }
    if (prompt) PushBack(ContentsPosition(v));
    v.matchEntry = e;
    v.matchLine = line;
    return ShowAt(v, e, line);
}

int64_t LastLine(View& v) {
    if (v.lastLine < 0) {
        SeekLine(v, v.knownLine);
        char line[LineBufferSize];
        while (v.lastLine < 0) ReadNextLine(v, line);
    }
    return v.lastLine;
}

Outcome ShowLastPage(View& v) {
    int64_t top = LastLine(v) - (TheScreen.rows - 1);
    v.t = top > 0 ? top : 0;
    v.state = More;
    v.step = Step::SamePage;
    return Outcome::Draw;
}

Outcome Back(View& v) {
    BrowsePosition position;
    if (!PopBack(&position)) {
        NothingFound(BackEmptyText);
        return Outcome::Stay;
    }
    if (!position.contents) {
        Jumps.pending = position;
        Jumps.listPending = true;
        return Outcome::Leave;
    }
    return ShowAt(v, position.entry, position.topLine);
}

Outcome Reload(View& v) {
    BrowsePosition before = ContentsPosition(v);
    int32_t first = ReloadLog(*v.map, v.e);
    if (first < 0) return Outcome::Stay;
    PushBack(before);
    return ShowAt(v, first, 0);
}

// The jump commands; Unchanged for any other.
Outcome Jump(View& v, uint8_t command) {
    LogMap& map = *v.map;
    switch (command) {
        case CmdFirst:
            v.t = 0;
            v.state = More;
            return Outcome::Draw;
        case CmdLast: return ShowLastPage(v);
        case CmdNextUnread: return JumpTo(v, NextUnread(map, v.e));
        case CmdNextMarked: return JumpTo(v, NextMarked(map, v.e, 1));
        case CmdPrevMarked: return JumpTo(v, NextMarked(map, v.e, -1));
        case CmdSearchForward: return SearchLines(v, true, true);
        case CmdSearchBackward: return SearchLines(v, false, true);
        case CmdSearchAgain: return SearchLines(v, true, false);
        case CmdSearchReverse: return SearchLines(v, false, false);
        case CmdFollowComment: return JumpTo(v, CommentTarget(map, v.e));
        case CmdNextReply: return JumpTo(v, NextReply(map, v.e));
        case CmdBack: return Back(v);
        case CmdReload: return Reload(v);
        default: return Outcome::Unchanged;
    }
}

Outcome CarryOut(View& v, uint8_t command) {
    LogMap& map = *v.map;
    int64_t pageStep = TheScreen.rows - v.overlap;
    bool canGoBack = v.e > 0;
    bool canGoOn = HasMapEntry(map, v.e);
    switch (command) {
        case CmdUp:
            if (v.t > 0) {
                --v.t;
                v.state = More;
                v.step = Step::LineUp;
                return Outcome::Draw;
            }
            return canGoBack ? ToEntry(v, v.e - 1) : Outcome::Unchanged;
        case CmdDown:
            if (v.state == More && !EndShown(v)) {
                ++v.t;
                v.step = Step::LineDown;
                return Outcome::Draw;
            }
            if (canGoOn) return ToEntry(v, v.e + 1);
            v.state = More;
            return Outcome::Draw;
        case CmdPageUp:
            if (v.t > 0) {
                v.t = v.t > pageStep ? v.t - pageStep : 0;
                v.state = More;
                return Outcome::Draw;
            }
            return canGoBack ? ToEntry(v, v.e - 1) : Outcome::Unchanged;
        case CmdPageDown:
            if (v.state == More && !EndShown(v)) {
                v.pageFrom = v.t;
                v.t += pageStep;
                return Outcome::Draw;
            }
            if (canGoOn) return ToEntry(v, v.e + 1);
            v.state = More;
            return Outcome::Draw;
        case CmdNextEntry: return canGoOn ? ToEntry(v, v.e + 1) : Outcome::Unchanged;
        case CmdPrevEntry: return canGoBack ? ToEntry(v, v.e - 1) : Outcome::Unchanged;
        case CmdReplyMark: ToggleReplyMark(map, v.e); return Outcome::Unchanged;
        case CmdBangMark: ChangeBangMark(map, v.e, MarkOp::Toggle); return Outcome::Unchanged;
        case CmdAtMark: ChangeAtMark(map, v.e, MarkOp::Toggle); return Outcome::Unchanged;
        case CmdClearMarks: ClearAllMarks(map); return Outcome::Unchanged;
        case CmdClearWritten: ClearAllWritten(map); return Outcome::Unchanged;
        case CmdOpen:
        case CmdLeave: return Outcome::Leave;
        case CmdLayOut:
            v.overlap = ClampedOverlap();
            v.step = Step::SamePage;
            return Outcome::Draw;
        default: return Jump(v, command);
    }
}

}  // namespace

int32_t RunContentsView(LogMap& map, int32_t e) { return RunContentsViewAt(map, e, 0); }

int32_t RunContentsViewAt(LogMap& map, int32_t e, int64_t top) {
    View& v = TheView;
    v.map = &map;
    v.e = e;
    v.overlap = ClampedOverlap();
    v.startLine = top;
    v.matchEntry = -1;
    v.step = top > 0 ? Step::SamePage : Step::FullPage;
    for (;;) {
        ResetLines(v);
        v.t = v.startLine;
        v.startLine = 0;
        Outcome outcome = Outcome::Draw;
        while (outcome == Outcome::Draw) {
            v.state = TakeStep(v);
            v.step = Step::FullPage;
            if (v.state == TooShort) {
                // Too little beyond the kept lines: the page step goes on to
                // the next entry. The last entry has none, so it keeps the
                // page it had, which was drawn once and so cannot be short.
                if (HasMapEntry(map, v.e)) {
                    outcome = ToEntry(v, v.e + 1);
                    break;
                }
                v.t = v.pageFrom;
                continue;
            }
            do {
                ShowPageStatus(v);
                outcome = CarryOut(v, WaitCommand(ContentsSection));
            } while (outcome == Outcome::Stay);
            // A command that moved nothing shows a finished entry from its start again.
            if (outcome == Outcome::Unchanged)
                outcome = v.state == AtEnd ? Outcome::NewEntry : Outcome::Draw;
        }
        if (outcome == Outcome::Leave) return v.e;
    }
}
