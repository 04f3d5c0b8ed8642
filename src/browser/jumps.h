// Jumps: the entries the jump commands look for, the back ring that takes the
// user back to where a jump began, and the last search, shared by both views.
//
// Every finder reads the log map's kinds and flags or streams the log; none
// moves a view, so a view that gets "none" (-1) leaves everything as it was.
// Entry numbers are 32-bit, as the log map's are.
#pragma once
#include <cstdint>

#include "browser/session.h"
#include "logstore/log_map.h"
#include "text/search.h"

/// Forgets the back ring and the last search.
void ResetJumps(JumpState& jumps);
/// Forgets the back ring only: its positions are in a log no longer open.
void ForgetBack(JumpState& jumps);
/// Remembers where a jump begins.
void PushBack(JumpState& jumps, const BrowsePosition& position);
/// The newest remembered position, taken out of the ring; false when it is empty.
bool PopBack(JumpState& jumps, BrowsePosition* position);
/// Makes `text` (CP932) the last search, towards the end when `forward`.
void SetSearch(JumpState& jumps, const char* text, bool forward);

/// True for the entries that are messages: forum, mail, HomeParty, bulletin board.
bool IsMessage(const LogMap& map, int32_t e);
/// The first message after e that is not read; -1 for none.
int32_t NextUnread(const LogMap& map, int32_t e);
/// The nearest entry after (step 1) or before (step -1) e with a reply, "!"
/// or "@" mark; -1 for none.
int32_t NextMarked(const LogMap& map, int32_t e, int32_t step);
/// The entry holding the pattern nearest after (forward) or before e; -1 for none.
int32_t FindEntry(LogMap& map, const Pattern& pattern, int32_t e, bool forward);
/// The entry whose text holds byte `position` of the log (0 to count - 1).
int32_t EntryAt(const LogMap& map, uint32_t position);
/// The message that forum message e comments on; -1 for none.
int32_t CommentTarget(LogMap& map, int32_t e);
/// The first message after forum message e that comments on it; -1 for none.
int32_t NextReply(LogMap& map, int32_t e);
