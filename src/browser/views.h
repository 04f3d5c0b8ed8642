// The views as peers of the browser's one loop: what each one answers when
// the loop or a command that every view shares asks it something.
//
// A view draws itself and keeps its state in the browser's record; the loop
// knows it only through its row here. A new view is one more row (and one
// more ViewId, and a column in the command table).
#pragma once
#include <cstdint>

#include "browser/session.h"

/// A search's match: the entry and the line that holds it.
struct Match {
    int32_t entry;  ///< -1 for none
    int64_t line;   ///< the line of the entry, 0 where a view shows entries whole
};

/// One view.
struct ViewPeer {
    int section;              ///< the key map section its keys are read from
    const char* helpHeading;  ///< the help page's heading, Shift-JIS
    /// Shows the view at `position`, coming from another view or at the start.
    Outcome (*enter)(Browser& b, const BrowsePosition& position);
    /// Goes back to `position`, one of the view's own, while it is shown.
    Outcome (*restore)(Browser& b, const BrowsePosition& position);
    /// Finishes what a command began: draws what `outcome` asks for.
    void (*settle)(Browser& b, Outcome outcome);
    /// Describes the view on the status row.
    void (*status)(Browser& b);
    /// The entry the commands act on: under the bar, or shown (count + 1 for an empty row).
    int32_t (*entry)(const Browser& b);
    /// Where the view is, for the back ring and for the entry the run ends with.
    BrowsePosition (*position)(const Browser& b);
    /// Shows a jump's target: line `line` of entry `e`.
    Outcome (*show)(Browser& b, int32_t e, int64_t line);
    /// The nearest match of the last search after (or before) where the view is.
    Match (*find)(Browser& b, bool forward);
};

/// The row of `view`.
const ViewPeer& PeerOf(ViewId view);
/// The row of the view shown.
inline const ViewPeer& Peer(const Browser& b) { return PeerOf(b.view); }
/// Makes `position`'s view the one shown and shows it there.
Outcome SwitchTo(Browser& b, const BrowsePosition& position);
