// Jumps: the entries the jump commands look for, the back ring that takes the
// user back to where a jump began, and the last search, shared by both views.
//
// Every finder reads the log map's kinds and flags or streams the log; none
// moves a view, so a view that gets "none" (-1) leaves everything as it was.
// Entry numbers are 32-bit here and cut to the log map's 16 bits where the
// map is asked.
#pragma once
#include <cstdint>

#include "logstore/log_map.h"
#include "text/search.h"

/// Positions the back ring holds; the oldest is dropped beyond them.
constexpr int32_t BackDepth = 32;

/// Where a view was: enough to lay it out again.
struct BrowsePosition {
    bool contents;     ///< true: the contents view; false: the title list
    int32_t entry;     ///< contents: the entry shown; list: the entry under the bar
    int64_t topLine;   ///< contents: the line on the top row
    int32_t topEntry;  ///< list: the entry on the top row
    int16_t barRow;    ///< list: the row of the bar
    int16_t outline;   ///< list: outline mode
};

/// What the views share between jumps.
struct JumpState {
    BrowsePosition back[BackDepth];      ///< the ring of positions jumps began at
    int32_t backCount;                   ///< positions in the ring
    int32_t backNewest;                  ///< slot of the newest position
    char lastText[PatternCapacity + 1];  ///< the last pattern as typed, CP932
    Pattern pattern;                     ///< the last pattern, folded; length 0 for none
    bool forward;                        ///< the last search went towards the end
    bool listPending;                    ///< the contents view asks the list to go to `pending`
    BrowsePosition pending;              ///< that position
};

/// The jump state of the run.
extern JumpState Jumps;

/// Forgets the back ring, the pending position and the last pattern.
void ResetJumps();
/// Remembers where a jump begins.
void PushBack(const BrowsePosition& position);
/// The newest remembered position, taken out of the ring; false when it is empty.
bool PopBack(BrowsePosition* position);

/// Reads a pattern on the bottom row ("/" forward, "?" backward) and makes it
/// the last search; false when the user cancelled or gave nothing.
bool AskPattern(bool forward);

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
