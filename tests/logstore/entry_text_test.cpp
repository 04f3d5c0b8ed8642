// An entry's text as it leaves quv: whole lines however long, each ended by
// LF, also where the log or the entry cuts the last one off.
#include "logstore/entry_text.h"

#include <gtest/gtest.h>

#include <string>

#include "logstore/entry_kind.h"
#include "support/test_map.h"

namespace {

using namespace EntryKind;
using test_files::TestMap;

std::string TextOf(TestMap& log, int32_t e) {
    TextConverter text{};
    EXPECT_TRUE(OpenTextConverter(text, TextSet::Utf8));
    FILE* out = tmpfile();
    TextWritten written = WriteEntryText(log.map, e, text, out);
    CloseTextConverter(text);
    EXPECT_EQ(written.error, 0);
    std::string bytes(static_cast<size_t>(written.bytes), '\0');
    rewind(out);
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), out), bytes.size());
    fclose(out);
    return bytes;
}

TEST(WriteEntryText, GivesWholeLinesEachEndedByALineFeed) {
    const std::string longLine(200, 'x');
    struct {
        const char* name;
        std::string entry;     ///< entry 1's bytes in the log
        std::string expected;  ///< its text out of quv
    } cases[] = {
        {"CR LF, LF and a lone CR", "a\r\nb\nc\rd\r\n", "a\nb\nc\nd\n"},
        {"a line longer than the reader's width", longLine + "\r\n", longLine + "\n"},
        {"an empty line", "\r\n\r\n", "\n\n"},
        {"the log's last line without its end", "a\r\nb", "a\nb\n"},
    };
    for (const auto& c : cases) {
        TestMap log({{None, "zero\r\n"}, {RoomHeader, c.entry}, {EndOfLog, ""}});
        EXPECT_EQ(TextOf(log, 1), c.expected) << c.name;
    }
}

// The analysis may end an entry after a piece of a long line: the entry then
// ends there, and the next begins with the rest of the line.
TEST(WriteEntryText, AnEntryThatEndsInsideALineEndsItThere) {
    const std::string first(80, 'a');
    TestMap log(
        {{None, "zero\r\n"}, {RoomHeader, first}, {RoomHeader, "rest\r\n"}, {EndOfLog, ""}});
    EXPECT_EQ(TextOf(log, 1), first + "\n");
    EXPECT_EQ(TextOf(log, 2), "rest\n");
}

}  // namespace
