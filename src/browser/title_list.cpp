// The title list: one row per entry of the log map, a highlight bar, paging,
// marks, and an outline mode that lists only the heading entries.
//
// The rows are described by the list's row entries, the entry each screen row
// shows. A bar step touches two rows, a scroll by one entry composes and
// pushes one new row (the terminal's line operation has moved the others),
// and only paging, mode changes and entering the list redraw the screen. A
// full redraw goes in slices and drops one waiting key before each, so a user
// who holds a paging key down does not queue up redraws. Entry numbers are
// compared with count as unsigned 32-bit numbers: -1 (an empty row) is above
// count. A new number of rows (the window's size, the status row) lays the
// page out again with the entry under the bar on the same row, or on the
// bottom row when that row is gone.
//
// A jump to an entry on the page moves only the bar; any other jump lays the
// page out with the target on top, leaving outline mode when the target is no
// heading.
#include "browser/title_list.h"

#include "browser/bottom_row.h"
#include "browser/jumps.h"
#include "browser/reload.h"
#include "browser/screen.h"
#include "browser/shelf_view.h"
#include "browser/status_row.h"
#include "browser/texts.h"
#include "browser/title_row.h"
#include "logstore/entry_kind.h"
#include "platform/files.h"
#include "settings/key_map.h"

namespace {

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

int Rows() { return TheViewScreen.rows; }

void DrawRow(Browser& b, int row) {
    if (b.list.rowEntries[row] == NoEntry)
        WriteRow(row, "");
    else
        ComposeTitleRow(*b.map, row, b.list.rowEntries[row]);
}

void RedrawList(Browser& b) {
    int rows = Rows();
    int slice = rows / 3 > 0 ? rows / 3 : 1;
    for (int first = 0; first < rows; first += slice) {
        // A leave request is a flag, not a key: it must survive the drop.
        if (!LeaveRequested() && KeyWaiting()) ReadKey();
        int end = first + slice < rows ? first + slice : rows;
        for (int row = first; row < end; ++row) DrawRow(b, row);
        RefreshRows(static_cast<int16_t>(first), static_cast<int16_t>(end));
    }
    SetRowHighlight(b.list.barRow, true);
    RefreshRows(b.list.barRow, static_cast<int16_t>(b.list.barRow + 1));
}

/// Normal mode: consecutive entries from `top`.
void LayOutFrom(Browser& b, int32_t top) {
    b.list.topEntry = top;
    for (int row = 0; row < Rows(); ++row) b.list.rowEntries[row] = EntryOrEmpty(*b.map, top + row);
}

/// Outline mode: heading e at `row`, the headings after it below, empty rows after the last.
void FillHeadings(Browser& b, int row, int32_t e) {
    while (row < Rows() && e != NoEntry) {
        b.list.rowEntries[row++] = e;
        if (row < Rows()) e = NextHeading(*b.map, e);
    }
    for (; row < Rows(); ++row) b.list.rowEntries[row] = NoEntry;
}

void FillPage(Browser& b, int32_t a) {
    if (AboveCount(*b.map, a)) a = 0;
    if (b.list.outline) {
        FillHeadings(b, 0, a);
        b.list.topEntry = b.list.rowEntries[0];
    } else {
        LayOutFrom(b, a);
    }
    RedrawList(b);
}

/// The bar is on the bottom row; the list moves up and entry n appears below.
void ScrollListUp(Browser& b, int32_t n) {
    int last = Rows() - 1;
    ScrollUpOneRow();
    ComposeTitleRow(*b.map, last, n);
    SetRowHighlight(static_cast<int16_t>(last - 1), false);
    SetRowHighlight(static_cast<int16_t>(last), true);
    RefreshRows(static_cast<int16_t>(last - 1), static_cast<int16_t>(Rows()));
    int32_t* rows = b.list.rowEntries;
    for (int row = 0; row < last; ++row) rows[row] = rows[row + 1];
    rows[last] = n;
    b.list.topEntry = rows[0];
}

/// The bar is on the top row; the list moves down and entry n appears on top.
void ScrollListDown(Browser& b, int32_t n) {
    ScrollDownOneRow();
    ComposeTitleRow(*b.map, 0, n);
    SetRowHighlight(0, true);
    SetRowHighlight(1, false);
    RefreshRows(0, 2);
    int32_t* rows = b.list.rowEntries;
    for (int row = Rows() - 1; row > 0; --row) rows[row] = rows[row - 1];
    rows[0] = n;
    b.list.topEntry = n;
}

void MoveBar(Browser& b, int16_t row) {
    SetRowHighlight(b.list.barRow, false);
    SetRowHighlight(row, true);
    int16_t first = row < b.list.barRow ? row : b.list.barRow;
    b.list.barRow = row;
    RefreshRows(first, static_cast<int16_t>(first + 2));
}

// MoveBar for any distance: both rows are pushed.
void PlaceBar(Browser& b, int16_t row) {
    int16_t old = b.list.barRow;
    SetRowHighlight(old, false);
    SetRowHighlight(row, true);
    b.list.barRow = row;
    RefreshRows(old, static_cast<int16_t>(old + 1));
    RefreshRows(row, static_cast<int16_t>(row + 1));
}

// Outline: the headings before the top fill the page from the bottom up; near
// the start there are fewer than a page, so they move up to row 0 and the
// headings after them fill the rest in ascending order.
void OutlinePageUp(Browser& b, int32_t a) {
    int rows = Rows();
    int row = rows;
    int32_t* entries = b.list.rowEntries;
    for (int32_t p = PrevHeading(*b.map, a); p != NoEntry && row > 0; p = PrevHeading(*b.map, p))
        entries[--row] = p;
    if (row == rows) {
        FillHeadings(b, 0, NextHeading(*b.map, 0));
    } else if (row > 0) {
        int filled = rows - row;
        for (int i = 0; i < filled; ++i) entries[i] = entries[row + i];
        FillHeadings(b, filled, NextHeading(*b.map, entries[filled - 1]));
    }
    b.list.topEntry = entries[0];
}

void RedrawBarRow(Browser& b) {
    DrawRow(b, b.list.barRow);
    SetRowHighlight(b.list.barRow, true);
    RefreshRows(b.list.barRow, static_cast<int16_t>(b.list.barRow + 1));
}

int32_t RowEntry(const Browser& b) { return b.list.rowEntries[b.list.barRow]; }

/// The entry under the bar; an empty row counts as past the last entry.
int32_t BarEntry(const Browser& b) {
    int32_t e = RowEntry(b);
    return AboveCount(*b.map, e) ? LastEntry(*b.map) + 1 : e;
}

BrowsePosition Position(const Browser& b) {
    return {ViewId::List, RowEntry(b), 0, b.list.topEntry, b.list.barRow, b.list.outline};
}

int RowOf(const Browser& b, int32_t e) {
    for (int row = 0; row < Rows(); ++row)
        if (b.list.rowEntries[row] == e) return row;
    return -1;
}

Outcome ShowEntry(Browser& b, int32_t target, int64_t) {
    int row = RowOf(b, target);
    if (row >= 0) {
        PlaceBar(b, static_cast<int16_t>(row));
        return Outcome::Moved;
    }
    if (b.list.outline && !IsHeading(*b.map, target)) b.list.outline = 0;
    b.list.barRow = 0;
    FillPage(b, target);
    return Outcome::Moved;
}

Match FindInList(Browser& b, bool forward) {
    return {FindEntry(*b.map, b.jumps.pattern, BarEntry(b), forward), 0};
}

Outcome Restore(Browser& b, const BrowsePosition& position) {
    b.list.outline = position.outline;
    int16_t last = static_cast<int16_t>(Rows() - 1);
    b.list.barRow = position.barRow < last ? position.barRow : last;
    FillPage(b, position.topEntry);
    return Outcome::Moved;
}

// The rows before the bar are entries (empty rows come only after the last),
// so the entry that goes on top when the bar must move up is among them.
void LayOutAgain(Browser& b) {
    int last = Rows() - 1;
    if (b.list.barRow > last) {
        b.list.topEntry = b.list.rowEntries[b.list.barRow - last];
        b.list.barRow = static_cast<int16_t>(last);
    }
    FillPage(b, b.list.topEntry);
}

void Settle(Browser& b, Outcome outcome) {
    switch (outcome) {
        case Outcome::MarkChanged: RedrawBarRow(b); break;
        case Outcome::MarksCleared: FillPage(b, b.list.topEntry); break;
        case Outcome::LayOut: LayOutAgain(b); break;
        default: break;
    }
    SettleExtents();
}

void ShowListStatus(Browser& b) {
    const LogMap& map = *b.map;
    int32_t e = RowEntry(b);
    StatusInfo info{};
    info.view = ViewId::List;
    info.log = b.shelf.openName[0] != '\0' ? b.shelf.openName : nullptr;
    info.encoding = ShownEncoding(map);
    info.entry = AboveCount(map, e) ? -1 : e;
    info.count = static_cast<int32_t>(map.count);
    if (info.entry >= 0) {
        info.kind = KindOf(map, e);
        info.flags = HasMapEntry(map, e) ? map.words[e] & ~KindMask : 0;
    }
    info.outline = b.list.outline != 0;
    ShowStatus(b.statusRow, info);
}

}  // namespace

const ViewPeer ListPeer = {
    .section = TitleSection,
    .helpHeading = TitleHelpHeading,
    .enter = Restore,
    .restore = Restore,
    .settle = Settle,
    .status = ShowListStatus,
    .entry = BarEntry,
    .position = Position,
    .show = ShowEntry,
    .find = FindInList,
};

Outcome ListUp(Browser& b) {
    ListState& list = b.list;
    if (list.barRow > 0) {
        MoveBar(b, static_cast<int16_t>(list.barRow - 1));
    } else if (list.outline) {
        int32_t p = PrevHeading(*b.map, list.topEntry);
        if (p >= 0) ScrollListDown(b, p);
    } else if (list.topEntry > 0) {
        ScrollListDown(b, list.topEntry - 1);
    }
    return Outcome::Moved;
}

// In normal mode the list scrolls once past entry count, so the bar can
// rest on the blank row after the last entry (count + 1 is returned there).
Outcome ListDown(Browser& b) {
    ListState& list = b.list;
    int last = Rows() - 1;
    if (list.barRow < last) {
        if (HasMapEntry(*b.map, RowEntry(b))) MoveBar(b, static_cast<int16_t>(list.barRow + 1));
    } else if (list.outline) {
        int32_t n = NextHeading(*b.map, list.rowEntries[last]);
        if (n >= 0) ScrollListUp(b, n);
    } else if (!AboveCount(*b.map, list.rowEntries[last])) {
        ScrollListUp(b, list.rowEntries[last] + 1);
    }
    return Outcome::Moved;
}

Outcome ListPageDown(Browser& b) {
    int32_t a = b.list.rowEntries[Rows() - 1];
    if (AboveCount(*b.map, a)) return Outcome::Nothing;
    if (b.list.outline) {
        FillHeadings(b, 0, NextHeading(*b.map, a));
        b.list.topEntry = b.list.rowEntries[0];
    } else {
        LayOutFrom(b, a + 1);
    }
    RedrawList(b);
    return Outcome::Moved;
}

Outcome ListPageUp(Browser& b) {
    int32_t a = b.list.rowEntries[0];
    if (a < 1) return Outcome::Nothing;
    if (b.list.outline)
        OutlinePageUp(b, a);
    else
        LayOutFrom(b, a > Rows() ? a - Rows() : 0);
    RedrawList(b);
    return Outcome::Moved;
}

Outcome ListOutline(Browser& b) {
    ListState& list = b.list;
    int32_t e = RowEntry(b);
    list.outline = !list.outline;
    if (list.outline) {
        // An empty row's -1 from SeekEntry reads as kind 31: no heading.
        uint16_t kind = static_cast<uint16_t>(SeekEntry(*b.map, e)) & KindMask;
        list.topEntry = KeptOnTopByOutline(kind) ? e : PrevHeading(*b.map, e);
    } else {
        list.topEntry = e;
    }
    list.barRow = 0;
    FillPage(b, list.topEntry);
    return Outcome::Moved;
}

Outcome ListFirst(Browser& b) {
    b.list.barRow = 0;
    FillPage(b, 0);
    return Outcome::Moved;
}

// Normal mode: the page that ends with the end-of-log row. Outline: the last
// headings, bar on the last.
Outcome ListLast(Browser& b) {
    if (b.list.outline) {
        OutlinePageUp(b, LastEntry(*b.map) + 1);
        int row = Rows() - 1;
        while (row > 0 && b.list.rowEntries[row] == NoEntry) --row;
        b.list.barRow = static_cast<int16_t>(row);
        RedrawList(b);
        return Outcome::Moved;
    }
    int32_t top = LastEntry(*b.map) - (Rows() - 1);
    if (top < 0) top = 0;
    b.list.barRow = static_cast<int16_t>(LastEntry(*b.map) - top);
    LayOutFrom(b, top);
    RedrawList(b);
    return Outcome::Moved;
}

Outcome ListOpen(Browser& b) {
    int32_t e = RowEntry(b);
    if (AboveCount(*b.map, e)) return Outcome::Nothing;
    return SwitchTo(b, ContentsAt(e, 0));
}

Outcome ListReload(Browser& b) {
    BrowsePosition before = Position(b);
    int32_t bar = BarEntry(b) > LastEntry(*b.map) ? LastEntry(*b.map) : BarEntry(b);
    int32_t first = ReloadLog(b.bottom, *b.map, bar);
    if (first < 0) return Outcome::Refused;
    PushBack(b.jumps, before);
    int row = RowOf(b, first);
    if (row < 0) return ShowEntry(b, first, 0);
    FillPage(b, b.list.topEntry);  // the rows past the old end show the new entries
    PlaceBar(b, static_cast<int16_t>(row));
    return Outcome::Moved;
}

// In a run of a shelf the list is left for the shelf, its log closed.
Outcome ListLeave(Browser& b) {
    if (b.root == ViewId::Shelf) return BackToShelf(b, RowEntry(b));
    return Outcome::Leave;
}
