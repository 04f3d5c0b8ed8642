// The contents view: the text of one entry, a screen at a time.
#pragma once
#include <cstdint>

#include "logstore/log_map.h"

/// Shows entry e (0 to count) until the user leaves; gives the entry shown last.
int32_t RunContentsView(LogMap& map, int32_t e);
/// RunContentsView with line `top` of entry e on the top row. When the user
/// goes back to a title list position, it is left in Jumps.pending.
int32_t RunContentsViewAt(LogMap& map, int32_t e, int64_t top);
