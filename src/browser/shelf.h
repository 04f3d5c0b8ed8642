// The shelf's records: one row per log, and what the browser asks of the
// program frame to open, close and look into a log.
//
// The browser shows the shelf and knows nothing of files: opening a log
// (its lock, its map brought up to date) and closing it again (its drafts,
// its map saved) are the frame's steps, the same steps a run of one log
// takes, handed down as a record of functions. One log is open at a time,
// in the run's one log map.
#pragma once
#include <cstdint>

#include "logstore/summary_file.h"
#include "text/search.h"

/// What is known of a row's log.
enum class LogState : uint8_t {
    Known,       ///< the summary holds
    InUse,       ///< another quv holds the log
    Unreadable,  ///< the log cannot be read or indexed: `why` says so
};

/// One log of the shelf.
struct ShelfRow {
    const char* path;    ///< the log as it was named or found
    LogState state;      ///< what is known of it
    const char* why;     ///< Unreadable: why, one short English clause, or empty
    int error;           ///< Unreadable: the errno behind it (after `why`), or 0
    LogSummary summary;  ///< Known: what the row shows
};

/// The frame's steps for one log of the shelf.
struct ShelfService {
    /// Opens the row's log into the run's log map: locks it and brings its
    /// map up to date. Gives the entry the title list starts at, or -1 when
    /// the log cannot be opened (the row then says why).
    int32_t (*open)(void* context, ShelfRow& row);
    /// Writes the open log's drafts, saves its map with `barEntry` as the
    /// entry to start at, and closes it; the row brought up to date.
    void (*close)(void* context, ShelfRow& row, int32_t barEntry);
    /// True when the row's log (not open) holds the pattern anywhere, read
    /// without its map; false too when it cannot be read (the row says why).
    bool (*holds)(void* context, ShelfRow& row, const Pattern& pattern);
    void* context;  ///< passed to each
};

/// The logs of a shelf, in name order.
struct Shelf {
    ShelfRow* rows;        ///< the rows
    int32_t count;         ///< how many
    ShelfService service;  ///< the frame's steps
};
