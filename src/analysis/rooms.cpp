// The room selection; see rooms.h. The current room is a signed byte on
// purpose: a room number typed as 259 wraps to room 3, as it always has, so
// a log keeps the entries its map file was made with.
#include "analysis/rooms.h"

#include <cstring>

#include "text/text.h"

RoomSelection Rooms = {};

namespace {

void WantRoom(RoomSelection& rooms, int room) {
    if (room >= 1 && room <= RoomCount) rooms.roomWanted[room - 1] = 1;
}

void WantAllRooms(RoomSelection& rooms, uint8_t wanted) {
    memset(rooms.roomWanted, wanted, sizeof rooms.roomWanted);
}

// `allWithoutNumber`: a command without a number expects every room.
void ChooseRoomByNumber(RoomSelection& rooms, const char* tail, bool allWithoutNumber) {
    const char* space = strchr(tail, ' ');
    if (space == nullptr) {
        if (allWithoutNumber) WantAllRooms(rooms, 1);
        return;
    }
    int8_t room = static_cast<int8_t>(ReadNumber(space) & 0xFF);
    if (room < 1 || room > RoomCount) return;
    rooms.currentRoom = room;
    WantAllRooms(rooms, 0);
    WantRoom(rooms, room);
}

// The dash of a range after the number at `s`: the number may have one or
// two characters, and the later dash wins when both positions hold one.
const char* RangeDash(const char* s) {
    if (s[0] == '\0') return nullptr;
    if (s[1] != '\0' && s[2] == '-') return s + 2;
    if (s[1] == '-') return s + 1;
    return nullptr;
}

void WalkRoomList(RoomSelection& rooms, const char* s) {
    for (;;) {
        ++s;
        int16_t first = static_cast<int16_t>(ReadNumber(s));
        WantRoom(rooms, first);
        if (const char* dash = RangeDash(s)) {
            s = dash + 1;
            int16_t last = static_cast<int16_t>(ReadNumber(s));
            if (first < last && last <= RoomCount)
                for (int room = first; room <= last; ++room) WantRoom(rooms, room);
        }
        s = strchr(s, ',');
        if (s == nullptr) return;
    }
}

}  // namespace

void TrackRooms(RoomSelection& rooms, const RoomCommand& command) {
    if (command.leavesRoom) rooms.currentRoom = 0;
    switch (command.choice) {
        case RoomChoice::ByNumber: ChooseRoomByNumber(rooms, command.text, false); break;
        case RoomChoice::ByNumberOrAll: ChooseRoomByNumber(rooms, command.text, true); break;
        case RoomChoice::List: ParseRoomList(rooms, command.text, command.atCcsPrompt); break;
        case RoomChoice::None: break;
    }
}

void ParseRoomList(RoomSelection& rooms, const char* commandText, bool atCcsPrompt) {
    const char* colon = strchr(commandText, ':');
    bool afterM = colon != nullptr && colon > commandText && (colon[-1] == 'M' || colon[-1] == 'm');
    if (colon != nullptr && !afterM) colon = strchr(colon + 1, ':');
    if (colon == nullptr) {
        // Without a list MRE reads on in the room it stands in.
        if (atCcsPrompt)
            WantRoom(rooms, rooms.currentRoom);
        else
            WantRoom(rooms, 1);
        return;
    }
    WantAllRooms(rooms, 0);
    if (EqualIgnoringCase(colon, ":all", 4)) {
        WantAllRooms(rooms, 1);
        return;
    }
    WalkRoomList(rooms, colon);
}
