// The browser: the title list and the contents view of one log map, and the
// shelf of many logs, as peers in one loop that waits for a key, carries out
// its command and lets the view shown draw what the command asked for, until
// the user leaves.
#pragma once
#include <cstdint>

#include "browser/session.h"
#include "browser/shelf.h"
#include "logstore/log_map.h"

/// Runs the browser from the title list at entry `first` (count when above
/// count) until the user leaves it; gives the entry under the bar then (-1 or
/// count + 1 when the bar is on an empty row).
int32_t RunTitleList(LogMap& map, int32_t first);

/// Runs the browser from `start` until the user leaves the view it began in;
/// gives the entry under the bar, or shown, in the view left.
int32_t RunBrowser(LogMap& map, const BrowsePosition& start);

/// Runs the browser on the shelf of `logs` until the user leaves it; each log
/// opened from it is read into `map` through the shelf's service.
void RunShelf(LogMap& map, Shelf& logs);
