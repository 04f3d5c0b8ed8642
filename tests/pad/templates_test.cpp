// Template codes, section search, openings and closings.
#include "pad/templates.h"

#include "pad_helpers.h"

namespace {

// Fixture for the template functions. They take their values from draft, so a test fills in the
// fields its codes need before it calls them.
class TemplatesTest : public PadTest {
protected:
    std::string Expand(const std::string& text) {
        // A new pad for each call, so the result holds the text of this expansion alone.
        MemoryPad pad;
        ExpandTemplate(draft, text.c_str(), pad.stream);
        return pad.text();
    }
};

TEST_F(TemplatesTest, CodesExpandAtAFixedClock) {
    strcpy(draft.area, "FXYZ");
    strcpy(draft.senderName, "Taro");
    strcpy(draft.senderId, "ABC12345");
    strcpy(draft.moveTarget, "XYZ00001");
    strcpy(draft.subject, "Hello");
    // Larger than 16 bits on purpose: $C gives the low 16 bits, 70000 - 65536 = 4464.
    draft.messageNumber = 70000;
    struct Case {
        // Codes are case-sensitive: $Y is 96 but $y is 1996. An unknown code or escape vanishes
        // with its letter, and a lone $ or backslash at the end vanishes too.
        const char* text;
        const char* expected;
        // clang-format off
    } cases[] = {
        {"$H$M", "1305"},   {"$J", "01"},     {"$P", "PM"},       {"$Y", "96"},
        {"$y", "1996"},     {"$D", "01"},     {"$T", "02"},       {"$C", "4464"},
        {"$F/$I", "FXYZ/XYZ00001"},           {"$h($i)", "Taro(ABC12345)"},
        {"$s=$t", "Hello=Hello"},             {"$n", "0"},        {"$$", "$"},
        {"a$xb", "ab"},     {"\\n", "\r\n"},  {"", ""},           {"\\\\", "\\"},
        {"a\\qb", "ab"},    {"end$", "end"},  {"end\\", "end"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;

    draft.currentRoom = 7;
    EXPECT_EQ(Expand("$n"), "7");
    // Static, so the address handed to FixClock stays valid after the test body ends.
    static const ClockTime midnight{2001, 12, 31, 0, 9, 0};
    FixClock(&midnight);
    EXPECT_EQ(Expand("$J$M$P $Y/$T/$D"), "0009AM 01/12/31");
}

TEST_F(TemplatesTest, BackslashCountsAlsoAsSecondByteOfACharacter) {
    // The second byte of this character is 0x5C: without a doubled
    // backslash it and the byte after it are taken as an escape.
    const std::string table = Sjis("表");
    ASSERT_EQ(table[1], '\\');
    // The lead byte is copied, then 0x5C and "A" are dropped as an unknown escape, leaving one
    // byte.
    EXPECT_EQ(Expand(table + "A"), table.substr(0, 1));
    EXPECT_EQ(Expand(table + "\\A"), table + "A");
}

TEST_F(TemplatesTest, FormatDecimalPadsToTheWidth) {
    struct Case {
        uint16_t value;
        // A least width, not a limit on the value: 123 at width 2 stays whole. The width itself is
        // capped, so 99 gives 15 digits.
        int width;
        const char* expected;
    } cases[] = {{5, 2, "05"}, {123, 2, "123"},     {0, 0, "0"},
                 {0, 2, "00"}, {65535, 0, "65535"}, {7, 99, "000000000000007"}};
    for (const Case& c : cases) EXPECT_STREQ(FormatDecimal(c.value, c.width), c.expected);
}

TEST_F(TemplatesTest, SectionHeadersMatchByNameAndWildcard) {
    UseSections("[FXYZ]\r\nopen F\r\n[ABC:*]\r\n[DEF:031]\r\n[MAIL:*]\r\n");
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"FXYZ", true},    {"fxyz", true},          {"FXY", false},    {"FXYZW", false},
        {"ABC:03", true},  {"abc:12", true},        {"ABC", false},    {"DEF:03", true},
        {"DEF:04", false}, {"MAIL:ABC12345", true}, {"GHI:01", false},
    };
    // All searches share one stream, yet "fxyz" is found again right after "FXYZ". Each search
    // must therefore start from the top of the file, not from where the last one stopped.
    for (const Case& c : cases) EXPECT_EQ(FindSection(draft, c.name), c.found) << c.name;

    // A hit leaves the stream on the line after the section header, ready for the opening to be
    // read.
    ASSERT_TRUE(FindSection(draft, "FXYZ"));
    char line[100];
    ASSERT_NE(fgets(line, sizeof line, draft.templates), nullptr);
    EXPECT_STREQ(line, "open F\r\n");

    fclose(draft.templates);
    // A closed stream must not be used again, so the pointer is cleared; FindSection answers false
    // for null.
    draft.templates = nullptr;
    EXPECT_FALSE(FindSection(draft, "FXYZ"));
}

TEST_F(TemplatesTest, OpeningComesFromTheRoomTheAreaOrTheFallback) {
    UseSections(
        "[FXYZ:03]\nroom 3 $h\nshort\n\n[FORUM]\nforum $F\nshort\n\n[HP]\n"
        "\nshort\n");
    struct Case {
        const char* area;
        // Room 3 looks for "FXYZ:03", with two digits. Room 4 has no section of its own and falls
        // back to FORUM, and HOME with room 0 falls back to HP.
        int room;
        const char* expected;
        const char* section;
    } cases[] = {
        {"FXYZ", 3, "room 3 Taro", "FXYZ:03"},
        {"FXYZ", 4, "forum FXYZ", "FORUM"},
        {"HOME", 0, "", "HP"},  // the section's opening line is empty
    };
    strcpy(draft.senderName, "Taro");
    // $F reads the area from the draft, not from the argument of WriteOpening.
    strcpy(draft.area, "FXYZ");
    for (const Case& c : cases) {
        MemoryPad pad;
        WriteOpening(draft, c.area, c.room, pad.stream);
        EXPECT_EQ(pad.text(), c.expected) << c.area << c.room;
        // The section used is remembered here, because WriteClosing later searches by this name.
        EXPECT_STREQ(draft.sectionName, c.section);
    }
}

TEST_F(TemplatesTest, OpeningWithoutAnySectionKeepsTheBuiltName) {
    UseSections("[OTHER]\nx\n");
    MemoryPad pad;
    WriteOpening(draft, "FXYZ", 7, pad.stream);
    EXPECT_EQ(pad.text(), "");
    EXPECT_STREQ(draft.sectionName, "FXYZ:07");

    // A name too long for the field is cut, never written past it.
    WriteOpening(draft, "FORUM-NAME-THAT-IS-FORTY-BYTES-LONG-1234", 7, pad.stream);
    // The 40-byte name and ":07" do not fit, so the text fills the field up to its final zero.
    EXPECT_EQ(strlen(draft.sectionName), sizeof draft.sectionName - 1);
}

TEST_F(TemplatesTest, FirstClosingOfAContextIsFullThenShort) {
    // A section holds the opening, one line of short closing, then full closing lines up to an
    // empty line or the next header. The line ends of the file are not copied; a template writes
    // CR LF only through its \n code.
    UseSections(
        "[FXYZ:03]\r\nopen\r\nshort $h\\n\r\nfull 1\\n\r\nfull 2\\n\r\nfull 3\\n\r\n\r\n"
        "[ONLYSHORT]\r\nopen\r\nbye\\n\r\n[NEXT]\r\nnext\r\n");
    strcpy(draft.senderName, "Taro");
    strcpy(draft.sectionName, "FXYZ:03");
    MemoryPad pad;
    WriteClosing(draft, "setting", pad.stream);
    WriteClosing(draft, "setting", pad.stream);
    EXPECT_EQ(pad.text(), "full 1\r\nfull 2\r\nfull 3\r\nshort Taro\r\n");
    EXPECT_EQ(draft.closingCount, 2);

    // A section whose short closing is followed by the next header has no
    // full closing; its CR LF line end leaves no stray CR.
    MemoryPad other;
    strcpy(draft.sectionName, "ONLYSHORT");
    // A count of 0 asks for the full closing; this section has none, so the short one is written
    // and still counted.
    draft.closingCount = 0;
    WriteClosing(draft, "setting", other.stream);
    EXPECT_EQ(other.text(), "bye\r\n");
    EXPECT_EQ(draft.closingCount, 1);
}

TEST_F(TemplatesTest, LastLineOfTheSettingsWithoutLineEndIsTemplateText) {
    UseSections("[FXYZ]\nopen\nshort\nfull 1\\n\nfull 2\\n");
    strcpy(draft.sectionName, "FXYZ");
    MemoryPad pad;
    WriteClosing(draft, "setting", pad.stream);
    EXPECT_EQ(pad.text(), "full 1\r\nfull 2\r\n");
    // A section header as the very last line is found (not the fallback), and
    // gives an empty opening.
    UseSections("[FORUM]\nforum open\n[LAST:*]");
    MemoryPad opening;
    WriteOpening(draft, "LAST", 2, opening.stream);
    // The name built from area and room is kept, not the wildcard from the header.
    EXPECT_STREQ(draft.sectionName, "LAST:02");
    EXPECT_EQ(opening.text(), "");
}

TEST_F(TemplatesTest, ClosingWithoutSectionComesFromTheSetting) {
    UseSections("[FXYZ]\nopen\nshort\n");
    // [FXYZ] does not match "FXYZ:03", so no section is found and the setting's text is expanded
    // instead. Such a closing is not counted.
    strcpy(draft.sectionName, "FXYZ:03");
    MemoryPad pad;
    WriteClosing(draft, "from $F\\n", pad.stream);
    EXPECT_EQ(pad.text(), "from \r\n");
    EXPECT_EQ(draft.closingCount, 0);
}

TEST_F(TemplatesTest, OpeningOfAFullLineDoesNotSwallowTheShortClosing) {
    // A reader taking the line in pieces of about this length could leave the line end behind and
    // mistake it for an empty short closing.
    std::string opening(80, 'o');
    for (const char* end : {"\n", "\r\n"}) {
        UseSections("[FULL]\n" + opening + end + "short" + end);
        strcpy(draft.sectionName, "FULL");
        draft.closingCount = 1;
        MemoryPad pad;
        WriteClosing(draft, "setting", pad.stream);
        EXPECT_EQ(pad.text(), "short") << "line end " << (end[0] == '\r' ? "CR LF" : "LF");
    }
}

TEST_F(TemplatesTest, ShortClosingLongerThanALineIsKeptWhole) {
    std::string longClosing(300, 'x');
    UseSections("[LONG]\nopen\n" + longClosing + "\n");
    strcpy(draft.sectionName, "LONG");
    // Any count above 0 selects the short closing.
    draft.closingCount = 1;
    MemoryPad pad;
    WriteClosing(draft, "setting", pad.stream);
    EXPECT_EQ(pad.text(), longClosing);
}

}  // namespace
