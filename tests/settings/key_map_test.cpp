// The key map file: sections, pairs, hexadecimal codes and a missing file.
#include "settings/key_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "settings/texts.h"
#include "support/test_files.h"

namespace {

using test_files::CapturedStdout;
using test_files::TempDir;
using test_files::WriteFile;
using Pairs = std::vector<std::pair<KeyCode, int>>;

Pairs PairsOf(int view) {
    Pairs pairs;
    const KeyView& v = TheKeyMap.views[view];
    for (int k = 0; k < v.count; ++k) pairs.emplace_back(v.pairs[k].key, v.pairs[k].command);
    return pairs;
}

int16_t ReadKeysFrom(const TempDir& dir, const std::string& text) {
    WriteFile(dir / "quv.KEY", text);
    return ReadKeyMap((dir / "quv").c_str());
}

TEST(ReadKeyMap, SortsPairsIntoTheirViews) {
    TempDir dir;
    ASSERT_EQ(ReadKeysFrom(dir,
                           "1B=FF\r\n"       // before any section: the title list
                           "[TITLE] \r\n"    // a blank after the name: no section line
                           "[contents]\r\n"  // lower case: no section line
                           "148=01\r\n"
                           "0D = 21\r\n"       // key stops at the blank, command at the blank
                           "1b=ff\r\n"         // lower-case digits
                           "12345=01\r\n"      // the key wraps at 16 bits
                           "4E=121\r\n"        // only the low 8 bits of the command
                           ";comment 1=2\r\n"  // not beginning with a hex digit
                           "Down=02\r\n"       // begins with D: key 0x0D
                           "[OTHER]\r\n"
                           "\r\n"
                           "[CONTENTS]\r\n"
                           "150=02\r\n"
                           "[TITLE]\r\n"
                           "149=03\r\n"),
              0);
    EXPECT_EQ(PairsOf(TitleSection), (Pairs{{0x1B, 0xFF},
                                            {0x148, 1},
                                            {0x0D, 0},
                                            {0x1B, 0xFF},
                                            {0x2345, 1},
                                            {0x4E, 0x21},
                                            {0x0D, 2},
                                            {0x149, 3}}));
    EXPECT_EQ(PairsOf(ContentsSection), (Pairs{{0x150, 2}}));
}

TEST(ReadKeyMap, DropsPairsBeyondTheFortyFifth) {
    TempDir dir;
    std::string text = "[CONTENTS]\n";
    for (int k = 1; k <= 46; ++k) text += std::to_string(k) + "=01\n";
    ASSERT_EQ(ReadKeysFrom(dir, text), 0);
    ASSERT_EQ(TheKeyMap.views[ContentsSection].count, MaxKeyPairs);
    EXPECT_EQ(TheKeyMap.views[ContentsSection].pairs[44].key, 0x45);
    EXPECT_EQ(TheKeyMap.views[TitleSection].count, 0);
}

TEST(ReadKeyMap, KeepsALastPairWithoutLineEnd) {
    TempDir dir;
    ASSERT_EQ(ReadKeysFrom(dir, "[TITLE]\r\n71=FF\r\n1B=FF"), 0);
    EXPECT_EQ(PairsOf(TitleSection), (Pairs{{0x71, 0xFF}, {0x1B, 0xFF}}));
}

TEST(ReadKeyMap, ReportsAMissingFile) {
    TempDir dir;
    CapturedStdout out;
    EXPECT_EQ(ReadKeyMap((dir / "quv").c_str()), -1);
    EXPECT_EQ(out.Take(), std::string(KeyMapUnreadableText) + "\n");
}

TEST(ParseHex, ReadsLeadingDigitsIn16Bits) {
    struct {
        const char* text;
        uint16_t value;
    } cases[] = {{"1b", 0x1B}, {"FFz", 0xFF}, {"12345", 0x2345}, {"", 0},
                 {"G1", 0},    {"0x10", 0},   {" 1", 0},         {"-1", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << c.text;
}

}  // namespace
