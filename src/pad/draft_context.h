// The pad writer's working record for one run: WritePads makes it empty
// (texts empty, numbers 0, no room, no streams) before the first draft and
// hands it by reference to the routing, the templates and the pad files, which
// carry the area, the sender fields, the open pad and the template stream in
// it from one draft to the next. Every text is zero-terminated and cut at its
// capacity. The routing keeps its own current room here rather than reading
// the classifier's, which the analysis leaves wherever the log ended.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/files.h"

struct DraftContext {
    char area[41];               ///< forum, PATIO or HomeParty name, "MAIL" ..., or a move command
    char senderName[41];         ///< the sender's handle from the header
    char senderId[9];            ///< the sender's member ID
    char moveTarget[9];          ///< member ID typed at the last PATIO or HomeParty move
    int8_t currentRoom;          ///< room of the last room header routed, 0 for none
    int32_t messageNumber;       ///< number of the message answered
    char subject[41];            ///< its subject without reply prefixes
    int16_t closingCount;        ///< closings written since the context last changed
    char sectionName[40];        ///< the template section of the last opening
    char padName[FileNameSize];  ///< the pad file opened (or tried) last
    FILE* pad;                   ///< the pad stream now open (appending, locked), or null
    int64_t padLength;           ///< bytes of the open pad before the draft being written
    const char* padProblem;      ///< why padName could not be opened or written, or null
    bool padFailed;              ///< a pad could not be written: no more drafts this run
    const char* logName;         ///< the log, which no pad may name; null when not known
    const char* mapName;         ///< its map file, which no pad may name; null when not known
    FILE* templates;             ///< the settings file opened again for its sections, or null
};
