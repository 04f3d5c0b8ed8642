// The user's own sent mail: the service lists it in the mail area after the
// sent-mail divider, so the analysis makes it a mail entry like a received
// one, but there is nobody to answer. The browser refuses the reply mark on
// it and the pad writer writes no draft for it.
#pragma once
#include <cstdint>

#include "logstore/log_map.h"

/// True when entry e is a mail entry that begins with the sent-mail divider.
/// Reads its first line through the map's log stream and leaves the stream
/// where it was, so a view reading on from there is not disturbed.
bool IsOwnSentMail(LogMap& map, int32_t e);
