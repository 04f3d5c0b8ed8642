// The title list: the browser's first view, one row per entry.
#pragma once
#include <cstdint>

#include "logstore/log_map.h"

/// Runs the browser from entry `first` until the user leaves; gives the entry
/// under the bar then (-1 or count + 1 when the bar is on an empty row).
int32_t RunTitleList(LogMap& map, int32_t first);
