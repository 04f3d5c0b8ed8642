// The line classifier: tells the welcome line and the prompt-and-command
// lines of a NIFTY-Serve log apart from everything else, and says what MES,
// RX and MRE do to the room selection without doing it.
//
// The prompt is chosen by the line's first byte and compared with case; the
// command words are tried in one fixed order with case folded, and the first
// match decides (so REA hides RE). A command followed by anything but plain
// ASCII words, numbers and list punctuation is taken for conversation text
// and changes nothing.
#include "analysis/classifier.h"

#include <cstring>

#include "logstore/entry_kind.h"
#include "analysis/texts.h"
#include "text/text.h"

namespace {

/// What a command does beyond giving its row's kind.
enum class Handling : uint8_t {
    Plain,           ///< the row's kind, nothing more
    Target,          ///< GO: the kind follows the target after the space
    RoomList,        ///< MRE: chooses the rooms to expect, gives no kind
    Move,            ///< MOV: a PATIO move, or a HomeParty move at an HP prompt
    Room,            ///< RX: a room number chooses that room
    RoomOrAllRooms,  ///< MES: a room number chooses it; without one every room is expected
};

/// One row of the command table.
struct CommandRow {
    const char* word;   ///< the command word, compared without case
    uint8_t length;     ///< bytes of the word compared
    bool leavesRoom;    ///< the command sets currentRoom to none
    uint16_t kind;      ///< the result, unless the handling decides otherwise
    Handling handling;  ///< what else the command does
};

constexpr CommandRow Commands[] = {
    {"GO", 2, false, EntryKind::ServiceMove, Handling::Target},
    {"BUL", 3, true, EntryKind::BulletinBoard, Handling::Plain},
    {"MES", 3, true, EntryKind::ConferenceRoom, Handling::RoomOrAllRooms},
    {"LIB", 3, true, EntryKind::DataLibrary, Handling::Plain},
    {"RTC", 3, true, EntryKind::OtherService, Handling::Plain},
    {"ANN", 3, true, EntryKind::Announcements, Handling::Plain},
    {"OPT", 3, true, EntryKind::OtherService, Handling::Plain},
    {"MAIL", 4, true, EntryKind::Mail, Handling::Plain},
    {"REA", 3, false, EntryKind::None, Handling::Plain},
    {"MRE", 3, false, EntryKind::None, Handling::RoomList},
    {"BYE", 3, true, EntryKind::Logout, Handling::Plain},
    {"SAY", 3, false, EntryKind::PostComment, Handling::Plain},
    {"COM", 3, false, EntryKind::PostComment, Handling::Plain},
    {"RE", 2, false, EntryKind::PostComment, Handling::Plain},
    {"MOV", 3, true, EntryKind::Patio, Handling::Move},
    {"RX", 2, true, EntryKind::ConferenceRoom, Handling::Room},
    {"OFF", 3, true, EntryKind::Logout, Handling::Plain},
};

// The first row whose word begins the command text, or null.
const CommandRow* FindCommand(const char* command) {
    for (const CommandRow& row : Commands)
        if (EqualIgnoringCase(command, row.word, row.length)) return &row;
    return nullptr;
}

constexpr size_t WelcomeLength = sizeof(WelcomeText) - 1;

// A prompt with a one-byte name in parentheses, such as "CCS(" x ")>".
uint16_t NamedPrompt(const char* line, const char* opening, uint16_t length) {
    size_t name = strlen(opening);
    if (!StartsWith(line, opening) || line[name] == '\0') return 0;
    return line[name + 1] == ')' && line[name + 2] == '>' ? length : 0;
}

bool TailIsPlain(const char* tail) {
    for (; *tail != '\0'; ++tail) {
        uint8_t byte = static_cast<uint8_t>(*tail);
        if (!IsDigit(byte) && !IsLetter(byte) && byte != ' ' && byte != ':' && byte != ',' &&
            byte != '-')
            return false;
    }
    return true;
}

// GO's target is the whole text after the tail's first space.
uint16_t GoTarget(const char* tail) {
    const char* space = strchr(tail, ' ');
    if (space == nullptr) return EntryKind::ServiceMove;
    const char* target = space + 1;
    if (EqualIgnoringCase(target, "PATIO", 6)) return EntryKind::Patio;
    if (EqualIgnoringCase(target, "HP", 3)) return EntryKind::HomeParty;
    if (EqualIgnoringCase(target, "MAIL", 5)) return EntryKind::Mail;
    return EntryKind::ServiceMove;
}

// What the command of `row` does to the rooms. MRE and GO leave the current
// room as it is, whatever their row says.
RoomCommand RoomsOf(const CommandRow& row, const char* line, const char* command,
                    const char* tail) {
    switch (row.handling) {
        case Handling::RoomList: return {false, RoomChoice::List, command, StartsWith(line, "CCS")};
        case Handling::Target: return {false, RoomChoice::None, nullptr, false};
        case Handling::Room: return {row.leavesRoom, RoomChoice::ByNumber, tail, false};
        case Handling::RoomOrAllRooms:
            return {row.leavesRoom, RoomChoice::ByNumberOrAll, tail, false};
        default: return {row.leavesRoom, RoomChoice::None, nullptr, false};
    }
}

}  // namespace

namespace {

// MatchPrompt past its first test, out of line so that the test is inlined.
[[gnu::noinline]] uint16_t PromptAt(const char* line) {
    switch (static_cast<uint8_t>(line[0])) {
        case 'B': return StartsWith(line, "BBS>") ? 4 : 0;
        case 'C': return NamedPrompt(line, "CCS(", 7);
        case 'F': return StartsWith(line, "FORUM>") ? 6 : 0;
        case 'H': return StartsWith(line, "HP>") ? 3 : 0;
        case 'L': return StartsWith(line, "LIB>") ? 4 : 0;
        case 'M': return StartsWith(line, "MAIL>") ? 5 : 0;
        case 'P': return NamedPrompt(line, "PATIO(", 9);
        case 0x81: return StartsWith(line, FullWidthPrompt) ? 2 : 0;
        case 0x82: {
            if (!StartsWith(line, WelcomeText)) return 0;
            const char* tail = line + WelcomeLength;
            bool welcome =
                strcmp(tail, WelcomeTailDash) == 0 || strcmp(tail, WelcomeTailSpace) == 0;
            return welcome ? WelcomeCode : 0;
        }
        default: return 0;
    }
}

}  // namespace

uint16_t MatchPrompt(const char* line) {
    return MayBeginPrompt(static_cast<uint8_t>(line[0])) ? PromptAt(line) : 0;
}

bool IsPromptLine(const char* line) {
    uint16_t prompt = MatchPrompt(line);
    if (prompt == 0 || prompt == WelcomeCode) return prompt != 0;
    for (const char* p = line + prompt; *p != '\0'; ++p) {
        auto byte = static_cast<uint8_t>(*p);
        if (byte < 0x20 || byte > 0x7E) return false;
    }
    return true;
}

uint16_t ClassifyLine(const char* line, uint16_t* commandStart, RoomCommand* rooms) {
    if (rooms != nullptr) *rooms = RoomCommand{false, RoomChoice::None, nullptr, false};
    if (!MayBeginPrompt(static_cast<uint8_t>(line[0]))) return 0;
    uint16_t prompt = PromptAt(line);
    if (prompt == 0) return 0;
    if (prompt == WelcomeCode) return EntryKind::Login;
    if (commandStart != nullptr) *commandStart = prompt;
    const char* command = line + prompt;

    const CommandRow* row = FindCommand(command);
    if (row == nullptr) return 0;
    const char* tail = command + row->length;
    if (!TailIsPlain(tail)) return 0;

    if (rooms != nullptr) *rooms = RoomsOf(*row, line, command, tail);
    switch (row->handling) {
        case Handling::RoomList: return 0;
        case Handling::Target: return GoTarget(tail);
        case Handling::Move:
            return EqualIgnoringCase(line, "HP", 2) ? EntryKind::HomeParty : EntryKind::Patio;
        default: return row->kind;
    }
}
