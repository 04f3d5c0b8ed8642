// The text of one entry as it leaves quv: its whole lines, as the log holds
// them, cleaned as the line reader cleans every line (a backspace takes the
// byte before it, a tab stays, other control bytes vanish).
//
// The line reader gives a long line in pieces of at most 80 bytes, never
// cutting a double-byte character, and says which piece ends its line, so a
// reader here holds one piece at a time and entries and lines of any length
// pass. Everything that takes an entry's text out of quv reads it here: the
// browser's pipe, save and copy, the printed entries, the mail of --mbox,
// and the quote of a reply draft (through the message text, analysis).
#pragma once
#include <cstdint>
#include <cstdio>

#include "logstore/log_map.h"
#include "platform/charset.h"

/// Where a reading of one entry's text stands.
struct EntryReader {
    FILE* log;          ///< the map's log stream, positioned at the next piece
    uint32_t position;  ///< where the next piece begins in the log
    uint32_t end;       ///< where the entry ends
    bool cut;           ///< the log ended before the entry did (it is shorter than its map)
};

/// Begins reading entry e (0 to count - 1; entry count has no text) from its
/// first line; the log stream is moved there.
void StartEntryText(EntryReader& reader, LogMap& map, int32_t e);
/// The next piece of the entry into `piece` (LineBufferSize bytes): its
/// length, with `ended` true when it ends its line (the last piece of the
/// entry always does); -1 at the entry's end.
int16_t NextEntryPiece(EntryReader& reader, char* piece, bool& ended);

/// What was written of a text.
struct TextWritten {
    int64_t lines;  ///< lines written
    int64_t bytes;  ///< bytes written, in the set written
    int error;      ///< 0, or the errno of the write that failed
};

/// Writes entry e's text into `out` through `text`, every line ended by LF.
/// Stops at the first failed write; a flush is the caller's.
TextWritten WriteEntryText(LogMap& map, int32_t e, TextConverter& text, FILE* out);
