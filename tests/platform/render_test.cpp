// Rendering of image rows for a UTF-8 terminal.
#include "platform/render.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "support/sjis.h"

namespace {

// An image row holding `bytes` from column 0, spaces after them, all in `attr`.
struct Row {
    // Two bytes for each column: the character byte first, then its attribute.
    uint8_t cells[RowBytes];
    explicit Row(const std::string& bytes, uint8_t attr = 0x0F) {
        // Fills the whole row: short text is followed by blanks, and bytes beyond the last column
        // are left out.
        for (int c = 0; c < ScreenColumns; ++c) {
            cells[2 * c] =
                c < static_cast<int>(bytes.size()) ? static_cast<uint8_t>(bytes[c]) : ' ';
            cells[2 * c + 1] = attr;
        }
    }
};

// The pieces as "column,width,text" joined by "|"; a reversed piece has "~".
std::string Render(const Row& row, int count) {
    // Only the attribute 0xF0 is marked in the text, so any other attribute looks the same as the
    // default 0x0F.
    RenderedRow rendered;
    RenderRow(row.cells, count, &rendered);
    std::string text;
    for (int i = 0; i < rendered.count; ++i) {
        const RenderPiece& piece = rendered.pieces[i];
        if (i > 0) text += "|";
        if (piece.attr == 0xF0) text += "~";
        text += std::to_string(piece.column) + "," + std::to_string(piece.width) + "," + piece.text;
    }
    return text;
}

class RenderRowTest : public ::testing::Test {
protected:
    // The expected pieces need a UTF-8 character type locale; TearDown returns to "C" so the
    // setting does not reach other tests.
    void SetUp() override { ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { setlocale(LC_CTYPE, "C"); }
};

TEST_F(RenderRowTest, KeepsEveryCharacterInItsOwnCells) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* pieces;
    };
    // A padded character is a piece one column wide followed by a blank piece, which together fill
    // its two cells. A first byte with no valid second byte becomes one "?" and the next byte is
    // rendered by itself, as "1" after 0x82. A valid pair without a character takes both cells as
    // one wide "？".
    const Case cases[] = {
        {"ASCII and a wide kana", Sjis("aあb"), "0,1,a|1,2,あ|3,1,b"},
        {"ambiguous symbols are padded", Sjis("■□○─"),
         "0,1,■|1,1, |2,1,□|3,1, |4,1,○|5,1, |6,1,─|7,1, "},
        {"Greek and Cyrillic are padded", Sjis("αД"), "0,1,α|1,1, |2,1,Д|3,1, "},
        {"a user-defined character is padded", "\xF0\x40", "0,1,\uE000|1,1, "},
        {"half-width katakana take one cell", Sjis("ｱﾞ｡"), "0,1,ｱ|1,1,ﾞ|2,1,｡"},
        {"bytes that never stand alone", "\x80\xA0\xFD\xFE\xFF", "0,1,?|1,1,?|2,1,?|3,1,?|4,1,?"},
        {"a first byte before a byte that cannot follow it",
         "\x82"
         "1\x82\t",
         "0,1,?|1,1,1|2,1,?|3,1, "},
        {"a pair that does not convert",
         "\x85\x40"
         "a",
         "0,2,？|2,1,a"},
        {"tab and other control bytes are one space", std::string("a\tb\x01\x7F", 5) + '\0',
         "0,1,a|1,1, |2,1,b|3,1, |4,1, |5,1, "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render(Row(c.bytes), static_cast<int>(c.bytes.size())), c.pieces) << c.what;
}

// In "aあい" the kana take columns 1-2 and 3-4. A count of 2 would split the first, so it grows to
// 3, and 4 grows to 5; 200 is limited to the row's 80.
TEST_F(RenderRowTest, NeverEndsInsideADoubleByteCharacter) {
    Row row(Sjis("aあい"));
    struct Case {
        int count;
        int whole;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 5}, {80, 80}, {200, 80}};
    for (const Case& c : cases)
        EXPECT_EQ(WholeCharacterCount(row.cells, c.count), c.whole) << c.count;
    EXPECT_EQ(Render(row, 2), "0,1,a|1,2,あ");
}

TEST_F(RenderRowTest, AFirstByteInTheLastColumnIsOneCell) {
    // The 79 letters put the first byte of a pair in column 79, where the row has no cell left for
    // a second byte.
    Row row(std::string(79, 'x') + "\x82");
    EXPECT_EQ(WholeCharacterCount(row.cells, 80), 80);
    RenderedRow rendered;
    RenderRow(row.cells, 80, &rendered);
    ASSERT_EQ(rendered.count, 80);
    EXPECT_EQ(rendered.pieces[79].column, 79);
    EXPECT_EQ(rendered.pieces[79].width, 1);
    EXPECT_STREQ(rendered.pieces[79].text, "?");
}

TEST_F(RenderRowTest, AttributesApplyPerCell) {
    Row highlighted(Sjis("a■"), 0xF0);
    EXPECT_EQ(Render(highlighted, 3), "~0,1,a|~1,1,■|~2,1, ");
    // A padded character whose second cell alone is highlighted keeps the
    // highlight on its padding.
    Row mixed(Sjis("■あ"));
    // Byte 3 is the attribute of column 1, the second cell of "■".
    mixed.cells[3] = 0xF0;
    EXPECT_EQ(Render(mixed, 4), "0,1,■|~1,1, |2,2,あ");
}

TEST(PrepareDisplayLocale, FallsBackToUtf8WhenTheLocaleCannotShowJapanese) {
    const char* saved = getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards
    // `saved` only tells whether the variable was set.
    std::string keep = saved ? saved : "";
    // LC_ALL overrides LC_CTYPE and LANG, so the outcome does not depend on the locale the tests
    // are run under.
    setenv("LC_ALL", "C", 1);
    PrepareDisplayLocale();
    Row row(Sjis("あ"));
    // One piece two columns wide shows that a UTF-8 locale is in force although the environment
    // asked for "C".
    EXPECT_EQ(Render(row, 2), "0,2,あ");
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
    setlocale(LC_CTYPE, "C");
}

}  // namespace
