// Pad file names, opening for appending, move targets and conversion files.
#include "pad/pad_file.h"

#include "logstore/entry_kind.h"
#include "pad/texts.h"
#include "text/sjis.h"
#include "pad_helpers.h"

namespace {

// Checks how a pad's file name is built and its stream opened, how the member ID of a HomeParty
// move is found in the log, and how an ID is turned into a name through a conversion file. Tests
// put values into TheSettings, the scratch directory or the log map, call one operation and read
// the outcome back from the shared draft context. The draft lives for a whole test, so loops reset
// the fields that an earlier case could have filled. A stream still in draft.pad at the end is
// closed by TearDown.
class PadFileTest : public PadTest {
protected:
    // The name OpenPad builds for `area` in `room`.
    std::string PadNameFor(const char* area, int room) {
        // OpenPad's result is dropped here; callers check draft.pad instead. The draft is not
        // cleared, so each call also switches away from the pad of the previous case.
        strcpy(draft.area, area);
        draft.currentRoom = static_cast<int8_t>(room);
        OpenPad(draft);
        return draft.padName;
    }
};

TEST_F(PadFileTest, NameFollowsTheSettingsAndTheArea) {
    std::string pads = Path("pads");
    std::filesystem::create_directory(pads);
    struct Case {
        std::string directory;
        int naming;
        const char* area;
        int room;
        std::string expected;
    } cases[] = {
        {"", 1, "FXYZ", 3, Path("all.txt")},  // one pad for everything, no extension
        {pads, 0, "FXYZ", 3, pads + "/FXYZ.PAD"},
        {pads, 0, "MAIL", 0, pads + "/MAIL.PAD"},
        {pads + "/", 0, "FXYZ", 3, pads + "/FXYZ.PAD"},
        {pads, 0, "", 0, pads + "/all.PAD"},  // no area: the file part of PadFile
        {pads, 1, "FXYZ", 3, pads + "/FXYZ.M03"},
        {pads, 1, "FXYZ", 12, pads + "/FXYZ.M12"},
        {pads, 1, "fxyz", 0, pads + "/fxyz.M00"},
        {pads, 1, "MAIL", 0, pads + "/MAIL.NEW"},
        {pads, 1, "PTOWN", 0, pads + "/PTOWN"},
        {pads, 1, "a/../../evil", 0, pads + "/evil"},  // only the last part of log text counts
    };
    // With an empty PadDirectory, PadFile is taken whole and PadNaming 1 has no effect. With a
    // directory, naming 0 gives .PAD, while naming 1 gives a forum the room in two digits: room 3
    // becomes .M03 and room 12 .M12.
    for (const Case& c : cases) {
        ResetSettings();
        Set(TheSettings.PadFile, Path("all.txt"));
        Set(TheSettings.PadDirectory, c.directory);
        TheSettings.PadNaming = static_cast<int16_t>(c.naming);
        EXPECT_EQ(PadNameFor(c.area, c.room), c.expected) << c.area;
        EXPECT_NE(draft.pad, nullptr) << c.area;
        // Opening alone creates the file, although nothing has been written to it.
        EXPECT_TRUE(Exists(c.expected)) << c.area;
    }
}

TEST_F(PadFileTest, AreaTextNeverNamesThePadDirectoryOrItsParent) {
    std::string pads = Path("pads");
    std::filesystem::create_directory(pads);
    Set(TheSettings.PadDirectory, pads);
    TheSettings.PadNaming = 1;
    struct Case {
        const char* area;
        const char* named;  ///< the file part the message names
    } cases[] = {{"..", ".."}, {".", "."}, {"x/..", ".."}, {"x/", ""}, {"x/.", "."}};
    // Only the part after the last slash is used, so "x/.." is judged as ".." and "x/" as an empty
    // name.
    for (const Case& c : cases) {
        strcpy(draft.area, c.area);
        EXPECT_EQ(OpenPad(draft), nullptr) << c.area;
        // The refused name is still stored, so a message can show it.
        EXPECT_EQ(draft.padName, pads + "/" + c.named);
    }
    // A default-constructed directory_iterator is the end iterator, so equality means the
    // directory is still empty.
    EXPECT_EQ(std::filesystem::directory_iterator(pads), std::filesystem::directory_iterator());
}

TEST_F(PadFileTest, AppendsAndOverwritesAFinalEndOfFileMark) {
    Set(TheSettings.PadFile, Path("a.pad"));
    // The explicit length 4 counts the three letters and the 0x1A mark.
    WriteFile(Path("a.pad"), std::string("old\x1A", 4));
    FILE* pad = OpenPad(draft);
    ASSERT_NE(pad, nullptr);
    fputs("new", pad);
    EXPECT_EQ(OpenPad(draft), pad);  // the same name keeps the stream

    Set(TheSettings.PadFile, Path("b.pad"));
    // The literal is split because "\x1Ab" would read the b as another hex digit.
    WriteFile(Path("b.pad"), std::string("\x1A"
                                         "b",
                                         2));
    fputs("B", OpenPad(draft));  // a 0x1A that is not last stays
    Set(TheSettings.PadFile, Path("a.pad"));
    // Going back to a.pad must append again, giving "oldnew" and then "+". The switch also has to
    // flush b.pad, which the test never closes itself.
    fputs("+", OpenPad(draft));
    fclose(draft.pad);
    // Without this, TearDown would close the same stream twice.
    draft.pad = nullptr;
    EXPECT_EQ(ReadFile(Path("a.pad")), "oldnew+");
    EXPECT_EQ(ReadFile(Path("b.pad")), std::string("\x1A"
                                                   "bB",
                                                   3));
}

TEST_F(PadFileTest, APadThatCannotBeOpenedGivesNoneAndKeepsItsName) {
    // A directory in the pad's place makes opening for writing fail, even for root.
    std::filesystem::create_directory(Path("dir.pad"));
    Set(TheSettings.PadFile, Path("dir.pad"));
    EXPECT_EQ(OpenPad(draft), nullptr);
    EXPECT_EQ(draft.padName, Path("dir.pad"));
}

TEST_F(PadFileTest, MoveTargetIsTheMemberIdThatEndsAMoveLine) {
    struct Case {
        std::vector<std::string> lines;
        const char* expected;
    } cases[] = {
        {{"HP>MOV", std::string(FullWidthColon) + "XYZ00001"}, "XYZ00001"},
        {{"x", "HP>MOVE ABC12345"}, "ABC12345"},
        {{"PATIO(A)>MOVE DEF54321"}, "DEF54321"},
        // A move without an ID takes the one the last HomeParty move gave.
        {{"HP>MOVE ABC12345 "}, "OLD11111"},  // the ID must end the line
        {{"HP>MOVE ABC00000"}, "OLD11111"},   // no member ID
        {{"HP>MOVE abc12345"}, "OLD11111"},
        {{"HP>MOVE GHI12345", "HP>MOVE JKL12345"}, "GHI12345"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = c.lines;
        // The lines under test form entry 4. The fallback ID is in entry 1, so the search back
        // must pass over the Patio move in entry 3.
        BuildLog({{0, {"before"}},
                  {EntryKind::HomeParty, {"HP>MOVE OLD11111"}},
                  {EntryKind::HomePartyMessage, {"m"}},
                  {EntryKind::Patio, {"PATIO(A)>MOVE PAT22222"}},  // another kind of move
                  {EntryKind::HomeParty, lines},
                  {EntryKind::HomePartyMessage, {"m"}}});
        draft = {};
        // A stale target from another kind of move must be replaced, not kept as the answer.
        strcpy(draft.moveTarget, "PAT22222");
        strcpy(draft.area, "something");
        FindMoveTarget(draft, map, 4);
        EXPECT_STREQ(draft.moveTarget, c.expected) << lines[0];
        EXPECT_STREQ(draft.area, c.expected);
        EXPECT_FALSE(draft.ownerUnknown);
    }
    // With no earlier ID the owner is unknown.
    BuildLog(
        {{0, {}}, {EntryKind::HomeParty, {"HP>MOVE 1"}}, {EntryKind::HomePartyMessage, {"m"}}});
    draft = {};
    // The old target must be cleared too, or the draft would name the wrong owner.
    strcpy(draft.moveTarget, "PAT22222");
    FindMoveTarget(draft, map, 1);
    EXPECT_STREQ(draft.moveTarget, "");
    EXPECT_STREQ(draft.area, "");
    EXPECT_TRUE(draft.ownerUnknown);
}

TEST_F(PadFileTest, MoveTargetIsLookedForInThirtyLines) {
    std::vector<std::string> lines(29, "text");
    lines.push_back("HP>MOVE ABC12345");
    lines.push_back("HP>MOVE DEF12345");
    BuildLog({{0, {}}, {EntryKind::HomeParty, lines}});
    FindMoveTarget(draft, map, 1);
    EXPECT_STREQ(draft.moveTarget, "ABC12345");
    lines.insert(lines.begin(), "one more");
    BuildLog({{0, {}}, {EntryKind::HomeParty, lines}});
    draft = {};
    FindMoveTarget(draft, map, 1);
    EXPECT_STREQ(draft.moveTarget, "");
}

TEST_F(PadFileTest, ConversionFileGivesTheFirstNameForTheKey) {
    WriteFile(Path("quv.HP"),
              "ABC12345,Home Town\r\nDEF12345\r\nABC12345,Second\r\n"
              "GHI12345,A name much longer than the forty bytes of an area\r\n");
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"ABC12345", "Home Town"},
        {"DEF12345", "unchanged"},  // no comma: the search ends there
        {"XYZ12345", "unchanged"},
        {"", "unchanged"},  // an empty key matches no line
        {"GHI12345", "A name much longer than the forty bytes "},
    };
    for (const Case& c : cases) {
        // The marker text shows whether ConvertName touched the area at all.
        strcpy(draft.area, "unchanged");
        // A key without a name still returns 0; the long name is cut to 40 characters, including
        // the trailing space.
        EXPECT_EQ(ConvertName("HP", c.key, draft.area), 0);
        EXPECT_STREQ(draft.area, c.expected) << c.key;
    }
}

TEST_F(PadFileTest, ConversionFileLastLineNeedsNoLineEnd) {
    WriteFile(Path("quv.PTO"), "ABC12345,First\r\nDEF12345,Last line");
    strcpy(draft.area, "unchanged");
    // The name ends at the end of the file, with nothing lost from its last character.
    EXPECT_EQ(ConvertName("PTO", "DEF12345", draft.area), 0);
    EXPECT_STREQ(draft.area, "Last line");
}

TEST_F(PadFileTest, MissingConversionFileIsReported) {
    strcpy(draft.area, "ABC12345");
    testing::internal::CaptureStdout();
    // Only an unreadable file gives -1 in these tests, and the area keeps its ID.
    EXPECT_EQ(ConvertName("PTO", "ABC12345", draft.area), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              ConversionFileText + Path("quv.PTO") + ConversionUnreadableText + "\n");
    EXPECT_STREQ(draft.area, "ABC12345");
}

}  // namespace
