// The title list: one row per entry of the log map, a highlight bar, paging,
// marks, and an outline mode that lists only the heading entries.
//
// The rows are described by RowEntries, the entry each screen row shows. A
// bar step touches two rows, a scroll by one entry composes and pushes one new
// row (the terminal's line operation has moved the others), and only paging,
// mode changes and the return from the contents view redraw the screen. A
// full redraw goes in slices and drops one waiting key before each, so a user
// who holds a paging key down does not queue up redraws. Entry numbers are
// compared with count as unsigned 32-bit numbers: -1 (an empty row) is above
// count. A new number of rows (the window's size, the status row) lays the
// page out again with the entry under the bar on the same row, or on the
// bottom row when that row is gone.
//
// A jump to an entry on the page moves only the bar; any other jump lays the
// page out with the target on top, leaving outline mode when the target is no
// heading. Where the jump began goes into the back ring first, and so does a
// contents view position the user goes back to from here.
#include "browser/title_list.h"

#include <cstring>

#include "logstore/entry_kind.h"
#include "browser/bottom_row.h"
#include "browser/contents_view.h"
#include "browser/jumps.h"
#include "browser/key_wait.h"
#include "browser/reload.h"
#include "browser/reply_mark.h"
#include "browser/screen.h"
#include "browser/status_row.h"
#include "browser/texts.h"
#include "browser/title_row.h"
#include "settings/key_map.h"

namespace {

/// The entry each screen row shows; -1 marks an empty row.
int32_t RowEntries[MaxScreenRows];

constexpr int32_t NoEntry = -1;

bool AboveCount(const LogMap& map, int32_t e) { return static_cast<uint32_t>(e) > map.count; }

/// The last entry, the EndOfLog row after a full analysis.
int32_t LastEntry(const LogMap& map) { return static_cast<int32_t>(map.count); }

/// Entry a + r, or an empty row where that is above count.
int32_t EntryOrEmpty(const LogMap& map, int32_t e) { return e > LastEntry(map) ? NoEntry : e; }

bool IsHeading(const LogMap& map, int32_t e) { return IsHeadingKind(KindOf(map, e)); }

int32_t NextHeading(const LogMap& map, int32_t a) {
    if (AboveCount(map, a)) return NoEntry;
    for (int32_t e = a + 1; e <= LastEntry(map); ++e)
        if (IsHeading(map, e)) return e;
    return NoEntry;
}

// Entry 0 is reached only from entry 1, so paging back in the outline stops
// at the first real heading unless the list is right at the start.
int32_t PrevHeading(const LogMap& map, int32_t a) {
    if (a == 1) return 0;
    int32_t from = a - 1 > LastEntry(map) ? LastEntry(map) : a - 1;
    for (int32_t e = from; e >= 1; --e)
        if (IsHeading(map, e)) return e;
    return NoEntry;
}

void DrawRow(LogMap& map, int row) {
    if (RowEntries[row] == NoEntry)
        WriteRow(row, "");
    else
        ComposeTitleRow(map, row, RowEntries[row]);
}

void RedrawList(LogMap& map) {
    int rows = TheScreen.rows;
    int slice = rows / 3 > 0 ? rows / 3 : 1;
    for (int first = 0; first < rows; first += slice) {
        // A leave request is a flag, not a key: it must survive the drop.
        if (!LeaveRequested() && KeyWaiting()) ReadKey();
        int end = first + slice < rows ? first + slice : rows;
        for (int row = first; row < end; ++row) DrawRow(map, row);
        RefreshRows(static_cast<int16_t>(first), static_cast<int16_t>(end));
    }
    SetRowHighlight(map.cursorRow, true);
    RefreshRows(map.cursorRow, static_cast<int16_t>(map.cursorRow + 1));
}

/// Normal mode: consecutive entries from `top`.
void LayOutFrom(LogMap& map, int32_t top) {
    map.topEntry = top;
    for (int row = 0; row < TheScreen.rows; ++row) RowEntries[row] = EntryOrEmpty(map, top + row);
}

/// Outline mode: heading e at `row`, the headings after it below, empty rows after the last.
void FillHeadings(LogMap& map, int row, int32_t e) {
    while (row < TheScreen.rows && e != NoEntry) {
        RowEntries[row++] = e;
        if (row < TheScreen.rows) e = NextHeading(map, e);
    }
    for (; row < TheScreen.rows; ++row) RowEntries[row] = NoEntry;
}

void FillPage(LogMap& map, int32_t a) {
    if (AboveCount(map, a)) a = 0;
    if (map.outlineMode) {
        FillHeadings(map, 0, a);
        map.topEntry = RowEntries[0];
    } else {
        LayOutFrom(map, a);
    }
    RedrawList(map);
}

/// The bar is on the bottom row; the list moves up and entry n appears below.
void ScrollListUp(LogMap& map, int32_t n) {
    int last = TheScreen.rows - 1;
    ScrollUpOneRow();
    ComposeTitleRow(map, last, n);
    SetRowHighlight(static_cast<int16_t>(last - 1), false);
    SetRowHighlight(static_cast<int16_t>(last), true);
    RefreshRows(static_cast<int16_t>(last - 1), TheScreen.rows);
    for (int row = 0; row < last; ++row) RowEntries[row] = RowEntries[row + 1];
    RowEntries[last] = n;
    map.topEntry = RowEntries[0];
}

/// The bar is on the top row; the list moves down and entry n appears on top.
void ScrollListDown(LogMap& map, int32_t n) {
    ScrollDownOneRow();
    ComposeTitleRow(map, 0, n);
    SetRowHighlight(0, true);
    SetRowHighlight(1, false);
    RefreshRows(0, 2);
    for (int row = TheScreen.rows - 1; row > 0; --row) RowEntries[row] = RowEntries[row - 1];
    RowEntries[0] = n;
    map.topEntry = n;
}

void MoveBar(LogMap& map, int16_t row) {
    SetRowHighlight(map.cursorRow, false);
    SetRowHighlight(row, true);
    int16_t first = row < map.cursorRow ? row : map.cursorRow;
    map.cursorRow = row;
    RefreshRows(first, static_cast<int16_t>(first + 2));
}

void CursorUp(LogMap& map) {
    if (map.cursorRow > 0) {
        MoveBar(map, static_cast<int16_t>(map.cursorRow - 1));
    } else if (map.outlineMode) {
        int32_t p = PrevHeading(map, map.topEntry);
        if (p >= 0) ScrollListDown(map, p);
    } else if (map.topEntry > 0) {
        ScrollListDown(map, map.topEntry - 1);
    }
}

// In normal mode the list scrolls once past entry count, so the bar can
// rest on the blank row after the last entry (count + 1 is returned there).
void CursorDown(LogMap& map) {
    int last = TheScreen.rows - 1;
    if (map.cursorRow < last) {
        if (HasMapEntry(map, RowEntries[map.cursorRow]))
            MoveBar(map, static_cast<int16_t>(map.cursorRow + 1));
    } else if (map.outlineMode) {
        int32_t n = NextHeading(map, RowEntries[last]);
        if (n >= 0) ScrollListUp(map, n);
    } else if (!AboveCount(map, RowEntries[last])) {
        ScrollListUp(map, RowEntries[last] + 1);
    }
}

void PageDown(LogMap& map) {
    int32_t a = RowEntries[TheScreen.rows - 1];
    if (AboveCount(map, a)) return;
    if (map.outlineMode) {
        FillHeadings(map, 0, NextHeading(map, a));
        map.topEntry = RowEntries[0];
    } else {
        LayOutFrom(map, a + 1);
    }
    RedrawList(map);
}

// Outline: the headings before the top fill the page from the bottom up; near
// the start there are fewer than a page, so they move up to row 0 and the
// headings after them fill the rest in ascending order.
void OutlinePageUp(LogMap& map, int32_t a) {
    int rows = TheScreen.rows;
    int row = rows;
    for (int32_t p = PrevHeading(map, a); p != NoEntry && row > 0; p = PrevHeading(map, p))
        RowEntries[--row] = p;
    if (row == rows) {
        FillHeadings(map, 0, NextHeading(map, 0));
    } else if (row > 0) {
        int filled = rows - row;
        for (int i = 0; i < filled; ++i) RowEntries[i] = RowEntries[row + i];
        FillHeadings(map, filled, NextHeading(map, RowEntries[filled - 1]));
    }
    map.topEntry = RowEntries[0];
}

void PageUp(LogMap& map) {
    int32_t a = RowEntries[0];
    if (a < 1) return;
    if (map.outlineMode)
        OutlinePageUp(map, a);
    else
        LayOutFrom(map, a > TheScreen.rows ? a - TheScreen.rows : 0);
    RedrawList(map);
}

void SwitchOutline(LogMap& map) {
    int32_t e = RowEntries[map.cursorRow];
    map.outlineMode = !map.outlineMode;
    if (map.outlineMode) {
        // An empty row's -1 from SeekEntry reads as kind 31: no heading.
        uint16_t kind = static_cast<uint16_t>(SeekEntry(map, e)) & KindMask;
        map.topEntry = KeptOnTopByOutline(kind) ? e : PrevHeading(map, e);
    } else {
        map.topEntry = e;
    }
    map.cursorRow = 0;
    FillPage(map, map.topEntry);
}

void RedrawBarRow(LogMap& map) {
    DrawRow(map, map.cursorRow);
    SetRowHighlight(map.cursorRow, true);
    RefreshRows(map.cursorRow, static_cast<int16_t>(map.cursorRow + 1));
}

/// The entry under the bar; an empty row counts as past the last entry.
int32_t BarEntry(const LogMap& map) {
    int32_t e = RowEntries[map.cursorRow];
    return AboveCount(map, e) ? LastEntry(map) + 1 : e;
}

BrowsePosition ListPosition(const LogMap& map) {
    return {false, RowEntries[map.cursorRow], 0, map.topEntry, map.cursorRow, map.outlineMode};
}

int RowOf(int32_t e) {
    for (int row = 0; row < TheScreen.rows; ++row)
        if (RowEntries[row] == e) return row;
    return -1;
}

// MoveBar for any distance: both rows are pushed.
void PlaceBar(LogMap& map, int16_t row) {
    int16_t old = map.cursorRow;
    SetRowHighlight(old, false);
    SetRowHighlight(row, true);
    map.cursorRow = row;
    RefreshRows(old, static_cast<int16_t>(old + 1));
    RefreshRows(row, static_cast<int16_t>(row + 1));
}

void ShowEntry(LogMap& map, int32_t target) {
    int row = RowOf(target);
    if (row >= 0) {
        PlaceBar(map, static_cast<int16_t>(row));
        return;
    }
    if (map.outlineMode && !IsHeading(map, target)) map.outlineMode = 0;
    map.cursorRow = 0;
    FillPage(map, target);
}

/// A jump's end: the target shown, where the jump began remembered; or a
/// beep and a notice when there is no target.
void JumpTo(LogMap& map, int32_t target) {
    if (target < 0) {
        NothingFound(NotFoundText);
        return;
    }
    PushBack(ListPosition(map));
    ShowEntry(map, target);
}

void ShowFirst(LogMap& map) {
    map.cursorRow = 0;
    FillPage(map, 0);
}

// Normal mode: the page that ends with the end-of-log row. Outline: the last
// headings, bar on the last.
void ShowLast(LogMap& map) {
    if (map.outlineMode) {
        OutlinePageUp(map, LastEntry(map) + 1);
        int row = TheScreen.rows - 1;
        while (row > 0 && RowEntries[row] == NoEntry) --row;
        map.cursorRow = static_cast<int16_t>(row);
        RedrawList(map);
        return;
    }
    int32_t top = LastEntry(map) - (TheScreen.rows - 1);
    if (top < 0) top = 0;
    map.cursorRow = static_cast<int16_t>(LastEntry(map) - top);
    LayOutFrom(map, top);
    RedrawList(map);
}

void Search(LogMap& map, bool forward, bool prompt) {
    if (prompt && !AskPattern(forward)) return;
    if (Jumps.pattern.length == 0) {
        NothingFound(NoPatternText);
        return;
    }
    if (!prompt) forward = forward == Jumps.forward;
    int32_t target = FindEntry(map, Jumps.pattern, BarEntry(map), forward);
    if (target < 0) {
        NothingFound(NotFoundText);
        return;
    }
    if (prompt) PushBack(ListPosition(map));
    ShowEntry(map, target);
}

void Restore(LogMap& map, const BrowsePosition& position);

// The contents view from entry e at line `top`, and the list afterwards: where
// the view asked to go back to, or the page with its last entry on top.
void OpenAt(LogMap& map, int32_t e, int64_t top) {
    int32_t shown = RunContentsViewAt(map, e, top);
    if (Jumps.listPending) {
        Jumps.listPending = false;
        Restore(map, Jumps.pending);
        return;
    }
    map.cursorRow = 0;
    map.outlineMode = 0;
    FillPage(map, shown);
}

void Restore(LogMap& map, const BrowsePosition& position) {
    if (position.contents) {
        OpenAt(map, position.entry, position.topLine);
        return;
    }
    map.outlineMode = position.outline;
    int16_t last = static_cast<int16_t>(TheScreen.rows - 1);
    map.cursorRow = position.barRow < last ? position.barRow : last;
    FillPage(map, position.topEntry);
}

void Back(LogMap& map) {
    BrowsePosition position;
    if (!PopBack(&position)) {
        NothingFound(BackEmptyText);
        return;
    }
    Restore(map, position);
}

void Reload(LogMap& map) {
    BrowsePosition before = ListPosition(map);
    int32_t first = ReloadLog(map, BarEntry(map) > LastEntry(map) ? LastEntry(map) : BarEntry(map));
    if (first < 0) return;
    PushBack(before);
    int row = RowOf(first);
    if (row < 0) {
        ShowEntry(map, first);
        return;
    }
    FillPage(map, map.topEntry);  // the rows past the old end show the new entries
    PlaceBar(map, static_cast<int16_t>(row));
}

// The rows before the bar are entries (empty rows come only after the last),
// so the entry that goes on top when the bar must move up is among them.
void LayOutAgain(LogMap& map) {
    int last = TheScreen.rows - 1;
    if (map.cursorRow > last) {
        map.topEntry = RowEntries[map.cursorRow - last];
        map.cursorRow = static_cast<int16_t>(last);
    }
    FillPage(map, map.topEntry);
}

void ShowListStatus(LogMap& map) {
    int32_t e = RowEntries[map.cursorRow];
    StatusInfo info{};
    info.entry = AboveCount(map, e) ? -1 : e;
    info.count = map.count;
    if (info.entry >= 0) {
        info.kind = KindOf(map, e);
        info.flags = HasMapEntry(map, e) ? map.words[e] & ~KindMask : 0;
    }
    info.outline = map.outlineMode != 0;
    ShowStatus(info);
}

void CarryOut(LogMap& map, uint8_t command) {
    int32_t e = RowEntries[map.cursorRow];
    switch (command) {
        case CmdUp: CursorUp(map); break;
        case CmdDown: CursorDown(map); break;
        case CmdPageUp: PageUp(map); break;
        case CmdPageDown: PageDown(map); break;
        case CmdReplyMark:
            ToggleReplyMark(map, e);
            RedrawBarRow(map);
            break;
        case CmdBangMark:
            ChangeBangMark(map, e, MarkOp::Toggle);
            RedrawBarRow(map);
            break;
        case CmdAtMark:
            ChangeAtMark(map, e, MarkOp::Toggle);
            RedrawBarRow(map);
            break;
        case CmdClearMarks:
            ClearAllMarks(map);
            FillPage(map, map.topEntry);
            break;
        case CmdClearWritten:
            ClearAllWritten(map);
            FillPage(map, map.topEntry);
            break;
        case CmdOpen:
            if (!AboveCount(map, e)) OpenAt(map, e, 0);
            break;
        case CmdOutline: SwitchOutline(map); break;
        case CmdFirst: ShowFirst(map); break;
        case CmdLast: ShowLast(map); break;
        case CmdNextUnread: JumpTo(map, NextUnread(map, BarEntry(map))); break;
        case CmdNextMarked: JumpTo(map, NextMarked(map, BarEntry(map), 1)); break;
        case CmdPrevMarked: JumpTo(map, NextMarked(map, BarEntry(map), -1)); break;
        case CmdSearchForward: Search(map, true, true); break;
        case CmdSearchBackward: Search(map, false, true); break;
        case CmdSearchAgain: Search(map, true, false); break;
        case CmdSearchReverse: Search(map, false, false); break;
        case CmdFollowComment: JumpTo(map, CommentTarget(map, BarEntry(map))); break;
        case CmdNextReply: JumpTo(map, NextReply(map, BarEntry(map))); break;
        case CmdBack: Back(map); break;
        case CmdReload: Reload(map); break;
        case CmdLayOut: LayOutAgain(map); break;
        default: break;
    }
}

}  // namespace

int32_t RunTitleList(LogMap& map, int32_t first) {
    ResetJumps();
    ResetBottomRow();
    map.outlineMode = 0;
    int32_t start = AboveCount(map, first) ? LastEntry(map) : first;
    map.topEntry = start;
    map.cursorRow = 0;
    FillPage(map, start);
    for (;;) {
        ShowListStatus(map);
        uint8_t command = WaitCommand(TitleSection);
        if (command == CmdLeave) return RowEntries[map.cursorRow];
        CarryOut(map, command);
        SettleExtents();
    }
}
