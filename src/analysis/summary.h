// A log's summary, as the shelf shows it: the counts its map holds and the
// first and last date its messages carry.
#pragma once

#include "logstore/log_map.h"
#include "logstore/summary_file.h"

/// Message entries looked at from each end of the log for a date: a log
/// whose messages carry none with a year (bulletin lines give only a month
/// and a day) costs no more than that.
constexpr uint32_t DateSearchMessages = 1000;

/// Counts the map's entries, messages, unread messages and marked entries,
/// and takes the first and the last date that the messages' headers give
/// with a year. Moves the log stream.
void SummariseLog(LogMap& map, LogSummary* summary);
