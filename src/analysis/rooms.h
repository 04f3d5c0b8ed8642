// The room selection: which conference room the log is in and which rooms'
// headers the analysis is to expect, as the MES, RX and MRE commands leave it.
//
// The classifier only says what a command line does to the rooms (a
// RoomCommand); the analysis pass applies it here, so the selection changes
// in one place and anyone else may classify a line without touching it.
#pragma once
#include <cstdint>

/// Conference rooms of a forum.
constexpr int RoomCount = 20;

/// The conference room state the analysis keeps from one line to the next.
struct RoomSelection {
    int8_t currentRoom;             ///< 0 for none, else the room 1 to 20
    uint8_t roomWanted[RoomCount];  ///< roomWanted[n - 1] non-zero: a header of room n is expected
};

/// The room selection of the analysis; all zero at start.
extern RoomSelection Rooms;

/// How a command chooses rooms.
enum class RoomChoice : uint8_t {
    None,           ///< it chooses none
    ByNumber,       ///< RX: a room number after a blank chooses that room
    ByNumberOrAll,  ///< MES: the same, and without a number every room is expected
    List,           ///< MRE: its room list says which rooms are expected
};

/// What one command line does to the room selection.
struct RoomCommand {
    bool leavesRoom;    ///< the current room becomes none before the choice
    RoomChoice choice;  ///< how it chooses rooms
    const char* text;   ///< ByNumber, ByNumberOrAll: the text after the command word;
                        ///< List: the command text; in the classified line
    bool atCcsPrompt;   ///< List: the line's prompt is a CCS prompt
};

/// Applies `command` to `rooms`.
void TrackRooms(RoomSelection& rooms, const RoomCommand& command);

/// Applies the room list of an MRE command (its text from the command word on).
void ParseRoomList(RoomSelection& rooms, const char* commandText, bool atCcsPrompt);
