// The title list: the browser's first view, one row per entry.
#pragma once
#include <cstdint>

#include "browser/session.h"
#include "browser/views.h"

/// The title list as a peer of the loop.
extern const ViewPeer ListPeer;

/// The commands only the title list carries out.
Outcome ListUp(Browser& b);
Outcome ListDown(Browser& b);
Outcome ListPageUp(Browser& b);
Outcome ListPageDown(Browser& b);
Outcome ListFirst(Browser& b);
Outcome ListLast(Browser& b);
Outcome ListOpen(Browser& b);
Outcome ListOutline(Browser& b);
Outcome ListReload(Browser& b);
Outcome ListLeave(Browser& b);
