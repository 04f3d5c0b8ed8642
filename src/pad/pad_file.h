// Pad file naming and the conversion files.
#pragma once
#include <cstdio>

#include "logstore/log_map.h"
#include "pad/draft_context.h"

/// The pad stream for the current area, opened for appending under a lock (a
/// final 0x1A is removed), or null with padProblem set. Reuses the open
/// stream while the name stays; another name closes it first (ClosePad).
FILE* OpenPad(DraftContext& draft);
/// Syncs and closes the open pad, if any; a failure is reported (ReportPadFailure).
void ClosePad(DraftContext& draft);
/// Ends the draft just written into the open pad: true when it reached the
/// file whole. Otherwise it is cut off again, the pad is closed and the
/// failure reported.
bool FinishDraft(DraftContext& draft);
/// Prints the pad message for padName and the reason (padProblem) on
/// standard error, and sets padFailed.
void ReportPadFailure(DraftContext& draft);
/// Finds the member ID typed at the move of entry j into moveTarget, or the
/// last one the log gave at an earlier move of its kind (PATIO or HomeParty);
/// with none, moveTarget is empty and ownerUnknown set. area becomes moveTarget.
void FindMoveTarget(DraftContext& draft, LogMap& map, int32_t j);
/// Looks `key` up in the conversion file with `extension` and copies its name
/// into `destination` (as large as DraftContext::area). 0, or -1 with its message.
int ConvertName(const char* extension, const char* key, char* destination);
