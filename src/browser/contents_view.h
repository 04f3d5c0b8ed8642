// The contents view: the text of one entry, a screen at a time.
#pragma once
#include <cstdint>

#include "browser/session.h"
#include "browser/views.h"

/// The contents view as a peer of the loop.
extern const ViewPeer ContentsPeer;

/// The commands only the contents view carries out.
Outcome ContentsUp(Browser& b);
Outcome ContentsDown(Browser& b);
Outcome ContentsPageUp(Browser& b);
Outcome ContentsPageDown(Browser& b);
Outcome ContentsNextEntry(Browser& b);
Outcome ContentsPrevEntry(Browser& b);
Outcome ContentsFirst(Browser& b);
Outcome ContentsLast(Browser& b);
Outcome ContentsReload(Browser& b);
/// Back to the title list, with the entry shown on its top row; leaving the
/// view a run began in ends the run.
Outcome ContentsLeave(Browser& b);

/// Shows entry e with its first line that holds the last pattern (with
/// `last`, its last such line) on the top row, as a search's match: a log
/// that a search moved into opens there.
Outcome ContentsAtMatch(Browser& b, int32_t e, bool last);
