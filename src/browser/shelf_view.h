// The shelf: the browser's view of many logs, one row per log, from which a
// log's title list is opened and to which leaving it comes back.
#pragma once
#include <cstdint>

#include "browser/session.h"
#include "browser/views.h"

/// The shelf as a peer of the loop.
extern const ViewPeer ShelfPeer;

/// The commands only the shelf carries out.
Outcome ShelfUp(Browser& b);
Outcome ShelfDown(Browser& b);
Outcome ShelfPageUp(Browser& b);
Outcome ShelfPageDown(Browser& b);
Outcome ShelfFirst(Browser& b);
Outcome ShelfLast(Browser& b);
Outcome ShelfOpen(Browser& b);
Outcome ShelfNextUnread(Browser& b);
Outcome ShelfLeave(Browser& b);

/// The shelf's first position: the first log under the bar.
BrowsePosition ShelfStart();

/// Closes the open log (its drafts written, its map saved with `barEntry`)
/// and shows the shelf with the bar on its row, brought up to date, and
/// what closing it said on the bottom row.
Outcome BackToShelf(Browser& b, int32_t barEntry);

/// A search again that found no more in the open log goes on into the next
/// logs of the shelf (the ones before it, going back): the first that holds
/// the pattern is opened in the view shown, on its first match (going back:
/// its last), and the bottom row names it.
Outcome SearchOnShelf(Browser& b, bool forward);
