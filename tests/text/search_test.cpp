// The search's match rules on single lines, and the stream search over files
// larger than its buffer, forward and backward.
#include "text/search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/encoded_log.h"
#include "support/sjis.h"
#include "text/line_reader.h"

namespace {

// Checks pattern search at two levels: inside one line held in memory, and over byte ranges of a
// temporary file. Single-line cases state the expected offset and length directly, and they pin
// down the matcher that a plain line-by-line loop then uses as the reference for the stream
// search. The stream tests first place matches by arithmetic around the 262144-byte block
// boundary, then compare random texts with the reference, and finally compare logs in other
// encodings with the same text in Shift-JIS. Ranges run from a line start up to an exclusive end,
// results are byte offsets in the file, and -1 means no match.
struct LineCase {
    const char* name;
    std::string pattern;  ///< CP932
    std::string line;     ///< CP932
    int32_t start;        ///< expected start, -1 for none
    int32_t length;       ///< expected length in the line
};

// Builds the pattern afresh on each call and gives the match's start as a byte offset in the line.
// A refused pattern is reported as a failure, but the search still runs, because EXPECT_TRUE does
// not stop the test.
int32_t Find(const std::string& pattern, const std::string& line, int32_t from, int32_t* length) {
    Pattern p;
    EXPECT_TRUE(MakePattern(p, pattern.c_str()));
    return FindInLine(p, line.data(), static_cast<int32_t>(line.size()), from, length);
}

TEST(SearchLine, MatchRules) {
    // Starts and lengths count CP932 bytes of the line, not characters and not bytes of the
    // pattern. "ｎiＦty" matches the five-byte "nifty" with length 2+1+2+1+1 = 7, and "ﾊﾟｿｺﾝ"
    // matches the eight-byte "パソコン" with length 5, its mark being a byte of its own.
    const LineCase cases[] = {
        {"plain ASCII", "nifty", "go nifty now", 3, 5},
        {"ASCII folded", "nifty", "GO NiFtY", 3, 5},
        {"full-width letters by ASCII", "nifty", Sjis("ようこそＮＩＦＴＹへ"), 8, 10},
        {"full-width small letters", "NIFTY", Sjis("ｎｉｆｔｙ"), 0, 10},
        {"mixed widths", "nifty", Sjis("ｎiＦty"), 0, 7},
        {"ASCII by full-width pattern", Sjis("ＮＩＦＴＹ"), "nifty", 0, 5},
        {"full-width digits", "21", Sjis("２１へのコメント"), 0, 4},
        {"double-byte pattern", Sjis("箱根"), Sjis("週末は箱根へ"), 6, 4},
        {"full-width symbols stay themselves", "!", Sjis("すごい！"), -1, 0},
        {"second byte of katakana is no letter", "a", Sjis("アイウ"), -1, 0},
        {"bytes across two characters", "\x9f\x88", Sjis("亜亜"), -1, 0},
        {"second byte then a real match", "A", Sjis("ア") + "A", 2, 1},
        {"pattern longer than the line", "niftyserve", "nifty", -1, 0},
        {"no match across the line end", "ab", "a", -1, 0},
        {"half-width katakana by full-width", Sjis("テスト"), Sjis("これはﾃｽﾄです"), 6, 3},
        {"full-width by half-width", Sjis("ﾃｽﾄ"), Sjis("テスト"), 0, 6},
        {"voiced mark makes one character", Sjis("ガ"), Sjis("ｶﾞｲﾄﾞ"), 0, 2},
        {"semi-voiced mark too", Sjis("パソコン"), Sjis("ﾊﾟｿｺﾝ"), 0, 5},
        {"mixed widths of katakana", Sjis("ｹﾞーム"), Sjis("ゲｰﾑ"), 0, 4},
        {"unvoiced is not voiced", Sjis("カ"), Sjis("ｶﾞ"), -1, 0},
        {"voiced is not unvoiced", Sjis("ｶﾞ"), Sjis("カ"), -1, 0},
        {"a mark alone stays itself", Sjis("ﾞ"), Sjis("ﾞ"), 0, 1},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t length = 0;
        EXPECT_EQ(Find(c.pattern, c.line, 0, &length), c.start);
        // The length means something only for a hit; the 0 in the cases without a match is a
        // filler and is not compared.
        if (c.start >= 0) {
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(SearchLine, FromSkipsEarlierMatchesAndEmptyPatternsAreRefused) {
    int32_t length = 0;
    // The matches start at 0, 3 and 6, so starting from 1, 4 and 7 gives the second, the third and
    // none.
    EXPECT_EQ(Find("ab", "ab AB ab", 1, &length), 3);
    EXPECT_EQ(Find("ab", "ab AB ab", 4, &length), 6);
    EXPECT_EQ(Find("ab", "ab AB ab", 7, &length), -1);
    Pattern p;
    EXPECT_FALSE(MakePattern(p, ""));
    EXPECT_FALSE(MakePattern(p, std::string(PatternCapacity + 1, 'a').c_str()));
    // Half-width katakana fold to pairs: 41 of them fold to 82 bytes.
    EXPECT_FALSE(MakePattern(p, std::string(PatternCapacity / 2 + 1, '\xB1').c_str()));
    // A refused pattern is left with length 0, here after the katakana that grew too long in
    // folding.
    EXPECT_EQ(p.length, 0);
    // The limit applies to the folded length and is inclusive: 40 half-width katakana fold to 80
    // bytes and still fit.
    EXPECT_TRUE(MakePattern(p, std::string(PatternCapacity / 2, '\xB1').c_str()));
}

/// A temporary file of the given bytes.
struct File {
    // Opened before the constructor's body writes to it. The stream is left at the end of the
    // bytes, not rewound; the searches are given absolute offsets instead.
    FILE* f = tmpfile();
    explicit File(const std::string& bytes) { fwrite(bytes.data(), 1, bytes.size(), f); }
    ~File() { fclose(f); }
    // A copy would hold the same stream, and both destructors would close it.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

// Lines of kana and kanji, each 40 bytes with its CR LF, with no ASCII letters.
std::string Filler(size_t bytes) {
    std::string line = Sjis("あいうえおかきくけこ亜亜亜亜亜亜亜亜亜") + "\r\n";
    // Only whole lines are added, so the size is rounded down to a multiple of 40: Filler(262124)
    // gives 262120 bytes. The tests therefore take their offsets from text.size() and not from the
    // size they asked for.
    std::string text;
    while (text.size() + line.size() <= bytes) text += line;
    return text;
}

// Gives the file offset of the first match in [from, to), or -1. The result of MakePattern is not
// looked at, so callers must pass a pattern it accepts.
int64_t Forward(File& file, const std::string& pattern, uint32_t from, uint32_t to) {
    Pattern p;
    MakePattern(p, pattern.c_str());
    return SearchForward(file.f, p, from, to);
}

int64_t Backward(File& file, const std::string& pattern, uint32_t from, uint32_t to) {
    Pattern p;
    MakePattern(p, pattern.c_str());
    return SearchBackward(file.f, p, from, to);
}

TEST(SearchStream, FindsTheFirstAndLastMatchAcrossBlocks) {
    // Matches before, on and after the 256 KiB block boundaries, one of them in
    // a line that the first block cuts in two.
    std::string text = Filler(1000);
    uint32_t first = static_cast<uint32_t>(text.size());
    text += Sjis("Ｎｉｆｔｙ") + "\r\n";
    // The text is 1012 bytes long here, so 261122 are asked for and 261120 added, which ends it at
    // 262132. The 12 bytes of kana in the next line then put its "nifty" at 262144, the first byte
    // of the second block.
    text += Filler(262144 - text.size() - 10);
    uint32_t cut = static_cast<uint32_t>(text.size() + 12);
    text += Sjis("あいうえおか") + "nifty\r\n";
    text += Filler(300000);
    uint32_t last = static_cast<uint32_t>(text.size() + 2);
    text += Sjis("亜") + "NIFTY\r\n";
    text += Filler(5000);
    uint32_t size = static_cast<uint32_t>(text.size());
    File file(text);
    EXPECT_EQ(Forward(file, "nifty", 0, size), first);
    EXPECT_EQ(Forward(file, "nifty", first + 12, size), cut);
    EXPECT_EQ(Forward(file, "nifty", cut - 12, size), cut);
    // cut + 7 passes the five letters and the CR LF, so the search starts on the line after the
    // cut one.
    EXPECT_EQ(Forward(file, "nifty", cut + 7, size), last);
    EXPECT_EQ(Backward(file, "nifty", 0, size), last);
    // last - 2 is the start of the last match's line, since "亜" takes two bytes. As an exclusive
    // end it leaves that whole line out.
    EXPECT_EQ(Backward(file, "nifty", 0, last - 2), cut);
    EXPECT_EQ(Backward(file, "nifty", 0, cut - 12), first);
    EXPECT_EQ(Backward(file, "nifty", first + 12, cut - 12), -1);
    EXPECT_EQ(Forward(file, Sjis("箱根"), 0, size), -1);
    EXPECT_EQ(Backward(file, Sjis("箱根"), 0, size), -1);
}

TEST(SearchStream, NextLineStartsAfterTheCutLine) {
    // The filler ends at 262120 and 20 bytes of kana follow, so "nifty" covers 262140 to 262144:
    // the boundary falls between its "t" and its "y".
    std::string text = Filler(262144 - 20);
    uint32_t line = static_cast<uint32_t>(text.size());
    text += Sjis("あいうえおかきくけこ") + "nifty" + Sjis("あいうえおかきくけこ") + "\r\n";
    text += Filler(1000);
    File file(text);
    EXPECT_EQ(Forward(file, "nifty", 0, static_cast<uint32_t>(text.size())), line + 20);
    EXPECT_EQ(Backward(file, "nifty", 0, static_cast<uint32_t>(text.size())), line + 20);
}

TEST(SearchStream, BoundaryCountsFromTheLineStartNotTheBlock) {
    // "ア" ends with 0x41, "A": only the real "A" on the next line matches.
    std::string text = Filler(400) + Sjis("アアア") + "\r\n" + "xA\r\n";
    File file(text);
    EXPECT_EQ(Forward(file, "a", 0, static_cast<uint32_t>(text.size())), text.size() - 3);
    // This range ends where the "xA" line begins, leaving only second bytes that look like "A",
    // none of which may match.
    EXPECT_EQ(Forward(file, "a", 0, static_cast<uint32_t>(text.size() - 4)), -1);
}

// The first or last match line by line, from a line start: the reference
// the stream search is held to.
int64_t LineByLine(const Pattern& p, const std::string& text, size_t from, size_t to, bool last) {
    int64_t found = -1;
    for (size_t start = from; start < to;) {
        // A line is cut at `to` if its LF lies beyond it. A CR stays part of the line, as only the
        // LF is looked for.
        size_t end = text.find('\n', start);
        size_t length = (end == std::string::npos || end > to ? to : end) - start;
        int32_t matched = 0;
        auto n = static_cast<int32_t>(length);
        // The line's start is passed each time and only the offset moves on, so character
        // boundaries are still counted from the line start even when s + 1 falls inside a
        // double-byte character. Stepping by one byte also finds overlapping matches.
        for (int32_t s = FindInLine(p, text.data() + start, n, 0, &matched); s >= 0;
             s = FindInLine(p, text.data() + start, n, s + 1, &matched)) {
            found = static_cast<int64_t>(start + static_cast<size_t>(s));
            if (!last) return found;
        }
        start += length + 1;
    }
    return found;
}

// Text where the first character of a pattern is everywhere or nowhere:
// hiragana, katakana and kanji whose second bytes are lead bytes and
// full-width letters, next to ASCII and full-width words.
std::string Word(std::mt19937& random) {
    // Words are joined without a separator, so patterns can match across a join: "ア亜" is no word
    // here and appears only when "ア" and "亜" are drawn in a row.
    static const char* const Words[] = {
        "の",  "ます", "ました", "モデム",     "高い", "ｂｐｓ", "ＢＹＥ",     "ｂｙｅ",
        "bye", "Bye",  "nifty",  "ＮＩＦＴＹ", "ア",   "亜",     "箱根",       "のっぺら",
        "ぺ",  "、",   "。",     " ",          "12",   "１２",   "ＰＣ－９８", "x",
    };
    return Sjis(Words[random() % (sizeof Words / sizeof Words[0])]);
}

TEST(SearchStream, FindsWhatALineByLineSearchFinds) {
    // The fixed seed repeats the same texts in each run; one more or one fewer draw changes all
    // that follow it.
    std::mt19937 random(1996);
    const char* const Patterns[] = {"bye",  "BYE",    "ｂｙｅ",  "の",   "のっぺら", "っぺら",
                                    "ぺら", "nifty",  "ＮiＦty", "箱根", "12",       "２",
                                    "ア亜", "ます。", "e",       "高"};
    for (int trial = 0; trial < 40; ++trial) {
        // Now and then a text longer than a block, whose first block holds
        // none of what follows it.
        size_t size = trial % 8 == 0 ? 600000 : 200 + random() % 4000;
        std::string text = trial % 8 == 0 ? Filler(300000) : "";
        while (text.size() < size) {
            text += Word(random);
            if (random() % 12 == 0) text += random() % 3 == 0 ? "\n" : "\r\n";
        }
        text += "\r\n";
        File file(text);
        auto to = static_cast<uint32_t>(text.size());
        for (const char* utf8 : Patterns) {
            Pattern p;
            MakePattern(p, Sjis(utf8).c_str());
            // The text ends in LF, so a line end is found from any random index. If it is the
            // final one, `from` equals `to`, the range is empty and both searches must give -1.
            size_t from = text.find('\n', random() % text.size()) + 1;
            SCOPED_TRACE(std::string(utf8) + " in trial " + std::to_string(trial));
            EXPECT_EQ(SearchForward(file.f, p, 0, to), LineByLine(p, text, 0, to, false));
            EXPECT_EQ(SearchForward(file.f, p, static_cast<uint32_t>(from), to),
                      LineByLine(p, text, from, to, false));
            EXPECT_EQ(SearchBackward(file.f, p, 0, to), LineByLine(p, text, 0, to, true));
            EXPECT_EQ(SearchBackward(file.f, p, 0, static_cast<uint32_t>(from)),
                      LineByLine(p, text, 0, from, true));
        }
    }
}

// A log in another encoding gives the same matches at its own offsets, over
// blocks cut anywhere in its lines, the pattern folding half-width katakana.
TEST(SearchStream, FindsInEveryEncodingWhatItFindsInShiftJis) {
    std::mt19937 random(2020);
    const char* const Patterns[] = {"bye", "ＮiＦty", "テスト", "ﾃｽﾄ", "ｶﾞｲﾄﾞ", "ガ", "の", "箱根"};
    std::string text = Filler(140000);
    while (text.size() < 420000) {
        static const char* const Kana[] = {"ﾃｽﾄ", "テスト", "ｶﾞｲﾄﾞ", "ガイド", "ｶ", "ﾞ"};
        // Separate draws can merge: "ｶ" followed by "ﾞ" becomes one voiced character, which the
        // pattern "ガ" must match and "ｶ" alone would not show.
        text += random() % 4 == 0 ? Sjis(Kana[random() % 6]) : Word(random);
        if (random() % 12 == 0) text += "\r\n";
    }
    text += "\r\n";
    auto to = static_cast<uint32_t>(text.size());
    File plain(text);
    for (Encoding encoding : encoded_log::OtherEncodings) {
        SCOPED_TRACE(EncodingName(encoding));
        std::vector<size_t> offsets;
        File coded(encoded_log::Encoded(encoding, text, &offsets));
        ASSERT_TRUE(SetStreamEncoding(coded.f, encoding));
        // offsets turns a byte offset in the Shift-JIS text into one in the encoded log. It is
        // also read at the text's size, one past the last byte, to get the log's end.
        auto codedTo = static_cast<uint32_t>(offsets[to]);
        auto mapped = [&](int64_t hit) {
            // -1 is passed through, as it is no index into offsets.
            return hit < 0 ? hit : static_cast<int64_t>(offsets[hit]);
        };
        for (const char* utf8 : Patterns) {
            SCOPED_TRACE(utf8);
            Pattern p;
            MakePattern(p, Sjis(utf8).c_str());
            int found = 0;
            // Compares up to 12 hits, at most one per line, since each further search starts after
            // the LF that follows the last hit. The closing CR LF makes sure that LF exists.
            for (int64_t hit = SearchForward(plain.f, p, 0, to); hit >= 0 && found < 12;
                 hit =
                     SearchForward(plain.f, p, static_cast<uint32_t>(text.find('\n', hit) + 1), to),
                         ++found) {
                // The hit is the first in its line, so a search of the encoded log from that
                // line's start must land on the same character. On the first line rfind gives
                // npos, and adding 1 wraps it to 0.
                size_t line = text.rfind('\n', hit) + 1;
                EXPECT_EQ(SearchForward(coded.f, p, static_cast<uint32_t>(offsets[line]), codedTo),
                          mapped(hit));
            }
            EXPECT_EQ(SearchBackward(coded.f, p, 0, codedTo),
                      mapped(SearchBackward(plain.f, p, 0, to)));
            // A line start beyond the first 262144 bytes, used as the exclusive end of a backward
            // search and as the start of a forward one.
            size_t middle = text.find('\n', 300000) + 1;
            EXPECT_EQ(SearchBackward(coded.f, p, 0, static_cast<uint32_t>(offsets[middle])),
                      mapped(SearchBackward(plain.f, p, 0, static_cast<uint32_t>(middle))));
            EXPECT_EQ(SearchForward(coded.f, p, static_cast<uint32_t>(offsets[middle]), codedTo),
                      mapped(SearchForward(plain.f, p, static_cast<uint32_t>(middle), to)));
        }
        // Set back while the stream is still open; `coded` closes it as the loop body ends.
        SetStreamEncoding(coded.f, Encoding::ShiftJis);
    }
}

}  // namespace
