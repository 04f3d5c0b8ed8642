// Draft header routing over small logs, and the header field rules.
#include "pad/routing.h"

#include "analysis/texts.h"
#include "pad_helpers.h"

namespace {

// Fixture for tests that route drafts one after another. A test loads a log first, with
// LoadSession or BuildLog, and then calls Route with entry numbers. The draft carries its area and
// room from one call to the next, so the order of the calls within a test is part of what it
// checks.
class RoutingTest : public PadTest {
protected:
    void SetUp() override {
        PadTest::SetUp();
        // The marker templates turn header parts into visible tags such as <room 3>, so an
        // expected string shows which templates were used, in what order and with which values.
        UseMarkerTemplates();
        // One fixed pad file whatever the area: Route reads back only all.pad.
        Set(TheSettings.PadFile, Path("all.pad"));
    }

    // Routes entry i and gives the header text it wrote into the pad.
    std::string Route(int16_t i, int16_t lastWritten) {
        FILE* pad = RouteDraft(draft, map, i, lastWritten);
        // Keeps an entry that gets no pad apart from one whose header is empty, which would give
        // "".
        if (pad == nullptr) return "(none)";
        // The pad stays open between calls, so its buffered text has to be flushed before the file
        // is read by its path.
        fflush(pad);
        std::string all = ReadFile(Path("all.pad"));
        // substr throws std::out_of_range when seen lies past the end of the text, so a test that
        // removes all.pad must also set seen back to 0.
        std::string added = all.substr(seen);
        seen = all.size();
        return added;
    }
    // Bytes of all.pad that earlier calls have already returned; the next header starts at this
    // offset.
    size_t seen = 0;
};

TEST_F(RoutingTest, ContextIsWrittenOnlyWhereItChangedSinceTheLastDraft) {
    LoadSession();
    // The steps form one run: lastWritten is the entry of the row above, and -1 in the first row
    // means nothing has been written yet. A row added or moved needs the lastWritten of the row
    // after it changed too.
    struct Step {
        int16_t entry;
        int16_t lastWritten;
        std::string header;
        const char* area;
        // Only forum rows change the room. The HomeParty, mail and board rows still expect 12,
        // left over from FABC, because routing to them leaves the number alone.
        int room;
        // The 7 set before each step survives in the two later FXYZ rows. The others start again
        // at 0, even the second bulletin of the same board, so that their next closing is the full
        // one. Mail starts at 1, which makes WriteClosing take the short closing at once.
        int closingCount;
        // clang-format off
    } steps[] = {
        {4, -1, "<area FXYZ>\r\n<room 3>\r\n<msg 1 Taro ABC12345 Hello there>\r\nopen FXYZ room 3\r\n",
         "FXYZ", 3, 0},
        // The same room header: the message header and opening only.
        {5, 4, "<msg 2 " + Sjis("花子") + " DEF12345  Second>\r\nopen FXYZ room 3\r\n", "FXYZ", 3, 7},
        // A later header of the same room, no move between: no area template.
        {7, 5, "<room 3>\r\n<msg 3 Taro ABC12345 Third>\r\nopen FXYZ room 3\r\n", "FXYZ", 3, 7},
        // Another forum after a move; no section for FABC:12, so FORUM's opening.
        {10, 7, "<area FABC>\r\n<room 12>\r\n<msg 10 Jiro GHI12345 Long form>\r\nforum open FABC\r\n",
         "FABC", 12, 0},
        // The HomeParty's owner is named by the conversion file.
        {12, 10, "<hp Hometown JKL12345>\r\n<hpmsg 1 Owner>\r\nhp open Hometown\r\n", "Hometown", 12,
         0},
        {14, 12, "<mail MNO12345 Meeting>\r\nmail open MNO12345\r\n", "MAIL:MNO12345", 12, 1},
        // The board: its move as the log shows it, then the board's section.
        {16, 14, "BUL\r\n<msg 1  PQR12345 Bulletin one>\r\nhp open BUL\r\n", "BUL", 12, 0},
        // The same board and kind as the last: the short header alone.
        {17, 16, "<short>\r\n", "BUL", 12, 0},
    };
    // clang-format on
    for (const Step& step : steps) {
        // A count that no row expects from a reset, so a kept count can be told from one set anew.
        draft.closingCount = 7;
        EXPECT_EQ(Route(step.entry, step.lastWritten), step.header) << "entry " << step.entry;
        EXPECT_STREQ(draft.area, step.area) << "entry " << step.entry;
        EXPECT_EQ(draft.currentRoom, step.room) << "entry " << step.entry;
        EXPECT_EQ(draft.closingCount, step.closingCount) << "entry " << step.entry;
    }
}

// Entry 7 gets no area template when it follows entry 5 in a run. With -1 there is no earlier
// draft to share its context, so the area, room and message headers are all written.
TEST_F(RoutingTest, FirstDraftOfARunSeesTheWholeContext) {
    LoadSession();
    // The scan for the move goes back past the earlier room header.
    EXPECT_EQ(Route(7, -1),
              "<area FXYZ>\r\n<room 3>\r\n<msg 3 Taro ABC12345 Third>\r\nopen FXYZ room 3\r\n");
    EXPECT_EQ(Route(0, -1), "(none)");
}

// The two names show the order of the steps: the pad is named while the area is still plain MAIL,
// and only then does the sender's id join it. The other way round, the file name would have to be
// built from MAIL:MNO12345.
TEST_F(RoutingTest, MailChoosesItsPadBeforeTheAreaNamesTheSender) {
    LoadSession();
    std::filesystem::create_directory(Path("pads"));
    Set(TheSettings.PadDirectory, Path("pads"));
    TheSettings.PadNaming = 1;
    // RouteDraft is called directly because the pad here is not all.pad, the one file Route reads.
    ASSERT_NE(RouteDraft(draft, map, 14, -1), nullptr);
    EXPECT_EQ(draft.padName, Path("pads/MAIL.NEW"));
    EXPECT_STREQ(draft.area, "MAIL:MNO12345");
    EXPECT_STREQ(draft.subject, "Meeting");
}

TEST_F(RoutingTest, PatioIsNamedByItsOwnersId) {
    // This header gives a room but no PATIO name, so the name can only come from the MOVE line.
    const std::string patioHeader = "- MES( 3):Chat room             96/02/01 -";
    // The entry numbers given to Route are positions in this list, counted from 0 with the empty
    // entry first: 3 is the message "Hi" and 5 is "Ho".
    BuildLog(
        {{0, {}},
         {EntryKind::Patio, {std::string(FullWidthPrompt) + "GO PATIO", "PATIO(A)>MOVE QRS12345"}},
         {EntryKind::RoomHeader, {patioHeader}},
         {EntryKind::ForumMessage, {"001/005   ABC12345  Taro              Hi", "x"}},
         {EntryKind::Patio, {"PATIO(A)>MOV", "PATIO(A)>MOVE QRS12345"}},
         {EntryKind::ForumMessage, {"002/005   ABC12345  Taro              Ho", "y"}}});
    // The owner's id QRS12345 in the MOVE line becomes the name PTOWN. No <room 3> follows the
    // PATIO's own header, although the room is still recorded in the draft.
    EXPECT_EQ(Route(3, -1), "<patio PTOWN>\r\n<msg 1 Taro ABC12345 Hi>\r\nforum open PTOWN\r\n");
    EXPECT_EQ(draft.currentRoom, 3);
    // A message right after a move into a PATIO, with no room header between.
    EXPECT_EQ(Route(5, 3), "<patio PTOWN>\r\n<pmsg 2>\r\nforum open PTOWN\r\n");
}

// A forum or PATIO draft goes to the room its message's second line names,
// in the place the log read it in, whatever came between.
TEST_F(RoutingTest, RoomAndPlaceAreTheMessagesOwn) {
    const std::string prompt = FullWidthPrompt;
    // message(9, room(5)) gives a first line with "009/040" and the subject "s9", then "(05)
    // 96/02/01 13:00". The number is repeated in the subject so that a header shows which message
    // it was made from.
    auto message = [](int number, const std::string& second) {
        char head[64];
        snprintf(head, sizeof head, "%03d/040   ABC12345  Taro              s%d", number, number);
        return Entry{EntryKind::ForumMessage, {head, second, "text"}};
    };
    // Returns a std::string because the local array is gone once the call ends.
    auto room = [](int number) {
        char second[32];
        snprintf(second, sizeof second, "(%02d)   96/02/01 13:00", number);
        return std::string(second);
    };
    // In the logs below this banner stands inside a ConferenceRoom entry, and room 5 has no
    // RoomHeader entry of its own. In the first case the last RoomHeader therefore still says room
    // 3.
    const std::string banner5 = Sjis("－会議室 5 食べ物  発言数 :9  未読 :2 －");
    struct Step {
        int16_t entry;
        int16_t lastWritten;
        std::string header;
    };
    // In the first case entry 6 must go to room 5 because its second line says "(05)", whatever
    // the RoomHeader before it says. In the third case the second line of entry 4 names no room,
    // and room 5 comes from what the log showed earlier.
    struct Case {
        const char* what;
        std::vector<Entry> log;
        std::vector<Step> steps;
    } cases[] = {
        {"a room read after its banner",
         {{0, {}},
          {EntryKind::ServiceMove, {prompt + "GO FXYZ"}},
          {EntryKind::ConferenceRoom, {"FORUM>MES 3"}},
          {EntryKind::RoomHeader, {"- FXYZ MES( 3):Talk room        96/02/01 -"}},
          message(21, room(3)),
          {EntryKind::ConferenceRoom, {"FORUM>MES 5", banner5}},
          message(9, room(5))},
         {{6, -1, "<area FXYZ>\r\n<room 5>\r\n<msg 9 Taro ABC12345 s9>\r\nforum open FXYZ\r\n"},
          {4, -1, "<area FXYZ>\r\n<room 3>\r\n<msg 21 Taro ABC12345 s21>\r\nopen FXYZ room 3\r\n"},
          {6, 4, "<room 5>\r\n<msg 9 Taro ABC12345 s9>\r\nforum open FXYZ\r\n"}}},
        {"messages read by number",
         {{0, {}},
          {EntryKind::ServiceMove, {prompt + "GO FXYZ"}},
          {EntryKind::ConferenceRoom, {"FORUM>MES 3"}},
          {EntryKind::RoomHeader, {"- FXYZ MES( 3):Talk room        96/02/01 -"}},
          {EntryKind::ForumMessage,
           {"021/040   ABC12345  Taro              s21", room(3), "", "FORUM>#31,33", ""}},
          message(31, room(4)),
          message(33, room(4))},
         {{4, -1, "<area FXYZ>\r\n<room 3>\r\n<msg 21 Taro ABC12345 s21>\r\nopen FXYZ room 3\r\n"},
          {5, 4, "<room 4>\r\n<msg 31 Taro ABC12345 s31>\r\nforum open FXYZ\r\n"},
          {6, 5, "<msg 33 Taro ABC12345 s33>\r\nforum open FXYZ\r\n"}}},
        {"a move with no room header",
         {{0, {}},
          {EntryKind::ServiceMove, {prompt + "GO FMUSIC"}},
          {EntryKind::ConferenceRoom, {"FORUM>MES 5", banner5}},
          message(8, room(5)),
          message(9, "no room on this line")},
         {{3, -1, "<area FMUSIC>\r\n<room 5>\r\n<msg 8 Taro ABC12345 s8>\r\nforum open FMUSIC\r\n"},
          {4, -1,
           "<area FMUSIC>\r\n<room 5>\r\n<msg 9 Taro ABC12345 s9>\r\nforum open FMUSIC\r\n"}}},
        {"the forum again after the board, with no move between",
         {{0, {}},
          {EntryKind::ServiceMove, {prompt + "GO FXYZ"}},
          {EntryKind::ConferenceRoom, {"FORUM>MES 3"}},
          {EntryKind::RoomHeader, {"- FXYZ MES( 3):Talk room        96/02/01 -"}},
          message(21, room(3)),
          {EntryKind::BulletinBoard, {"FORUM>BUL"}},
          {EntryKind::BulletinMessage, {"  1   PQR12345   2/01 ........Notice"}},
          {EntryKind::ConferenceRoom, {"BBS>MES 3"}},
          message(22, room(3))},
         {{4, -1, "<area FXYZ>\r\n<room 3>\r\n<msg 21 Taro ABC12345 s21>\r\nopen FXYZ room 3\r\n"},
          {6, 4, "BUL\r\n<msg 1  PQR12345 Notice>\r\nhp open BUL\r\n"},
          {8, 6, "<area FXYZ>\r\n<room 3>\r\n<msg 22 Taro ABC12345 s22>\r\nopen FXYZ room 3\r\n"}}},
        {"another room of one PATIO",
         {{0, {}},
          {EntryKind::Patio, {prompt + "GO PATIO", Sjis("：") + "QRS12345"}},
          {EntryKind::ConferenceRoom, {"PATIO(A)>MES 1"}},
          {EntryKind::RoomHeader, {"- MES( 1):Chat room             96/02/01 -"}},
          message(4, room(1)),
          {EntryKind::ConferenceRoom, {"PATIO(A)>MES 2"}},
          {EntryKind::RoomHeader, {"- MES( 2):Recipes               96/02/01 -"}},
          message(7, room(2))},
         {{4, -1, "<patio PTOWN>\r\n<msg 4 Taro ABC12345 s4>\r\nforum open PTOWN\r\n"},
          {7, 4, "<room 2>\r\n<msg 7 Taro ABC12345 s7>\r\nforum open PTOWN\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildLog(c.log);
        // The file and seen go back to the start together; otherwise Route would cut the new text
        // at an old offset.
        std::filesystem::remove(Path("all.pad"));
        seen = 0;
        for (const Step& step : c.steps) {
            // A step with -1 starts a new run, also in the middle of a case. The draft is emptied
            // but all.pad and seen stay, so the reopened pad has to append for Route to cut out
            // the right text. Every case begins with such a step, which also closes the stream
            // left by the case before.
            if (step.lastWritten < 0) {
                if (draft.pad) fclose(draft.pad);
                // The templates stream is carried over the reset; clearing it with the rest would
                // lose the open file and leave no sections to search.
                FILE* templates = draft.templates;
                draft = {};
                draft.templates = templates;
            }
            EXPECT_EQ(Route(step.entry, step.lastWritten), step.header) << "entry " << step.entry;
        }
    }
}

// A HomeParty entered from a list names no owner: the one the log gave at
// the last HomeParty move is taken, and without one the user is left a
// placeholder to fill in.
TEST_F(RoutingTest, AHomePartyMoveWithoutAnIdTakesTheLastOneGiven) {
    const std::string prompt = FullWidthPrompt;
    // Entries 1 and 6 move by list number and give no id. Entry 3 is the only HomeParty move with
    // one; the id in entry 5 belongs to a PATIO.
    BuildLog({{0, {}},
              {EntryKind::HomeParty, {prompt + "GO HP", "HP>MOVE 1"}},
              {EntryKind::HomePartyMessage, {"001  [96/02/01 10:00]  JKL12345      Owner  x"}},
              {EntryKind::HomeParty, {"HP>MOVE JKL12345"}},
              {EntryKind::HomePartyMessage, {"002  [96/02/01 10:00]  JKL12345      Owner  y"}},
              {EntryKind::Patio, {"PATIO(A)>MOVE QRS12345"}},
              {EntryKind::HomeParty, {prompt + "GO HP", "HP>MOVE 1"}},
              {EntryKind::HomePartyMessage, {"003  [96/02/01 10:00]  JKL12345      Owner  z"}}});
    EXPECT_EQ(Route(2, -1), "<hp  " + std::string(8, '?') + ">\r\n<hpmsg 1 Owner>\r\nhp open \r\n");
    EXPECT_TRUE(draft.needsHand);
    // Cleared so that the last check can tell whether one of the next two routes set it again.
    draft.needsHand = false;
    EXPECT_EQ(Route(4, 2), "<hp Hometown JKL12345>\r\n<hpmsg 2 Owner>\r\nhp open Hometown\r\n");
    // Looking back from entry 6, the PATIO's id is passed over and JKL12345 is taken from entry 3.
    // The hp header is written again although the place is the same, since moves lie between
    // entries 4 and 7.
    EXPECT_EQ(Route(7, 4), "<hp Hometown JKL12345>\r\n<hpmsg 3 Owner>\r\nhp open Hometown\r\n");
    EXPECT_FALSE(draft.needsHand);
}

// The name is what follows GO, not the place before the prompt: "FORUM>GO FXYZ" gives FXYZ.
TEST_F(RoutingTest, ServiceMoveNamesTheAreaByThePlaceItGoesTo) {
    BuildLog({{0, {}},
              {EntryKind::ServiceMove, {"FORUM>GO FXYZ"}},
              {EntryKind::BulletinMessage, {"  1   PQR12345   2/01 ........Notice", "x"}},
              {EntryKind::Login, {"no prompt here"}},
              {EntryKind::ServiceMove, {"no prompt"}},
              {EntryKind::BulletinMessage, {"  2   PQR12345   2/01 ........Notice", "y"}}});
    EXPECT_EQ(Route(2, -1), "<area FXYZ>\r\n<short>\r\n");
    EXPECT_STREQ(draft.area, "FXYZ");
    EXPECT_EQ(draft.closingCount, 0);
    // The move at entry 4 has no prompt and no GO to read a place from. The area template is still
    // written, with an empty name.
    EXPECT_EQ(Route(5, 3), "<area >\r\n<short>\r\n");
}

TEST_F(RoutingTest, HeaderFieldsComeFromTheFirstLine) {
    std::string longName;
    // 21 characters of two bytes make 42 bytes, two more than the name takes; the cut at 40 falls
    // after the 20th character.
    for (int k = 0; k < 21; ++k) longName += Sjis("あ");
    struct Case {
        uint16_t kind;
        std::string line;
        // Must hold more than 16 bits: 70000 is expected back whole.
        int32_t number;
        const char* id;
        std::string name;
        // In the first case "RE*3:" goes, then "Re:", and the blank after it ends the stripping.
        // Blanks on both sides of the subject are kept, giving " x  ".
        std::string subject;
    } cases[] = {
        {EntryKind::ForumMessage, "012/345   ABC12345  Taro              RE*3:Re: x  ", 12,
         "ABC12345", "Taro", " x  "},
        // A handle that fills the line leaves no subject, and no half character.
        {EntryKind::ForumMessage, "70000/99999 ABC12345  " + longName, 70000, "ABC12345",
         longName.substr(0, 40), ""},
        {EntryKind::ForumMessage, "012/345", 12, "", "", ""},  // fields past the end are empty
        // Fields whose widths differ from the usual 16 bytes of the handle.
        {EntryKind::ForumMessage, "001/009   ABC12345  " + Sjis("ゲーマー　　  ゲームの話題"), 1,
         "ABC12345", Sjis("ゲーマー"), Sjis("ゲームの話題")},
        {EntryKind::ForumMessage, "001/009   ABC12345  " + Sjis("ｹﾞｰﾑ好き　　　  Re:お返事"), 1,
         "ABC12345", Sjis("ｹﾞｰﾑ好き"), Sjis("お返事")},
        {EntryKind::ForumMessage, "00001/00009 ABC12345  " + Sjis("とても長い名前の会員さん Re:x"),
         1, "ABC12345", Sjis("とても長い名前の会員さん"), "x"},
        {EntryKind::ForumMessage, "001/009   ABC12345  " + Sjis("山田　花子　　　  題名"), 1,
         "ABC12345", Sjis("山田　花子"), Sjis("題名")},
        {EntryKind::ForumMessage, "001/009   ABC12345  " + Sjis("名前　　　　　　題名"), 1,
         "ABC12345", Sjis("名前"), Sjis("題名")},  // padding without a blank after it
        {EntryKind::ForumMessage, "001/009   ABC12345" + std::string(20, ' ') + " Subject", 1,
         "ABC12345", "", " Subject"},  // no handle: the subject at its column
        // A HomeParty header's handle stands before the subject, not in it.
        {EntryKind::HomePartyMessage, "007  [96/02/01 10:00]  JKL12345      Owner  RE:x", 7,
         "JKL12345", "Owner", "x"},
        {EntryKind::BulletinMessage, " 12   PQR12345   2/01 ........re^12:RE:Sale", 12, "PQR12345",
         "", "Sale"},
        {EntryKind::MailMessage, " 1  Saburo" + Sjis("　　") + "        MNO123456", 99, "MNO12345",
         "Saburo", "kept"},
        {EntryKind::Logout, "BYE   x", 99, "kept", "kept", "kept"},
    };
    for (const Case& c : cases) {
        // Preset values show which fields a kind leaves alone: mail keeps the number and subject,
        // and Logout keeps everything. A field that is merely missing from a forum line becomes
        // empty instead.
        draft.messageNumber = 99;
        strcpy(draft.senderId, "kept");
        strcpy(draft.senderName, "kept");
        strcpy(draft.subject, "kept");
        ParseDraftHeader(draft, c.kind, c.line.c_str());
        EXPECT_EQ(draft.messageNumber, c.number) << c.line;
        EXPECT_STREQ(draft.senderId, c.id) << c.line;
        EXPECT_EQ(draft.senderName, c.name) << c.line;
        EXPECT_EQ(draft.subject, c.subject) << c.line;
    }
}

// A prefix is RE in either case, then optionally * or ^ with or without digits, then a colon.
// Removal repeats from the new start, so "re:RE^2:x" becomes "RE^2:x" and then "x". A blank stops
// it, as does a digit without its mark or a letter before the colon.
TEST(ReplyPrefix, OnlyWholePrefixesAreRemoved) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"RE*3:Subject", "Subject"},
        {"Re: Subject", " Subject"},
        {"re:RE^2:x", "x"},
        {"RE: RE:x", " RE:x"},
        {"RE^:x", "x"},
        {"RE3:x", "RE3:x"},
        {"RE*3x:y", "RE*3x:y"},
        {"Reply", "Reply"},
        {"RE:", ""},
        {"", ""},
        {"R", "R"},
    };
    for (const Case& c : cases) {
        // A writable copy, as the prefix is removed in place and a literal must not be changed.
        char text[41];
        strcpy(text, c.text);
        StripReplyPrefix(text);
        EXPECT_STREQ(text, c.expected) << c.text;
    }
}

// The full-width space is 0x81 0x40 in Shift_JIS, and 0x40 alone is "@". The last two bytes
// therefore don't tell whether a text ends in a blank; characters have to be followed from the
// start to know which byte leads and which trails.
TEST(TrailingBlanks, AsciiAndFullWidthSpacesGoCharacterByCharacter) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Taro" + Sjis("　　"), "Taro"},
        {"Taro " + Sjis("　") + " ", "Taro"},
        {Sjis("　"), ""},
        {"", ""},
        {"\x82\x81@", "\x82\x81@"},  // 0x82 0x81 is one character; the "@" is no blank
        {"a\x81", "a\x81"},          // a lone lead byte at the end
        {" a", " a"},
    };
    for (const Case& c : cases) {
        char text[41];
        strcpy(text, c.text.c_str());
        TrimTrailingBlanks(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

}  // namespace
