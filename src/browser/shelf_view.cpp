// The shelf: one row per log under a heading row, a highlight bar, paging,
// and the way into a log and back.
//
// Every row is made from the shelf's own records, never from a file, so a
// shelf of thousands of logs draws as fast as a page of the title list. A
// bar step touches two rows; anything that moves the page draws it whole.
//
// One log is open at a time, in the run's one log map: opening a log is the
// frame's step (shelf.h), and so is closing it, which writes its drafts and
// saves its map. Both run under the full screen, so whatever they would
// print is caught and shown on the bottom row afterwards: the lines that
// name the drafts written, a map that could not be saved. The back ring
// holds positions in one log only, so it is emptied whenever the open log
// changes; the last search stays, so that searching again goes on from log
// to log.
//
// A search from the shelf looks into the logs from the bar's row on (going
// back: the logs before it) without opening them, each read once straight
// through; the first that holds the pattern is opened on its match.
#include "browser/shelf_view.h"

#include <cstdio>
#include <cstring>

#include "browser/bottom_row.h"
#include "browser/contents_view.h"
#include "browser/jumps.h"
#include "browser/screen.h"
#include "browser/status_row.h"
#include "browser/texts.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "settings/key_map.h"
#include "text/text.h"

namespace {

/// Bytes of a log's name on its row; a longer name is cut and ends in "~".
constexpr size_t NameCells = 31;

int Rows() { return TheViewScreen.rows; }
/// Rows above the first log: the heading, where there is room for a log below it.
int HeadingRows() { return Rows() > 1 ? 1 : 0; }
int LogRows() { return Rows() - HeadingRows(); }

int32_t Count(const Browser& b) { return b.shelf.logs->count; }
ShelfRow& RowOf(Browser& b, int32_t log) { return b.shelf.logs->rows[log]; }
const ShelfService& Service(const Browser& b) { return b.shelf.logs->service; }

int32_t BarLog(const Browser& b) { return b.shelf.topLog + b.shelf.barRow - HeadingRows(); }

/// The file part of the log's path as the screen shows it, into `name` of FileNameSize bytes.
void ShownName(const ShelfRow& row, char* name) {
    ShowableName(FilePart(row.path), name, FileNameSize);
}

/// The log's name on its row, into `name` of NameCells + 1 bytes: cut at a
/// character's end, with "~" as its last byte, when it is longer.
void RowName(const ShelfRow& row, char* name) {
    char full[FileNameSize];
    ShownName(row, full);
    if (strlen(full) <= NameCells) {
        CopyText(name, NameCells + 1, full);
        return;
    }
    CopyText(name, NameCells, full);
    AppendText(name, NameCells + 1, "~");
}

const char* DateOrDash(const char* date) { return date[0] != '\0' ? date : "-"; }

// What a log that cannot be opened says of itself: in use, or why it cannot
// be read; into `text` of 81 bytes.
void ComposeWhy(const ShelfRow& row, char* text) {
    if (row.state == LogState::InUse) {
        CopyText(text, ScreenColumns + 1, LogInUseText);
        return;
    }
    CopyText(text, ScreenColumns + 1, LogUnreadableText);
    AppendText(text, ScreenColumns + 1, row.why);
    if (row.error == 0) return;
    if (row.why[0] != '\0') AppendText(text, ScreenColumns + 1, ": ");
    AppendText(text, ScreenColumns + 1, ErrorText(row.error));
}

// Composed whole, then cut to the screen's width at a character's end.
void ComposeRow(const ShelfRow& row, char* text) {
    char name[NameCells + 1];
    RowName(row, name);
    const LogSummary& s = row.summary;
    char composed[2 * ScreenColumns];
    if (row.state == LogState::Known) {
        snprintf(composed, sizeof composed, "%-32s%-8s %-8s%9lu%7lu%7lu%7lu", name,
                 DateOrDash(s.firstDate), DateOrDash(s.lastDate),
                 static_cast<unsigned long>(s.entries), static_cast<unsigned long>(s.messages),
                 static_cast<unsigned long>(s.unread), static_cast<unsigned long>(s.marked));
    } else {
        char why[ScreenColumns + 1];
        ComposeWhy(row, why);
        snprintf(composed, sizeof composed, "%-32s%s", name, why);
    }
    CopyText(text, ScreenColumns + 1, composed);
}

void DrawRow(Browser& b, int row) {
    char text[ScreenColumns + 1] = "";
    int32_t log = b.shelf.topLog + row - HeadingRows();
    if (row < HeadingRows())
        snprintf(text, sizeof text, "%-32s%-9s%-8s%9s%7s%7s%7s", ShelfLogHeading, ShelfFirstHeading,
                 ShelfLastHeading, ShelfEntriesHeading, ShelfMessagesHeading, ShelfUnreadHeading,
                 ShelfMarkedHeading);
    else if (log < Count(b))
        ComposeRow(RowOf(b, log), text);
    WriteRow(row, text);
}

void DrawShelf(Browser& b) {
    for (int row = 0; row < Rows(); ++row) DrawRow(b, row);
    SetRowHighlight(b.shelf.barRow, true);
    RefreshRows(0, static_cast<int16_t>(Rows()));
}

void MoveBar(Browser& b, int16_t row) {
    int16_t old = b.shelf.barRow;
    SetRowHighlight(old, false);
    SetRowHighlight(row, true);
    b.shelf.barRow = row;
    RefreshRows(old, static_cast<int16_t>(old + 1));
    RefreshRows(row, static_cast<int16_t>(row + 1));
}

/// The top log of the last page: a page past it would not be full.
int32_t LastTop(const Browser& b) { return Count(b) > LogRows() ? Count(b) - LogRows() : 0; }

/// The page from log `top` with the bar on `log` (on that page), drawn whole.
void Place(Browser& b, int32_t top, int32_t log) {
    b.shelf.topLog = top;
    b.shelf.barRow = static_cast<int16_t>(HeadingRows() + log - top);
    DrawShelf(b);
}

/// Puts the bar on `log`: only the bar moves when the log is on the page;
/// otherwise the page moves so that the log comes on the bar's row, or as
/// near to it as the first and the last page allow.
void ShowLog(Browser& b, int32_t log) {
    int32_t top = b.shelf.topLog;
    if (log >= top && log < top + LogRows()) {
        MoveBar(b, static_cast<int16_t>(HeadingRows() + log - top));
        return;
    }
    top = log - (b.shelf.barRow - HeadingRows());
    if (top > LastTop(b)) top = LastTop(b);
    Place(b, top < 0 ? 0 : top, log);
}

void RedrawBarRow(Browser& b) {
    DrawRow(b, b.shelf.barRow);
    SetRowHighlight(b.shelf.barRow, true);
    RefreshRows(b.shelf.barRow, static_cast<int16_t>(b.shelf.barRow + 1));
}

BrowsePosition Position(const Browser& b) {
    return {ViewId::Shelf, BarLog(b), 0, b.shelf.topLog, b.shelf.barRow, 0};
}

// The page where it was, as near as the window's rows allow, with the bar on
// the position's log.
Outcome Enter(Browser& b, const BrowsePosition& position) {
    int16_t last = static_cast<int16_t>(Rows() - 1);
    int16_t row = position.barRow < last ? position.barRow : last;
    b.shelf.barRow = row > HeadingRows() ? row : static_cast<int16_t>(HeadingRows());
    int32_t log = position.entry < Count(b) ? position.entry : Count(b) - 1;
    if (log < 0) log = 0;
    int32_t top = position.topEntry;
    if (log < top || log >= top + LogRows()) top = log - (b.shelf.barRow - HeadingRows());
    if (top > LastTop(b)) top = LastTop(b);
    Place(b, top < 0 ? 0 : top, log);
    return Outcome::Moved;
}

void Settle(Browser& b, Outcome outcome) {
    if (outcome == Outcome::LayOut) Enter(b, Position(b));
    SettleExtents();
}

void ShowShelfStatus(Browser& b) {
    char name[FileNameSize];
    ShowableName(RowOf(b, BarLog(b)).path, name, sizeof name);
    StatusInfo info{};
    info.view = ViewId::Shelf;
    info.entry = BarLog(b);
    info.count = Count(b);
    info.log = name;
    ShowStatus(b.statusRow, info);
}

int32_t Entry(const Browser& b) { return BarLog(b); }

// Adds `text` to the notice the bottom row shows once the view has drawn.
void Tell(Browser& b, const char* text) {
    if (text[0] == '\0') return;
    if (b.bottom.posted[0] != '\0') AppendText(b.bottom.posted, sizeof b.bottom.posted, "  ");
    AppendText(b.bottom.posted, sizeof b.bottom.posted, text);
}

/// `lead` and the name of log k, cut whole characters, into `text` of 81 bytes.
void LeadAndName(Browser& b, const char* lead, int32_t log, char* text) {
    char name[FileNameSize];
    ShownName(RowOf(b, log), name);
    CopyText(text, ScreenColumns + 1, lead);
    AppendText(text, ScreenColumns + 1, name);
}

/// Opens log k into the run's map; the entry its title list starts at, or
/// -1 when it cannot be opened (after a beep and a notice of why).
int32_t OpenRow(Browser& b, int32_t log) {
    char notice[ScreenColumns + 1];
    LeadAndName(b, OpeningLogText, log, notice);
    ShowBottomNotice(b.bottom, notice);
    FlushDisplay();
    CatchMessages(&b.shelf.said);
    int32_t first = Service(b).open(Service(b).context, RowOf(b, log));
    CatchMessages(nullptr);
    DismissNotice(b.bottom);
    if (first >= 0) {
        b.shelf.openLog = log;
        ShownName(RowOf(b, log), b.shelf.openName);
        ForgetBack(b.jumps);
        if (static_cast<uint32_t>(first) > b.map->count) first = static_cast<int32_t>(b.map->count);
        return first;
    }
    Beep();
    char why[ScreenColumns + 1];
    ComposeWhy(RowOf(b, log), why);
    Tell(b, why);
    Tell(b, b.shelf.said.text);
    return -1;
}

/// Closes the open log; what closing it said is in b.shelf.said.
void CloseOpenLog(Browser& b, int32_t barEntry) {
    CatchMessages(&b.shelf.said);
    Service(b).close(Service(b).context, RowOf(b, b.shelf.openLog), barEntry);
    CatchMessages(nullptr);
    ForgetBack(b.jumps);
    b.shelf.openLog = -1;
    b.shelf.openName[0] = '\0';
}

/// The shelf again, with the bar on log `log`.
Outcome ToShelf(Browser& b, int32_t log) {
    return SwitchTo(b, {ViewId::Shelf, log, 0, b.shelf.topLog, b.shelf.barRow, 0});
}

/// The nearest log from `log` on, in steps of `step`, that holds the last
/// pattern; -1 for none. Says on the bottom row which log it reads.
int32_t FindLogHolding(Browser& b, int32_t log, int32_t step) {
    int32_t found = -1;
    for (; log >= 0 && log < Count(b) && !LeaveRequested(); log += step) {
        char notice[ScreenColumns + 1];
        LeadAndName(b, SearchingLogText, log, notice);
        ShowBottomNotice(b.bottom, notice);
        FlushDisplay();
        if (Service(b).holds(Service(b).context, RowOf(b, log), b.jumps.pattern)) {
            found = log;
            break;
        }
    }
    DismissNotice(b.bottom);
    return found;
}

/// Opens log k on the last pattern's first match (going back: its last) in
/// `view`, its name on the bottom row; back on the shelf when it cannot be
/// opened.
Outcome OpenAtMatch(Browser& b, int32_t log, bool forward, ViewId view) {
    int32_t first = OpenRow(b, log);
    if (first < 0) return ToShelf(b, log);
    LogMap& map = *b.map;
    int32_t e = FindEntry(map, b.jumps.pattern, forward ? -1 : static_cast<int32_t>(map.count) + 1,
                          forward);
    char moved[ScreenColumns + 1];
    LeadAndName(b, MovedToLogText, log, moved);
    Tell(b, moved);
    Tell(b, b.shelf.said.text);
    if (e < 0) return SwitchTo(b, ListAt(first));
    if (view == ViewId::Contents) return ContentsAtMatch(b, e, !forward);
    return SwitchTo(b, ListAt(e));
}

Match FindInShelf(Browser& b, bool forward) {
    b.shelf.foundForward = forward;
    int32_t log = FindLogHolding(b, forward ? BarLog(b) : BarLog(b) - 1, forward ? 1 : -1);
    DrawShelf(b);  // rows read meanwhile may have turned out in use or unreadable
    return {log, 0};
}

Outcome ShowFound(Browser& b, int32_t log, int64_t) {
    return OpenAtMatch(b, log, b.shelf.foundForward, ViewId::List);
}

}  // namespace

const ViewPeer ShelfPeer = {
    .section = TitleSection,
    .helpHeading = ShelfHelpHeading,
    .enter = Enter,
    .restore = Enter,
    .settle = Settle,
    .status = ShowShelfStatus,
    .entry = Entry,
    .position = Position,
    .show = ShowFound,
    .find = FindInShelf,
};

BrowsePosition ShelfStart() { return {ViewId::Shelf, 0, 0, 0, 1, 0}; }

Outcome ShelfUp(Browser& b) {
    if (BarLog(b) == 0) return Outcome::Nothing;
    ShowLog(b, BarLog(b) - 1);
    return Outcome::Moved;
}

Outcome ShelfDown(Browser& b) {
    if (BarLog(b) + 1 >= Count(b)) return Outcome::Nothing;
    ShowLog(b, BarLog(b) + 1);
    return Outcome::Moved;
}

// A page back keeps the bar's row; on the first page the bar goes to the first log.
Outcome ShelfPageUp(Browser& b) {
    if (b.shelf.topLog == 0) return BarLog(b) > 0 ? ShelfFirst(b) : Outcome::Nothing;
    int32_t top = b.shelf.topLog > LogRows() ? b.shelf.topLog - LogRows() : 0;
    Place(b, top, top + b.shelf.barRow - HeadingRows());
    return Outcome::Moved;
}

// A page on keeps the bar's row up to the last page, which is always full;
// on it the bar goes to the last log.
Outcome ShelfPageDown(Browser& b) {
    if (b.shelf.topLog >= LastTop(b))
        return BarLog(b) + 1 < Count(b) ? ShelfLast(b) : Outcome::Nothing;
    int32_t top = b.shelf.topLog + LogRows() < LastTop(b) ? b.shelf.topLog + LogRows() : LastTop(b);
    int32_t log = top + b.shelf.barRow - HeadingRows();
    Place(b, top, log < Count(b) ? log : Count(b) - 1);
    return Outcome::Moved;
}

Outcome ShelfFirst(Browser& b) {
    ShowLog(b, 0);
    return Outcome::Moved;
}

Outcome ShelfLast(Browser& b) {
    ShowLog(b, Count(b) - 1);
    return Outcome::Moved;
}

Outcome ShelfOpen(Browser& b) {
    int32_t first = OpenRow(b, BarLog(b));
    if (first < 0) {
        RedrawBarRow(b);
        return Outcome::Refused;
    }
    Tell(b, b.shelf.said.text);
    return SwitchTo(b, ListAt(first));
}

Outcome ShelfNextUnread(Browser& b) {
    for (int32_t log = BarLog(b) + 1; log < Count(b); ++log) {
        const ShelfRow& row = RowOf(b, log);
        if (row.state == LogState::Known && row.summary.unread > 0) {
            ShowLog(b, log);
            return Outcome::Moved;
        }
    }
    NothingFound(b.bottom, NoUnreadLogText);
    return Outcome::Refused;
}

Outcome ShelfLeave(Browser&) { return Outcome::Leave; }

Outcome BackToShelf(Browser& b, int32_t barEntry) {
    int32_t log = b.shelf.openLog;
    CloseOpenLog(b, barEntry);
    Tell(b, b.shelf.said.text);
    return ToShelf(b, log);
}

Outcome SearchOnShelf(Browser& b, bool forward) {
    int32_t log = FindLogHolding(b, b.shelf.openLog + (forward ? 1 : -1), forward ? 1 : -1);
    if (log < 0) {
        NothingFound(b.bottom, NotFoundText);
        return Outcome::Refused;
    }
    ViewId view = b.view;
    CloseOpenLog(b, Peer(b).position(b).entry);
    Tell(b, b.shelf.said.text);
    return OpenAtMatch(b, log, forward, view);
}
