// Character sets: which one the messages and the text out of quv are
// written in, for each kind of locale, and the conversion of text out.
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageCharset, ConvertsWhereAPersonReadsAndKeepsTheBytesOtherwise) {
    struct {
        const char* set;  ///< the locale's set, as nl_langinfo names it
        bool terminal;
        const char* expected;  ///< null: the Shift-JIS bytes as they are
    } cases[] = {
        {"UTF-8", true, "UTF-8"},           {"UTF-8", false, "UTF-8"},
        {"EUC-JP", false, "EUC-JP"},        {"EUC-JP", true, "EUC-JP"},
        {"ANSI_X3.4-1968", true, "UTF-8"},  // the C locale: a terminal still gets Japanese
        {"ANSI_X3.4-1968", false, nullptr}, {"ISO-8859-1", false, nullptr},
        {"SHIFT_JIS", false, nullptr},      {"CP932", false, nullptr},
        {"SHIFT_JIS", true, "SHIFT_JIS"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(MessageCharset(c.set, c.terminal), c.expected)
            << c.set << (c.terminal ? " on a terminal" : " into a file");
}

}  // namespace

namespace {

TEST(ExportCharset, TheLocalesSetWhereItHasJapaneseTheBytesInShiftJisElseUtf8) {
    struct {
        const char* set;
        const char* expected;
    } cases[] = {
        {"UTF-8", "UTF-8"}, {"EUC-JP", "EUC-JP"},        {"SHIFT_JIS", "CP932"},
        {"CP932", "CP932"}, {"ANSI_X3.4-1968", "UTF-8"}, {"ISO-8859-1", "UTF-8"},
    };
    for (const auto& c : cases) EXPECT_STREQ(ExportCharset(c.set), c.expected) << c.set;
}

// Text on its way out: every character converted, a broken one replaced as
// on the screen, a control byte but the tab dropped.
TEST(ConvertText, ReplacesWhatCannotStandAndDropsControlBytes) {
    struct {
        const char* name;
        std::string sjis;
        std::string utf8;
    } cases[] = {
        {"ASCII and a tab", "a\tb", "a\tb"},
        {"double-byte and half-width katakana", "\x8a\xbf\x8e\x9a \xb1\xb2", "漢字 ｱｲ"},
        {"CP932's own characters", "\x87\x40\x81\x60", "①～"},
        {"a pair no character has", "x\x85\x40y", "x？y"},
        {"single bytes that cannot stand", "\x80\xa0\xfd", "???"},
        {"a lead byte at the end", "ok\x82", "ok?"},
        {"a lead byte before a line feed", "\x82\ny", "?y"},
        {"control bytes", std::string("a\x1b[1m\x00z", 7), "a[1mz"},
    };
    TextConverter text{};
    ASSERT_TRUE(OpenTextConverter(text, TextSet::Utf8));
    for (const auto& c : cases) {
        std::string out(ConvertedCapacity(c.sjis.size()), '\0');
        out.resize(ConvertText(text, c.sjis.data(), c.sjis.size(), out.data()));
        EXPECT_EQ(out, c.utf8) << c.name;
    }
    CloseTextConverter(text);
}

}  // namespace
