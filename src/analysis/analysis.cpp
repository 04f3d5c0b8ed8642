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
//
// Nearly every line of a log is message text that no recogniser can take
// and that only counts as a line that is not empty; the scanner passes over
// such lines by their first two bytes without copying them (LinesLookedAt).
// On a terminal the pass shows one progress line, written over at most ten
// times a second, where it would otherwise print each header it takes; into
// a file or a pipe it prints those lines, a block at a time.
#include "analysis/analysis.h"

#include <cstdio>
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
#include "platform/files.h"
#include "settings/settings.h"

namespace {

/// Lines ProbeArea looks at.
constexpr int ProbeLines = 10;
/// Room context meaning "take the room from the next header's second line".
constexpr int16_t RoomFromSecondLine = 21;
/// Least milliseconds between two showings of the progress.
constexpr int64_t ProgressInterval = 100;

// The lines the pass reads in each area: those that one of the area's
// recognisers or the classifier may take. Every other line only counts as
// not empty, so it is passed over unread. Each table is made from the few
// first bytes its tests take, so that compilers build it in a few thousand
// steps of constant evaluation.
constexpr void Add(LineStarts& starts, const LineStart::Bytes& bytes) {
    for (uint32_t first = 0; first < 256; ++first) {
        if (!bytes.first(static_cast<uint8_t>(first))) continue;
        for (uint32_t second = 0; second < 256; ++second) {
            if (!bytes.second(static_cast<uint8_t>(second))) continue;
            uint32_t pair = first << 8 | second;
            starts.bits[pair >> 6] |= uint64_t{1} << (pair & 63);
        }
    }
}

constexpr LineStarts MakeLinesLookedAt(uint16_t area) {
    using namespace LineStart;
    LineStarts starts{};
    for (const char* prompt : PromptStarts) {  // commands, and number lists
        uint32_t pair = uint32_t{uint8_t(prompt[0])} << 8 | uint8_t(prompt[1]);
        starts.bits[pair >> 6] |= uint64_t{1} << (pair & 63);
    }
    switch (area) {
        case EntryKind::Login: Add(starts, LoginNotice); break;
        case EntryKind::Mail:
            Add(starts, MailHeader);
            Add(starts, SentMailDivider);
            break;
        case EntryKind::ConferenceRoom:
        case EntryKind::Patio:
            Add(starts, RoomHeader);
            Add(starts, RoomBanner);
            Add(starts, ForumHeader);
            break;
        case EntryKind::BulletinBoard: Add(starts, BulletinLine); break;
        case EntryKind::HomeParty: Add(starts, HomePartyHeader); break;
        default: break;
    }
    return starts;
}

/// The areas that differ in the lines they look at, one table each.
constexpr uint16_t TableAreas[] = {EntryKind::None,          EntryKind::Login,
                                   EntryKind::Mail,          EntryKind::ConferenceRoom,
                                   EntryKind::BulletinBoard, EntryKind::HomeParty};
constexpr LineStarts OutsideListings = MakeLinesLookedAt(TableAreas[0]);
constexpr LineStarts InLogin = MakeLinesLookedAt(TableAreas[1]);
constexpr LineStarts InMail = MakeLinesLookedAt(TableAreas[2]);
constexpr LineStarts InForum = MakeLinesLookedAt(TableAreas[3]);
constexpr LineStarts InBulletins = MakeLinesLookedAt(TableAreas[4]);
constexpr LineStarts InHomeParty = MakeLinesLookedAt(TableAreas[5]);
constexpr const LineStarts* LinesLookedAt[] = {&OutsideListings, &InLogin,     &InMail,
                                               &InForum,         &InBulletins, &InHomeParty};

/// Every line start: the pass that reads every line.
constexpr LineStarts EveryLine = [] {
    LineStarts starts{};
    for (uint64_t& word : starts.bits) word = ~uint64_t{0};
    return starts;
}();

const LineStarts& LinesLookedAtIn(uint16_t area) {
    if (area == EntryKind::Patio) area = EntryKind::ConferenceRoom;
    for (size_t k = 1; k < sizeof TableAreas / sizeof TableAreas[0]; ++k)
        if (TableAreas[k] == area) return *LinesLookedAt[k];
    return *LinesLookedAt[0];
}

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
    bool terminal = false;             ///< the progress line stands for the lines taken
    uint64_t logSize = 0;              ///< bytes in the log, for the share read
    uint32_t firstPosition = 0;        ///< where the pass began
    int64_t startedAt = 0;             ///< steady clock at the start, milliseconds
    int64_t shownAt = 0;               ///< steady clock when the progress was last shown
    uint32_t readsSeen = 0;            ///< the scanner's reads at the last look at the clock
    bool everyLine = false;            ///< no line is passed over for its first bytes
    const LineStarts* lookedAt = nullptr;  ///< the lines of `area` that are read
};

void EnterArea(Pass& pass, uint16_t area) {
    pass.area = area;
    pass.lookedAt = pass.everyLine ? &EveryLine : &LinesLookedAtIn(area);
}

/// What became of the current line.
enum class Outcome {
    NotTaken,   ///< no recogniser matched its shape: the command step follows
    Done,       ///< taken or refused: on with the next line
    EmptyLike,  ///< taken as a room header, banner or number list: counts as empty
    Stop,       ///< the log ended inside a header pair
};

// A line the pass took (a room header, a mail): printed into a file or a
// pipe; on a terminal the progress line tells of it.
void Tell(const Pass& pass, const char* line) {
    if (!pass.terminal) PutHeldLine(line);
}

// The share of the log read, the speed and the entries so far, on the
// terminal's progress line; into a file or a pipe, the lines held so far.
void ShowHowFar(Pass& pass, bool last) {
    int64_t now = MonotonicMilliseconds();
    if (!last && now - pass.shownAt < ProgressInterval) return;
    pass.shownAt = now;
    if (!pass.terminal) {
        FlushMessages();
        return;
    }
    uint64_t read = ReadPosition;
    unsigned share = pass.logSize > 0 ? static_cast<unsigned>(read * 100 / pass.logSize) : 100;
    uint64_t bytes = read - pass.firstPosition;
    int64_t elapsed = now - pass.startedAt;
    unsigned speed = static_cast<unsigned>(elapsed > 0 ? bytes / 1000 / elapsed : 0);
    char text[96];
    snprintf(text, sizeof text, "%s%3u%%  %4u MB/s  %s%u%s", ProgressReadText, share, speed,
             ProgressEntriesText, pass.map.count + pass.overflow, ProgressCountText);
    ShowProgress(text);
}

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
        Tell(pass, pass.line);
        pass.strict = StrictNumbering();
        return Outcome::EmptyLike;
    }
    if (int16_t room = MatchRoomBanner(pass.line, pass.length); room > 0) {
        if (!TakeRoom(pass, room)) return Outcome::Done;
        Tell(pass, pass.line);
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
        Tell(pass, pass.line);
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

void PrintAreaLine(const Pass& pass, uint16_t area) {
    switch (area) {
        case EntryKind::Announcements: Tell(pass, AnnouncementsAreaText); break;
        case EntryKind::Patio: Tell(pass, PatioAreaText); break;
        case EntryKind::BulletinBoard: Tell(pass, BulletinAreaText); break;
        case EntryKind::HomeParty: Tell(pass, HomePartyAreaText); break;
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
        EnterArea(pass, code);
        PrintAreaLine(pass, code);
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

namespace {

int16_t Analyse(LogMap& map, uint32_t* entriesNeeded, bool everyLine) {
    PutLine(AnalysisStartText);
    Pass pass{map};
    pass.everyLine = everyLine;
    EnterArea(pass, ftell(map.log) == 0 ? ProbeArea(map.log) : 0);
    pass.listing = pass.area != 0;
    pass.terminal = MessagesOnTerminal();
    pass.logSize = StreamSize(map.log);
    pass.startedAt = pass.shownAt = MonotonicMilliseconds();
    ReadPosition = pass.firstPosition = static_cast<uint32_t>(ftell(map.log));
    StartScan(pass.scanner, map.log);
    pass.readsSeen = pass.scanner.reads;
    for (;;) {
        int16_t passed = PassOverLines(pass.scanner, *pass.lookedAt);
        if (passed >= 0) pass.previousLength = passed;
        if (pass.scanner.reads != pass.readsSeen) {
            pass.readsSeen = pass.scanner.reads;
            ShowHowFar(pass, false);
        }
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
    bool full = pass.overflow > 0 || AppendEntry(map, ReadPosition, EntryKind::EndOfLog) != 0;
    ShowHowFar(pass, true);
    if (pass.scanner.error != 0)
        ReportFailureBecause("the log could not be read to its end", pass.scanner.error);
    if (full) {
        if (entriesNeeded) *entriesNeeded = map.count + pass.overflow + 1u;
        return -1;
    }
    PutLine(AnalysisEndText);
    map.stamp = PackDosStamp(CurrentTime());
    ++map.edits;
    return 0;
}

}  // namespace

int16_t AnalyseLog(LogMap& map, uint32_t* entriesNeeded) {
    return Analyse(map, entriesNeeded, false);
}

int16_t AnalyseEveryLine(LogMap& map, uint32_t* entriesNeeded) {
    return Analyse(map, entriesNeeded, true);
}
