// Draft header routing.
//
// The log tells where a message was read only by what came before it: a
// forum message follows its room header, which follows the move into the
// forum; a HomeParty or PATIO message follows the move into it. RouteDraft
// walks back from the marked entry, but never into entries at or before the
// last draft written in this run: what lies there was already written into
// the pad, so only the parts of the context that changed since are written
// again (a new area, a new room header, a new move).
#include "pad/routing.h"

#include <cstring>

#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "analysis/recognisers.h"
#include "text/line_reader.h"
#include "text/text.h"
#include "pad/draft_context.h"
#include "pad/pad_file.h"
#include "pad/templates.h"
#include "settings/settings.h"

namespace {

/// Where the fields of a message's first line begin, for one header form.
struct HeaderFields {
    int idColumn;       ///< the sender's member ID (a word)
    int nameColumn;     ///< the sender's handle (a word), or -1 for none
    int subjectColumn;  ///< the subject, to the end of the line
};

// The text of `line` from `column` on; empty when the line ends before it.
const char* FieldAt(const char* line, int column) {
    return column >= 0 && static_cast<size_t>(column) <= strlen(line) ? line + column : "";
}

// Copies the word at `column` into `destination`, cut to `capacity` without
// splitting a double-byte character.
void CopyField(char* destination, size_t capacity, const char* line, int column) {
    char word[LineBufferSize];
    CopyWord(word, FieldAt(line, column));
    CopyText(destination, capacity, word);
}

// The subject from `column` to the end of the line, reply prefixes removed
// before it is cut to its field.
void CopySubject(const char* line, int column) {
    char text[LineBufferSize];
    CopyText(text, sizeof text, FieldAt(line, column));
    StripReplyPrefix(text);
    CopyText(TheDraft.subject, sizeof TheDraft.subject, text);
}

// Reads the first line of entry j.
void ReadFirstLine(LogMap& map, int32_t j, char* line) {
    SeekEntry(map, j);
    ReadLine(map.log, line);
}

// The work of one RouteDraft call: the pad it opened, if any.
struct Route {
    LogMap& map;     ///< the log map
    int32_t oldest;  ///< the first entry the scan may look at (after the last written one)
    FILE* pad;       ///< the pad OpenPad gave during this call, or null
};

// Opens the pad and writes `text` into it; a pad that cannot be opened skips
// the template (the message header step tries again).
void WriteIntoPad(Route& route, const char* text) {
    route.pad = OpenPad();
    if (route.pad != nullptr) ExpandTemplate(text, route.pad);
}

FILE* RouteMail(LogMap& map) {
    TheDraft.closingCount = 0;
    char line[LineBufferSize];
    ReadLine(map.log, line);
    CopySubject(line, 10);
    CopyText(TheDraft.area, sizeof TheDraft.area, "MAIL");
    FILE* pad = OpenPad();
    if (pad == nullptr) return nullptr;
    TheDraft.closingCount = 1;
    AppendText(TheDraft.area, sizeof TheDraft.area, ":");
    AppendText(TheDraft.area, sizeof TheDraft.area, TheDraft.senderId);
    ExpandTemplate(TheSettings.MailTemplate, pad);
    WriteOpening(TheDraft.area, 0, pad);
    return pad;
}

// A PATIO or HomeParty entered at the move of entry j.
void EnterOwnedArea(Route& route, int32_t j, const char* extension, const char* text) {
    TheDraft.closingCount = 0;
    FindMoveTarget(route.map, j);
    ConvertName(extension, TheDraft.moveTarget, TheDraft.area);
    WriteIntoPad(route, text);
}

// The room header of entry j, for a forum or PATIO message.
void EnterRoom(Route& route, int32_t j) {
    char line[LineBufferSize];
    char header[AreaNameSize] = "";
    SeekEntry(route.map, j);
    int16_t length = ReadLine(route.map.log, line);
    TheDraft.currentRoom =
        static_cast<int8_t>(MatchRoomHeader(line, length < 0 ? 0 : length, header));
    // Compared as the area field holds it, so a long name still counts as
    // the same area on the next draft.
    char name[sizeof TheDraft.area];
    CopyText(name, sizeof name, header);
    bool patio = StartsWith(name, "PATIO");
    int32_t move = j - 1;
    while (move >= route.oldest && KindOf(route.map, move) != EntryKind::ServiceMove &&
           KindOf(route.map, move) != EntryKind::Patio)
        --move;
    if (move >= route.oldest && strcmp(TheDraft.area, name) != 0) {
        CopyText(TheDraft.area, sizeof TheDraft.area, name);
        TheDraft.closingCount = 0;
        if (patio) {
            FindMoveTarget(route.map, move);
            ConvertName("PTO", TheDraft.moveTarget, TheDraft.area);
        }
        WriteIntoPad(route, patio ? TheSettings.PatioTemplate : TheSettings.AreaTemplate);
    }
    if (patio) return;
    if (route.pad == nullptr) route.pad = OpenPad();
    if (route.pad != nullptr) ExpandTemplate(TheSettings.RoomTemplate, route.pad);
}

// A move to another service: its command becomes the area.
FILE* EnterService(Route& route, int32_t j) {
    TheDraft.closingCount = 0;
    char line[LineBufferSize];
    ReadFirstLine(route.map, j, line);
    uint16_t command = LineBufferSize;
    ClassifyLine(line, &command);
    CopyText(TheDraft.area, sizeof TheDraft.area, command < LineBufferSize ? line + command : "");
    FILE* pad = OpenPad();
    if (pad == nullptr) return nullptr;
    ExpandTemplate(TheSettings.AreaTemplate, pad);
    ExpandTemplate(TheSettings.ShortTemplate, pad);
    return pad;
}

}  // namespace

FILE* RouteDraft(LogMap& map, int32_t i, int32_t lastWritten) {
    if (i == 0) return nullptr;
    const uint16_t kind = KindOf(map, i);
    char line[LineBufferSize];
    ReadFirstLine(map, i, line);
    ParseDraftHeader(kind, line);
    if (kind == EntryKind::MailMessage) return RouteMail(map);

    if (lastWritten >= 1 && KindOf(map, lastWritten) == kind && kind != EntryKind::ForumMessage &&
        kind != EntryKind::HomePartyMessage) {
        TheDraft.closingCount = 0;
        FILE* pad = OpenPad();
        if (pad != nullptr) ExpandTemplate(TheSettings.ShortTemplate, pad);
        return pad;
    }

    Route route{map, lastWritten + 1 > 1 ? lastWritten + 1 : 1, nullptr};
    uint16_t stop = kind;
    for (int32_t j = i; j >= route.oldest; --j) {
        stop = KindOf(map, j);
        if (stop == EntryKind::RoomHeader && kind == EntryKind::ForumMessage) {
            EnterRoom(route, j);
            break;
        }
        if (stop == EntryKind::HomeParty) {
            EnterOwnedArea(route, j, "HP", TheSettings.HomePartyTemplate);
            break;
        }
        if (stop == EntryKind::Patio) {
            EnterOwnedArea(route, j, "PTO", TheSettings.PatioTemplate);
            break;
        }
        if (stop == EntryKind::ServiceMove) return EnterService(route, j);
        if (stop == EntryKind::Login || stop == EntryKind::Logout || stop == EntryKind::Mail) break;
    }

    if (route.pad == nullptr) route.pad = OpenPad();
    if (route.pad == nullptr) return nullptr;
    if (kind == EntryKind::HomePartyMessage) {
        ExpandTemplate(TheSettings.HomePartyMessageTemplate, route.pad);
        WriteOpening(TheDraft.area, 0, route.pad);
    } else {
        ExpandTemplate(stop == EntryKind::Patio ? TheSettings.PatioMessageTemplate
                                                : TheSettings.MessageTemplate,
                       route.pad);
        WriteOpening(TheDraft.area, TheDraft.currentRoom, route.pad);
    }
    return route.pad;
}

void ParseDraftHeader(uint16_t kind, const char* line) {
    HeaderFields fields;
    switch (kind) {
        case EntryKind::MailMessage:
            CopyField(TheDraft.senderId, sizeof TheDraft.senderId, line, 22);
            CopyField(TheDraft.senderName, sizeof TheDraft.senderName, line, 4);
            TrimTrailingBlanks(TheDraft.senderName);
            return;
        case EntryKind::ForumMessage: {
            const char* slash = strchr(line, '/');
            bool shortForm = slash != nullptr && slash - line == 3;
            fields = shortForm ? HeaderFields{10, 20, 38} : HeaderFields{12, 22, 39};
            break;
        }
        case EntryKind::HomePartyMessage: fields = {23, 37, 37}; break;
        case EntryKind::BulletinMessage: fields = {6, -1, 30}; break;
        default: TrimTrailingBlanks(TheDraft.senderName); return;
    }
    TheDraft.messageNumber = ReadNumber(line);
    CopyField(TheDraft.senderId, sizeof TheDraft.senderId, line, fields.idColumn);
    CopyField(TheDraft.senderName, sizeof TheDraft.senderName, line, fields.nameColumn);
    CopySubject(line, fields.subjectColumn);
    TrimTrailingBlanks(TheDraft.senderName);
}

void StripReplyPrefix(char* text) {
    for (;;) {
        if ((text[0] != 'R' && text[0] != 'r') || (text[1] != 'E' && text[1] != 'e')) return;
        size_t k = 2;
        if (text[k] == '^' || text[k] == '*') {
            ++k;
            while (text[k] >= '0' && text[k] <= '9') ++k;
        }
        if (text[k] != ':') return;
        memmove(text, text + k + 1, strlen(text + k + 1) + 1);
    }
}

void TrimTrailingBlanks(char* text) {
    for (;;) {
        size_t last = 0, width = 0;
        for (size_t k = 0; text[k] != '\0'; k += width) {
            last = k;
            width = LeadByte(static_cast<uint8_t>(text[k])) && text[k + 1] != '\0' ? 2 : 1;
        }
        if (width == 1 && text[last] == ' ') {
            text[last] = '\0';
        } else if (width == 2 && static_cast<uint8_t>(text[last]) == FullWidthSpaceLead &&
                   static_cast<uint8_t>(text[last + 1]) == FullWidthSpaceTrail) {
            text[last] = '\0';
        } else {
            return;
        }
    }
}
