// The reply-mark command of both views.
#pragma once
#include <cstdint>

#include "logstore/log_map.h"

/// Toggles the reply mark of entry e when it is a message that can be
/// answered; on any other entry (the user's own sent mail too), or a row
/// without one, only beeps.
void ToggleReplyMark(LogMap& map, int32_t e);
