// Every message of a log as one mail of an mbox (mboxrd) on standard output,
// in UTF-8, so a mail reader shows the archive with its threads.
#pragma once

#include "logstore/log_map.h"

/// Writes the mbox of every forum, PATIO, mail, HomeParty and bulletin board
/// message of `map`. 0, or 1 after the message when standard output failed.
int WriteMbox(LogMap& map);
