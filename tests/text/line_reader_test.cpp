// The line reader's contract: what each call stores, gives and counts.
#include "text/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

/// What one call of ReadLine should do.
struct Call {
    int16_t length;    ///< result
    std::string text;  ///< buffer contents after the call
    uint32_t step;     ///< growth of ReadPosition
};

struct Case {
    const char* name;
    std::string input;
    std::vector<Call> calls;  ///< in order; the stream is at its end after them
};

const std::string A79(79, 'a');
const std::string A80(80, 'a');
const std::string Kanji = "\x88\x9f";  // one double-byte character

const Case Cases[] = {
    {"last line without line end is lost", "ABC\r\nDEF", {{3, "ABC", 5}, {-1, "", 0}}},
    {"lone CR ends a line", "\r\r\n", {{0, "", 1}, {0, "", 2}}},
    {"81 letters come in two pieces", A80 + "b\r\n", {{80, A80, 80}, {1, "b", 3}}},
    {"exactly 80 letters leave an empty line", A80 + "\r\n", {{80, A80, 80}, {0, "", 2}}},
    {"double-byte character never split", A79 + Kanji + "\n", {{79, A79, 79}, {2, Kanji, 3}}},
    {"double-byte character fills the line",
     std::string(78, 'a') + Kanji + "\n",
     {{80, std::string(78, 'a') + Kanji, 80}, {0, "", 1}}},
    {"backspace erases the byte before it", "A\bB\n", {{1, "B", 4}}},
    {"backspace at the start erases nothing", "\bA\n", {{1, "A", 3}}},
    {"backspace erases one byte of a character", Kanji + "\b\n", {{1, Kanji.substr(0, 1), 4}}},
    {"escape byte vanishes, its sequence stays", "A\x1b[0mB\n", {{5, "A[0mB", 7}}},
    {"tab is kept", "A\tB\n", {{3, "A\tB", 4}}},
    {"LF after a lead byte is its second byte", "\x88\nX\n", {{3, "\x88\nX", 4}}},
    {"DOS end-of-file mark and NUL vanish", std::string("A\x1a\0B\n", 5), {{2, "AB", 5}}},
    {"file ending in CR", "AB\r", {{-1, "", 0}}},
    {"file ending in a lead byte", "AB\x88", {{-1, "", 0}}},
    {"thousands of control bytes", std::string(5000, '\x01') + "\n", {{0, "", 5001}}},
    {"high bytes that are no lead byte are stored",
     "\x7f\x80\xa0\xdf\xfd\n",
     {{5, "\x7f\x80\xa0\xdf\xfd", 6}}},
};

// Settings, key maps and conversion files end their last line at the end of
// the file; the rest of the rules stay.
const Case TakeCases[] = {
    {"last line without line end is kept", "ABC\r\nDEF", {{3, "ABC", 5}, {3, "DEF", 3}}},
    {"a key pair as the last line", "[TITLE]\n1B=FF", {{7, "[TITLE]", 8}, {5, "1B=FF", 5}}},
    {"file ending in CR", "AB\r", {{2, "AB", 3}}},
    {"a half character at the end is dropped", "AB\x88", {{2, "AB", 3}}},
    {"only vanishing bytes make an empty line", "A\n\x1a", {{1, "A", 2}, {0, "", 1}}},
    {"a complete last line is not read twice", "A\n", {{1, "A", 2}}},
    {"an empty file has no line", "", {}},
    {"81 letters without line end", A80 + "b", {{80, A80, 80}, {1, "b", 1}}},
};

void ExpectCalls(const Case& c, LastLine last) {
    SCOPED_TRACE(c.name);
    FILE* stream = std::tmpfile();
    std::fwrite(c.input.data(), 1, c.input.size(), stream);
    std::rewind(stream);
    ReadPosition = 1000;
    for (size_t k = 0; k <= c.calls.size(); ++k) {
        SCOPED_TRACE("call " + std::to_string(k + 1));
        // After the listed calls the stream is exhausted: every further call gives -1.
        Call expected = k < c.calls.size() ? c.calls[k] : Call{-1, "", 0};
        char line[LineBufferSize];
        std::fill(line, line + LineBufferSize, 'z');
        uint32_t before = ReadPosition;
        int16_t length = ReadLine(stream, line, last);
        EXPECT_EQ(length, expected.length);
        EXPECT_EQ(std::string(line, length > 0 ? length : 0), expected.text);
        EXPECT_EQ(line[length > 0 ? length : 0], '\0');
        EXPECT_EQ(ReadPosition - before, expected.step);
    }
    std::fclose(stream);
}

TEST(ReadLine, FollowsItsContract) {
    for (const Case& c : Cases) ExpectCalls(c, LastLine::HoldBack);
}

TEST(ReadLine, TakesAnUnfinishedLastLineWhenAsked) {
    for (const Case& c : TakeCases) ExpectCalls(c, LastLine::Take);
}

// The pieces of a line longer than the width end nowhere but at the last one.
TEST(ReadLinePiece, TellsALineEndFromACutAtTheWidth) {
    struct Piece {
        int16_t length;
        bool ended;
    };
    const struct {
        std::string input;
        std::vector<Piece> pieces;
    } cases[] = {
        {A80 + "b\r\n", {{80, false}, {1, true}}},
        {A80 + "\r\n", {{80, false}, {0, true}}},
        {A79 + "\n", {{79, true}}},
        {A79 + Kanji + "\n", {{79, false}, {2, true}}},
        {"\x88\nX\r\n", {{3, true}}},  // the LF is a second byte, not a line end
        {"AB\r", {{2, true}}},
        {"AB", {{2, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        FILE* stream = std::tmpfile();
        std::fwrite(c.input.data(), 1, c.input.size(), stream);
        std::rewind(stream);
        char line[LineBufferSize];
        for (const Piece& piece : c.pieces) {
            bool ended = !piece.ended;
            EXPECT_EQ(ReadLinePiece(stream, line, LastLine::Take, ended), piece.length);
            EXPECT_EQ(ended, piece.ended);
        }
        bool ended = true;
        EXPECT_EQ(ReadLinePiece(stream, line, LastLine::Take, ended), -1);
        EXPECT_FALSE(ended);
        std::fclose(stream);
    }
}

TEST(ReadLine, PositionIsAThirtyTwoBitCounter) {
    FILE* stream = std::tmpfile();
    std::fputs("AB\n", stream);
    std::rewind(stream);
    ReadPosition = 0xFFFFFFFE;
    char line[LineBufferSize];
    EXPECT_EQ(ReadLine(stream, line), 2);
    EXPECT_EQ(ReadPosition, 1u);
    std::fclose(stream);
}

}  // namespace
