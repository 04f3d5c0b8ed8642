// The settings and key map files that ship beside quv, read by the real
// readers. The settings file is positional, so a comment that grows a line to
// 80 bytes silently moves every later setting down by a line; the key map
// drops pairs beyond its capacity and never reaches a second pair for a key.
// These tests catch both, and hold the keys the user guide promises.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "browser/commands.h"
#include "settings/key_map.h"
#include "settings/settings.h"

namespace {

// The readers name the files after the program's path: data/quv.CFG, data/quv.KEY.
const char* const ShippedProgram = QUV_DATA "/quv";

TEST(ShippedSettings, EveryPositionalLineLandsInItsField) {
    ASSERT_EQ(ReadSettings(ShippedProgram), 0);
    const Settings& s = TheSettings;
    struct Text {
        const char* field;
        const char* value;
    };
    const Text texts[] = {
        {s.MapDirectory, ""},
        {s.PadFile, "quv.PAD"},
        {s.PadDirectory, ""},
        {s.QuotePrefix, ">"},
        {s.AreaTemplate, "GO $F\\n"},
        {s.RoomTemplate, "MES $n\\n"},
        {s.PatioTemplate, "GO PATIO\\nMOVE $I\\nMES $n\\n"},
        {s.HomePartyTemplate, "GO HP\\nMOVE $I\\n"},
        {s.MailTemplate, "MAIL\\nWRITE $i\\nRe:$s\\n"},
        {s.MessageTemplate, "RE $C\\nRe:$s\\n"},
        {s.PatioMessageTemplate, "RE $C\\nRe:$s\\n"},
        {s.HomePartyMessageTemplate, "RE $C\\nRe:$s\\n"},
        {s.ShortTemplate, "RE $C\\nRe:$s\\n"},
    };
    for (const Text& t : texts) EXPECT_STREQ(t.field, t.value);
    // The closings are Japanese; they begin and end with a line end code.
    for (const char* closing : {s.MailClosing, s.MessageClosing}) {
        size_t length = strlen(closing);
        ASSERT_GT(length, 4u);
        EXPECT_EQ(strncmp(closing, "\\n", 2), 0) << closing;
        EXPECT_STREQ(closing + length - 2, "\\n") << closing;
    }
    EXPECT_EQ(s.PadNaming, 1);
    EXPECT_EQ(s.StrictNumbering, 1);
    EXPECT_EQ(s.PageOverlap, 1);
}

void ReadShippedKeyMap() {
    TheKeyMap = {};
    ASSERT_EQ(ReadKeyMap(ShippedProgram), 0);
}

uint8_t CommandOf(int view, KeyCode key) {
    const KeyView& v = TheKeyMap.views[view];
    for (int i = 0; i < v.count; ++i)
        if (v.pairs[i].key == key) return v.pairs[i].command;
    return 0;
}

TEST(ShippedKeyMap, HoldsTheDocumentedKeys) {
    ReadShippedKeyMap();
    struct Key {
        int view;
        KeyCode key;
        uint8_t command;
    };
    // clang-format off
    const Key keys[] = {
        {TitleSection, 0x148, CmdUp},          {TitleSection, 0x150, CmdDown},
        {TitleSection, 0x149, CmdPageUp},      {TitleSection, 0x151, CmdPageDown},
        {TitleSection, ' ', CmdPageDown},      {TitleSection, 0x0D, CmdOpen},
        {TitleSection, 0x1B, CmdLeave},        {TitleSection, 'q', CmdLeave},
        {TitleSection, 0x03, CmdLeave},        {TitleSection, 'r', CmdReplyMark},
        {TitleSection, '!', CmdBangMark},      {TitleSection, '@', CmdAtMark},
        {TitleSection, 'o', CmdOutline},       {TitleSection, 0x142, CmdClearMarks},
        {TitleSection, 0x143, CmdClearWritten}, {TitleSection, 'C', 0},
        {TitleSection, 'W', 0},                {TitleSection, 'c', CmdFollowComment},
        {TitleSection, 'g', CmdFirst},         {TitleSection, 0x14F, CmdLast},
        {TitleSection, 0x09, CmdNextUnread},   {TitleSection, '/', CmdSearchForward},
        {TitleSection, 'n', CmdSearchAgain},   {TitleSection, 0x08, CmdBack},
        {TitleSection, 'R', CmdReload},        {TitleSection, 0x13B, CmdHelp},
        {TitleSection, 0x0C, CmdRedraw},       {TitleSection, 0x1A, CmdSuspend},
        {TitleSection, '=', CmdStatusRow},
        {ContentsSection, 0x148, CmdUp},       {ContentsSection, 0x150, CmdDown},
        {ContentsSection, 0x149, CmdPageUp},   {ContentsSection, ' ', CmdPageDown},
        {ContentsSection, 'n', CmdSearchAgain}, {ContentsSection, 0x14D, CmdNextEntry},
        {ContentsSection, 'p', 0},             {ContentsSection, 0x14B, CmdPrevEntry},
        {ContentsSection, 'N', CmdSearchReverse}, {ContentsSection, 0x09, CmdNextUnread},
        {ContentsSection, 'C', 0},             {ContentsSection, 0x142, CmdClearMarks},
        {ContentsSection, 0x0D, CmdOpen},      {ContentsSection, 0x1B, CmdLeave},
        {ContentsSection, 'q', CmdLeave},      {ContentsSection, 'r', CmdReplyMark},
        {ContentsSection, 'o', 0},
    };
    // clang-format on
    for (const Key& k : keys)
        EXPECT_EQ(CommandOf(k.view, k.key), k.command) << "view " << k.view << " key " << k.key;
}

TEST(ShippedKeyMap, NoPairIsDroppedOrShadowed) {
    ReadShippedKeyMap();
    for (int view : {TitleSection, ContentsSection}) {
        const KeyView& v = TheKeyMap.views[view];
        EXPECT_LT(v.count, MaxKeyPairs) << "view " << view << " is full; later pairs are lost";
        std::set<KeyCode> seen;
        for (int i = 0; i < v.count; ++i) {
            EXPECT_TRUE(seen.insert(v.pairs[i].key).second) << "key " << v.pairs[i].key << " twice";
            EXPECT_NE(v.pairs[i].command, 0) << "key " << v.pairs[i].key;
        }
    }
}

}  // namespace
