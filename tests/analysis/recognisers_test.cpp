// The header recognisers: each line shape with its fields, the refusals that
// matter, and that no test looks past the end of its line.
#include "analysis/recognisers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/sjis.h"

namespace {

// Counts bytes, not characters, so a kanji in Shift-JIS adds two. The narrowing to int16_t loses
// nothing here, as the longest line built in these tests has 120 bytes.
int16_t Length(const std::string& line) { return static_cast<int16_t>(line.size()); }

// The three field tests share one signature without a length, so a text that is too short, such as
// "ABC1234" or "12:3", must fail at its terminating zero. The number in a member id has refused
// values at both ends: 00000 and 99999 fail, while 09999 passes. For dates and times the rows sit
// on either side of each limit, as with month 12 against 13 and 23:59 against 24:00.
TEST(FieldTests, MemberIdDateAndTime) {
    struct Case {
        int16_t (*test)(const char*);
        const char* text;
        int16_t expected;
    } cases[] = {
        {IsMemberId, "ABC12345", 1}, {IsMemberId, "ABC00000", 0}, {IsMemberId, "ABC99999", 0},
        {IsMemberId, "ABC09999", 1}, {IsMemberId, "AbC12345", 0}, {IsMemberId, "ABCD1234", 0},
        {IsMemberId, "ABC1234", 0},  {IsDate, "96/03/07", 1},     {IsDate, "00/12/31", 1},
        {IsDate, "96/13/07", 0},     {IsDate, "96/00/07", 0},     {IsDate, "96/03/00", 0},
        {IsDate, "96/03/32", 0},     {IsDate, "96-03-07", 0},     {IsDate, "96/3/07", 0},
        {IsDate, "96/03/0", 0},      {IsDate, "96/03/311", 0},  // the day reads on
        {IsTime, "00:00", 1},        {IsTime, "23:59", 1},        {IsTime, "24:00", 0},
        {IsTime, "12:60", 0},        {IsTime, "12.30", 0},        {IsTime, "12:3", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.test(c.text), c.expected) << c.text;
}

// A room header of `length` bytes with the date at its end.
std::string RoomHeader(const std::string& start, size_t length = 60) {
    // The closing "96/03/07 -" is 10 bytes long, so it starts at column 50 of a 60-byte line and
    // ends on the last byte. A `length` below 10 would wrap the unsigned subtraction round to a
    // huge column.
    return Line(length, {{0, start}, {length - 10, "96/03/07 -"}});
}

// Rooms run from 1 to 20, and 0 means the line is no header. Without a name before MES the area
// name is "PATIO " and the title up to its first space: "趣味の部屋 その二" gives "PATIO 趣味の部屋". In the
// 20-byte line the date follows the colon directly, so the date itself is taken as the title.
TEST(MatchRoomHeader, FindsTheRoomAndTheAreaName) {
    struct Case {
        std::string line;
        int16_t room;
        const char* name;
    } cases[] = {
        {RoomHeader("- FFORUM MES( 3):雑談室"), 3, "FFORUM"},
        {RoomHeader("- FFORUM MES(20):雑談室"), 20, "FFORUM"},
        {RoomHeader("- MES(12):趣味の部屋 その二"), 12, "PATIO 趣味の部屋"},
        {RoomHeader("- MES( 0):x"), 0, ""},
        {RoomHeader("- FFORUM MES(21):x"), 0, ""},
        {RoomHeader("-MES( 3):x"), 0, ""},  // colon at column 8 but no space at column 1
        {RoomHeader("- MES(3):x"), 0, ""},  // colon before column 8... of a room field
        {RoomHeader("- FFORUM MES(3 ):x"), 0, ""},
        {RoomHeader("- FFORUM MES( 3) x"), 0, ""},  // no colon
        {RoomHeader("+ FFORUM MES( 3):x"), 0, ""},
        {Line(60, {{0, "- FFORUM MES( 3):x"}, {50, "96/13/07 -"}}), 0, ""},
        {Line(60, {{0, "- FFORUM MES( 3):x"}, {49, "96/03/07 -"}}), 0, ""},
        {RoomHeader("- MES( 3):", 20), 3, "PATIO 96/03/07"},
        {RoomHeader("- MES( 3):", 19), 0, ""},  // shorter than 20
    };
    for (const Case& c : cases) {
        // The name is compared for accepted lines alone; what a refused line leaves in the buffer
        // is not tested.
        char name[AreaNameSize] = "unchanged";
        EXPECT_EQ(MatchRoomHeader(c.line.c_str(), Length(c.line), name), c.room) << c.line;
        // A caller that wants just the room passes a null name, and the answer must not depend on
        // that.
        EXPECT_EQ(MatchRoomHeader(c.line.c_str(), Length(c.line), nullptr), c.room) << c.line;
        if (c.room > 0) {
            // The name comes back in the log's Shift-JIS bytes, so the expected text is converted
            // before the comparison.
            EXPECT_EQ(std::string(name), Sjis(c.name)) << c.line;
        }
    }
    // The first colon stands at column 2, too early for a room field to fit before it. The
    // well-formed "MES( 3):" behind it must not rescue the line.
    std::string colonEarly = RoomHeader("- :MES( 3):x");
    EXPECT_EQ(MatchRoomHeader(colonEarly.c_str(), Length(colonEarly), nullptr), 0);
}

// Lines from the reader never hold a name that long; a longer text must still
// not run over the buffer.
TEST(MatchRoomHeader, CutsALongNameToTheBuffer) {
    // The start takes 102 bytes, which leaves the date its place at column 110 of 120. The line is
    // thus a valid header, and nothing but the length of the name is unusual.
    std::string line = RoomHeader("- " + std::string(90, 'N') + " MES( 3):x", 120);
    // Eight spare bytes lie behind the size the recogniser may fill. A write that runs over lands
    // inside this array and shows up as a changed '#'.
    char name[AreaNameSize + 8];
    memset(name, '#', sizeof name);
    EXPECT_EQ(MatchRoomHeader(line.c_str(), Length(line), name), 3);
    EXPECT_EQ(std::string(name), std::string(AreaNameSize - 1, 'N'));
    // The terminating zero belongs at AreaNameSize - 1, so this is the first byte that must stay
    // untouched.
    EXPECT_EQ(name[AreaNameSize], '#');
}

// Most refused rows differ from the first in one point: the room number, one character of a
// marker, the order of the markers, or the closing character, where a long vowel mark replaces the
// full-width minus. The last two rows differ by one digit and fix the shortest banner at 32 bytes,
// counted in Shift-JIS.
TEST(MatchRoomBanner, NeedsBothMarkersInTheirOrder) {
    struct Case {
        std::string line;
        int16_t room;
    } cases[] = {
        {Sjis("－会議室 3 雑談室  発言数 :  40  未読 :   3 －"), 3},
        {Sjis("－会議室20 雑談室  発言数 :  40  未読 :   3 －"), 20},
        {Sjis("－会議室21 雑談室  発言数 :  40  未読 :   3 －"), 0},
        {Sjis("－会議室 3 雑談室  発言数 :  40  未だ :   3 －"), 0},
        {Sjis("－会議室 3 雑談室  発言件 :  40  未読 :   3 －"), 0},
        {Sjis("－会議室 3 雑談室  未読 :  40  発言数 :   3 －"), 0},
        {Sjis("－会議室 3 雑談室  発言数 :  40  未読 :   3 ー"), 0},
        {Sjis("－会議室 3 発言数 :4 未読 :3 －"), 0},   // 31 bytes
        {Sjis("－会議室 3 発言数 :40 未読 :3 －"), 3},  // 32 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchRoomBanner(c.line.c_str(), Length(c.line)), c.room) << c.line;
}

// The largest number counts wherever it stands, so "#30,4" gives 30. One bad item voids the whole
// list: "#4," and "#5,0" give 0, not 4 or 5. The result is 32 bits wide because 70000 does not fit
// in an int16_t.
TEST(MatchNumberList, GivesTheLargestNumber) {
    struct Case {
        const char* line;
        int32_t expected;
    } cases[] = {
        {"FORUM>#12,15, 20", 20}, {"FORUM>  #7 ", 7}, {"CCS(3)>#30,4", 30}, {"FORUM>#5,0", 0},
        {"FORUM>#3-5", 0},        {"FORUM>#", 0},     {"FORUM>12,15", 0},   {"#12", 0},
        {"FORUM>#-4", 0},         {"FORUM>#4,", 0},   {"FORUM>#4 x", 0},    {"FORUM>#70000", 70000},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchNumberList(c.line), c.expected) << c.line;
}

// The result is the digit count of each number, 3 or 5, and tells the forms apart. The member id
// begins at column 10 in the short form and at column 12 in the long one. Nothing behind the id is
// needed, as the row that ends there shows.
TEST(MatchForumHeader, TellsTheShortAndTheLongForm) {
    struct Case {
        const char* line;
        int16_t expected;
    } cases[] = {
        {"012/040   ABC12345  Yamada Taro    96/03/07 13:45", 3},
        {"00012/00040 ABC12345  Yamada Taro  96/03/07 13:45", 5},
        {"012/040   ABC00000  x", 0},
        {"012/040  xABC12345  x", 0},  // not a space at column 9: the long form is not tried
        {"012/04    ABC12345  x", 0},
        {"0a2/040   ABC12345  x", 0},
        {"00012/00040  ABC12345", 0},
        {"00012-00040 ABC12345", 0},
        {"012/040   ABC12345", 3},
        {"012/040   ABC1234", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchForumHeader(c.line), c.expected) << c.line;
}

// The room is read from columns 1 and 2, the date from column 7 and the time from column 16. The
// second row has letters at columns 5 and 15 and text after the time, and is still taken.
TEST(RoomOfSecondLine, ReadsTheRoomInTheParentheses) {
    struct Case {
        const char* line;
        int16_t expected;
    } cases[] = {
        {"( 3)   96/03/07 13:45", 3}, {"(12) x 96/03/07x13:45 more", 12},
        {"(  )   96/03/07 13:45", 0}, {"( 3]   96/03/07 13:45", 0},
        {"( 3)   96/03/07 25:45", 0}, {"( 3)   96/03/07 13:4", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoomOfSecondLine(c.line), c.expected) << c.line;
}

// The 54-byte form has date and time from column 40; the 43-byte form has month and day at column
// 32 and a name at 38. A 54-byte line with the short form's fields is taken too. In a 43-byte
// line, "13:45" at column 38 fills the rest of the line, and a time in the name's place is
// refused.
TEST(MatchMailHeader, TakesBothLengthsAndOnlyThose) {
    const std::string title = "タイトルです";
    struct Case {
        std::string line;
        int16_t expected;
    } cases[] = {
        {Line(54, {{0, " 5"}, {3, title}, {22, "ABC12345"}, {40, "96/03/07 13:45"}}), 5},
        {Line(54, {{0, "12"}, {22, "ABC12345"}, {40, "96/03/07 13:45"}}), 12},
        {Line(53, {{0, " 5"}, {22, "ABC12345"}, {39, "96/03/07 13:45"}}), 0},
        {Line(55, {{0, " 5"}, {22, "ABC12345"}, {41, "96/03/07 13:45"}}), 0},
        {Line(54, {{0, " 5"}, {22, "ABC12345"}, {40, "96/03/07 24:45"}}), 0},
        {Line(54, {{0, " 5"}, {22, "ABC99999"}, {40, "96/03/07 13:45"}}), 0},
        {Line(54, {{0, "x5"}, {22, "ABC12345"}, {40, "96/03/07 13:45"}}), 0},
        {Line(54, {{0, " 5"}, {22, "ABC12345"}, {32, "03/07"}, {38, "山田"}}), 5},
        {Line(43, {{0, " 7"}, {3, title}, {22, "ABC12345"}, {32, "03/07"}, {38, "山田"}}), 7},
        {Line(43, {{0, " 7"}, {22, "ABC12345"}, {32, "03/07"}, {38, "13:45"}}), 0},
        {Line(43, {{0, " 7"}, {22, "ABC12345"}, {32, "03-07"}, {38, "山田"}}), 0},
        {Line(43, {{0, " 7"}, {22, "ABC12345"}, {32, "0x/07"}, {38, "山田"}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchMailHeader(c.line.c_str(), Length(c.line)), c.expected) << c.line;
}

// The start is 38 bytes long, so 35 dashes make up the 73. Those dashes hold no date, and the line
// is still taken.
TEST(IsSentMailDivider, NeedsExactly73Bytes) {
    const std::string start = "---/ Sent mail /---------------------/";
    for (size_t length : {72, 73, 74}) {
        std::string line = start + std::string(length - start.size(), '-');
        EXPECT_EQ(IsSentMailDivider(line.c_str(), Length(line)), length == 73 ? 1 : 0) << length;
    }
    // This line also has 73 bytes, so the wrong byte at column 36 is the sole reason to refuse it.
    std::string other = "---/ Sent mail /--------------------x/" + std::string(35, '-');
    EXPECT_EQ(IsSentMailDivider(other.c_str(), Length(other)), 0);
}

// The member id fills columns 23 to 30, which makes 31 bytes the shortest header. The bytes at
// columns 14, 21 and 22 are free, as the second row shows with its x's.
TEST(MatchHomePartyHeader, ReadsTheNumber) {
    struct Case {
        std::string line;
        int16_t expected;
    } cases[] = {
        {Line(40, {{0, "003  [96/03/07 13:45]  ABC12345 件名"}}), 3},
        {Line(31, {{0, "123  [96/03/07x13:45]xxABC12345"}}), 123},
        {Line(30, {{0, "003  [96/03/07 13:45]  ABC1234"}}), 0},
        {Line(40, {{0, "003   [96/03/07 13:45] ABC12345"}}), 0},
        {Line(40, {{0, "003  [96/03/07 13:45)  ABC12345"}}), 0},
        {Line(40, {{0, "003  [96/02/30 13:45]  ABC12345"}}), 3},  // only ranges are checked
        {Line(40, {{0, "003  [96/03/07 13:45]  abc12345"}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchHomePartyHeader(c.line.c_str(), Length(c.line)), c.expected) << c.line;
}

// The 29-byte row has every field in place and fails by its length alone. Column 21, right after
// the day, must be a space, so "3/07x" is refused.
TEST(MatchBulletinLine, ChecksMonthAndDay) {
    struct Case {
        std::string line;
        int16_t expected;
    } cases[] = {
        {Line(40, {{0, "  5   ABC12345   3/07 売ります"}}), 5},
        {Line(30, {{0, "123   ABC12345  12/31 x"}}), 123},
        {Line(29, {{0, "123   ABC12345  12/31 x"}}), 0},
        {Line(40, {{0, "  5   ABC12345  13/07 x"}}), 0},
        {Line(40, {{0, "  5   ABC12345   3/00 x"}}), 0},
        {Line(40, {{0, "  5   ABC12345   3/07x"}}), 0},
        {Line(40, {{0, "  5  ABC12345   3/07 x"}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchBulletinLine(c.line.c_str(), Length(c.line)), c.expected) << c.line;
}

// The number fills columns 1 to 3 and the date begins at column 6. Column 0 is not part of the
// number, yet an x there is refused. Three spaces must follow the date, and 20 bytes is the
// shortest line taken.
TEST(MatchLoginNotice, ReadsTheNumberFromColumnOne) {
    struct Case {
        std::string line;
        int16_t expected;
    } cases[] = {
        {Line(30, {{0, "   1  96/03/07   メンテナンス"}}), 1},
        {Line(20, {{0, "  12  96/03/07   x"}}), 12},
        {Line(19, {{0, "  12  96/03/07   x"}}), 0},
        {Line(30, {{0, " x12  96/03/07   x"}}), 0},  // the number is read from column 1
        {Line(30, {{0, "x 12  96/03/07   x"}}), 0},
        {Line(30, {{0, "  12  96/03/07  x"}}), 0},
        {Line(30, {{0, "  12  96/03/32   x"}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchLoginNotice(c.line.c_str(), Length(c.line)), c.expected) << c.line;
}

// A zero byte anywhere up to the last column a test looks at ends the line
// there; the test must then fail although the length and the bytes after the
// zero would fit.
TEST(Recognisers, StopAtAZeroByteInsideTheLine) {
    struct Case {
        const char* what;
        std::string line;
        // The last column the test depends on; 0 stands for the last byte of the line, which the
        // banner needs because its closing character is checked.
        size_t lastColumn;
        // The recognisers differ in their parameters and result types, so small lambdas bring them
        // to one signature.
        int32_t (*test)(const char*, int16_t);
    } cases[] = {
        {"room header", RoomHeader("- FFORUM MES( 3):x"), 59,
         [](const char* l, int16_t n) -> int32_t { return MatchRoomHeader(l, n, nullptr); }},
        {"banner", Sjis("－会議室 3 雑談室  発言数 :  40  未読 :   3 －"), 0,
         [](const char* l, int16_t n) -> int32_t { return MatchRoomBanner(l, n); }},
        {"forum header", "012/040   ABC12345  Yamada Taro    96/03/07 13:45", 17,
         [](const char* l, int16_t) -> int32_t { return MatchForumHeader(l); }},
        {"second line", "( 3)   96/03/07 13:45", 20,
         [](const char* l, int16_t) -> int32_t { return RoomOfSecondLine(l); }},
        {"mail", Line(54, {{0, " 5"}, {22, "ABC12345"}, {40, "96/03/07 13:45"}}), 53,
         [](const char* l, int16_t n) -> int32_t { return MatchMailHeader(l, n); }},
        {"divider", "---/ Sent mail /---------------------/" + std::string(35, '-'), 37,
         [](const char* l, int16_t n) -> int32_t { return IsSentMailDivider(l, n); }},
        {"homeparty", Line(40, {{0, "003  [96/03/07 13:45]  ABC12345 x"}}), 30,
         [](const char* l, int16_t n) -> int32_t { return MatchHomePartyHeader(l, n); }},
        {"bulletin", Line(40, {{0, "  5   ABC12345   3/07 x"}}), 21,
         [](const char* l, int16_t n) -> int32_t { return MatchBulletinLine(l, n); }},
        {"notice", Line(30, {{0, "   1  96/03/07   x"}}), 16,
         [](const char* l, int16_t n) -> int32_t { return MatchLoginNotice(l, n); }},
    };
    for (const Case& c : cases) {
        size_t last = c.lastColumn == 0 ? c.line.size() - 1 : c.lastColumn;
        // The uncut line must be taken first; otherwise every cut below would give 0 for some
        // other reason and prove nothing.
        ASSERT_GT(c.test(c.line.c_str(), Length(c.line)), 0) << c.what;
        // The loop stops at `last` because a zero further on may rightly leave the line accepted:
        // a forum header cut at column 18 is still "012/040   ABC12345", which gives 3.
        for (size_t column = 0; column <= last; ++column) {
            std::string cut = c.line;
            cut[column] = '\0';
            // The length passed is that of the uncut line, so a recogniser cannot refuse by length
            // and has to notice the zero itself.
            EXPECT_EQ(c.test(cut.c_str(), Length(c.line)), 0) << c.what << " cut at " << column;
        }
    }
}

}  // namespace
