// The decoders, the encoders and the detection of a log's encoding, against
// the tests' own converter (support/encoded_log.h): what each encoding's
// valid and invalid bytes give, a character cut by a block's end, and the
// evidence that tells the encoding of a text.
#include "text/encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iconv.h>
#include <string>
#include <vector>

#include "support/encoded_log.h"
#include "support/sjis.h"

namespace {

using encoded_log::Encoded;
using encoded_log::OtherEncodings;

const std::string Geta = "\x81\xAC";  // "〓"

/// The Shift-JIS text decoded from `bytes` in one block.
std::string DecodedWhole(Encoding encoding, const std::string& bytes) {
    std::vector<uint8_t> out(2 * bytes.size() + 2);
    DecodeState state{};
    DecodedText text = DecodeText(encoding, state, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  bytes.size(), true, out.data(), out.size());
    EXPECT_EQ(text.taken, bytes.size());
    return std::string(out.begin(), out.begin() + static_cast<long>(text.length));
}

/// A text with every kind of character each encoding has: ASCII, kana and
/// kanji, half-width katakana with voiced marks, NEC's row 13, line ends
/// inside double-byte runs, and an ESC sequence that is text.
std::string Varied() {
    return Sjis("ようこそ NIFTY-Serve へ。ﾃｽﾄ ｶﾞｷﾞ ﾊﾟ①㈱\r\n漢字の行\r\n") + "\x1B[31mred\x1B[m" +
           Sjis("　全角　\r\nabc\n") + Sjis("～ｰ－\r\n");
}

TEST(Converter, AgreesWithTheSystemsConvertersWhereTheyShareCharacters) {
    // CP932's "～" and "－" differ from JIS's code points, so plain text only.
    std::string sjis = Sjis("日本語のテキスト、カナ。\r\nabc\r\n");
    std::string utf8 = Encoded(Encoding::Utf8, sjis);
    EXPECT_EQ(utf8, "日本語のテキスト、カナ。\r\nabc\r\n");
    EXPECT_EQ(Encoded(Encoding::EucJp, sjis), encoded_log::detail::Iconv(utf8, "EUC-JP", "UTF-8"));
    EXPECT_EQ(Encoded(Encoding::Iso2022Jp, sjis),
              encoded_log::detail::Iconv(utf8, "ISO-2022-JP", "UTF-8"));
    for (Encoding encoding : OtherEncodings)
        EXPECT_EQ(encoded_log::Decoded(encoding, Encoded(encoding, Varied())), Varied());
}

TEST(Decoding, EveryEncodingGivesTheShiftJisText) {
    for (Encoding encoding : OtherEncodings) {
        SCOPED_TRACE(EncodingName(encoding));
        EXPECT_EQ(DecodedWhole(encoding, Encoded(encoding, Varied())), Varied());
    }
    EXPECT_EQ(DecodedWhole(Encoding::ShiftJis, "\x80\xFF\x1B$B"), "\x80\xFF\x1B$B");
}

TEST(Decoding, WhatIsNoCharacterOrHasNoShiftJisFormIsGeta) {
    const struct {
        const char* name;
        Encoding encoding;
        std::string bytes;
        std::string sjis;
    } cases[] = {
        {"byte order mark gives nothing", Encoding::Utf8,
         "\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"WAVE DASH is CP932's tilde", Encoding::Utf8, "\xE3\x80\x9C", "\x81\x60"},
        {"no CP932 form", Encoding::Utf8, "a\xC3\xA9z", "a" + Geta + "z"},
        {"four bytes, one character", Encoding::Utf8, "\xF0\x9F\x98\x80!", Geta + "!"},
        {"stray continuation", Encoding::Utf8,
         "\x80"
         "a",
         Geta + "a"},
        {"overlong form, byte by byte", Encoding::Utf8, "\xC0\xAF", Geta + Geta},
        {"surrogate", Encoding::Utf8, "\xED\xA0\x80", Geta + Geta + Geta},
        {"cut by a line end", Encoding::Utf8, "\xE3\x81\r\n", Geta + "\r\n"},
        {"cut at the end", Encoding::Utf8, "a\xE3\x81", "a" + Geta},
        {"half-width katakana", Encoding::Utf8, "\xEF\xBD\xB6\xEF\xBE\x9E", "\xB6\xDE"},
        {"SS2 katakana", Encoding::EucJp, "\x8E\xB6\x8E\xDE", "\xB6\xDE"},
        {"JIS X 0212 has no form", Encoding::EucJp,
         "\x8F\xB0\xA1"
         "a",
         Geta + "a"},
        {"SS2 before no katakana", Encoding::EucJp,
         "\x8E"
         "A",
         Geta + "A"},
        {"a byte of no character", Encoding::EucJp,
         "\xFF\x80"
         "a",
         Geta + Geta + "a"},
        {"first byte at the end", Encoding::EucJp, "a\xA4", "a" + Geta},
        {"second byte not double-byte", Encoding::EucJp,
         "\xA4"
         "a",
         Geta + "a"},
        {"old JIS designation", Encoding::Iso2022Jp, "\x1B$@$\"\x1B(B", Sjis("あ")},
        {"JIS Roman is ASCII", Encoding::Iso2022Jp, "\x1B$B$\"\x1B(J\\~", Sjis("あ") + "\\~"},
        {"katakana set", Encoding::Iso2022Jp, "\x1B(I6^\x1B(Bx", "\xB6\xDEx"},
        {"line end returns to ASCII", Encoding::Iso2022Jp, "\x1B$B$\"\r\n$\"",
         Sjis("あ") + "\r\n$\""},
        {"other ESC sequences stay text", Encoding::Iso2022Jp, "\x1B[1m\x1B$A\x1B(Z",
         "\x1B[1m\x1B$A\x1B(Z"},
        {"8-bit byte", Encoding::Iso2022Jp, "a\xA4\xA2", "a" + Geta + Geta},
        {"double-byte cut at the end", Encoding::Iso2022Jp, "\x1B$B$", Geta},
        {"ESC at the end", Encoding::Iso2022Jp, "a\x1B", "a\x1B"},
        {"control byte in a double-byte run", Encoding::Iso2022Jp, "\x1B$B\t$\"",
         "\t" + Sjis("あ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodedWhole(c.encoding, c.bytes), c.sjis);
    }
}

// The line reader decodes a block at a time and carries what the block's end
// cut into the next: any cut gives the text of one pass, and the offsets
// name where each character began in the log's bytes.
TEST(Decoding, ACutAnywhereGivesTheTextOfOnePassWithTheLogsOffsets) {
    for (Encoding encoding : OtherEncodings) {
        SCOPED_TRACE(EncodingName(encoding));
        std::string bytes = Encoded(encoding, Varied(), true);
        std::string whole = DecodedWhole(encoding, bytes);
        const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            std::string text;
            DecodeState state{};
            size_t at = 0;
            for (size_t end : {cut, bytes.size()}) {
                uint8_t out[512];
                uint16_t offsets[513];
                DecodedText piece = DecodeText(encoding, state, in + at, end - at,
                                               end == bytes.size(), out, sizeof out, offsets);
                ASSERT_EQ(offsets[piece.length], piece.taken);
                for (size_t x = 0; x < piece.length; ++x) {
                    // A line begins where the log's own line begins.
                    if (x > 0 && out[x - 1] == '\n') {
                        EXPECT_EQ(at + offsets[x], bytes.find('\n', at + offsets[x - 1]) + 1);
                    }
                }
                text.append(reinterpret_cast<char*>(out), piece.length);
                at += piece.taken;
            }
            EXPECT_EQ(at, bytes.size());
            EXPECT_EQ(text, whole);
        }
    }
}

TEST(Decoding, OffsetOfDecodedFindsTheCharacterOfEveryByte) {
    for (Encoding encoding : OtherEncodings) {
        SCOPED_TRACE(EncodingName(encoding));
        std::string bytes = Encoded(encoding, Varied());
        const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
        std::vector<uint8_t> out(2 * bytes.size());
        std::vector<uint16_t> offsets(out.size() + 1);
        DecodeState state{};
        DecodedText text = DecodeText(encoding, state, in, bytes.size(), true, out.data(),
                                      out.size(), offsets.data());
        for (size_t x = 0; x < text.length; ++x)
            EXPECT_EQ(OffsetOfDecoded(encoding, DecodeState{}, in, bytes.size(), x), offsets[x]);
        EXPECT_EQ(OffsetOfDecoded(encoding, DecodeState{}, in, bytes.size(), text.length),
                  bytes.size());
    }
}

/// Lines of every shape in `encoding`: pairs and ASCII, half-width
/// katakana, odd runs of high bytes, invalid and cut characters, control
/// bytes, designations, and lines longer than a vector or a word takes.
std::vector<std::string> LinesOfEveryShape(Encoding encoding) {
    std::vector<std::string> lines = {"",
                                      "a",
                                      Sjis("あ"),
                                      Sjis("漢字の行です。ＡＢＣ"),
                                      Sjis("ﾃｽﾄ ｶﾞｷﾞ ﾊﾟ①㈱"),
                                      Sjis("　全角　abc～ｰ－"),
                                      std::string(150, 'x'),
                                      Sjis(std::string(60, 'x') + "全角")};
    for (int k = 0; k < 40; ++k) lines.push_back(Sjis("行") + std::string(k, 'y') + Sjis("です"));
    std::vector<std::string> bytes = {"\xA4\xA2\xA4",
                                      "\xA4\xA2\x8E\xC3\xA4\xA2",
                                      "ab\xA4\xA2\xFF\xA4\xA2",
                                      "\x8F\xB0\xA1\xA4\xA2",
                                      "\xE3\x81\x82\xE3\x81",
                                      "\xEF\xBD\xB1x\xED\xA0\x80",
                                      "a\tb",
                                      "\x1B$B$\"\x1B(Bz",
                                      "\x1B(I1\x1B(B",
                                      "ab\xE2\x80\xBE\xE3\x81\x82",
                                      "ab\xEF\xBB\xBF\xE3\x81\x82"
                                      "cd",
                                      "ab\xE3\x81\x82\x80\xE3\x81\x82",
                                      "ab\xE0\x80\x80"
                                      "xy",
                                      "ab\xEF\xBD\xB1\xEF\xBD\x81z",
                                      "abc\xE3\x81",
                                      "ab\xE3\x81\x82\xE3\x81\xE3\x81\x82"};
    // A character cut by the line end, and an odd run of pairs, at every place.
    for (int k = 0; k < 70; ++k) {
        bytes.push_back("\xE3\x81\x82" + std::string(k, 'y') + "\xE3\x81");
        bytes.push_back("\xA4\xA2" + std::string(k, 'y') + "\xA4");
        bytes.push_back(std::string(k, 'y') + "\xE3\x81\x82\xA4\xA2");
    }
    for (const std::string& line : lines) bytes.push_back(Encoded(encoding, line));
    return bytes;
}

/// What the reader makes of a line: its Shift-JIS bytes, and whether it is
/// plain (no byte below 0x20 among the first 80).
struct Decoded {
    std::string sjis;  ///< the decoded line, without its line end
    bool plain;        ///< no control byte in it
};

Decoded DecodedLine(Encoding encoding, const std::string& line) {
    Decoded d{DecodedWhole(encoding, line + "\n"), true};
    d.sjis.pop_back();
    for (size_t x = 0; x < d.sjis.size() && x < 80; ++x)
        if (static_cast<uint8_t>(d.sjis[x]) < 0x20) d.plain = false;
    return d;
}

// The scanner passes over lines by their measure alone, so it must be what
// decoding the line gives, for lines of every shape.
TEST(Measure, IsWhatDecodingTheLineGives) {
    for (Encoding encoding : {Encoding::Utf8, Encoding::EucJp, Encoding::Iso2022Jp}) {
        for (const std::string& line : LinesOfEveryShape(encoding)) {
            SCOPED_TRACE(std::string(EncodingName(encoding)) + ": " + line);
            Decoded want = DecodedLine(encoding, line);
            std::vector<uint8_t> held(line.begin(), line.end());
            held.resize(line.size() + MeasureSlack);
            MeasuredLine m = MeasureLine(encoding, DecodeState{}, held.data(), line.size(), 80);
            EXPECT_EQ(m.plain, want.plain);
            if (!want.plain) continue;
            EXPECT_EQ(m.length, std::min<size_t>(want.sjis.size(), 80));
            want.sjis += std::string(2, '\0');
            EXPECT_EQ(m.head[0], static_cast<uint8_t>(want.sjis[0]));
            EXPECT_EQ(m.head[1], static_cast<uint8_t>(want.sjis[1]));
        }
    }
}

// The marks let the scanner pass over and read a line without measuring it
// when its first stop is its line end: it is then plain, as long as the
// marks tell, with the head and the text decoding gives. Each line is put
// at every place of a word, after a line that ends there, so that the
// carries from word to word are met; with the wider vectors and without.
TEST(Marks, TellOnlyPlainLinesAndTheirMeasure) {
    static PlainMarks marks[64];
    static uint16_t at[4096 + 64];
    for (bool wide : {true, false})
        for (Encoding encoding : {Encoding::Utf8, Encoding::EucJp}) {
            AllowWideMarks(wide);
            int told = 0;
            for (const std::string& line : LinesOfEveryShape(encoding)) {
                Decoded want = DecodedLine(encoding, line);
                for (size_t before = 0; before < 64 * 2; before += 7) {
                    // CR LF, and LF alone, which the lines of the second half end in.
                    std::string eol = before < 64 ? "\r\n" : "\n";
                    SCOPED_TRACE(std::string(wide ? "wide " : "") + EncodingName(encoding) +
                                 " after " + std::to_string(before) + ": " + line);
                    std::string text = std::string(before % 64, 'z') + eol + line + eol + "q";
                    std::vector<uint8_t> bytes(text.begin(), text.end());
                    bytes.resize(64 * (bytes.size() / 64 + 1) + 64);
                    StopList stops{at, 4096, 0};
                    MarkPlainText(encoding, bytes.data(), static_cast<uint32_t>(text.size()), marks,
                                  stops);
                    uint32_t start = static_cast<uint32_t>(before % 64 + eol.size());
                    uint32_t end = start + static_cast<uint32_t>(line.size());
                    // The first stop after the line's start, from the list.
                    uint32_t k = 0;
                    while (k < stops.count && at[k] < start) ++k;
                    ASSERT_LT(k, stops.count);
                    ASSERT_LE(at[k], end);       // a line end is always a stop
                    if (at[k] != end) continue;  // a stop inside: the line is measured
                    ++told;
                    EXPECT_TRUE(want.plain);
                    auto measure = [&](uint32_t place) {
                        const PlainMarks& word = marks[place / 64];
                        uint32_t leads = word.leadsBefore;
                        for (uint32_t b = 0; b < place % 64; ++b) leads += word.leads >> b & 1;
                        return place - leads;
                    };
                    EXPECT_EQ(measure(end) - measure(start), want.sjis.size());
                    if (want.sjis.empty()) continue;
                    std::string sjis = want.sjis + eol[0];
                    const uint8_t* p = bytes.data() + start;
                    uint16_t head = PlainHead(encoding, p);
                    EXPECT_EQ(head >> 8, static_cast<uint8_t>(sjis[0]));
                    EXPECT_EQ(head & 0xFF, static_cast<uint8_t>(sjis[1]));
                    if (encoding == Encoding::Utf8 && (p[0] | p[1]) >= 0x80) {
                        EXPECT_EQ(Utf8PlainHead(Cp932OfCodePoints(), p), head);
                    }
                    std::vector<uint8_t> out(want.sjis.size() + 8);
                    DecodePlainLine(encoding, bytes.data() + start, end - start, out.data());
                    EXPECT_EQ(
                        std::string(out.begin(), out.begin() + static_cast<long>(want.sjis.size())),
                        want.sjis);
                }
            }
            EXPECT_GT(told, 100);  // the marks tell most lines of ASCII and pairs
        }
    AllowWideMarks(true);
}

TEST(Encoding, ShiftJisComesOutAsTheConverterWritesIt) {
    for (Encoding encoding : OtherEncodings) {
        SCOPED_TRACE(EncodingName(encoding));
        std::string sjis = Varied();
        // Fed in two pieces that cut a double-byte character.
        size_t cut = sjis.find(Sjis("漢")) + 1;
        std::vector<uint8_t> out(EncodedCapacity(sjis.size()));
        EncodeState state = FreshEncoding();
        const auto* s = reinterpret_cast<const uint8_t*>(sjis.data());
        size_t n = EncodeText(encoding, state, s, cut, out.data());
        n += EncodeText(encoding, state, s + cut, sjis.size() - cut, out.data() + n);
        n += FinishEncoding(encoding, state, out.data() + n);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(n)),
                  Encoded(encoding, sjis));
    }
}

TEST(Encoding, WhatHasNoFormBecomesGetaAndStrayBytesQuestionMarks) {
    const std::string sjis =
        "\xFA\x40\x80\xFD"
        "a\x88";  // IBM's "ⅰ", two stray bytes, a lead cut
    const struct {
        Encoding encoding;
        std::string expected;
    } cases[] = {
        {Encoding::Utf8, "\xE2\x85\xB0??a\xE3\x80\x93"},
        {Encoding::EucJp, "\xA2\xAE??a\xA2\xAE"},
        {Encoding::Iso2022Jp,
         "\x1B$B\"."
         "\x1B(B??a\x1B$B\"."
         "\x1B(B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodingName(c.encoding));
        uint8_t out[EncodedCapacity(8)];
        EncodeState state = FreshEncoding();
        size_t n = EncodeText(c.encoding, state, reinterpret_cast<const uint8_t*>(sjis.data()),
                              sjis.size(), out);
        n += FinishEncoding(c.encoding, state, out + n);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.expected);
    }
}

TEST(EncodingNames, AreTheOptionsValuesInEitherCase) {
    for (uint8_t k = 0; k < EncodingCount; ++k) {
        Encoding named = Encoding::ShiftJis;
        EXPECT_TRUE(EncodingNamed(EncodingName(static_cast<Encoding>(k)), &named));
        EXPECT_EQ(named, static_cast<Encoding>(k));
    }
    Encoding named = Encoding::ShiftJis;
    EXPECT_TRUE(EncodingNamed("UTF-8", &named));
    EXPECT_EQ(named, Encoding::Utf8);
    for (const char* name : {"", "utf8", "euc", "jis", "sjis ", "shift_jis"})
        EXPECT_FALSE(EncodingNamed(name, &named)) << name;
}

/// The encoding told from `bytes` read as a stream.
Encoding Told(const std::string& bytes) {
    FILE* stream = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fseek(stream, 7, SEEK_SET);
    EncodingEvidence evidence = WeighStream(stream, 0);
    EXPECT_EQ(std::ftell(stream), 7) << "the stream is put back";
    std::fclose(stream);
    return ChosenEncoding(evidence);
}

// The modem talk before the first Japanese line fills more than the blocks
// the detection reads at a time.
TEST(Detection, TellsEachEncodingAfterPagesOfAscii) {
    std::string modem;
    while (modem.size() < 200 * 1024) modem += "ATZ\r\nOK\r\nATDT 03-1234-5678\r\nCONNECT 2400\r\n";
    std::string japanese = Varied() + Sjis("ＮＩＦＴＹ－Ｓｅｒｖｅ　フォーラムへようこそ\r\n");
    for (Encoding encoding :
         {Encoding::ShiftJis, Encoding::Utf8, Encoding::EucJp, Encoding::Iso2022Jp}) {
        SCOPED_TRACE(EncodingName(encoding));
        EXPECT_EQ(Told(modem + Encoded(encoding, japanese)), encoding);
        EXPECT_EQ(Told(Encoded(encoding, japanese, true)), encoding) << "from the first byte";
    }
    EXPECT_EQ(Told(modem), Encoding::ShiftJis);
    EncodingEvidence evidence{};
    WeighText(evidence, reinterpret_cast<const uint8_t*>(modem.data()), modem.size());
    EXPECT_TRUE(EvidenceEmpty(evidence));
    EXPECT_FALSE(EvidenceSettles(evidence));
}

// Half-width katakana pair up as EUC-JP characters; the kanji around them
// do not.
TEST(Detection, ShiftJisFullOfHalfWidthKatakanaStaysShiftJis) {
    std::string text;
    for (int k = 0; k < 50; ++k) text += Sjis("ﾃｽﾄﾒｯｾｰｼﾞです　ｺﾝﾆﾁﾊ、会議室へ\r\n");
    EXPECT_EQ(Told(text), Encoding::ShiftJis);
    EXPECT_EQ(Told(Encoded(Encoding::EucJp, text)), Encoding::EucJp);
}

// A few stray bytes in a UTF-8 log (a line cut by the terminal program) do
// not make it Shift-JIS.
TEST(Detection, AFewInvalidSequencesDoNotChangeTheAnswer) {
    std::string text;
    for (int k = 0; k < 100; ++k)
        text += Encoded(Encoding::Utf8, Varied()) + (k % 20 ? "" : "\xFF");
    EXPECT_EQ(Told(text), Encoding::Utf8);
}

}  // namespace
