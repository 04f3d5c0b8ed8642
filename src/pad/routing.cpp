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
#include "analysis/entry_kind.h"
#include "analysis/recognisers.h"
#include "text/line_reader.h"
#include "text/sjis.h"
#include "text/text.h"
#include "pad/draft_context.h"
#include "pad/pad_file.h"
#include "pad/templates.h"
#include "settings/settings.h"

namespace {

/// Where the fields of a message's first line stand, for one header form.
struct HeaderFields {
    int idColumn;       ///< the sender's member ID (a word)
    bool named;         ///< a handle follows the member ID
    int subjectColumn;  ///< where the subject begins when no handle comes before it, or -1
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

// The bytes of the character at `at`: 2 for a double-byte character, 1 for a
// single byte, 0 at the end of the line or where a character is broken (a
// lead byte without its second byte, a control byte).
size_t CharacterWidth(const char* at) {
    auto byte = static_cast<uint8_t>(at[0]);
    if (LeadByte(byte)) {
        auto second = static_cast<uint8_t>(at[1]);
        return second >= 0x40 && (ByteClass[second] & TrailByteClass) != 0 ? 2 : 0;
    }
    return byte >= 0x20 || byte == '\t' ? 1 : 0;
}

bool FullWidthSpaceAt(const char* at) { return StartsWith(at, FullWidthSpace); }

// The subject from `at` (a character's first byte) to the end of the line, or
// to a broken character, reply prefixes removed before it is cut to its field.
void CopySubject(DraftContext& draft, const char* at) {
    char text[LineBufferSize];
    size_t n = 0;
    for (size_t width; n < LineWidth && (width = CharacterWidth(at + n)) > 0;) n += width;
    CopyText(text, n + 1 < sizeof text ? n + 1 : sizeof text, at);
    StripReplyPrefix(text);
    CopyText(draft.subject, sizeof draft.subject, text);
}

// The first character of `line` that begins at or after `column`, or its end.
const char* CharacterAt(const char* line, int column) {
    size_t at = 0;
    for (size_t width; at < static_cast<size_t>(column) && (width = CharacterWidth(line + at)) > 0;)
        at += width;
    return at < static_cast<size_t>(column) ? line + strlen(line) : line + at;
}

// Fills senderName and subject from the fields after the member ID. The
// handle is padded with full-width spaces to the width of its field, but a
// handle that does not fit, or one of half-width letters, shifts the subject:
// so the handle runs from the first byte after the ID's blanks to the first
// blank or pair of full-width spaces, and the subject begins after its
// padding and the blanks that follow. Blanks up to the subject's usual
// column leave the handle empty. Columns are walked a character at a time,
// so neither field begins or ends inside a double-byte character.
void CopyNameAndSubject(DraftContext& draft, const char* line, const HeaderFields& fields) {
    const char* start = CharacterAt(line, fields.idColumn + MemberIdLength);
    while (*start == ' ') ++start;
    if (!fields.named || (fields.subjectColumn >= 0 && start - line >= fields.subjectColumn)) {
        draft.senderName[0] = '\0';
        CopySubject(draft, CharacterAt(line, fields.subjectColumn));
        return;
    }
    const char* end = start;
    for (size_t width; (width = CharacterWidth(end)) > 0; end += width)
        if (*end == ' ' || *end == '\t' || (FullWidthSpaceAt(end) && FullWidthSpaceAt(end + 2)))
            break;
    char name[LineBufferSize];
    CopyText(name, static_cast<size_t>(end - start) + 1, start);
    CopyText(draft.senderName, sizeof draft.senderName, name);
    while (FullWidthSpaceAt(end)) end += 2;
    while (*end == ' ') ++end;
    CopySubject(draft, end);
}

// Reads the first line of entry j.
void ReadFirstLine(LogMap& map, int32_t j, char* line) {
    SeekEntry(map, j);
    ReadLine(map.log, line);
}

// The work of one RouteDraft call: the pad it opened, if any.
struct Route {
    DraftContext& draft;  ///< the draft context of the run
    LogMap& map;          ///< the log map
    int32_t oldest;       ///< the first entry the scan may look at (after the last written one)
    FILE* pad;            ///< the pad OpenPad gave during this call, or null
};

// Opens the pad and writes `text` into it; a pad that cannot be opened skips
// the template (the message header step tries again).
void WriteIntoPad(Route& route, const char* text) {
    route.pad = OpenPad(route.draft);
    if (route.pad != nullptr) ExpandTemplate(route.draft, text, route.pad);
}

FILE* RouteMail(DraftContext& draft, LogMap& map) {
    draft.closingCount = 0;
    char line[LineBufferSize];
    ReadLine(map.log, line);
    CopySubject(draft, FieldAt(line, 10));
    CopyText(draft.area, sizeof draft.area, "MAIL");
    FILE* pad = OpenPad(draft);
    if (pad == nullptr) return nullptr;
    draft.closingCount = 1;
    AppendText(draft.area, sizeof draft.area, ":");
    AppendText(draft.area, sizeof draft.area, draft.senderId);
    ExpandTemplate(draft, TheSettings.MailTemplate, pad);
    WriteOpening(draft, draft.area, 0, pad);
    return pad;
}

// A PATIO or HomeParty entered at the move of entry j.
void EnterOwnedArea(Route& route, int32_t j, const char* extension, const char* text) {
    DraftContext& draft = route.draft;
    draft.closingCount = 0;
    FindMoveTarget(draft, route.map, j);
    ConvertName(extension, draft.moveTarget, draft.area);
    WriteIntoPad(route, text);
}

// The room header of entry j, for a forum or PATIO message.
void EnterRoom(Route& route, int32_t j) {
    DraftContext& draft = route.draft;
    char line[LineBufferSize];
    char header[AreaNameSize] = "";
    SeekEntry(route.map, j);
    int16_t length = ReadLine(route.map.log, line);
    draft.currentRoom = static_cast<int8_t>(MatchRoomHeader(line, length < 0 ? 0 : length, header));
    // Compared as the area field holds it, so a long name still counts as
    // the same area on the next draft.
    char name[sizeof draft.area];
    CopyText(name, sizeof name, header);
    bool patio = StartsWith(name, "PATIO");
    int32_t move = j - 1;
    while (move >= route.oldest && KindOf(route.map, move) != EntryKind::ServiceMove &&
           KindOf(route.map, move) != EntryKind::Patio)
        --move;
    if (move >= route.oldest && strcmp(draft.area, name) != 0) {
        CopyText(draft.area, sizeof draft.area, name);
        draft.closingCount = 0;
        if (patio) {
            FindMoveTarget(draft, route.map, move);
            ConvertName("PTO", draft.moveTarget, draft.area);
        }
        WriteIntoPad(route, patio ? TheSettings.PatioTemplate : TheSettings.AreaTemplate);
    }
    if (patio) return;
    if (route.pad == nullptr) route.pad = OpenPad(draft);
    if (route.pad != nullptr) ExpandTemplate(draft, TheSettings.RoomTemplate, route.pad);
}

// A move to another service: its command becomes the area.
FILE* EnterService(Route& route, int32_t j) {
    DraftContext& draft = route.draft;
    draft.closingCount = 0;
    char line[LineBufferSize];
    ReadFirstLine(route.map, j, line);
    uint16_t command = LineBufferSize;
    ClassifyLine(line, &command);
    CopyText(draft.area, sizeof draft.area, command < LineBufferSize ? line + command : "");
    FILE* pad = OpenPad(draft);
    if (pad == nullptr) return nullptr;
    ExpandTemplate(draft, TheSettings.AreaTemplate, pad);
    ExpandTemplate(draft, TheSettings.ShortTemplate, pad);
    return pad;
}

}  // namespace

FILE* RouteDraft(DraftContext& draft, LogMap& map, int32_t i, int32_t lastWritten) {
    if (i == 0) return nullptr;
    const uint16_t kind = KindOf(map, i);
    char line[LineBufferSize];
    ReadFirstLine(map, i, line);
    ParseDraftHeader(draft, kind, line);
    if (kind == EntryKind::MailMessage) return RouteMail(draft, map);

    if (lastWritten >= 1 && KindOf(map, lastWritten) == kind && kind != EntryKind::ForumMessage &&
        kind != EntryKind::HomePartyMessage) {
        draft.closingCount = 0;
        FILE* pad = OpenPad(draft);
        if (pad != nullptr) ExpandTemplate(draft, TheSettings.ShortTemplate, pad);
        return pad;
    }

    Route route{draft, map, lastWritten + 1 > 1 ? lastWritten + 1 : 1, nullptr};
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

    if (route.pad == nullptr) route.pad = OpenPad(draft);
    if (route.pad == nullptr) return nullptr;
    if (kind == EntryKind::HomePartyMessage) {
        ExpandTemplate(draft, TheSettings.HomePartyMessageTemplate, route.pad);
        WriteOpening(draft, draft.area, 0, route.pad);
    } else {
        ExpandTemplate(draft,
                       stop == EntryKind::Patio ? TheSettings.PatioMessageTemplate
                                                : TheSettings.MessageTemplate,
                       route.pad);
        WriteOpening(draft, draft.area, draft.currentRoom, route.pad);
    }
    return route.pad;
}

void ParseDraftHeader(DraftContext& draft, uint16_t kind, const char* line) {
    HeaderFields fields;
    switch (kind) {
        case EntryKind::MailMessage:
            CopyField(draft.senderId, sizeof draft.senderId, line, 22);
            CopyField(draft.senderName, sizeof draft.senderName, line, 4);
            TrimTrailingBlanks(draft.senderName);
            return;
        case EntryKind::ForumMessage: {
            const char* slash = strchr(line, '/');
            bool shortForm = slash != nullptr && slash - line == 3;
            fields = shortForm ? HeaderFields{10, true, 38} : HeaderFields{12, true, 39};
            break;
        }
        case EntryKind::HomePartyMessage: fields = {23, true, -1}; break;
        case EntryKind::BulletinMessage: fields = {6, false, 30}; break;
        default: TrimTrailingBlanks(draft.senderName); return;
    }
    draft.messageNumber = ReadNumber(line);
    CopyField(draft.senderId, sizeof draft.senderId, line, fields.idColumn);
    CopyNameAndSubject(draft, line, fields);
    TrimTrailingBlanks(draft.senderName);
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
