// Pad file naming and the conversion files.
#pragma once
#include <cstdio>
#include <cstring>

#include "logstore/log_map.h"
#include "pad/draft_context.h"

/// The pad stream for the current area, opened for appending under a lock (a
/// final 0x1A is removed), or null with padProblem set. Reuses the open
/// stream while the name stays; another name closes it first (ClosePad).
FILE* OpenPad(DraftContext& draft);
/// Syncs the open pad: the drafts finished in it are on the disk (lastSync
/// OnDisk), or, when the sync fails, cut off again (lastSync Lost), the pad
/// closed and the failure reported. True when synced.
bool SyncPad(DraftContext& draft);
/// Syncs (SyncPad) and closes the open pad, if any.
void ClosePad(DraftContext& draft);
/// Writes the Shift-JIS text [text, text + n) into `pad` in the drafts'
/// encoding (padEncoding); a character that the end of the text cuts is
/// finished by the next text or by FinishDraft.
void WritePadText(DraftContext& draft, FILE* pad, const char* text, size_t n);
/// WritePadText of a zero-terminated text.
inline void WritePadText(DraftContext& draft, FILE* pad, const char* text) {
    WritePadText(draft, pad, text, strlen(text));
}
/// Ends the draft just written into the open pad: true when it reached the
/// file whole. Otherwise it is cut off again, the failure reported and the
/// pad closed (the drafts before it synced).
bool FinishDraft(DraftContext& draft);
/// Cuts the unfinished draft off the open pad again; the pad stays open.
void DropDraft(DraftContext& draft);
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
