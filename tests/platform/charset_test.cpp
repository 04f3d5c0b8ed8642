// Which character set the messages are written in, for each kind of locale
// and of standard output.
#include "platform/charset.h"

#include <gtest/gtest.h>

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
