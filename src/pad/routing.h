// Draft header routing: finds where a marked entry's reply is to be posted
// and writes the header part of its draft.
#pragma once
#include <cstdint>
#include <cstdio>

#include "logstore/log_map.h"
#include "pad/draft_context.h"

/// Routes entry i (the last written entry is `lastWritten`, -1 before the
/// first draft); gives the pad positioned after the header, or null.
FILE* RouteDraft(DraftContext& draft, LogMap& map, int32_t i, int32_t lastWritten);
/// What becomes of the reply prefixes a subject begins with.
enum class ReplyPrefix : uint8_t {
    Strip,  ///< removed: the templates write their own
    Keep,   ///< kept: the subject as the message has it
};

/// Fills the sender and subject fields from an entry's first line.
void ParseDraftHeader(DraftContext& draft, uint16_t kind, const char* line,
                      ReplyPrefix prefix = ReplyPrefix::Strip);
/// Fills the subject from a received mail's second line ("    題名：...").
void ParseMailSubject(DraftContext& draft, const char* line,
                      ReplyPrefix prefix = ReplyPrefix::Strip);

/// Where a message was read, as its draft finds it, for naming the message
/// outside a draft (a mail's Message-ID): the same place for every message
/// of one room, whatever was drafted before.
struct MessagePlace {
    char area[41];  ///< the forum's name; a PATIO's or HomeParty's owner ID (a
                    ///< PATIO without one: "PATIO " and its name); empty when
                    ///< the log does not say
    bool patio;     ///< a forum message read in a PATIO
    int8_t room;    ///< the conference room of a forum or PATIO message, else 0
};

/// What earlier PlaceOfMessage calls found, so that a pass over a whole log
/// in order walks back over no entry twice. Starts empty ({}).
struct PlaceWalks {
    DraftContext draft;  ///< the last forum or PATIO message placed (its `forum`), the owners seen
    int32_t homeParty;   ///< the last HomeParty message placed, 0 for none
    char homePartyOwner[9];  ///< its owner's ID
};

/// The place of forum, PATIO or HomeParty message i, as its draft would find
/// it; nothing is written and no conversion file is read.
MessagePlace PlaceOfMessage(PlaceWalks& walks, LogMap& map, int32_t i);
/// Removes reply prefixes ("RE:", "Re^2:", "RE*3:") from the start of `text`.
void StripReplyPrefix(char* text);
/// Removes trailing ASCII and full-width spaces.
void TrimTrailingBlanks(char* text);
