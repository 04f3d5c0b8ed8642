// Title rows: the one-line text the title list shows for an entry.
#pragma once
#include <cstdint>

#include "logstore/log_map.h"

/// Composes the row of entry e and writes it into screen row `row`; an entry
/// above count writes nothing.
void ComposeTitleRow(LogMap& map, int row, int32_t e);
/// The text of entry e's row into `text` (LineBufferSize bytes), as the list
/// shows it; empty for an entry above count. Moves the log stream.
void ComposeTitleText(LogMap& map, int32_t e, char* text);
