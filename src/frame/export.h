// Text out of quv for scripts: the title list's rows and the text of chosen
// entries on standard output, in the locale's character set with LF line
// ends, from a map brought up to date as a start would bring it.
#pragma once
#include <cstdint>

#include "logstore/log_map.h"

/// Writes one line per entry but the end-of-log row: its number, a tab and
/// its row as the title list shows it, trailing blanks removed. 0, or 1
/// after the message when standard output failed.
int PrintTitleList(LogMap& map);

/// Writes the text of the entries `entries` names ("3", "3-7", "3,5-7,10")
/// one after the other. 0; or 1 after the message when the list is not one,
/// names an entry the log does not have (the message gives the log's count),
/// or standard output failed. Nothing is written unless every entry exists.
int PrintEntries(LogMap& map, const char* logName, const char* entries);

/// Reports a failed write to standard output (errno `error`); a reader that
/// has gone (a closed pipe) is no news and is not reported. Gives 1.
int StandardOutputFailed(int error);
