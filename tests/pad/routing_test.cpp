// Draft header routing over small logs, and the header field rules.
#include "pad/routing.h"

#include "analysis/texts.h"
#include "pad_helpers.h"

namespace {

class RoutingTest : public PadTest {
protected:
    void SetUp() override {
        PadTest::SetUp();
        UseMarkerTemplates();
        Set(TheSettings.PadFile, Path("all.pad"));
    }

    // Routes entry i and gives the header text it wrote into the pad.
    std::string Route(int16_t i, int16_t lastWritten) {
        FILE* pad = RouteDraft(draft, map, i, lastWritten);
        if (pad == nullptr) return "(none)";
        fflush(pad);
        std::string all = ReadFile(Path("all.pad"));
        std::string added = all.substr(seen);
        seen = all.size();
        return added;
    }
    size_t seen = 0;
};

TEST_F(RoutingTest, ContextIsWrittenOnlyWhereItChangedSinceTheLastDraft) {
    LoadSession();
    struct Step {
        int16_t entry;
        int16_t lastWritten;
        std::string header;
        const char* area;
        int room;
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
        // No context since the mail: the area stays, and so its section.
        {16, 14, "<msg 1  PQR12345 Bulletin one>\r\nmail open PQR12345\r\n", "MAIL:MNO12345", 12, 7},
        // A draft of the same kind as the last: the short header alone.
        {17, 16, "<short>\r\n", "MAIL:MNO12345", 12, 0},
    };
    // clang-format on
    for (const Step& step : steps) {
        draft.closingCount = 7;
        EXPECT_EQ(Route(step.entry, step.lastWritten), step.header) << "entry " << step.entry;
        EXPECT_STREQ(draft.area, step.area) << "entry " << step.entry;
        EXPECT_EQ(draft.currentRoom, step.room) << "entry " << step.entry;
        EXPECT_EQ(draft.closingCount, step.closingCount) << "entry " << step.entry;
    }
}

TEST_F(RoutingTest, FirstDraftOfARunSeesTheWholeContext) {
    LoadSession();
    // The scan for the move goes back past the earlier room header.
    EXPECT_EQ(Route(7, -1),
              "<area FXYZ>\r\n<room 3>\r\n<msg 3 Taro ABC12345 Third>\r\nopen FXYZ room 3\r\n");
    EXPECT_EQ(Route(0, -1), "(none)");
}

TEST_F(RoutingTest, MailChoosesItsPadBeforeTheAreaNamesTheSender) {
    LoadSession();
    std::filesystem::create_directory(Path("pads"));
    Set(TheSettings.PadDirectory, Path("pads"));
    TheSettings.PadNaming = 1;
    ASSERT_NE(RouteDraft(draft, map, 14, -1), nullptr);
    EXPECT_EQ(draft.padName, Path("pads/MAIL.NEW"));
    EXPECT_STREQ(draft.area, "MAIL:MNO12345");
    EXPECT_STREQ(draft.subject, "Meeting");
}

TEST_F(RoutingTest, PatioIsNamedByItsOwnersId) {
    const std::string patioHeader = "- MES( 3):Chat room             96/02/01 -";
    BuildLog(
        {{0, {}},
         {EntryKind::Patio, {std::string(FullWidthPrompt) + "GO PATIO", "PATIO(A)>MOVE QRS12345"}},
         {EntryKind::RoomHeader, {patioHeader}},
         {EntryKind::ForumMessage, {"001/005   ABC12345  Taro              Hi", "x"}},
         {EntryKind::Patio, {"PATIO(A)>MOV", "PATIO(A)>MOVE QRS12345"}},
         {EntryKind::ForumMessage, {"002/005   ABC12345  Taro              Ho", "y"}}});
    EXPECT_EQ(Route(3, -1), "<patio PTOWN>\r\n<msg 1 Taro ABC12345 Hi>\r\nforum open PTOWN\r\n");
    EXPECT_EQ(draft.currentRoom, 3);
    // A message right after a move into a PATIO, with no room header between.
    EXPECT_EQ(Route(5, 3), "<patio PTOWN>\r\n<pmsg 2>\r\nforum open PTOWN\r\n");
}

TEST_F(RoutingTest, ServiceMoveNamesTheAreaByItsCommand) {
    BuildLog({{0, {}},
              {EntryKind::ServiceMove, {"FORUM>GO FXYZ"}},
              {EntryKind::BulletinMessage, {"  1   PQR12345   2/01 ........Notice", "x"}},
              {EntryKind::Login, {"no prompt here"}},
              {EntryKind::ServiceMove, {"no prompt"}},
              {EntryKind::BulletinMessage, {"  2   PQR12345   2/01 ........Notice", "y"}}});
    EXPECT_EQ(Route(2, -1), "<area GO FXYZ>\r\n<short>\r\n");
    EXPECT_STREQ(draft.area, "GO FXYZ");
    EXPECT_EQ(draft.closingCount, 0);
    EXPECT_EQ(Route(5, 3), "<area >\r\n<short>\r\n");
}

TEST_F(RoutingTest, HeaderFieldsComeFromTheFirstLine) {
    std::string longName;
    for (int k = 0; k < 21; ++k) longName += Sjis("あ");
    struct Case {
        uint16_t kind;
        std::string line;
        int32_t number;
        const char* id;
        std::string name;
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
        char text[41];
        strcpy(text, c.text);
        StripReplyPrefix(text);
        EXPECT_STREQ(text, c.expected) << c.text;
    }
}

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
