// Fuzz target: the decoding stage under the line readers, in UTF-8, EUC-JP
// and ISO-2022-JP.
//
// The first input byte chooses the encoding, the reader compared (ReadLine or
// the block scanner, at a read size that puts block ends inside characters)
// and the test; the rest is the text. Either the text is made valid
// Shift-JIS (its bytes from 0x80 up become characters of every sort, an ESC
// that would begin a designation an "E"), converted into the encoding by the
// tests' own converter, and every line read from it must be the line the
// plain reader gives on the Shift-JIS text, at the converted position; or
// the bytes are taken as they are in the encoding, where nothing may break
// the readers: both readers must give the same lines at the same positions,
// none longer than a line, to the stream's end; or the scanner passes over
// the lines not wanted, which must be lines ReadLine reads whole.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/support/encoded_log.h"
#include "fuzz_files.h"
#include "text/line_reader.h"

namespace {

using fuzz_files::Check;

LineScanner Scanner;

// Double-byte characters that every encoding has: kana, kanji of both
// halves of the table, full-width letters, NEC's row 13, the last row.
const char* const Pairs[] = {"\x82\xA0", "\x83\x4A", "\x88\x9F", "\x8A\xBF", "\x82\x60",
                             "\x81\x40", "\x81\xAC", "\x87\x40", "\x98\x9F", "\xE0\x40",
                             "\xEA\xA4", "\x81\x5C", "\x81\x60", "\x93\xFA", "\x96\x7B"};

// Valid Shift-JIS made of arbitrary bytes.
std::string ValidShiftJis(const uint8_t* data, size_t size, bool iso) {
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        if (b < 0x80) {
            bool designates =
                b == 0x1B && i + 1 < size && (data[i + 1] == '$' || data[i + 1] == '(');
            text += static_cast<char>(designates && iso ? 'E' : b);
        } else if (b >= 0xA1 && b <= 0xDF) {
            text += static_cast<char>(b);
        } else {
            text += Pairs[b % (sizeof Pairs / sizeof Pairs[0])];
        }
    }
    return text;
}

FILE* StreamOf(const std::string& name, const std::string& bytes) {
    std::string path = fuzz_files::WriteScratch(
        name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    FILE* stream = fopen(path.c_str(), "rb");
    Check(stream != nullptr);
    return stream;
}

/// A reader of one stream: ReadLine, or the scanner, with its ReadPosition.
struct Reader {
    FILE* stream;
    bool scanning;
    uint32_t position;
    int16_t Next(char* line) {
        ReadPosition = position;
        int16_t length = scanning ? ScanLine(Scanner, line) : ReadLine(stream, line);
        position = ReadPosition;
        Check(length <= LineWidth);
        return length;
    }
    long Where() const { return scanning ? ScanPosition(Scanner) : ftell(stream); }
};

void SameLine(int16_t got, const char* line, int16_t want, const char* wanted) {
    Check(got == want);
    int bytes = want > 0 ? want : 0;
    Check(memcmp(line, wanted, static_cast<size_t>(bytes) + 1) == 0);
}

// The lines of the converted text against the plain reader's over the Shift-JIS.
void AgainstShiftJis(Encoding encoding, const std::string& sjis, bool scanning, uint32_t block) {
    std::vector<size_t> offsets;
    std::string bytes = encoded_log::Encoded(encoding, sjis, &offsets);
    Reader plain{StreamOf("plain", sjis), false, 0};
    Reader coded{StreamOf("coded", bytes), scanning, 0};
    Check(SetStreamEncoding(coded.stream, encoding));
    if (scanning) StartScan(Scanner, coded.stream, block);
    for (;;) {
        char want[LineBufferSize], got[LineBufferSize];
        int16_t wantLength = plain.Next(want);
        SameLine(coded.Next(got), got, wantLength, want);
        Check(coded.position == offsets[plain.position]);
        // Having found the end, the reader has taken ISO-2022-JP's last return to ASCII too.
        auto at = static_cast<size_t>(plain.Where());
        bool end = wantLength < 0 && at == sjis.size();
        Check(coded.Where() == static_cast<long>(end ? bytes.size() : offsets[at]));
        if (wantLength < 0) break;
    }
    if (scanning) EndScan(Scanner);
    SetStreamEncoding(coded.stream, Encoding::ShiftJis);
    fclose(plain.stream);
    fclose(coded.stream);
}

// Arbitrary bytes in the encoding: ReadLine and the scanner agree to the end.
void Robust(Encoding encoding, const std::string& bytes, uint32_t block) {
    Reader lines{StreamOf("lines", bytes), false, 0};
    Reader scanned{StreamOf("scanned", bytes), true, 0};
    Check(SetStreamEncoding(lines.stream, encoding) && SetStreamEncoding(scanned.stream, encoding));
    StartScan(Scanner, scanned.stream, block);
    for (long before = 0;;) {
        char want[LineBufferSize], got[LineBufferSize];
        int16_t wantLength = lines.Next(want);
        SameLine(scanned.Next(got), got, wantLength, want);
        Check(scanned.position == lines.position && scanned.Where() == lines.Where());
        Check(lines.Where() >= before);
        before = lines.Where();
        if (wantLength < 0) break;  // a last line without its line end is not counted
        Check(lines.position == static_cast<uint32_t>(lines.Where()));
    }
    EndScan(Scanner);
    for (FILE* stream : {lines.stream, scanned.stream}) {
        Check(ftell(stream) <= static_cast<long>(bytes.size()));
        SetStreamEncoding(stream, Encoding::ShiftJis);
        fclose(stream);
    }
}

// Arbitrary bytes in the encoding: the scanner passing over the lines that
// are not wanted (every third line's start is, as ReadLine reads them) takes
// exactly lines that ReadLine reads whole and that are not wanted, gives the
// last one's length, and reads the rest as ReadLine does.
void PassingOver(Encoding encoding, const std::string& bytes, uint32_t block) {
    static LineStarts wanted;
    memset(&wanted, 0, sizeof wanted);
    Reader lines{StreamOf("lines", bytes), false, 0};
    Check(SetStreamEncoding(lines.stream, encoding));
    char line[LineBufferSize];
    for (int k = 0; lines.Next(line) >= 0; ++k) {
        if (k % 3 != 0 || line[0] == '\0' || line[1] == '\0') continue;
        uint32_t pair = static_cast<uint32_t>(static_cast<uint8_t>(line[0])) << 8 |
                        static_cast<uint8_t>(line[1]);
        wanted.bits[pair >> 6] |= uint64_t{1} << (pair & 63);
    }
    fseek(lines.stream, 0, SEEK_SET);
    lines.position = 0;
    Reader scanned{StreamOf("scanned", bytes), true, 0};
    Check(SetStreamEncoding(scanned.stream, encoding));
    StartScan(Scanner, scanned.stream, block);
    for (;;) {
        ReadPosition = scanned.position;
        int16_t passed = PassOverLines(Scanner, wanted);
        scanned.position = ReadPosition;
        int16_t last = -1;
        while (lines.position < scanned.position) {
            last = lines.Next(line);
            Check(last >= 0 && last <= LineWidth);
            Check(last < 2 || !HasLineStart(wanted, static_cast<uint8_t>(line[0]),
                                            static_cast<uint8_t>(line[1])));
        }
        Check(lines.position == scanned.position && passed == last);
        char want[LineBufferSize], got[LineBufferSize];
        int16_t wantLength = lines.Next(want);
        SameLine(scanned.Next(got), got, wantLength, want);
        Check(scanned.position == lines.position);
        if (wantLength < 0) break;
    }
    EndScan(Scanner);
    for (FILE* stream : {lines.stream, scanned.stream}) {
        SetStreamEncoding(stream, Encoding::ShiftJis);
        fclose(stream);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t choice = data[0];
    auto encoding = static_cast<Encoding>(1 + choice % 3);
    uint32_t block = (choice >> 2 & 0x0F) * 5;  // 0: whole blocks
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((choice & 0xC0) == 0xC0)
        PassingOver(encoding, bytes, block);
    else if ((choice & 0x40) != 0)
        Robust(encoding, bytes, block);
    else
        AgainstShiftJis(encoding,
                        ValidShiftJis(data + 1, size - 1, encoding == Encoding::Iso2022Jp),
                        (choice & 0x80) != 0, block);
    return 0;
}
