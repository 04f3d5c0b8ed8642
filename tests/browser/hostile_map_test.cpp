// The browser over maps that a damaged map file can give: ends that fall or
// lie beyond the log, kinds outside the table, bits that are never set in a
// sound file, a start entry anywhere; with odd screen heights and page
// overlaps. Long random command scripts run through both views; the browser
// must read the whole script, come back with an entry number and change
// nothing in the map but flags.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "browser/log_fixture.h"
#include "browser/browser.h"

namespace {

using namespace EntryKind;

// A log of every kind, with lines that end inside a double-byte character,
// control bytes, over-long lines and a last line without its end.
std::vector<TestEntry> MixedLog() {
    std::string longLine(200, 'L');
    return {
        {None, Lines({"ATZ", "\x81"})},
        {Login, Lines({"\x82\xe6\x82\xa4\x82\xb1\x82\xbbNIFTY-Serve\x82\xd6"})},
        {ServiceMove, Lines({"\x81\x84GO FKAIDO", "", "\x81\x83 FKAIDO"})},
        {ConferenceRoom, Lines({"FORUM>MES 3"})},
        {RoomHeader, Lines({"- FKAIDO MES( 3):title                                96/03/07 -"})},
        {ForumMessage, Lines({"001/002   TRM45120  name              subject",
                              "(03)   96/03/06 20:14", longLine, "\x01\x02\x08\x09\x1b[0m"})},
        {Patio, Lines({"\x81\x84GO PATIO", "PATIO(R)>MOVE KLM20931"})},
        {HomeParty, Lines({"\x81\x84GO HP", "HP>MOVE KLM20931", "HP>"})},
        {DataLibrary, Lines({longLine})},
        {MailMessage, Lines({" 1  name  x", std::string(79, 'M') + "\x81"})},
        {Logout, Lines({"FORUM>BYE"})},
        {EndOfLog, "no line end"}};
}

enum class Damage { None, FallingEnds, EndsBeyondLog, WildKinds, HighBits };

struct Case {
    const char* name;  ///< what the case shows
    Damage damage;     ///< how the map is damaged
    int rows;          ///< screen height
    int16_t overlap;   ///< PageOverlap
    int16_t first;     ///< the entry the title list starts at
};

const Case Cases[] = {
    {"sound map, overlap of the whole screen", Damage::None, 25, 25, 0},
    {"sound map, negative overlap, two rows", Damage::None, 2, -3, 5},
    {"falling ends", Damage::FallingEnds, 25, 1, 3},
    {"ends beyond the log", Damage::EndsBeyondLog, 3, 0, -1},
    {"kinds outside the table", Damage::WildKinds, 25, 1, 32767},
    {"bits never set in a sound file", Damage::HighBits, 256, 255, -32768},
};

void DamageMap(TestMap& log, Damage damage) {
    uint16_t count = log.map.count;
    for (uint16_t k = 0; k < count; ++k) {
        switch (damage) {
            case Damage::None: break;
            case Damage::FallingEnds: log.ends[k] = log.ends[count - 1 - k]; break;
            case Damage::EndsBeyondLog: log.ends[k] += 1000000u * (k + 1); break;
            case Damage::WildKinds:
                log.words[k] = (log.words[k] & ~KindMask) | ((k * 7 + 20) & KindMask);
                break;
            case Damage::HighBits: log.words[k] |= 0xFFFFF820u; break;
        }
    }
}

// Commands of both views, unknown codes among them; CmdLeave now and then
// returns from the contents view (the script's end leaves the title list).
std::vector<uint8_t> RandomCommands(unsigned seed, int n) {
    const uint8_t commands[] = {
        CmdUp,        CmdDown,       CmdPageUp, CmdPageDown,   CmdNextEntry,    CmdPrevEntry,
        CmdReplyMark, CmdBangMark,   CmdAtMark, CmdClearMarks, CmdClearWritten, CmdOpen,
        CmdOutline,   uint8_t{0x7E}, CmdDown,   CmdPageDown,   CmdOpen,         CmdUp};
    std::mt19937 random(seed);
    std::vector<uint8_t> script;
    for (int i = 0; i < n; ++i) script.push_back(commands[random() % sizeof commands]);
    return script;
}

class HostileMapTest : public ::testing::TestWithParam<Case> {};

TEST_P(HostileMapTest, BrowsingChangesOnlyFlagsAndReturns) {
    const Case& c = GetParam();
    for (unsigned seed = 1; seed <= 4; ++seed) {
        ResetBrowser(c.rows);
        TheSettings.PageOverlap = c.overlap;
        TestMap log(MixedLog());
        DamageMap(log, c.damage);
        std::vector<uint32_t> ends = log.ends;
        std::vector<uint32_t> words = log.words;
        for (uint8_t command : RandomCommands(seed, 3000)) FakeKeys({command});

        int32_t last = RunTitleList(log.map, c.first);

        EXPECT_EQ(Fake.nextKey, Fake.keys.size())
            << "seed " << seed << ": the script was not read to its end";
        EXPECT_TRUE(last == -1 || (last >= 0 && static_cast<uint32_t>(last) <= log.map.count + 1))
            << "seed " << seed << ": " << last;
        EXPECT_EQ(log.ends, ends) << "seed " << seed;
        for (size_t k = 0; k < words.size(); ++k) {
            const uint32_t flags = EntryFlag::Read | EntryFlag::ReplyMark | EntryFlag::BangMark |
                                   EntryFlag::AtMark | EntryFlag::Written;
            EXPECT_EQ(log.words[k] & ~flags, words[k] & ~flags)
                << "seed " << seed << ", entry " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, HostileMapTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A word with bit 15 set reads back from SeekEntry as a negative number; the
// row is still the entry's own, not what the screen row showed before.
TEST(HostileMapRows, WordWithTopBitStillDrawsItsEntry) {
    ResetBrowser();
    TestMap log({{None, Lines({"zero"})},
                 {RoomHeader, Lines({"first"})},
                 {RoomHeader, Lines({"second"})},
                 {EndOfLog, ""}});
    log.words[1] |= 0x8000;  // the kind word of entry 2
    FakeKeys({CmdDown});
    RunTitleList(log.map, 0);
    EXPECT_EQ(FakeShownText(2), "second");
    EXPECT_EQ(FakeShownText(3), "[EOF]");
}

}  // namespace
