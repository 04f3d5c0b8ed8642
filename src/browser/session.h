// The browser's one record: everything a browsing run knows besides the log
// map and the screen. The views are peers in one loop (see browser.h); each
// keeps its state here, the loop keeps which of them is shown, and what they
// share (the back ring, the last search, the bottom row, the status row)
// sits beside them, so nothing of a run lives anywhere else and a new run
// starts from a record put back to its start.
#pragma once
#include <cstdint>

#include "browser/bottom_row.h"
#include "browser/shelf.h"
#include "logstore/log_map.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "text/search.h"

/// The views of the browser.
enum class ViewId : uint8_t {
    List,      ///< the title list
    Contents,  ///< the contents view
    Shelf,     ///< the shelf: one row per log
};
/// Views there are; the tables of views and commands have a column for each.
constexpr int ViewCount = 3;

/// What a command asks of the loop once it has been carried out.
enum class Outcome : uint8_t {
    Waiting,       ///< nothing happened to the view (a key of a prompt, a redraw): wait on
    Refused,       ///< the command could not act and has said so: the view stays as drawn
    Done,          ///< the command acted outside the view and has said so: it stays as drawn
    Nothing,       ///< the command changes nothing in this view
    Moved,         ///< the view's position changed (or it was entered): it shows its next step
    MarkChanged,   ///< a flag of the entry under the bar, or shown, changed
    MarksCleared,  ///< flags of every entry changed
    LayOut,        ///< the screen is blank at the window's size: the view is drawn again whole
    Leave,         ///< the run ends
};

/// Where a view was: enough to show it there again.
struct BrowsePosition {
    ViewId view;       ///< the view
    int32_t entry;     ///< list: the entry under the bar; contents: the entry shown; shelf: the log
    int64_t topLine;   ///< contents: the line on the top row
    int32_t topEntry;  ///< list: the entry on the top row; shelf: the log on the first log row
    int16_t barRow;    ///< list: the row of the bar
    int16_t outline;   ///< list: outline mode
};

/// The list's position with entry `e` on the top row, under the bar, in normal mode.
inline BrowsePosition ListAt(int32_t e) { return {ViewId::List, e, 0, e, 0, 0}; }
/// The contents view's position showing line `top` of entry e on the top row.
inline BrowsePosition ContentsAt(int32_t e, int64_t top) {
    return {ViewId::Contents, e, top, 0, 0, 0};
}

/// The title list.
struct ListState {
    int32_t rowEntries[MaxScreenRows];  ///< the entry each screen row shows; -1 marks an empty row
    int32_t topEntry;                   ///< the entry on the top row
    int16_t barRow;                     ///< the screen row of the highlight bar
    int16_t outline;                    ///< non-zero while only headings are listed
};

/// Line starts the contents view keeps for the entry shown.
constexpr int LineStartSlots = 3100;

/// The result of a drawing step of the contents view.
enum class PageState : int8_t {
    More = 0,       ///< the entry goes on below the bottom row
    AtEnd = 1,      ///< the entry's last line is on the screen
    TooShort = -1,  ///< the page asked for would show too few lines
};

/// The drawing step that shows the contents view's next screen.
enum class Step : uint8_t { FullPage, LineDown, LineUp, SamePage };

/// The contents view: the entry shown and the line starts known in it.
struct ContentsState {
    int32_t e;                            ///< the entry shown
    int64_t t;                            ///< the line on the top row
    int64_t pageFrom;                     ///< the top line before the last page step
    PageState state;                      ///< the last drawing step's result
    Step step;                            ///< the next drawing step
    bool newEntry;                        ///< the next step shows entry e from `startLine`
    int16_t overlap;                      ///< lines kept when paging, 0 to the rows - 1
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

/// The shelf while a run has one.
struct ShelfState {
    Shelf* logs;      ///< the logs; null in a run of one log
    int32_t topLog;   ///< the log on the first row below the heading
    int16_t barRow;   ///< the screen row of the bar
    int32_t openLog;  ///< the log open in the list or the contents view; -1 while none is
    char openName[FileNameSize];  ///< that log's name as the status row shows it; "" while none is
    bool foundForward;            ///< the last search found its log going towards the end
    CaughtMessages said;          ///< what the frame's last step for a log said
};

/// Positions the back ring holds; the oldest is dropped beyond them.
constexpr int32_t BackDepth = 32;

/// Where jumps began, newest last, and the last search: shared by the views.
struct JumpState {
    BrowsePosition back[BackDepth];      ///< the ring of positions jumps began at
    int32_t backCount;                   ///< positions in the ring
    int32_t backNewest;                  ///< slot of the newest position
    char lastText[PatternCapacity + 1];  ///< the last pattern as typed, CP932
    Pattern pattern;                     ///< the last pattern, folded; length 0 for none
    bool forward;                        ///< the last search went towards the end
};

/// The help page while it is shown over a view.
struct HelpState {
    bool open;  ///< the page is shown; keys turn its pages
    int page;   ///< the page shown, from 0
};

/// One browsing run.
struct Browser {
    LogMap* map;             ///< the log map browsed
    ViewId view;             ///< the view shown
    ViewId root;             ///< the view the run began in: leaving it ends the run
    ListState list;          ///< the title list
    ContentsState contents;  ///< the contents view
    ShelfState shelf;        ///< the shelf
    JumpState jumps;         ///< the back ring and the last search
    BottomRow bottom;        ///< the notice and the prompt on the bottom row
    HelpState help;          ///< the help page
    bool statusRow;          ///< the status row is on
};

/// The browser of the run.
extern Browser TheBrowser;
