// The line readers over a log in another encoding against the same readers
// over its Shift-JIS form: every call gives the same line, and ReadPosition
// and the stream's position are the Shift-JIS ones carried over to the log's
// own bytes, through seeks back to lines read before (ISO-2022-JP's set in
// force learnt again there) and blocks cut anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/encoded_log.h"
#include "support/sjis.h"
#include "text/line_reader.h"

namespace {

using encoded_log::OtherEncodings;

// Valid Shift-JIS lines of every sort the readers treat apart: long lines
// of kanji cut into pieces, half-width katakana, erasers and colour codes,
// CR LF, LF and CR line ends, and stretches of one script longer than a block.
std::string VariedLog(std::mt19937& random, size_t size) {
    static const std::string Pieces[] = {
        Sjis("漢字かなカナ"), Sjis("ﾃｽﾄｶﾞﾊﾟ"), "plain ASCII ", "\x1B[31m", "\b", "\t",
        Sjis("　"),           Sjis("①～－"),
    };
    std::string log;
    while (log.size() < size) {
        uint32_t pick = random() % 100;
        if (pick == 0) {
            log += std::string(70000, 'a') + "\r\n";
        } else if (pick == 1) {
            for (int k = 0; k < 12000; ++k) log += Sjis("字");
            log += "\r\n";
        } else {
            size_t pieces = random() % 30;
            for (size_t k = 0; k < pieces; ++k) log += Pieces[random() % std::size(Pieces)];
            log += pick < 80 ? "\r\n" : pick < 95 ? "\n" : "\r";
        }
    }
    return log;
}

FILE* StreamOf(const std::string& bytes) {
    FILE* stream = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    return stream;
}

/// A stream read in another encoding, by ReadLine or a scanner.
struct Coded {
    FILE* stream;          ///< the stream
    LineScanner* scanner;  ///< null: ReadLine
    long Where() const { return scanner ? ScanPosition(*scanner) : std::ftell(stream); }
};

/// The Shift-JIS form, read by ReadLine: the reference.
struct Plain {
    FILE* stream;       ///< the stream
    uint32_t position;  ///< its ReadPosition
    int16_t Next(char* line) {
        uint32_t kept = ReadPosition;
        ReadPosition = position;
        int16_t length = ReadLine(stream, line);
        position = ReadPosition;
        ReadPosition = kept;
        return length;
    }
};

/// Gives the streams back to Shift-JIS and closes them, however the test ends.
struct Closing {
    FILE* streams[2];
    ~Closing() {
        for (FILE* stream : streams) {
            SetStreamEncoding(stream, Encoding::ShiftJis);
            std::fclose(stream);
        }
    }
};

bool Wanted(const LineStarts& wanted, const char* line, int16_t length) {
    auto first = static_cast<uint8_t>(line[0]);
    return (length >= 2 && HasLineStart(wanted, first, static_cast<uint8_t>(line[1]))) ||
           (length == 1 &&
            (HasLineStart(wanted, first, '\r') || HasLineStart(wanted, first, '\n')));
}

TEST(DecodedLines, AreTheShiftJisLinesAtTheLogsOwnPositions) {
    std::mt19937 random(20);
    static LineScanner scanner;
    LineStarts wanted{};
    for (uint32_t pair = 0x8100; pair < 0x8A00; ++pair)
        wanted.bits[pair >> 6] |= uint64_t{1} << (pair & 63);
    for (int trial = 0; trial < 12; ++trial) {
        std::string sjis = VariedLog(random, trial < 4 ? 4000 : 300000);
        for (Encoding encoding : OtherEncodings) {
            SCOPED_TRACE("trial " + std::to_string(trial) + " in " + EncodingName(encoding));
            std::vector<size_t> offsets;
            std::string bytes = encoded_log::Encoded(encoding, sjis, &offsets);
            if (encoding == Encoding::Utf8 && trial % 2 == 0) {
                bytes = "\xEF\xBB\xBF" + bytes;
                for (size_t k = 1; k < offsets.size(); ++k) offsets[k] += 3;  // line 1 has the mark
            }
            bool scanning = trial % 3 != 0;
            uint32_t block = trial % 3 == 2 ? 1 + random() % 300 : 0;
            Plain plain{StreamOf(sjis), 0};
            Coded coded{StreamOf(bytes), scanning ? &scanner : nullptr};
            Closing closing{{plain.stream, coded.stream}};
            ASSERT_TRUE(SetStreamEncoding(coded.stream, encoding));
            if (scanning) StartScan(scanner, coded.stream, block);
            std::vector<long> starts;
            ReadPosition = 0;
            char want[LineBufferSize], got[LineBufferSize];
            for (int call = 0;; ++call) {
                SCOPED_TRACE("call " + std::to_string(call));
                if (scanning && random() % 2 == 0) {
                    // What the scanner passed over is lines the reference reads, none wanted.
                    int16_t passed = PassOverLines(scanner, wanted), last = -1;
                    while (
                        static_cast<long>(offsets[static_cast<size_t>(std::ftell(plain.stream))]) <
                        coded.Where()) {
                        last = plain.Next(want);
                        ASSERT_GE(last, 0);
                        ASSERT_FALSE(Wanted(wanted, want, last));
                    }
                    ASSERT_EQ(passed, last);
                    ASSERT_EQ(ReadPosition, offsets[plain.position]);
                }
                int16_t wantLength = plain.Next(want);
                int16_t gotLength = scanning ? ScanLine(scanner, got) : ReadLine(coded.stream, got);
                ASSERT_EQ(gotLength, wantLength);
                int shown = wantLength > 0 ? wantLength : 0;
                ASSERT_EQ(std::string(got, shown), std::string(want, shown));
                ASSERT_EQ(ReadPosition, offsets[plain.position]);
                long at = std::ftell(plain.stream);
                ASSERT_EQ(coded.Where(), static_cast<long>(offsets[static_cast<size_t>(at)]));
                if (wantLength < 0) break;
                starts.push_back(at);
                if (random() % 200 == 0) {
                    if (scanning) EndScan(scanner);
                    // Back to one of the last lines read, so the log is still read once over.
                    long to =
                        starts[starts.size() - 1 - random() % std::min<size_t>(starts.size(), 64)];
                    long codedTo = static_cast<long>(offsets[static_cast<size_t>(to)]);
                    std::fseek(plain.stream, to, SEEK_SET);
                    std::fseek(coded.stream, codedTo, SEEK_SET);
                    plain.position = static_cast<uint32_t>(to);
                    ReadPosition = static_cast<uint32_t>(codedTo);
                    if (scanning) StartScan(scanner, coded.stream, block);
                }
            }
            if (scanning) EndScan(scanner);
        }
    }
}

TEST(DecodedLines, AStreamKeepsItsEncodingUntilGivenBack) {
    FILE* streams[DecodedStreams + 1];
    for (FILE*& stream : streams) stream = std::tmpfile();
    for (int k = 0; k < DecodedStreams; ++k)
        EXPECT_TRUE(SetStreamEncoding(streams[k], Encoding::EucJp));
    EXPECT_FALSE(SetStreamEncoding(streams[DecodedStreams], Encoding::Utf8)) << "no slot left";
    EXPECT_TRUE(SetStreamEncoding(streams[DecodedStreams], Encoding::ShiftJis));
    EXPECT_EQ(StreamEncoding(streams[0]), Encoding::EucJp);
    EXPECT_TRUE(SetStreamEncoding(streams[0], Encoding::ShiftJis));
    EXPECT_EQ(StreamEncoding(streams[0]), Encoding::ShiftJis);
    EXPECT_TRUE(SetStreamEncoding(streams[DecodedStreams], Encoding::Utf8)) << "a slot freed";
    for (FILE* stream : streams) {
        SetStreamEncoding(stream, Encoding::ShiftJis);
        std::fclose(stream);
    }
}

}  // namespace
