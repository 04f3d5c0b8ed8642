// The block reader and the stdio reader against the byte-at-a-time reader
// over hostile streams: every call must give the same length, the same bytes
// and the same ReadPosition step, and leave the stream where the reference
// leaves its own, through seeks between lines and reads of a few bytes. The
// lines the block reader passes over unread must be lines the reference
// reads there too, none of them one the caller wants.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "text/byte_reader.h"
#include "text/line_reader.h"

namespace {

// Bytes chosen to meet every rule often: line ends, erasers, vanishing and
// kept control bytes, lead bytes (also as second bytes), other high bytes.
std::string HostileStream(std::mt19937& random) {
    static const uint8_t Special[] = {0x0A, 0x0D, 0x08, 0x00, 0x1A, 0x09, 0x1B,
                                      0x81, 0x9F, 0xE0, 0xFC, 0x80, 0xA0, 0xFD};
    std::string bytes;
    size_t size = random() % 6000;
    int style = static_cast<int>(random() % 5);
    while (bytes.size() < size) {
        uint32_t pick = random() % 100;
        if (style == 3 && pick < 60) {
            // Lines of plain text around the width, and runs of empty lines.
            size_t length = pick < 30 ? 76 + random() % 8 : random() % 4;
            for (size_t k = 0; k < length; ++k)
                bytes += static_cast<char>(random() % 3 == 0 ? 0x82 : 0x41 + random() % 26);
            bytes += random() % 5 == 0 ? "\n" : "\r\n";
        } else if (style == 0) {
            bytes += static_cast<char>(random() % 256);  // anything at all
        } else if (style == 1 && pick < 30) {
            bytes.append(random() % 90, static_cast<char>(0x81 + random() % 3));  // lead runs
        } else if (style == 2 && pick < 5) {
            bytes.append(1000 + random() % 3000, static_cast<char>('a' + random() % 26));
        } else if (pick < 20) {
            bytes += static_cast<char>(Special[random() % sizeof Special]);
        } else if (pick < 50) {
            bytes += static_cast<char>(0x88 + random() % 0x18);  // a kanji's lead byte
            bytes += static_cast<char>(0x40 + random() % 0xBD);
        } else if (pick < 55) {
            bytes += "\r\n";
        } else {
            bytes += static_cast<char>(0x20 + random() % 0x5F);
        }
    }
    return bytes;
}

// A stream holding `bytes`; with `buffer`, stdio reads it `size` bytes at a time.
FILE* StreamOf(const std::string& bytes, char* buffer = nullptr, size_t size = 0) {
    FILE* stream = std::tmpfile();
    if (buffer != nullptr) setvbuf(stream, buffer, _IOFBF, size);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    return stream;
}

/// The reference's side of a comparison.
struct Reference {
    FILE* stream;                  ///< read by the byte-at-a-time reader
    uint32_t position;             ///< its ReadPosition
    std::vector<long> lineStarts;  ///< where lines began, for seeks back
};

// One line from the reference; its start is remembered.
int16_t ReferenceLine(Reference& ref, char* line) {
    ref.lineStarts.push_back(ftell(ref.stream));
    return reference::ReadLineByteAtATime(ref.stream, line, ref.position);
}

void ExpectSameLine(int16_t got, const char* line, int16_t want, const char* wanted) {
    ASSERT_EQ(got, want);
    int bytes = want > 0 ? want : 0;
    ASSERT_EQ(std::string(line, bytes + 1), std::string(wanted, bytes + 1));
}

// Moves both sides to a line start seen before (or the start of the file).
long SeekBack(std::mt19937& random, Reference& ref, FILE* stream) {
    long to = ref.lineStarts.empty() ? 0 : ref.lineStarts[random() % ref.lineStarts.size()];
    fseek(ref.stream, to, SEEK_SET);
    fseek(stream, to, SEEK_SET);
    ref.position = ReadPosition = static_cast<uint32_t>(to);
    return to;
}

// Line starts a caller might want: a few first bytes, and a few pairs.
LineStarts WantedStarts(std::mt19937& random) {
    LineStarts starts{};
    auto add = [&starts](uint32_t pair) { starts.bits[pair >> 6] |= uint64_t{1} << (pair & 63); };
    for (int k = 0; k < 3; ++k) {
        uint32_t first = 0x20 + random() % 0xE0;
        for (uint32_t second = 0; second < 256; ++second) add(first << 8 | second);
    }
    for (int k = 0; k < 8; ++k) add((0x81 + random() % 3) << 8 | (random() % 256));
    return starts;
}

// What the reference reads over the stretch the scanner passed: lines none
// of which is wanted (a line of one byte is looked up with both line ends),
// the last of them `passed` long.
void ExpectPassedOver(Reference& ref, const LineStarts& wanted, int16_t passed, long to) {
    int16_t last = -1;
    while (ftell(ref.stream) < to) {
        char line[LineBufferSize];
        last = ReferenceLine(ref, line);
        ASSERT_GE(last, 0);
        auto first = static_cast<uint8_t>(line[0]);
        bool seen =
            (last >= 2 && HasLineStart(wanted, first, static_cast<uint8_t>(line[1]))) ||
            (last == 1 && (HasLineStart(wanted, first, '\r') || HasLineStart(wanted, first, '\n')));
        ASSERT_FALSE(seen) << "a wanted line was passed over";
    }
    ASSERT_EQ(ftell(ref.stream), to);
    ASSERT_EQ(passed, last);
}

TEST(LineReaders, GiveWhatTheByteReaderGives) {
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 400; ++trial) {
        std::string bytes = HostileStream(random);
        SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(bytes.size()) +
                     " bytes");
        // Tiny stdio buffers make every refill fall inside a line.
        static char buffers[2][8];
        bool tiny = trial % 3 == 0;
        size_t size = 1 + random() % 7;
        Reference ref{StreamOf(bytes, tiny ? buffers[0] : nullptr, size), 0, {}};
        FILE* stream = StreamOf(bytes, tiny ? buffers[1] : nullptr, size);
        bool scanning = trial % 2 == 1;
        static LineScanner scanner;
        uint32_t block = trial % 4 == 1 ? 1 + random() % 40 : 0;
        if (scanning) StartScan(scanner, stream, block);
        LineStarts wanted = WantedStarts(random);
        ReadPosition = 0;
        for (int call = 0;; ++call) {
            SCOPED_TRACE("call " + std::to_string(call));
            if (scanning && random() % 2 == 0) {
                int16_t passed = PassOverLines(scanner, wanted);
                ExpectPassedOver(ref, wanted, passed, ScanPosition(scanner));
                ASSERT_EQ(ReadPosition, ref.position);
            }
            char want[LineBufferSize], got[LineBufferSize];
            int16_t wantLength = ReferenceLine(ref, want);
            int16_t gotLength = scanning ? ScanLine(scanner, got) : ReadLine(stream, got);
            ExpectSameLine(gotLength, got, wantLength, want);
            ASSERT_EQ(ReadPosition, ref.position);
            long where = scanning ? ScanPosition(scanner) : ftell(stream);
            ASSERT_EQ(where, ftell(ref.stream));
            if (wantLength < 0) break;
            if (random() % 50 == 0) {
                if (scanning) EndScan(scanner);
                SeekBack(random, ref, stream);
                if (scanning) StartScan(scanner, stream, block);
            }
        }
        if (scanning) {
            EndScan(scanner);
            EXPECT_EQ(ftell(stream), ftell(ref.stream));
        }
        fclose(ref.stream);
        fclose(stream);
    }
}

// A block of more control bytes than the scanner lists: the lines past the
// list are read a run at a time (in Shift-JIS) or found in the marks (in
// UTF-8 and EUC-JP), and nothing is passed over beyond them.
TEST(LineReaders, ABlockFullOfLineEndsReadsOnPastItsList) {
    std::string bytes;
    for (int k = 0; k < 20000; ++k) bytes += k % 7 == 0 ? "x\r\n" : "\r\n";
    bytes += "tail\r\n";
    for (Encoding encoding : {Encoding::ShiftJis, Encoding::Utf8, Encoding::EucJp}) {
        SCOPED_TRACE(EncodingName(encoding));
        Reference ref{StreamOf(bytes), 0, {}};
        FILE* stream = StreamOf(bytes);
        ASSERT_TRUE(SetStreamEncoding(stream, encoding));
        static LineScanner scanner;
        StartScan(scanner, stream);
        LineStarts none{};
        ReadPosition = 0;
        for (;;) {
            int16_t passed = PassOverLines(scanner, none);
            ExpectPassedOver(ref, none, passed, ScanPosition(scanner));
            char want[LineBufferSize], got[LineBufferSize];
            int16_t wantLength = ReferenceLine(ref, want);
            ExpectSameLine(ScanLine(scanner, got), got, wantLength, want);
            ASSERT_EQ(ReadPosition, ref.position);
            if (wantLength < 0) break;
        }
        SetStreamEncoding(stream, Encoding::ShiftJis);
        fclose(ref.stream);
        fclose(stream);
    }
}

// A scan that stops mid-file hands the stream back exactly where the next
// line begins, so a byte-at-a-time caller goes on from there.
TEST(LineReaders, EndScanLeavesTheStreamAtTheNextLine) {
    std::string bytes = "first\r\n" + std::string(100, 'x') + "\x88\x9f tail\n";
    FILE* stream = StreamOf(bytes);
    static LineScanner scanner;
    StartScan(scanner, stream, 16);
    char line[LineBufferSize];
    ASSERT_EQ(ScanLine(scanner, line), 5);
    ASSERT_EQ(ScanLine(scanner, line), 80);
    EndScan(scanner);
    EXPECT_EQ(ftell(stream), 87);
    EXPECT_EQ(ReadLine(stream, line), 27);
    EXPECT_EQ(std::string(line, 27), std::string(20, 'x') + "\x88\x9f tail");
    fclose(stream);
}

}  // namespace
