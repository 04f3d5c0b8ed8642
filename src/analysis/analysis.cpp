// The analysis pass: one reading of the log from the stream's position to its
// end that divides it into entries of the log map.
//
// A small state machine, the current area, decides which header recognisers
// are tried on a line before the classifier looks for a command. A log that
// begins inside a listing (no prompt within its first lines) is read in
// listing mode: its area is fixed and the ordering and room checks that need
// the command that opened the listing are relaxed. Only a pass from the log's
// first byte looks: one that begins later begins at a command (resume.h). The pass holds nothing of
// the log beyond the current line, the one line read ahead after a message
// header and the scanner's block, and allocates nothing.
#include "analysis/analysis.h"

#include <cstring>

#include "analysis/classifier.h"
#include "logstore/entry_kind.h"
#include "analysis/recognisers.h"
#include "analysis/texts.h"
#include "text/line_reader.h"
#include "logstore/map_file.h"
#include "text/text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "settings/settings.h"

namespace {

/// Lines ProbeArea looks at.
constexpr int ProbeLines = 10;
/// Room context meaning "take the room from the next header's second line".
constexpr int16_t RoomFromSecondLine = 21;

/// The state of one pass.
struct Pass {
    LogMap& map;               ///< the map boundaries are appended to
    uint16_t area = 0;         ///< current area: 0 or an EntryKind 1 to 11
    bool listing = false;      ///< the log began inside a listing of `area`
    int16_t roomContext = 0;   ///< 0, the room 1 to 20 whose messages follow, or RoomFromSecondLine
    int32_t lastNumber = 0;    ///< number of the last accepted header of the listing; 0 for none
    int32_t listingTotal = 0;  ///< total message count the forum headers show; 0 for unknown
    bool strict = true;        ///< forum message numbers are checked (with the setting on)
    uint32_t lineStart = 0;    ///< where the current line begins in the log
    uint32_t overflow = 0;     ///< boundaries found after the map ran full
    int16_t length = 0;        ///< length of the current line
    int16_t previousLength = 0;        ///< length of the line before, 0 after empty-counting lines
    char line[LineBufferSize] = {};    ///< the current line
    char second[LineBufferSize] = {};  ///< the line read ahead after a message header
    LineScanner scanner = {};          ///< reads the log from where the pass began
};

/// What became of the current line.
enum class Outcome {
    NotTaken,   ///< no recogniser matched its shape: the command step follows
    Done,       ///< taken or refused: on with the next line
    EmptyLike,  ///< taken as a room header, banner or number list: counts as empty
    Stop,       ///< the log ended inside a header pair
};

// A full map ends nothing: the pass reads on and only counts, so that the
// size the log needs can be told. No later decision reads the map back.
Outcome Append(Pass& pass, uint16_t kind) {
    if (AppendEntry(pass.map, pass.lineStart, kind) != 0) ++pass.overflow;
    return Outcome::Done;
}

void ResetListing(Pass& pass, int16_t roomContext) {
    pass.roomContext = roomContext;
    pass.lastNumber = 0;
    pass.listingTotal = 0;
}

bool StrictNumbering() { return TheSettings.StrictNumbering != 0; }

// The flag test of a room header or banner; a taken room is no longer wanted.
bool TakeRoom(Pass& pass, int16_t room) {
    uint8_t& wanted = Rooms.roomWanted[room - 1];
    if (!pass.listing && wanted == 0) return false;
    wanted = 0;
    ResetListing(pass, room);
    return true;
}

Outcome ForumHeader(Pass& pass) {
    int16_t form = MatchForumHeader(pass.line);
    if (form <= 0) return Outcome::NotTaken;
    int32_t number = ReadNumber(pass.line);
    if (number < 1 || (form == 3 && number > 999) || (form == 5 && number > 65000))
        return Outcome::Done;
    int32_t total = ReadNumber(pass.line + form + 1);
    if (pass.listingTotal == 0 || pass.listing) pass.listingTotal = total;
    if (StrictNumbering() && pass.strict &&
        !(pass.lastNumber < number && number <= pass.listingTotal && total == pass.listingTotal))
        return Outcome::Done;
    if (ScanLine(pass.scanner, pass.second) < 0) return Outcome::Stop;
    int16_t room = RoomOfSecondLine(pass.second);
    if (pass.roomContext == RoomFromSecondLine)
        pass.roomContext = room;
    else if (!pass.listing && room != pass.roomContext)
        return Outcome::Done;
    pass.lastNumber = number;
    return Append(pass, EntryKind::ForumMessage);
}

Outcome ConferenceLine(Pass& pass) {
    if (int16_t room = MatchRoomHeader(pass.line, pass.length, nullptr); room > 0) {
        if (!TakeRoom(pass, room)) return Outcome::Done;
        if (!pass.listing && Append(pass, EntryKind::RoomHeader) == Outcome::Stop)
            return Outcome::Stop;
        PutLine(pass.line);
        pass.strict = StrictNumbering();
        return Outcome::EmptyLike;
    }
    if (int16_t room = MatchRoomBanner(pass.line, pass.length); room > 0) {
        if (!TakeRoom(pass, room)) return Outcome::Done;
        PutLine(pass.line);
        pass.strict = false;
        return Outcome::EmptyLike;
    }
    if (MatchNumberList(pass.line) > 0) {
        ResetListing(pass, RoomFromSecondLine);
        pass.strict = false;
        return Outcome::EmptyLike;
    }
    bool looked =
        (pass.listing || pass.roomContext > 0) && pass.length > 37 && pass.previousLength == 0;
    return looked ? ForumHeader(pass) : Outcome::NotTaken;
}

Outcome MailLine(Pass& pass) {
    if (int16_t number = MatchMailHeader(pass.line, pass.length); number > 0) {
        if (pass.lastNumber == 0)
            pass.lastNumber = number;
        else if (!pass.listing && number >= pass.lastNumber)
            return Outcome::Done;
        if (ScanLine(pass.scanner, pass.second) < 0) return Outcome::Stop;
        if (!StartsWith(pass.second, MailTitleText)) return Outcome::Done;
        pass.lastNumber = number;
        if (Append(pass, EntryKind::MailMessage) == Outcome::Stop) return Outcome::Stop;
        PutLine(pass.line);
        return Outcome::Done;
    }
    if (IsSentMailDivider(pass.line, pass.length) > 0) return Append(pass, EntryKind::MailMessage);
    return Outcome::NotTaken;
}

// Numbered lists whose numbers fall, except in listing mode (bulletins, notices).
Outcome FallingListLine(Pass& pass, int16_t number, uint16_t kind) {
    if (number <= 0) return Outcome::NotTaken;
    if (pass.lastNumber != 0 && !pass.listing && number >= pass.lastNumber) return Outcome::Done;
    pass.lastNumber = number;
    return Append(pass, kind);
}

Outcome HomePartyLine(Pass& pass) {
    int16_t number = MatchHomePartyHeader(pass.line, pass.length);
    if (number <= 0) return Outcome::NotTaken;
    if (number <= pass.lastNumber) return Outcome::Done;
    pass.lastNumber = number;
    return Append(pass, EntryKind::HomePartyMessage);
}

Outcome AreaLine(Pass& pass) {
    switch (pass.area) {
        case EntryKind::Login:
            return FallingListLine(pass, MatchLoginNotice(pass.line, pass.length),
                                   EntryKind::LoginNotice);
        case EntryKind::Mail: return MailLine(pass);
        case EntryKind::ConferenceRoom:
        case EntryKind::Patio: return ConferenceLine(pass);
        case EntryKind::BulletinBoard:
            return FallingListLine(pass, MatchBulletinLine(pass.line, pass.length),
                                   EntryKind::BulletinMessage);
        case EntryKind::HomeParty: return HomePartyLine(pass);
        default: return Outcome::NotTaken;
    }
}

void PrintAreaLine(uint16_t area) {
    switch (area) {
        case EntryKind::Announcements: PutLine(AnnouncementsAreaText); break;
        case EntryKind::Patio: PutLine(PatioAreaText); break;
        case EntryKind::BulletinBoard: PutLine(BulletinAreaText); break;
        case EntryKind::HomeParty: PutLine(HomePartyAreaText); break;
        default: break;
    }
}

Outcome CommandLine(Pass& pass) {
    if (pass.listing) return Outcome::Done;
    RoomCommand rooms;
    uint16_t code = ClassifyLine(pass.line, nullptr, &rooms);
    TrackRooms(Rooms, rooms);
    if (code == 0) return Outcome::Done;
    if (code <= EntryKind::Logout) {
        pass.area = code;
        PrintAreaLine(code);
    }
    if (Append(pass, code) == Outcome::Stop) return Outcome::Stop;
    ResetListing(pass, 0);
    return Outcome::Done;
}

}  // namespace

uint16_t ProbeArea(FILE* log) {
    long start = ftell(log);
    uint32_t position = ReadPosition;
    uint16_t area = 0;
    char line[LineBufferSize];
    for (int k = 0; k < ProbeLines; ++k) {
        int16_t length = ReadLine(log, line);
        if (length < 0) break;
        if (MatchRoomHeader(line, length, nullptr) > 0 || MatchForumHeader(line) > 0)
            area = EntryKind::ConferenceRoom;
        else if (MatchMailHeader(line, length) > 0 || IsSentMailDivider(line, length) > 0)
            area = EntryKind::Mail;
        else if (MatchHomePartyHeader(line, length) > 0)
            area = EntryKind::HomeParty;
        else if (MatchBulletinLine(line, length) > 0)
            area = EntryKind::BulletinBoard;
        else if (MatchLoginNotice(line, length) > 0)
            area = EntryKind::Login;
        else if (MatchPrompt(line) != 0)
            break;
        if (area != 0) break;
    }
    fseek(log, start, SEEK_SET);
    ReadPosition = position;
    return area;
}

int16_t AnalyseLog(LogMap& map, uint32_t* entriesNeeded) {
    PutLine(AnalysisStartText);
    Pass pass{map};
    pass.area = ftell(map.log) == 0 ? ProbeArea(map.log) : 0;
    pass.listing = pass.area != 0;
    ReadPosition = static_cast<uint32_t>(ftell(map.log));
    StartScan(pass.scanner, map.log);
    for (;;) {
        pass.lineStart = ReadPosition;
        pass.length = ScanLine(pass.scanner, pass.line);
        if (pass.length < 0) break;
        if (pass.length == 0) {
            pass.previousLength = 0;
            continue;
        }
        Outcome outcome = AreaLine(pass);
        if (outcome == Outcome::NotTaken) outcome = CommandLine(pass);
        if (outcome == Outcome::Stop) break;
        pass.previousLength = outcome == Outcome::EmptyLike ? 0 : pass.length;
    }
    EndScan(pass.scanner);
    if (pass.overflow > 0 || AppendEntry(map, ReadPosition, EntryKind::EndOfLog) != 0) {
        if (entriesNeeded) *entriesNeeded = map.count + pass.overflow + 1u;
        return -1;
    }
    PutLine(AnalysisEndText);
    map.stamp = PackDosStamp(CurrentTime());
    return 0;
}
