// Draft header routing.
//
// The log tells where a message was read only by what came before it: a
// forum message follows its room header (or a banner, or a list of numbers),
// which follows the move into the forum; a HomeParty or PATIO message
// follows the move into it; a bulletin follows the move to its board.
// RouteDraft walks back from the marked entry. What lies at or before the
// last draft written in this run was already written into the pad, so only
// the parts of the context that changed since are written again (a new
// area, a new room, a new move). A forum or PATIO message names its room on
// its own second line, and its place is found even when the walk must pass
// the last draft (a board or mail draft came between): it stops at the last
// forum draft, whose place it then shares, so no entry is walked twice.
#include "pad/routing.h"

#include <cstring>

#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "analysis/recognisers.h"
#include "analysis/rooms.h"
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
void CopySubject(DraftContext& draft, const char* at, ReplyPrefix prefix) {
    char text[LineBufferSize];
    size_t n = 0;
    for (size_t width; n < LineWidth && (width = CharacterWidth(at + n)) > 0;) n += width;
    CopyText(text, n + 1 < sizeof text ? n + 1 : sizeof text, at);
    if (prefix == ReplyPrefix::Strip) StripReplyPrefix(text);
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
void CopyNameAndSubject(DraftContext& draft, const char* line, const HeaderFields& fields,
                        ReplyPrefix prefix) {
    const char* start = CharacterAt(line, fields.idColumn + MemberIdLength);
    while (*start == ' ') ++start;
    if (!fields.named || (fields.subjectColumn >= 0 && start - line >= fields.subjectColumn)) {
        draft.senderName[0] = '\0';
        CopySubject(draft, CharacterAt(line, fields.subjectColumn), prefix);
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
    CopySubject(draft, end, prefix);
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
    ParseMailSubject(draft, line);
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
    if (draft.moveTarget[0] != '\0') ConvertName(extension, draft.moveTarget, draft.area);
    WriteIntoPad(route, text);
}

// The text of the command on entry j's first line (empty without a prompt)
// into `command`, and its first word after the command word, the place a
// move goes to (FMUSIC of GO FMUSIC), into `target`.
void ReadCommand(LogMap& map, int32_t j, char* command, char* target) {
    char line[LineBufferSize];
    ReadFirstLine(map, j, line);
    uint16_t prompt = MatchPrompt(line);
    CopyText(command, LineBufferSize, prompt != 0 && prompt != WelcomeCode ? line + prompt : "");
    const char* space = strchr(command, ' ');
    CopyWordBounded(target, sizeof DraftContext::area, space != nullptr ? space + 1 : "");
}

// A move to another service: the place it goes to becomes the area.
FILE* EnterService(Route& route, int32_t j) {
    DraftContext& draft = route.draft;
    draft.closingCount = 0;
    char command[LineBufferSize];
    ReadCommand(route.map, j, command, draft.area);
    FILE* pad = OpenPad(draft);
    if (pad == nullptr) return nullptr;
    ExpandTemplate(draft, TheSettings.AreaTemplate, pad);
    ExpandTemplate(draft, TheSettings.ShortTemplate, pad);
    return pad;
}

// The room the MES or RX command on `line` chooses by its number, 0 for
// none: what the analysis's room tracking makes of it, on a selection of its own.
int8_t RoomChosenBy(const char* line) {
    RoomCommand command;
    ClassifyLine(line, nullptr, &command);
    if (command.choice != RoomChoice::ByNumber && command.choice != RoomChoice::ByNumberOrAll)
        return 0;
    RoomSelection rooms{};
    TrackRooms(rooms, command);
    return rooms.currentRoom;
}

// The room number that a forum or PATIO message's second line begins with,
// "(05)" or "( 5)"; 0 when it names none. The log stands at that line.
int8_t RoomOfMessage(LogMap& map) {
    char line[LineBufferSize];
    if (ReadLine(map.log, line) < 0) return 0;
    int16_t room = RoomOfSecondLine(line);
    return room >= 1 && room <= RoomCount ? static_cast<int8_t>(room) : 0;
}

/// What the walk back from a forum or PATIO message found.
struct ForumWalk {
    int32_t header;           ///< its room header, 0 for none
    int32_t move;             ///< the move into its forum or PATIO, 0 for none
    bool inherited;           ///< the walk reached the last forum draft: the place is that one's
    int8_t room;              ///< the room of the nearest room header or room command, or 0
    char name[AreaNameSize];  ///< the room header's area name
};

// Walks back from message i to its room header, or to the move into its
// forum or PATIO, noting the nearest room a header or a room command (MES 5)
// gives. The walk ends at the entry of the last forum draft, whose place is
// then this one's too, so no entry is walked twice in a run.
ForumWalk WalkToForum(const DraftContext& draft, LogMap& map, int32_t i) {
    ForumWalk walk{};
    int32_t j = i - 1;
    for (; j >= 1; --j) {
        uint16_t kind = KindOf(map, j);
        if (j == draft.forum.entry) {
            walk.inherited = true;
            return walk;
        }
        if (kind == EntryKind::ConferenceRoom && walk.room == 0) {
            char line[LineBufferSize];
            ReadFirstLine(map, j, line);
            walk.room = RoomChosenBy(line);
        } else if (kind == EntryKind::RoomHeader) {
            char line[LineBufferSize];
            SeekEntry(map, j);
            int16_t length = ReadLine(map.log, line);
            int8_t room =
                static_cast<int8_t>(MatchRoomHeader(line, length < 0 ? 0 : length, walk.name));
            if (walk.room == 0) walk.room = room;
            walk.header = j;
            break;
        } else if (kind == EntryKind::ServiceMove || kind == EntryKind::Patio) {
            walk.move = j;
            return walk;
        } else if (kind == EntryKind::Login || kind == EntryKind::Logout ||
                   kind == EntryKind::Mail || kind == EntryKind::HomeParty) {
            return walk;
        }
    }
    // Behind the room header: the move that brought the user there.
    for (--j; j >= 1; --j) {
        uint16_t kind = KindOf(map, j);
        if (j == draft.forum.entry) {
            walk.inherited = true;
            break;
        }
        if (kind == EntryKind::ServiceMove || kind == EntryKind::Patio) {
            walk.move = j;
            break;
        }
    }
    return walk;
}

/// Where a forum or PATIO message was read.
struct ForumPlaceFound {
    bool known;     ///< the log names the place
    bool patio;     ///< it is a PATIO
    bool enter;     ///< the draft must enter it (the area template)
    char area[41];  ///< the area: the forum's name, or the PATIO's as converted
    char owner[9];  ///< the PATIO's owner ID
};

// The place of the walk, and whether the draft enters it. A move since the
// last draft enters a PATIO always (the log names a PATIO by its owner, and
// its room header by a title) and a forum whose name differs from the area;
// a place that differs from the area without such a move is entered too,
// unless no draft of the run has named a place yet.
ForumPlaceFound PlaceOfWalk(Route& route, const ForumWalk& walk) {
    DraftContext& draft = route.draft;
    ForumPlaceFound place{};
    char before[sizeof draft.area];
    CopyText(before, sizeof before, draft.area);
    place.patio = walk.header != 0
                      ? StartsWith(walk.name, "PATIO")
                      : walk.move != 0 && KindOf(route.map, walk.move) == EntryKind::Patio;
    if (walk.inherited && (walk.header == 0 || place.patio)) {
        // Nothing of its own since the last forum draft: that draft's place.
        place.known = true;
        place.patio = draft.forum.patio;
        CopyText(place.area, sizeof place.area, draft.forum.area);
        CopyText(place.owner, sizeof place.owner, draft.forum.owner);
    } else if (place.patio && walk.move != 0) {
        FindMoveTarget(draft, route.map, walk.move);
        if (draft.moveTarget[0] != '\0') ConvertName("PTO", draft.moveTarget, draft.area);
        place.known = true;
        CopyText(place.area, sizeof place.area, draft.area);
        CopyText(place.owner, sizeof place.owner, draft.moveTarget);
        CopyText(draft.area, sizeof draft.area, before);
    } else if (walk.header != 0 && !place.patio) {
        place.known = true;
        CopyText(place.area, sizeof place.area, walk.name);
    } else if (walk.move != 0 && !place.patio) {
        char command[LineBufferSize];
        ReadCommand(route.map, walk.move, command, place.area);
        place.known = place.area[0] != '\0';
    }
    if (!place.known) return place;
    bool moved = walk.move >= route.oldest;
    bool differs = strcmp(place.area, before) != 0;
    place.enter = (moved && (place.patio || differs)) ||
                  (differs && (walk.move != 0 || walk.inherited || before[0] != '\0'));
    return place;
}

// The message header of a draft: the message template and the opening line.
FILE* WriteMessageHeader(Route& route, const char* text, int room) {
    DraftContext& draft = route.draft;
    if (route.pad == nullptr) route.pad = OpenPad(draft);
    if (route.pad == nullptr) return nullptr;
    ExpandTemplate(draft, text, route.pad);
    WriteOpening(draft, draft.area, room, route.pad);
    return route.pad;
}

// A forum or PATIO message, i. Its room is the one its second line names;
// without one, the nearest room header or room command gives it, and
// without those it is the room of the draft before. The room is chosen
// whenever the place is entered, the room differs from the draft before's,
// or (as the drafts have always had it) a forum's room header was read again.
FILE* RouteForumMessage(Route& route, int32_t i) {
    DraftContext& draft = route.draft;
    int8_t room = RoomOfMessage(route.map);
    ForumWalk walk = WalkToForum(draft, route.map, i);
    if (room == 0) room = walk.room;
    if (room == 0) room = walk.inherited ? draft.forum.room : draft.currentRoom;
    ForumPlaceFound place = PlaceOfWalk(route, walk);
    bool chooseRoom = room != draft.currentRoom || (walk.header >= route.oldest && !place.patio);
    draft.currentRoom = room;
    if (place.enter) {
        draft.closingCount = 0;
        CopyText(draft.area, sizeof draft.area, place.area);
        CopyText(draft.moveTarget, sizeof draft.moveTarget, place.owner);
        WriteIntoPad(route, place.patio ? TheSettings.PatioTemplate : TheSettings.AreaTemplate);
        chooseRoom = !place.patio;  // the PATIO template chooses its room itself
    }
    if (chooseRoom && room != 0) {
        if (route.pad == nullptr) route.pad = OpenPad(draft);
        if (route.pad != nullptr) ExpandTemplate(draft, TheSettings.RoomTemplate, route.pad);
    }
    // A PATIO entered with no room header before the message has its own template.
    bool patioMove = walk.header == 0 && walk.move >= route.oldest && place.patio;
    FILE* pad = WriteMessageHeader(
        route, patioMove ? TheSettings.PatioMessageTemplate : TheSettings.MessageTemplate, room);
    if (place.known) {
        draft.forum.entry = i;
        draft.forum.patio = place.patio;
        CopyText(draft.forum.area, sizeof draft.forum.area, draft.area);
        CopyText(draft.forum.owner, sizeof draft.forum.owner, place.patio ? draft.moveTarget : "");
        draft.forum.room = room;
    }
    return pad;
}

// A bulletin board message, i. The draft moves to its board first, as the
// log shows the move, unless the draft before was on the same board.
FILE* RouteBulletin(Route& route, int32_t i, int32_t lastWritten) {
    DraftContext& draft = route.draft;
    int32_t board = i - 1;
    while (board >= 1 && (KindOf(route.map, board) == EntryKind::BulletinMessage ||
                          KindOf(route.map, board) == EntryKind::PostComment))
        --board;
    uint16_t kind = KindOf(route.map, board);
    if (kind != EntryKind::BulletinBoard && kind != EntryKind::ServiceMove) board = 0;
    bool moved = board >= route.oldest;
    if (lastWritten >= 1 && KindOf(route.map, lastWritten) == EntryKind::BulletinMessage &&
        !moved) {
        draft.closingCount = 0;
        FILE* pad = OpenPad(draft);
        if (pad != nullptr) ExpandTemplate(draft, TheSettings.ShortTemplate, pad);
        return pad;
    }
    if (kind == EntryKind::ServiceMove && moved) return EnterService(route, board);
    if (board == 0)
        return WriteMessageHeader(route, TheSettings.MessageTemplate, draft.currentRoom);
    char command[LineBufferSize];
    char name[sizeof draft.area];
    ReadCommand(route.map, board, command, name);
    if (kind == EntryKind::BulletinBoard) CopyWordBounded(name, sizeof name, command);
    if (moved || strcmp(name, draft.area) != 0) {
        draft.closingCount = 0;
        CopyText(draft.area, sizeof draft.area, name);
        route.pad = OpenPad(draft);
        if (route.pad != nullptr) {
            if (kind == EntryKind::BulletinBoard) {
                WritePadText(draft, route.pad, command);
                WritePadText(draft, route.pad, "\r\n");
            } else {
                ExpandTemplate(draft, TheSettings.AreaTemplate, route.pad);
            }
        }
    }
    return WriteMessageHeader(route, TheSettings.MessageTemplate, 0);
}

}  // namespace

FILE* RouteDraft(DraftContext& draft, LogMap& map, int32_t i, int32_t lastWritten) {
    if (i == 0) return nullptr;
    const uint16_t kind = KindOf(map, i);
    char line[LineBufferSize];
    ReadFirstLine(map, i, line);
    ParseDraftHeader(draft, kind, line);
    if (kind == EntryKind::MailMessage) return RouteMail(draft, map);
    Route route{draft, map, lastWritten + 1 > 1 ? lastWritten + 1 : 1, nullptr};
    if (kind == EntryKind::ForumMessage) return RouteForumMessage(route, i);
    if (kind == EntryKind::BulletinMessage) return RouteBulletin(route, i, lastWritten);

    if (lastWritten >= 1 && KindOf(map, lastWritten) == kind &&
        kind != EntryKind::HomePartyMessage) {
        draft.closingCount = 0;
        FILE* pad = OpenPad(draft);
        if (pad != nullptr) ExpandTemplate(draft, TheSettings.ShortTemplate, pad);
        return pad;
    }

    uint16_t stop = kind;
    for (int32_t j = i; j >= route.oldest; --j) {
        stop = KindOf(map, j);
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
    if (kind == EntryKind::HomePartyMessage)
        return WriteMessageHeader(route, TheSettings.HomePartyMessageTemplate, 0);
    return WriteMessageHeader(
        route,
        stop == EntryKind::Patio ? TheSettings.PatioMessageTemplate : TheSettings.MessageTemplate,
        draft.currentRoom);
}

void ParseDraftHeader(DraftContext& draft, uint16_t kind, const char* line, ReplyPrefix prefix) {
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
    CopyNameAndSubject(draft, line, fields, prefix);
    TrimTrailingBlanks(draft.senderName);
}

void ParseMailSubject(DraftContext& draft, const char* line, ReplyPrefix prefix) {
    CopySubject(draft, FieldAt(line, 10), prefix);
}

namespace {

// A HomeParty message's owner: the ID at the move into it, or the owner of
// the HomeParty message placed before it when nothing lies between them.
void PlaceHomePartyMessage(PlaceWalks& walks, LogMap& map, int32_t i, MessagePlace& place) {
    for (int32_t j = i - 1; j >= 1; --j) {
        uint16_t stop = KindOf(map, j);
        if (j == walks.homeParty) {
            CopyText(place.area, sizeof place.area, walks.homePartyOwner);
            break;
        }
        if (stop == EntryKind::HomeParty) {
            FindMoveTarget(walks.draft, map, j);
            CopyText(place.area, sizeof place.area, walks.draft.moveTarget);
            break;
        }
        if (stop == EntryKind::Login || stop == EntryKind::Logout || stop == EntryKind::Mail ||
            stop == EntryKind::ServiceMove || stop == EntryKind::Patio)
            break;
    }
    walks.homeParty = i;
    CopyText(walks.homePartyOwner, sizeof walks.homePartyOwner, place.area);
}

// A forum or PATIO message's place, as RouteForumMessage finds it, the walk
// ending at the message placed before it, whose place it then shares.
void PlaceForumMessage(PlaceWalks& walks, LogMap& map, int32_t i, MessagePlace& place) {
    DraftContext& draft = walks.draft;
    char line[LineBufferSize];
    ReadFirstLine(map, i, line);
    place.room = RoomOfMessage(map);
    ForumWalk walk = WalkToForum(draft, map, i);
    if (place.room == 0) place.room = walk.room;
    place.patio = walk.header != 0 ? StartsWith(walk.name, "PATIO")
                                   : walk.move != 0 && KindOf(map, walk.move) == EntryKind::Patio;
    if (walk.inherited && (walk.header == 0 || place.patio)) {
        place.patio = draft.forum.patio;
        CopyText(place.area, sizeof place.area, draft.forum.area);
        if (place.room == 0) place.room = draft.forum.room;
    } else if (place.patio && walk.move != 0 &&
               (FindMoveTarget(draft, map, walk.move), draft.moveTarget[0] != '\0')) {
        CopyText(place.area, sizeof place.area, draft.moveTarget);
    } else if (walk.name[0] != '\0') {
        CopyText(place.area, sizeof place.area, walk.name);
    } else if (walk.move != 0 && !place.patio) {
        char command[LineBufferSize];
        ReadCommand(map, walk.move, command, place.area);
    }
    draft.forum.entry = i;
    draft.forum.patio = place.patio;
    draft.forum.room = place.room;
    CopyText(draft.forum.area, sizeof draft.forum.area, place.area);
}

}  // namespace

MessagePlace PlaceOfMessage(PlaceWalks& walks, LogMap& map, int32_t i) {
    MessagePlace place{};
    uint16_t kind = KindOf(map, i);
    if (kind == EntryKind::HomePartyMessage) PlaceHomePartyMessage(walks, map, i, place);
    if (kind == EntryKind::ForumMessage) PlaceForumMessage(walks, map, i, place);
    return place;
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
