// The settings file: positional lines, their conversions and capacities.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/texts.h"
#include "support/test_files.h"

namespace {

using test_files::CapturedStdout;
using test_files::TempDir;
using test_files::WriteFile;

/// Joins lines, each with a line end.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

/// Writes quv.CFG into the directory and reads it as the program quv there would.
int16_t ReadFrom(const TempDir& dir, const std::string& text) {
    // The reader is given the program's path without an extension and works out the name quv.CFG
    // itself.
    WriteFile(dir / "quv.CFG", text);
    return ReadSettings((dir / "quv").c_str());
}

void ExpectDefaults() {
    EXPECT_STREQ(TheSettings.MapDirectory, "");
    EXPECT_EQ(TheSettings.PadNaming, 0);
    EXPECT_STREQ(TheSettings.QuotePrefix, "");
    EXPECT_STREQ(TheSettings.ShortTemplate, "");
    EXPECT_EQ(TheSettings.StrictNumbering, 1);
    EXPECT_EQ(TheSettings.PageOverlap, 1);
}

// The position of a line alone decides its field. The directories, the pad file and the quote
// prefix are single words that end at a blank or tab, so text after them is a comment; closings
// and templates keep the whole line, outer blanks included. The nineteenth line must change
// nothing.
TEST(ReadSettings, FillsEveryFieldFromItsLine) {
    TempDir dir;
    ASSERT_EQ(ReadFrom(dir, Lines({"/var/maps  the map files", " 2", "main.PAD x", "/pads\tcomment",
                                   "> quoted", "  mail closing  ", "message closing", "area $F",
                                   "room $R", "patio $P", "hp $H", "mail header", "message header",
                                   "patio header", "hp header", "short header", "0", "3",
                                   "[section] after line 18 is not a setting"})),
              0);
    EXPECT_STREQ(TheSettings.MapDirectory, "/var/maps");
    EXPECT_EQ(TheSettings.PadNaming, 2);
    EXPECT_STREQ(TheSettings.PadFile, "main.PAD");
    EXPECT_STREQ(TheSettings.PadDirectory, "/pads");
    EXPECT_STREQ(TheSettings.QuotePrefix, ">");
    EXPECT_STREQ(TheSettings.MailClosing, "  mail closing  ");
    EXPECT_STREQ(TheSettings.MessageClosing, "message closing");
    EXPECT_STREQ(TheSettings.AreaTemplate, "area $F");
    EXPECT_STREQ(TheSettings.RoomTemplate, "room $R");
    EXPECT_STREQ(TheSettings.PatioTemplate, "patio $P");
    EXPECT_STREQ(TheSettings.HomePartyTemplate, "hp $H");
    EXPECT_STREQ(TheSettings.MailTemplate, "mail header");
    EXPECT_STREQ(TheSettings.MessageTemplate, "message header");
    EXPECT_STREQ(TheSettings.PatioMessageTemplate, "patio header");
    EXPECT_STREQ(TheSettings.HomePartyMessageTemplate, "hp header");
    EXPECT_STREQ(TheSettings.ShortTemplate, "short header");
    EXPECT_EQ(TheSettings.StrictNumbering, 0);
    EXPECT_EQ(TheSettings.PageOverlap, 3);
}

TEST(ReadSettings, EmptyFileAndEmptyLinesKeepTheDefaults) {
    TempDir dir;
    EXPECT_EQ(ReadFrom(dir, ""), 0);
    ExpectDefaults();
    // A value from an earlier run does not survive a file that leaves the line empty.
    ReadFrom(dir, Lines({"/maps", "1", "", "", "%"}));
    // The sixth line is filled to show that the file really was read, while the five empty lines
    // before it put their fields back to the defaults.
    ASSERT_EQ(ReadFrom(dir, Lines({"", "", "", "", "", "closing"})), 0);
    ExpectDefaults();
    EXPECT_STREQ(TheSettings.MailClosing, "closing");
}

TEST(ReadSettings, AFileOfOneLineWithoutLineEndHoldsThatLine) {
    TempDir dir;
    ASSERT_EQ(ReadFrom(dir, "x"), 0);
    EXPECT_STREQ(TheSettings.MapDirectory, "x");
}

// Each number is cut to its field's width. Strict numbering keeps 8 bits, so 256 gives 0 and -1
// gives 255; page overlap keeps 16, so 70000 gives 70000 - 65536 = 4464. Pad naming is signed and
// keeps -2. A line without digits reads as 0, which differs from an empty line's default of 1.
TEST(ReadSettings, NumberLinesAreCutToTheirWidth) {
    struct {
        int line;  ///< 1-based line number
        const char* text;
        int padNaming, strict, overlap;
    } cases[] = {
        {17, "256", 0, 0, 1},     {17, "-1", 0, 255, 1},     {17, "7 extra", 0, 7, 1},
        {18, "letters", 0, 1, 0}, {18, "70000", 0, 1, 4464}, {18, "  +5x", 0, 1, 5},
        {2, "-2", -2, 1, 1},      {2, "65536", 0, 1, 1},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
        // The other 17 lines stay empty, so the two fields a case does not touch must show their
        // defaults.
        std::vector<std::string> lines(18);
        lines[c.line - 1] = c.text;
        ASSERT_EQ(ReadFrom(dir, Lines(lines, "\n")), 0);
        EXPECT_EQ(TheSettings.PadNaming, c.padNaming);
        EXPECT_EQ(TheSettings.StrictNumbering, c.strict);
        EXPECT_EQ(TheSettings.PageOverlap, c.overlap);
    }
}

// Covers three capacities: 79 bytes fit the map directory whole, a 40-byte quote prefix is cut to
// 31, and a template whose double-byte character would begin at byte 40 ends before it, at 39.
TEST(ReadSettings, ValuesLongerThanAFieldAreCutToItsCapacity) {
    TempDir dir;
    const std::string kanji = "\x88\x9f";  // a double-byte character is never halved
    ASSERT_EQ(ReadFrom(dir, Lines({std::string(79, 'm'), "", "", "", std::string(40, 'q'), "", "",
                                   std::string(39, 'a') + kanji + "zz"})),
              0);
    EXPECT_EQ(std::string(TheSettings.MapDirectory), std::string(79, 'm'));  // fits exactly
    EXPECT_EQ(std::string(TheSettings.QuotePrefix), std::string(31, 'q'));
    EXPECT_EQ(std::string(TheSettings.AreaTemplate), std::string(39, 'a'));
    // A word is cut before a character that would end in the terminator's place.
    ASSERT_EQ(ReadFrom(dir, Lines({"", "", "", "", std::string(30, 'q') + kanji + "q"})), 0);
    // A cut at 31 bytes would keep only the first half of the character, so the word ends at 30.
    EXPECT_EQ(std::string(TheSettings.QuotePrefix), std::string(30, 'q'));
}

TEST(ReadSettings, LinesAreCountedAsTheLineReaderDeliversThem) {
    TempDir dir;
    // 80 columns leave an empty line behind: line 2's text is taken as line 3.
    ASSERT_EQ(ReadFrom(dir, Lines({std::string(80, 'd'), "pad.PAD"})), 0);
    EXPECT_EQ(std::string(TheSettings.MapDirectory), std::string(79, 'd'));
    EXPECT_STREQ(TheSettings.PadFile, "pad.PAD");
    // A last line without its line end counts like any other.
    std::vector<std::string> lines(17);
    ASSERT_EQ(ReadFrom(dir, Lines(lines) + "3"), 0);
    EXPECT_EQ(TheSettings.PageOverlap, 3);
}

TEST(ReadSettings, IsNamedAfterTheProgramAndReportsAMissingFile) {
    TempDir dir;
    WriteFile(dir / "quv.CFG", Lines({"/from/cfg"}));
    // The program's own extension is replaced, not added to: quv.EXE leads to quv.CFG.
    ASSERT_EQ(ReadSettings((dir / "quv.EXE").c_str()), 0);
    EXPECT_STREQ(TheSettings.MapDirectory, "/from/cfg");

    // A missing file gives -1, and its message is expected on standard output.
    CapturedStdout out;
    EXPECT_EQ(ReadSettings((dir / "other").c_str()), -1);
    EXPECT_EQ(out.Take(), std::string(SettingsUnreadableText) + "\n");
}

}  // namespace
