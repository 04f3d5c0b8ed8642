// Settings, key map and conversion files saved as UTF-8, as editors save
// them today: each reads as its Shift-JIS form, line for line, so every
// positional setting stays on the line the user sees it on (a UTF-8 comment
// longer than 80 bytes would otherwise spill onto the next line and move
// every setting after it). A file that is not valid UTF-8 is read as it stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "settings/key_map.h"
#include "settings/settings.h"
#include "support/encoded_log.h"
#include "support/sjis.h"
#include "support/test_files.h"

namespace {

using test_files::ReadFile;
using test_files::TempDir;
using test_files::WriteFile;

std::string Utf8(const std::string& sjis, bool bom) {
    return encoded_log::Encoded(Encoding::Utf8, sjis, bom);
}

TEST(Utf8Files, TheShippedSettingsAndKeyMapInUtf8ReadAsInShiftJis) {
    ResetSettings();
    ASSERT_EQ(ReadSettings(QUV_DATA "/quv"), 0);
    Settings shipped = TheSettings;
    TheKeyMap = {};
    ASSERT_EQ(ReadKeyMap(QUV_DATA "/quv"), 0);
    KeyMap keys = TheKeyMap;
    for (bool bom : {false, true}) {
        SCOPED_TRACE(bom ? "with a byte order mark" : "without");
        TempDir dir;
        WriteFile(dir / "quv.CFG", Utf8(ReadFile(QUV_DATA "/quv.CFG"), bom));
        WriteFile(dir / "quv.KEY", Utf8(ReadFile(QUV_DATA "/quv.KEY"), bom));
        ResetSettings();
        ASSERT_EQ(ReadSettings((dir / "quv").c_str()), 0);
        EXPECT_STREQ(TheSettings.PadFile, "quv.PAD") << "line 3 stays line 3";
        EXPECT_EQ(memcmp(&TheSettings, &shipped, sizeof shipped), 0);
        TheKeyMap = {};
        ASSERT_EQ(ReadKeyMap((dir / "quv").c_str()), 0);
        EXPECT_EQ(memcmp(&TheKeyMap, &keys, sizeof keys), 0);
    }
}

/// The whole of the program file `extension` as quv reads it.
std::string AsRead(const TempDir& dir, const char* extension) {
    FILE* file = OpenProgramFile((dir / "quv").c_str(), extension);
    if (!file) return "<none>";
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(file);
    return bytes;
}

TEST(Utf8Files, AConversionFileIsReadAsItsShiftJisFormUnlessItIsNoUtf8) {
    TempDir dir;
    const std::string sjis = Sjis("ﾃｽﾄ\tテスト①\r\nFKAIDO\t街道\r\n");
    const struct {
        const char* name;
        std::string bytes;
        std::string read;
    } cases[] = {
        {"UTF-8", Utf8(sjis, false), sjis},
        {"UTF-8 with a byte order mark", Utf8(sjis, true), sjis},
        {"Shift-JIS", sjis, sjis},
        {"ASCII", "FKAIDO\tkaido\r\n", "FKAIDO\tkaido\r\n"},
        {"UTF-8 but for one byte", Utf8(sjis, false) + "\xFF\r\n", Utf8(sjis, false) + "\xFF\r\n"},
        {"UTF-8 cut in a character", Utf8(sjis, false) + "\xE3\x81",
         Utf8(sjis, false) + "\xE3\x81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "quv.PTO", c.bytes);
        EXPECT_EQ(AsRead(dir, "PTO"), c.read);
    }
}

}  // namespace
