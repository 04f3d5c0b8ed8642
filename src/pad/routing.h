// Draft header routing: finds where a marked entry's reply is to be posted
// and writes the header part of its draft.
#pragma once
#include <cstdint>
#include <cstdio>

#include "logstore/log_map.h"
#include "pad/draft_context.h"

/// Routes entry i (the last written entry is `lastWritten`, -1 before the
/// first draft); gives the pad positioned after the header, or null.
FILE* RouteDraft(DraftContext& draft, LogMap& map, int32_t i, int32_t lastWritten);
/// Fills the sender and subject fields from an entry's first line.
void ParseDraftHeader(DraftContext& draft, uint16_t kind, const char* line);
/// Removes reply prefixes ("RE:", "Re^2:", "RE*3:") from the start of `text`.
void StripReplyPrefix(char* text);
/// Removes trailing ASCII and full-width spaces.
void TrimTrailingBlanks(char* text);
