// Pad file naming and the conversion files.
#pragma once
#include <cstdio>

#include "logstore/log_map.h"

/// The pad stream for the current area, opened for appending (a final 0x1A
/// is overwritten), or null. Reuses the open stream while the name stays.
FILE* OpenPad();
/// Finds the member ID typed at the move of entry j into moveTarget; area
/// becomes moveTarget.
void FindMoveTarget(LogMap& map, int32_t j);
/// Looks `key` up in the conversion file with `extension` and copies its name
/// into `destination` (DraftContext::area). 0, or -1 with its message.
int ConvertName(const char* extension, const char* key, char* destination);
