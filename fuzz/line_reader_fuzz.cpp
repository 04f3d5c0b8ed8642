// Fuzz target: the block scanner and the stdio reader against the
// byte-at-a-time reader of the tests, over arbitrary bytes.
//
// The first input byte chooses the scanner's read size (small sizes put block
// ends inside lines) and whether the stdio reader or the scanner is compared;
// the rest is the stream. Every line must match the reference in length,
// bytes and ReadPosition step, and the stream position after it too. Before
// every other line the scanner passes over the lines that do not begin with
// a space or a digit: the reference must read lines there that do not, the
// last of them as long as the scanner says.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "../tests/text/byte_reader.h"
#include "fuzz_files.h"
#include "text/line_reader.h"

namespace {

LineScanner Scanner;

// Lines that begin with a space or a digit, whatever their second byte.
LineStarts SpaceOrDigitLines() {
    LineStarts starts{};
    for (uint32_t second = 0; second < 256; ++second)
        for (uint32_t first : {uint32_t{' '}, uint32_t{'0'}, uint32_t{'5'}, uint32_t{'9'}}) {
            uint32_t pair = first << 8 | second;
            starts.bits[pair >> 6] |= uint64_t{1} << (pair & 63);
        }
    return starts;
}

const LineStarts Wanted = SpaceOrDigitLines();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzz_files::Check;
    if (size == 0) return 0;
    uint8_t choice = data[0];
    std::string path = fuzz_files::WriteScratch("stream", data + 1, size - 1);
    FILE* ref = fopen(path.c_str(), "rb");
    FILE* stream = fopen(path.c_str(), "rb");
    Check(ref != nullptr && stream != nullptr);
    bool scanning = (choice & 0x80) != 0;
    if (scanning) StartScan(Scanner, stream, choice & 0x7F);
    uint32_t position = 0;
    ReadPosition = 0;
    for (int call = 0;; ++call) {
        char want[LineBufferSize], got[LineBufferSize];
        if (scanning && call % 2 == 0) {
            int16_t passed = PassOverLines(Scanner, Wanted);
            int16_t last = -1;
            while (ftell(ref) < ScanPosition(Scanner)) {
                last = reference::ReadLineByteAtATime(ref, want, position);
                Check(last >= 0);
                bool wanted = last >= 1 && (want[0] == ' ' || want[0] == '0' || want[0] == '5' ||
                                            want[0] == '9');
                Check(!wanted);
            }
            Check(ftell(ref) == ScanPosition(Scanner) && last == passed &&
                  ReadPosition == position);
        }
        int16_t wantLength = reference::ReadLineByteAtATime(ref, want, position);
        int16_t gotLength = scanning ? ScanLine(Scanner, got) : ReadLine(stream, got);
        Check(gotLength == wantLength && ReadPosition == position);
        int bytes = wantLength > 0 ? wantLength : 0;
        Check(memcmp(got, want, static_cast<size_t>(bytes) + 1) == 0);
        Check((scanning ? ScanPosition(Scanner) : ftell(stream)) == ftell(ref));
        if (wantLength < 0) break;
    }
    if (scanning) EndScan(Scanner);
    Check(ftell(stream) == ftell(ref));
    fclose(ref);
    fclose(stream);
    return 0;
}
