// The pad writer's one working record, emptied at the start of every run and
// kept across the drafts of it. Every text is zero-terminated and cut at its capacity.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/files.h"

/// What became of the drafts of a pad when it was last synced.
enum class PadSync : uint8_t {
    None,    ///< no drafts were synced since the writer last looked
    OnDisk,  ///< the drafts finished since the sync before are on the disk
    Lost,    ///< the sync failed: those drafts were cut off again (or are not known to be whole)
};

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
    int64_t padSyncedLength;     ///< bytes of the open pad known to be on the disk
    int32_t unsyncedDrafts;      ///< drafts finished in the open pad since it was last synced
    PadSync lastSync;            ///< what the last sync that had drafts to sync did with them
    const char* padProblem;      ///< why padName could not be opened or written, or null
    bool padFailed;              ///< a pad could not be written: no more drafts this run
    const char* logName;         ///< the log, which no pad may name; null when not known
    const char* mapName;         ///< its map file, which no pad may name; null when not known
    FILE* templates;             ///< the settings file opened again for its sections, or null
};

/// The draft context of the run.
extern DraftContext TheDraft;
