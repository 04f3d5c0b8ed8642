// The line classifier: prompts, command words in their order, the tail check
// and the room selection that MES, RX and MRE leave behind once applied.
#include "analysis/classifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "logstore/entry_kind.h"
#include "support/sjis.h"

namespace {

using namespace EntryKind;

// The rooms wanted, as a string of room numbers such as "1,2,3,7".
std::string Wanted() {
    std::string rooms;
    for (int room = 1; room <= RoomCount; ++room) {
        if (!Rooms.roomWanted[room - 1]) continue;
        // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "," + std::string.
        if (!rooms.empty()) rooms += ',';
        rooms += std::to_string(room);
    }
    return rooms;
}

// The line classified and its room command applied, as the analysis does.
uint16_t ClassifyAndTrack(const char* line) {
    RoomCommand rooms;
    uint16_t kind = ClassifyLine(line, nullptr, &rooms);
    TrackRooms(Rooms, rooms);
    return kind;
}

void SetRooms(int current, std::initializer_list<int> wanted) {
    Rooms = {};
    Rooms.currentRoom = static_cast<int8_t>(current);
    for (int room : wanted) Rooms.roomWanted[room - 1] = 1;
}

TEST(MatchPrompt, GivesThePromptLengthOrTheWelcomeCode) {
    struct Case {
        std::string line;
        uint16_t expected;
    } cases[] = {
        {"BBS>", 4},
        {"CCS(3)>MES", 7},
        {"CCS(12)>MES 3", 0},  // two-digit room: column 5 is not ')'
        {"CCS(", 0},           // column 4 is the end of the line
        {"CCS()>", 0},
        {"FORUM>", 6},
        {"forum>GO", 0},
        {"HP>MOV", 3},
        {"LIB>", 4},
        {"MAIL>", 5},
        {"PATIO(A)>", 9},
        {"PATIO(", 0},
        {"PATIO(AB)>", 0},
        {Sjis("＞BYE"), 2},
        {Sjis("＜BYE"), 0},
        {Sjis("ようこそNIFTY-Serveへ"), WelcomeCode},
        {Sjis("ようこそNIFTY SERVEへ"), WelcomeCode},
        {Sjis("ようこそNIFTY-Serveへ "), 0},
        {Sjis("ようこそNIFTY-SERVEへ"), 0},
        {Sjis("ようこそNIFTY"), 0},
        {"XFORUM>", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchPrompt(c.line.c_str()), c.expected) << c.line;
}

// A prompt line is the session's: a prompt alone or with a typed command;
// the same prompt before Japanese text is a line of a message.
TEST(IsPromptLine, TakesPromptsWithTypedCommandsOnly) {
    struct Case {
        std::string line;
        bool expected;
    } cases[] = {
        {"FORUM>", true},
        {"BBS>E", true},
        {"MAIL>WRITE BQE11458", true},
        {"FORUM>#31,33", true},
        {Sjis("＞"), true},
        {Sjis("＞GO HP"), true},
        {Sjis("ようこそNIFTY-Serveへ"), true},
        {Sjis("＞引用された行"), false},
        {"FORUM>" + Sjis("で"), false},
        {"FORUM>\x7f", false},
        {">FORUM>", false},
        {"/E", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPromptLine(c.line.c_str()), c.expected) << c.line;
}

TEST(ClassifyLine, FollowsTheCommandTable) {
    struct Case {
        std::string line;
        uint16_t expected;
    } cases[] = {
        {"FORUM>GO PATIO", Patio},
        {"FORUM>go patio", Patio},
        {"forum>GO PATIO", 0},
        {"FORUM> GO PATIO", 0},
        {"FORUM>GO PATIO 3", ServiceMove},
        {"FORUM>GO  PATIO", ServiceMove},
        {"FORUM>GO HP", HomeParty},
        {"FORUM>GO Mail", Mail},
        {"FORUM>GO FCMD", ServiceMove},
        {"FORUM>GO", ServiceMove},
        {"FORUM>GOTO", ServiceMove},
        {"FORUM>BUL", BulletinBoard},
        {"FORUM>LIB 2", DataLibrary},
        {"FORUM>RTC", OtherService},
        {"FORUM>ANN", Announcements},
        {"FORUM>OPT", OtherService},
        {"FORUM>MAIL", Mail},
        {"FORUM>READ", 0},
        {"FORUM>RES", PostComment},
        {"FORUM>RE:12", PostComment},
        {"FORUM>SAY", PostComment},
        {"FORUM>COM 5", PostComment},
        {"FORUM>BYE", Logout},
        {"FORUM>off", Logout},
        {"HP>MOV", HomeParty},
        {"PATIO(A)>MOV", Patio},
        {Sjis("＞BYE"), Logout},
        {Sjis("ようこそNIFTY-Serveへ"), Login},
        {"BBS>", 0},
        {"FORUM>XYZ", 0},
        {"FORUM>BYE!", 0},                 // tail check: '!' is not plain
        {Sjis("FORUM>MES 3　会議室"), 0},  // Japanese text after a command
        {"FORUM>MES\t3", 0},
    };
    for (const Case& c : cases) {
        Rooms = {};
        EXPECT_EQ(ClassifyLine(c.line.c_str(), nullptr), c.expected) << c.line;
    }
}

TEST(ClassifyLine, GivesTheCommandStartAfterAnyPrompt) {
    uint16_t start = 99;
    EXPECT_EQ(ClassifyLine("BBS>", &start), 0);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(ClassifyLine("PATIO(A)>SAY", &start), PostComment);
    EXPECT_EQ(start, 9);
    start = 99;
    EXPECT_EQ(ClassifyLine(Sjis("ようこそNIFTY-Serveへ").c_str(), &start), Login);
    EXPECT_EQ(ClassifyLine("no prompt", &start), 0);
    EXPECT_EQ(start, 99);
}

TEST(ClassifyLine, ChoosesRoomsByNumber) {
    struct Case {
        const char* line;
        int currentBefore;
        std::initializer_list<int> wantedBefore;
        uint16_t expected;
        int currentAfter;
        const char* wantedAfter;
    } cases[] = {
        {"FORUM>MES 3", 0, {5, 6}, ConferenceRoom, 3, "3"},
        {"FORUM>MES",
         4,
         {5},
         ConferenceRoom,
         0,
         "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"},
        {"FORUM>MES 25", 4, {5}, ConferenceRoom, 0, "5"},
        {"FORUM>MES 259", 0, {}, ConferenceRoom, 3, "3"},   // 259 wraps to room 3
        {"FORUM>MES 128", 0, {2}, ConferenceRoom, 0, "2"},  // wraps to -128
        {"FORUM>MES 0", 7, {2}, ConferenceRoom, 0, "2"},
        {"FORUM>RX", 4, {5}, ConferenceRoom, 0, "5"},
        {"FORUM>RX 20", 4, {5}, ConferenceRoom, 20, "20"},
        {"FORUM>GO PATIO", 4, {5}, Patio, 4, "5"},     // GO keeps the room
        {"FORUM>BUL", 4, {5}, BulletinBoard, 0, "5"},  // leaves the room
        {"FORUM>SAY", 4, {5}, PostComment, 4, "5"},
        {"FORUM>MES 3!", 4, {5}, 0, 4, "5"},  // failed tail: nothing changes
    };
    for (const auto& c : cases) {
        SetRooms(c.currentBefore, c.wantedBefore);
        RoomSelection before = Rooms;
        ClassifyLine(c.line, nullptr);  // the classifier alone changes nothing
        EXPECT_EQ(memcmp(&Rooms, &before, sizeof before), 0) << c.line;
        EXPECT_EQ(ClassifyAndTrack(c.line), c.expected) << c.line;
        EXPECT_EQ(Rooms.currentRoom, c.currentAfter) << c.line;
        EXPECT_EQ(Wanted(), c.wantedAfter) << c.line;
    }
}

TEST(ClassifyLine, AppliesTheRoomListOfMre) {
    struct Case {
        const char* line;
        int currentBefore;
        std::initializer_list<int> wantedBefore;
        const char* wantedAfter;
    } cases[] = {
        {"FORUM>MRE M:1-3,7", 0, {9}, "1,2,3,7"},
        {"FORUM>MRE m:12-15", 0, {}, "12,13,14,15"},
        {"FORUM>MRE M:ALL", 0, {}, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"},
        {"FORUM>MRE:1-3", 0, {9}, "1,9"},  // no list colon: room 1 added
        {"CCS(3)>MRE", 5, {9}, "5,9"},     // at a CCS prompt: the current room
        {"CCS(3)>MRE", 0, {9}, "9"},
        {"FORUM>MRE N:4,S:6", 0, {9}, "6"},  // the colon after N is passed over
        {"FORUM>MRE M:3-1", 0, {}, "3"},     // falling range: only its first number
        {"FORUM>MRE M:18-25", 0, {}, "18"},  // range beyond room 20
        {"FORUM>MRE M:0,21,5", 0, {2}, "5"},
        {"FORUM>MRE M:123-5", 0, {}, ""},        // three characters: no range
        {"FORUM>MRE M:1--4", 0, {}, "1,2,3,4"},  // the later dash counts
        {"FORUM>MRE M:", 0, {2}, ""},
    };
    for (const auto& c : cases) {
        SetRooms(c.currentBefore, c.wantedBefore);
        EXPECT_EQ(ClassifyAndTrack(c.line), 0) << c.line;
        EXPECT_EQ(Wanted(), c.wantedAfter) << c.line;
        EXPECT_EQ(Rooms.currentRoom, c.currentBefore) << c.line;
    }
}

TEST(ParseRoomList, IgnoresARoomOutsideTheRoomsAndAColonWithNothingBefore) {
    SetRooms(-5, {});
    ParseRoomList(Rooms, "MRE", true);
    EXPECT_EQ(Wanted(), "");
    ParseRoomList(Rooms, ":M:4", false);  // the first colon has no byte before it
    EXPECT_EQ(Wanted(), "4");
}

}  // namespace
