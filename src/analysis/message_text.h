// The text of a message as a reply quotes it and a mail carries it: the
// entry's text (logstore/entry_text.h) up to where the user's session after
// the message begins, the first prompt line after its first line.
//
// A bare full-width prompt is also how a Japanese quote shows an empty quoted
// line, so such lines count as the prompt only when nothing else follows them
// before a prompt line or the end of the entry: they are held back until a
// line of the message follows, and dropped when none does.
#pragma once
#include <cstdint>

#include "logstore/entry_text.h"
#include "logstore/log_map.h"
#include "text/line_reader.h"

/// Where a reading of one message's text stands.
struct MessageReader {
    EntryReader entry;           ///< the entry's text
    bool lineStart;              ///< the next piece of the entry begins a line
    uint32_t lines;              ///< lines of the entry begun
    int32_t held;                ///< bare prompt lines held back, still to be given
    bool done;                   ///< the session after the message has begun
    bool stashed;                ///< `stash` holds a piece read while prompts were held
    bool stashEnded;             ///< it ends its line
    int16_t stashLength;         ///< its length
    char stash[LineBufferSize];  ///< the piece
};

/// Begins reading message e (0 to count - 1) from its first line.
void StartMessageText(MessageReader& reader, LogMap& map, int32_t e);
/// The next piece of the message, as NextEntryPiece gives pieces; -1 once
/// its text has ended.
int16_t NextMessagePiece(MessageReader& reader, char* piece, bool& ended);
