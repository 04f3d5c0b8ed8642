// The status row: on request, the window's last row says where the user is.
//
// It is off at start and its state is not stored. In a run of a shelf it
// names the log too: on the shelf the one under the bar, in a log's views
// the log open. A log's views name its encoding when it is not Shift-JIS or
// was given (--encoding). While it is on, the views
// use one row less than the window, exactly as if the window were that much
// smaller; the views describe their state after every step and the row is
// composed from that. A window of one row has no room for it.
#pragma once
#include <cstdint>

#include "browser/session.h"
#include "logstore/log_map.h"

/// What a view tells the status row after a step.
struct StatusInfo {
    ViewId view;        ///< the view described
    int32_t entry;      ///< the entry under the bar or shown (shelf: the log); -1 for an empty row
    int32_t count;      ///< entries of the log map (shelf: logs)
    uint16_t kind;      ///< the entry's kind
    uint32_t flags;     ///< the entry's flag bits
    bool outline;       ///< title list: only headings are listed
    int64_t firstLine;  ///< contents view: the top row's line, from 1
    int64_t lastLine;   ///< contents view: the last line on the screen, from 1
    int64_t length;     ///< contents view: the entry's lines; -1 until known
    bool atEnd;         ///< contents view: the entry's end is on the screen
    const char* log;    ///< the log's name, CP932, in a run of a shelf; null in a run of one log
    const char* encoding;  ///< the log's encoding as --encoding names it; null: not shown
};

/// The encoding the status row names for `map`'s log: null for a Shift-JIS
/// log that the user did not name so.
const char* ShownEncoding(const LogMap& map);

/// Composes the status row's text for `info` into `text` of 81 bytes.
void ComposeStatus(const StatusInfo& info, char* text);
/// Shows the status row for `info` when it is `on` (the browser keeps the
/// switch) and the views leave the window's last row to it.
void ShowStatus(bool on, const StatusInfo& info);
