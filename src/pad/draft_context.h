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
#include "text/encoding.h"

/// What became of the drafts of a pad when it was last synced.
enum class PadSync : uint8_t {
    None,    ///< no drafts were synced since the writer last looked
    OnDisk,  ///< the drafts finished since the sync before are on the disk
    Lost,    ///< the sync failed: those drafts were cut off again (or are not known to be whole)
};

/// The owner ID the log gave last, as of one PATIO or HomeParty move.
struct OwnerSeen {
    int32_t entry;  ///< the move entry looked at last, 0 for none yet
    char id[9];     ///< the last ID given at that move or an earlier one of its kind; empty: none
};

/// Where the last forum or PATIO draft of the run was, so that the place of a
/// later message there is known without walking back past that draft.
struct ForumPlace {
    int32_t entry;  ///< the entry that draft answered, 0 for none yet
    char area[41];  ///< its area: the forum's name, or the PATIO's as converted
    char owner[9];  ///< the PATIO's owner ID; empty for a forum
    bool patio;     ///< the place is a PATIO
    int8_t room;    ///< its conference room
};

struct DraftContext {
    char area[41];                 ///< forum, PATIO or HomeParty name, board, "MAIL" ...
    char senderName[41];           ///< the sender's handle from the header
    char senderId[9];              ///< the sender's member ID
    char moveTarget[9];            ///< owner ID of the PATIO or HomeParty entered last
    int8_t currentRoom;            ///< room of the last forum or PATIO draft, 0 for none
    int32_t messageNumber;         ///< number of the message answered
    char subject[41];              ///< its subject without reply prefixes
    int16_t closingCount;          ///< closings written since the context last changed
    char sectionName[40];          ///< the template section of the last opening
    char padWanted[FileNameSize];  ///< the pad file the area names, asked for last
    char padName[FileNameSize];    ///< the pad file opened (or tried) last: padWanted, or the
                                   ///< pad named with the encoding when padWanted holds drafts
                                   ///< in another
    FILE* pad;                     ///< the pad stream now open (appending, locked), or null
    int64_t padLength;             ///< bytes of the open pad before the draft being written
    int64_t padSyncedLength;       ///< bytes of the open pad known to be on the disk
    int32_t unsyncedDrafts;        ///< drafts finished in the open pad since it was last synced
    PadSync lastSync;              ///< what the last sync that had drafts to sync did with them
    const char* padProblem;        ///< why padName could not be opened or written, or null
    Encoding padEncoding;          ///< what the drafts are written in: the log's encoding
    EncodeState encoder;           ///< where the open pad's encoding stands after its last byte
    uint8_t padsWeighed;           ///< pads whose encoding this run has told (pad_file.cpp)
    bool padFailed;                ///< a pad could not be written: no more drafts this run
    const char* logName;           ///< the log, which no pad may name; null when not known
    const char* mapName;           ///< its map file, which no pad may name; null when not known
    FILE* templates;               ///< the settings file opened again for its sections, or null
    ForumPlace forum;              ///< the place of the last forum or PATIO draft
    OwnerSeen patioOwner;          ///< the PATIO owner the log gave last
    OwnerSeen homePartyOwner;      ///< the HomeParty owner the log gave last
    bool ownerUnknown;  ///< the PATIO or HomeParty entered last has no owner ID in the log
    bool needsHand;     ///< the draft being written holds the owner placeholder
};
