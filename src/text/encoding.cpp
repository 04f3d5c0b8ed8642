// The encodings of a log; see encoding.h for the rules.
//
// The decoders are written for the analysis, which decodes every byte of a
// log: runs of ASCII go eight bytes at a time, and the commonest characters
// (UTF-8's three-byte ones, EUC-JP's pairs) have a path of their own before
// the general one. The table from Unicode to CP932 is made from the CP932
// table once, at its first use (128 KiB): each code point takes the first
// CP932 character that has it, which is the choice the usual converters make
// for the NEC and IBM characters that CP932 holds twice, and the code points
// of the JIS mapping that other converters give a few characters (WAVE DASH
// for "～" and its like) are taken too.
//
// The marks for the scanner (MarkPlainText) are a few vector operations a
// byte (on AVX2, where the processor has it, UTF-8's bytes are classed by a
// table lookup for each half of a byte) and a few word operations per 64
// bytes: they are the most of what passing over a UTF-8 or EUC-JP log
// costs. They are exact only for the commonest characters and leave every
// other line to the measure, which follows the decoder's own rules.
#include "text/encoding.h"

#include <array>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__) && !QUV_PORTABLE
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && !QUV_PORTABLE && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/bits.h"
#include "text/cp932_table.h"
#include "text/sjis.h"

namespace {

constexpr uint8_t Escape = 0x1B;
constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t CarriageReturn = 0x0D;
/// The first byte that is no control byte.
constexpr uint8_t FirstPlain = 0x20;

/// ISO-2022-JP's character sets.
constexpr uint8_t AsciiSet = 0;
constexpr uint8_t KanjiSet = 1;
constexpr uint8_t KatakanaSet = 2;

/// The first and last byte of EUC-JP's double-byte characters, and SS2, SS3.
constexpr uint8_t EucFirst = 0xA1;
constexpr uint8_t EucLast = 0xFE;
constexpr uint8_t SingleShift2 = 0x8E;
constexpr uint8_t SingleShift3 = 0x8F;

/// Code points of the half-width katakana, from "｡" (CP932 0xA1).
constexpr uint32_t HalfKatakanaBase = 0xFF61;
/// The user-defined area: CP932 0xF040-0xF9FC is U+E000 on.
constexpr uint8_t UserAreaFirst = 0xF0;
constexpr uint8_t UserAreaLast = 0xF9;
constexpr uint32_t UserAreaBase = 0xE000;
constexpr uint32_t Geta = 0x3013;
constexpr uint32_t ByteOrderMark = 0xFEFF;

const char* const Names[EncodingCount] = {"sjis", "utf-8", "euc-jp", "iso-2022-jp"};

// ---- CP932 and Unicode -----------------------------------------------------

/// The code point of the CP932 pair, 0 for none.
uint32_t Cp932CodePoint(uint8_t lead, uint8_t trail) {
    if (trail < Cp932FirstTrail || trail >= Cp932FirstTrail + Cp932Trails) return 0;
    if (lead >= UserAreaFirst && lead <= UserAreaLast) {
        if (trail == 0x7F) return 0;
        uint32_t cell = trail - Cp932FirstTrail - (trail > 0x7F ? 1 : 0);
        return UserAreaBase + (lead - UserAreaFirst) * 188u + cell;
    }
    int row = Cp932RowOf[lead];
    return row < 0 ? 0 : Cp932Unicode[row][trail - Cp932FirstTrail];
}

/// Code points that the JIS mapping of Shift-JIS gives where CP932 has others.
struct Alias {
    uint16_t codePoint;  ///< the code point
    uint16_t sjis;       ///< the CP932 character for it
};
constexpr Alias Aliases[] = {
    {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00AC, 0x81CA}, {0x2016, 0x8161}, {0x2212, 0x817C},
    {0x301C, 0x8160}, {0x2014, 0x815C}, {0x00A6, 0xFA55}, {0x00A5, 0x005C}, {0x203E, 0x007E},
};

/// The CP932 form of each code point of the Basic Multilingual Plane: 0 for
/// none, below 0x100 one byte, else the two bytes.
struct FromUnicode {
    uint16_t sjis[65536];  ///< by code point
    bool made;             ///< the table is filled
};

FromUnicode MadeFromUnicode;

[[gnu::cold, gnu::noinline]] const uint16_t* MakeFromUnicodeTable() {
    uint16_t* table = MadeFromUnicode.sjis;
    for (uint32_t c = 0; c < 0x80; ++c) table[c] = static_cast<uint16_t>(c);
    for (uint32_t b = 0xA1; b <= 0xDF; ++b)
        table[HalfKatakanaBase + b - 0xA1] = static_cast<uint16_t>(b);
    for (uint32_t lead = 0x81; lead <= 0xFC; ++lead)
        for (uint32_t trail = Cp932FirstTrail; trail < Cp932FirstTrail + Cp932Trails; ++trail) {
            uint32_t point =
                Cp932CodePoint(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
            if (point != 0 && table[point] == 0)
                table[point] = static_cast<uint16_t>(lead << 8 | trail);
        }
    for (const Alias& alias : Aliases)
        if (table[alias.codePoint] == 0) table[alias.codePoint] = alias.sjis;
    MadeFromUnicode.made = true;
    return table;
}

inline const uint16_t* FromUnicodeTable() {
    return MadeFromUnicode.made ? MadeFromUnicode.sjis : MakeFromUnicodeTable();
}

// ---- JIS rows and cells ----------------------------------------------------

/// The Shift-JIS pair of the JIS X 0208 character at row byte `j1`, cell
/// byte `j2` (both 0x21-0x7E).
inline void JisToSjis(uint8_t j1, uint8_t j2, uint8_t* out) {
    out[0] = static_cast<uint8_t>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
    if (j1 & 1)
        out[1] = static_cast<uint8_t>(j2 + (j2 <= 0x5F ? 0x1F : 0x20));
    else
        out[1] = static_cast<uint8_t>(j2 + 0x7E);
}

/// The JIS row and cell bytes of a Shift-JIS pair; false when it has none
/// (a first byte beyond row 94, a second byte out of range).
bool SjisToJis(uint8_t s1, uint8_t s2, uint8_t* out) {
    int row;
    if (s1 >= 0x81 && s1 <= 0x9F)
        row = s1 - 0x70;
    else if (s1 >= 0xE0 && s1 <= 0xEF)
        row = s1 - 0xB0;
    else
        return false;
    if (s2 < 0x40 || s2 == 0x7F || s2 > 0xFC) return false;
    if (s2 >= 0x9F) {
        out[0] = static_cast<uint8_t>(row * 2);
        out[1] = static_cast<uint8_t>(s2 - 0x7E);
    } else {
        out[0] = static_cast<uint8_t>(row * 2 - 1);
        out[1] = static_cast<uint8_t>(s2 - (s2 <= 0x7E ? 0x1F : 0x20));
    }
    return true;
}

// ---- decoding one character ------------------------------------------------

inline DecodedCharacter Single(uint8_t byte, uint8_t taken) {
    return DecodedCharacter{{byte, 0}, 1, taken, false};
}
inline DecodedCharacter Pair(uint8_t first, uint8_t second, uint8_t taken) {
    return DecodedCharacter{{first, second}, 2, taken, false};
}
inline DecodedCharacter Nothing(uint8_t taken) { return DecodedCharacter{{0, 0}, 0, taken, false}; }
inline DecodedCharacter NeedMore() { return DecodedCharacter{{0, 0}, 0, 0, false}; }
/// "〓" for a character with no Shift-JIS form.
inline DecodedCharacter NoForm(uint8_t taken) {
    return DecodedCharacter{{GetaLead, GetaTrail}, 2, taken, false};
}
/// "〓" for bytes that are no character.
inline DecodedCharacter Invalid(uint8_t taken) {
    return DecodedCharacter{{GetaLead, GetaTrail}, 2, taken, true};
}

DecodedCharacter FromCodePoint(uint32_t point, uint8_t taken, const uint16_t* table) {
    if (point == ByteOrderMark) return Nothing(taken);
    uint16_t sjis = point < 0x10000 ? table[point] : 0;
    if (sjis == 0) return NoForm(taken);
    if (sjis < 0x100) return Single(static_cast<uint8_t>(sjis), taken);
    return Pair(static_cast<uint8_t>(sjis >> 8), static_cast<uint8_t>(sjis), taken);
}

// The maximal parts of ill-formed UTF-8 are each one "〓": a first byte and
// the continuation bytes that may follow it, up to the first that may not.
DecodedCharacter Utf8Character(const uint8_t* p, size_t available, bool more,
                               const uint16_t* table) {
    uint8_t b = p[0];
    if (b < 0x80) return Single(b, 1);
    int need;
    uint8_t low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return Invalid(1);
    }
    uint32_t point = b & (0x7Fu >> need);
    for (int k = 1; k < need; ++k) {
        if (static_cast<size_t>(k) >= available)
            return more ? NeedMore() : Invalid(static_cast<uint8_t>(k));
        uint8_t c = p[k];
        if (c < low || c > high) return Invalid(static_cast<uint8_t>(k));
        low = 0x80;
        high = 0xBF;
        point = point << 6 | (c & 0x3Fu);
    }
    return FromCodePoint(point, static_cast<uint8_t>(need), table);
}

inline bool EucByte(uint8_t b) { return b >= EucFirst && b <= EucLast; }

DecodedCharacter EucCharacter(const uint8_t* p, size_t available, bool more) {
    uint8_t b = p[0];
    if (b < 0x80) return Single(b, 1);
    if (b == SingleShift2 || b == SingleShift3 || EucByte(b)) {
        size_t need = b == SingleShift3 ? 3 : 2;
        for (size_t k = 1; k < need; ++k) {
            if (k >= available) return more ? NeedMore() : Invalid(static_cast<uint8_t>(k));
            bool fits = b == SingleShift2 ? p[k] >= EucFirst && p[k] <= 0xDF : EucByte(p[k]);
            if (!fits) return Invalid(static_cast<uint8_t>(k));
        }
        if (b == SingleShift2) return Single(p[1], 2);
        if (b == SingleShift3) return NoForm(3);  // JIS X 0212: no Shift-JIS form
        DecodedCharacter c = Pair(0, 0, 2);
        JisToSjis(static_cast<uint8_t>(b - 0x80), static_cast<uint8_t>(p[1] - 0x80), c.bytes);
        return c;
    }
    return Invalid(1);
}

DecodedCharacter IsoCharacter(DecodeState& state, const uint8_t* p, size_t available, bool more) {
    uint8_t b = p[0];
    if (b == Escape) {
        if (available < 3) {
            bool opens = available < 2 || p[1] == '$' || p[1] == '(';
            if (more && opens) return NeedMore();
            return Single(b, 1);
        }
        uint8_t set = 0xFF;
        if (p[1] == '$' && (p[2] == 'B' || p[2] == '@')) set = KanjiSet;
        if (p[1] == '(' && (p[2] == 'B' || p[2] == 'J')) set = AsciiSet;
        if (p[1] == '(' && p[2] == 'I') set = KatakanaSet;
        if (set == 0xFF) return Single(b, 1);  // another sequence: text, as in Shift-JIS
        state.set = set;
        return Nothing(3);
    }
    if (b == LineFeed || b == CarriageReturn) {
        state.set = AsciiSet;
        return Single(b, 1);
    }
    if (b >= 0x80) return Invalid(1);
    if (b <= 0x20 || state.set == AsciiSet) return Single(b, 1);
    if (state.set == KatakanaSet)
        return b <= 0x5F ? Single(static_cast<uint8_t>(b + 0x80), 1) : Invalid(1);
    if (b == 0x7F) return Invalid(1);
    if (available < 2) return more ? NeedMore() : Invalid(1);
    if (p[1] < 0x21 || p[1] > 0x7E) return Invalid(1);
    DecodedCharacter c = Pair(0, 0, 2);
    JisToSjis(b, p[1], c.bytes);
    return c;
}

/// Bytes from `p` below 0x80 (ISO-2022-JP: nor ESC), at most `limit`.
size_t AsciiRun(const uint8_t* p, size_t limit, bool iso) {
    constexpr uint64_t Ones = 0x0101010101010101ull;
    constexpr uint64_t Highs = Ones * 0x80;
    size_t k = 0;
    for (; k + 8 <= limit; k += 8) {
        uint64_t word;
        memcpy(&word, p + k, sizeof word);
        uint64_t stop = word & Highs;
        if (iso) {
            uint64_t escapes = word ^ (Ones * Escape);
            stop |= (escapes - Ones) & ~escapes & Highs;
        }
        if (stop != 0) break;
    }
    while (k < limit && p[k] < 0x80 && !(iso && p[k] == Escape)) ++k;
    return k;
}

/// One character of the text, the state moved past it.
DecodedCharacter Next(Encoding encoding, DecodeState& state, const uint8_t* p, size_t available,
                      bool more, const uint16_t* table) {
    switch (encoding) {
        case Encoding::Utf8: return Utf8Character(p, available, more, table);
        case Encoding::EucJp: return EucCharacter(p, available, more);
        case Encoding::Iso2022Jp: return IsoCharacter(state, p, available, more);
        default: return Single(p[0], 1);
    }
}

/// JisToSjis as tables, for the runs: half the rows are odd, and a branch
/// on it is a guess the processor loses half the time.
struct JisTables {
    uint8_t lead[128];      ///< the Shift-JIS first byte by the row byte
    uint8_t trail[2][128];  ///< the second byte by the row byte's parity and the cell byte
};

const JisTables& TheJisTables() {
    static const JisTables tables = [] {
        JisTables t{};
        for (uint8_t j1 = 0x21; j1 <= 0x7E; ++j1)
            for (uint8_t j2 = 0x21; j2 <= 0x7E; ++j2) {
                uint8_t pair[2];
                JisToSjis(j1, j2, pair);
                t.lead[j1] = pair[0];
                t.trail[j1 & 1][j2] = pair[1];
            }
        return t;
    }();
    return tables;
}

/// What a run of double-byte characters took and made.
struct Run {
    size_t taken;  ///< bytes of the text
    size_t made;   ///< Shift-JIS bytes written
};

// The characters from in[i] on that are one Shift-JIS pair each and need no
// look beyond themselves, written from out[o] while two bytes fit; the
// general path takes whatever else comes. Kept apart from the general path,
// so that its loop keeps its few values in registers.
template <bool Offsets>
[[gnu::noinline]] Run DoubleByteRun(Encoding encoding, const DecodeState& state, const uint8_t* in,
                                    size_t i, size_t n, uint8_t* out, size_t o, size_t capacity,
                                    uint16_t* offsets, const uint16_t* table) {
    const size_t start = i, first = o;
    auto put = [&](uint8_t s1, uint8_t s2, size_t bytes) {
        out[o] = s1;
        out[o + 1] = s2;
        if constexpr (Offsets) offsets[o] = offsets[o + 1] = static_cast<uint16_t>(i);
        o += 2;
        i += bytes;
    };
    if (encoding == Encoding::Utf8) {
        while (i + 3 <= n && o + 2 <= capacity) {
            uint32_t b0 = in[i], c1 = in[i + 1], c2 = in[i + 2];
            if ((b0 & 0xF0) != 0xE0 || (c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) break;
            uint32_t point = CodePointOfThree(in + i);
            if (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF)) break;
            uint32_t sjis = table[point];
            if (sjis < 0x100) break;
            put(static_cast<uint8_t>(sjis >> 8), static_cast<uint8_t>(sjis), 3);
        }
    } else if (encoding == Encoding::EucJp ||
               (encoding == Encoding::Iso2022Jp && state.set == KanjiSet)) {
        // EUC-JP's pairs are JIS's with the high bits set.
        const uint8_t low = encoding == Encoding::EucJp ? EucFirst : 0x21;
        const uint8_t high = encoding == Encoding::EucJp ? EucLast : 0x7E;
        const uint8_t shift = encoding == Encoding::EucJp ? 0x80 : 0;
        const JisTables& jis = TheJisTables();
        while (i + 2 <= n && o + 2 <= capacity) {
            uint8_t j1 = in[i], j2 = in[i + 1];
            if (j1 < low || j1 > high || j2 < low || j2 > high) break;
            j1 = static_cast<uint8_t>(j1 - shift);
            j2 = static_cast<uint8_t>(j2 - shift);
            put(jis.lead[j1], jis.trail[j1 & 1][j2], 2);
        }
    }
    return Run{i - start, o - first};
}

/// Bytes of characters that gave no bytes which may wait for the next block.
constexpr size_t LongestWait = 32;

// DecodeText with or without the offsets.
template <bool Offsets>
DecodedText Decode(Encoding encoding, DecodeState& state, const uint8_t* in, size_t n, bool last,
                   uint8_t* out, size_t capacity, uint16_t* offsets) {
    const uint16_t* table = encoding == Encoding::Utf8 ? FromUnicodeTable() : nullptr;
    const bool iso = encoding == Encoding::Iso2022Jp;
    size_t i = 0, o = 0;
    // Characters that gave no bytes wait for the one after them.
    size_t waiting = n;
    DecodeState before = state;
    while (i < n && o + 2 <= capacity) {
        if (in[i] < 0x80 && waiting == n && state.set == AsciiSet) {
            size_t run = AsciiRun(in + i, n - i < capacity - o ? n - i : capacity - o, iso);
            if (run > 0) {
                memcpy(out + o, in + i, run);
                if constexpr (Offsets)
                    for (size_t k = 0; k < run; ++k) offsets[o + k] = static_cast<uint16_t>(i + k);
                i += run;
                o += run;
                continue;
            }
        }
        size_t at = waiting != n ? waiting : i;
        uint8_t b = in[i];
        // The commonest characters first, a run at a time: UTF-8's of three
        // bytes, EUC-JP's pairs, ISO-2022-JP's pairs in the double-byte set.
        if (waiting == n && b >= 0x21) {
            Run run =
                DoubleByteRun<Offsets>(encoding, state, in, i, n, out, o, capacity, offsets, table);
            if (run.taken > 0) {
                i += run.taken;
                o += run.made;
                continue;
            }
        }
        DecodeState was = state;
        DecodedCharacter c = Next(encoding, state, in + i, n - i, !last, table);
        if (c.taken == 0) break;  // cut by the block's end
        if (c.length == 0) {
            if (waiting == n) {
                waiting = i;
                before = was;
            }
            i += c.taken;
            continue;
        }
        for (uint8_t k = 0; k < c.length; ++k) {
            out[o + k] = c.bytes[k];
            if constexpr (Offsets) offsets[o + k] = static_cast<uint16_t>(at);
        }
        o += c.length;
        i += c.taken;
        waiting = n;
    }
    // A long run of designations is taken as it stands: what waits must fit
    // in front of the next block.
    if (waiting != n && !last && i - waiting <= LongestWait) {
        i = waiting;
        state = before;
    }
    if constexpr (Offsets) offsets[o] = static_cast<uint16_t>(i);
    return DecodedText{o, i};
}

// ---- encoding --------------------------------------------------------------

size_t PutUtf8(uint32_t point, uint8_t* out) {
    if (point < 0x80) {
        out[0] = static_cast<uint8_t>(point);
        return 1;
    }
    if (point < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | point >> 6);
        out[1] = static_cast<uint8_t>(0x80 | (point & 0x3F));
        return 2;
    }
    out[0] = static_cast<uint8_t>(0xE0 | point >> 12);
    out[1] = static_cast<uint8_t>(0x80 | (point >> 6 & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (point & 0x3F));
    return 3;
}

/// Switches ISO-2022-JP to `set`, writing its designation when it is not in force.
size_t Designate(EncodeState& state, uint8_t set, uint8_t* out) {
    if (state.set == set) return 0;
    state.set = set;
    out[0] = Escape;
    out[1] = set == KanjiSet ? '$' : '(';
    out[2] = set == KanjiSet ? 'B' : set == KatakanaSet ? 'I' : 'B';
    return 3;
}

/// One single byte of Shift-JIS in `encoding`.
size_t EncodeSingle(Encoding encoding, EncodeState& state, uint8_t b, uint8_t* out) {
    bool kana = b >= 0xA1 && b <= 0xDF;
    if (b >= 0x80 && !kana) b = '?';  // no character where it stands
    if (b < 0x80) {
        size_t n = encoding == Encoding::Iso2022Jp ? Designate(state, AsciiSet, out) : 0;
        out[n] = b;
        return n + 1;
    }
    switch (encoding) {
        case Encoding::Utf8: return PutUtf8(HalfKatakanaBase + b - 0xA1, out);
        case Encoding::EucJp:
            out[0] = SingleShift2;
            out[1] = b;
            return 2;
        default: {
            size_t n = Designate(state, KatakanaSet, out);
            out[n] = static_cast<uint8_t>(b - 0x80);
            return n + 1;
        }
    }
}

/// One Shift-JIS pair in `encoding`, "〓" where it has no form there.
size_t EncodePair(Encoding encoding, EncodeState& state, uint8_t s1, uint8_t s2, uint8_t* out) {
    if (encoding == Encoding::Utf8) {
        uint32_t point = Cp932CodePoint(s1, s2);
        return PutUtf8(point != 0 ? point : Geta, out);
    }
    uint8_t jis[2];
    if (!SjisToJis(s1, s2, jis)) SjisToJis(GetaLead, GetaTrail, jis);
    if (encoding == Encoding::EucJp) {
        out[0] = static_cast<uint8_t>(jis[0] + 0x80);
        out[1] = static_cast<uint8_t>(jis[1] + 0x80);
        return 2;
    }
    size_t n = Designate(state, KanjiSet, out);
    out[n] = jis[0];
    out[n + 1] = jis[1];
    return n + 2;
}

// ---- evidence --------------------------------------------------------------

/// Bytes beyond ASCII after which the choice is made.
constexpr uint64_t SettlingBytes = 4096;
/// Designations after which the choice is made.
constexpr uint64_t SettlingDesignations = 32;

/// Counts the characters beyond ASCII of [p, p + n) that `encoding` reads
/// and the sequences it cannot.
void WeighAs(EncodingEvidence& evidence, Encoding encoding, const uint8_t* p, size_t n,
             const uint16_t* table) {
    DecodeState state{};
    for (size_t i = 0; i < n;) {
        i += AsciiRun(p + i, n - i, false);
        if (i >= n) break;
        DecodedCharacter c = Next(encoding, state, p + i, n - i, false, table);
        if (c.invalid)
            ++evidence.invalid[static_cast<int>(encoding)];
        else
            ++evidence.valid[static_cast<int>(encoding)];
        i += c.taken;
    }
}

/// Reads `stream` from its position a block at a time and hands each to
/// `take` (the bytes read, and whether they are the last) until it says
/// stop or the stream ends; false when a read fails.
template <class Take>
bool ReadPieces(FILE* stream, uint8_t* block, size_t size, Take take) {
    for (;;) {
        size_t got = fread(block, 1, size, stream);
        bool last = got < size;
        if (!take(got, last)) return true;
        if (last) return !ferror(stream);
    }
}

/// Room before the stream routines' block for the bytes of a character that
/// the block before cut, or designations still waiting.
constexpr size_t CarryRoom = 64;
/// The block the stream routines read through, after that room.
uint8_t StreamBlock[CarryRoom + 64 * 1024];
/// Bytes of StreamBlock that a read fills.
constexpr size_t StreamRead = sizeof StreamBlock - CarryRoom;

}  // namespace

const char* EncodingName(Encoding encoding) {
    auto k = static_cast<uint8_t>(encoding);
    return k < EncodingCount ? Names[k] : Names[0];
}

bool EncodingNamed(const char* name, Encoding* encoding) {
    for (uint8_t k = 0; k < EncodingCount; ++k) {
        const char* a = Names[k];
        const char* b = name;
        while (*a != '\0' && (*b == *a || (*b >= 'A' && *b <= 'Z' && *b + 0x20 == *a))) ++a, ++b;
        if (*a == '\0' && *b == '\0') {
            *encoding = static_cast<Encoding>(k);
            return true;
        }
    }
    return false;
}

DecodedCharacter DecodeCharacter(Encoding encoding, DecodeState& state, const uint8_t* p,
                                 size_t available, bool more) {
    const uint16_t* table = encoding == Encoding::Utf8 ? FromUnicodeTable() : nullptr;
    return Next(encoding, state, p, available, more, table);
}

#if defined(__SSE2__) && !QUV_PORTABLE
/// Bytes of a line that the vector measure takes at once.
constexpr size_t MeasuredAtOnce = 128;
using Bits = unsigned __int128;

inline uint32_t Mask(__m128i v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }

/// One 16-byte piece of EUC-JP, a bit for each byte.
struct EucPiece {
    uint32_t high;     ///< bytes from 0x80 up
    uint32_t odd;      ///< the control bytes, and the high bytes that are no byte of a pair
    uint32_t control;  ///< bytes below 0x20
};

inline EucPiece ClassifyEuc(const uint8_t* p) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i plain = _mm_adds_epu8(b, _mm_set1_epi8(0x60));  // top bit: from 0x20 up
    __m128i above = _mm_subs_epu8(_mm_sub_epi8(b, _mm_set1_epi8(static_cast<char>(0xA1))),
                                  _mm_set1_epi8(0xFE - 0xA1));
    uint32_t high = Mask(b), control = ~Mask(plain) & 0xFFFF;
    uint32_t pairByte = Mask(_mm_cmpeq_epi8(above, _mm_setzero_si128()));
    return EucPiece{high, control | (high & ~pairByte), control};
}

// True when the first `n` bytes of the pieces classified are ASCII and pairs
// alone. Pairs are told without a walk: every run of high bytes is of even
// length, a run from an even place ending before an even one.
bool AllPairs(Bits high, Bits odd, size_t n) {
    Bits inside = n == MeasuredAtOnce ? ~Bits{0} : (Bits{1} << n) - 1;
    if ((odd & inside) != 0) return false;
    high &= inside;
    constexpr uint64_t Evens64 = 0x5555555555555555ull;
    const Bits evens = static_cast<Bits>(Evens64) << 64 | Evens64;
    Bits starts = high & ~(high << 1);
    Bits afterEven = (high + (starts & evens)) & ~high;
    Bits afterOdd = (high + (starts & ~evens)) & ~high;
    return (afterEven & ~evens) == 0 && (afterOdd & evens) == 0;
}

inline __m128i InRange(__m128i b, uint8_t low, uint8_t high) {
    __m128i shifted = _mm_sub_epi8(b, _mm_set1_epi8(static_cast<char>(low)));
    __m128i above = _mm_subs_epu8(shifted, _mm_set1_epi8(static_cast<char>(high - low)));
    return _mm_cmpeq_epi8(above, _mm_setzero_si128());
}

inline uint32_t Is(__m128i b, uint8_t value) {
    return Mask(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(value))));
}

// The same for `n` bytes of UTF-8 at `p`, of which the two bytes before
// are the line's own and the byte after is its line end: ASCII and the
// characters of three bytes that always give a pair alone (E0 and ED may
// begin no such character; E2 80 BE and EF BB, EF BD, EF BE may give fewer
// bytes). A byte is a continuation byte exactly where one of the two before
// it begins such a character, which 16 places at a time tell by loads one
// and two bytes back.
int VectorMeasureUtf8(const uint8_t* p, size_t n) {
    uint32_t bad = 0;
    int leads = 0;
    for (size_t k = 0; k <= n; k += 16) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 1));
        __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 2));
        auto lead = [](__m128i x) { return Mask(InRange(x, 0xE1, 0xEF)) & ~Is(x, 0xED); };
        uint32_t here = lead(b);
        uint32_t follow = Mask(_mm_cmplt_epi8(b, _mm_set1_epi8(-64)));
        uint32_t control = ~Mask(_mm_adds_epu8(b, _mm_set1_epi8(0x60))) & 0xFFFF;
        uint32_t others = Mask(b) & ~follow & ~here;  // first bytes of other characters
        uint32_t fewer = (Is(b2, 0xE2) & Is(b1, 0x80) & Is(b, 0xBE)) |
                         (Is(b1, 0xEF) & (Is(b, 0xBB) | Mask(InRange(b, 0xBD, 0xBE))));
        // The line end after the text is looked at too: a character it cuts shows there.
        uint32_t inside = n + 1 - k >= 16 ? 0xFFFF : (1u << (n + 1 - k)) - 1;
        uint32_t text = n - k >= 16 ? 0xFFFF : (1u << (n - k)) - 1;
        bad |= ((follow ^ (lead(b1) | lead(b2))) & inside) | ((control | others | fewer) & text);
        leads += static_cast<int>(BitCount(here & text));
    }
    return bad != 0 ? -1 : static_cast<int>(n) - leads;
}

// The Shift-JIS bytes that the `n` bytes (at most MeasuredAtOnce) of EUC-JP
// at `p` give, beginning on a character: -1 when they hold a control byte or
// anything but ASCII and pairs, which the general path then counts.
int VectorMeasureEuc(const uint8_t* p, size_t n) {
    Bits high = 0, odd = 0;
    for (size_t k = 0; k < n; k += 16) {
        EucPiece piece = ClassifyEuc(p + k);
        high |= static_cast<Bits>(piece.high) << k;
        odd |= static_cast<Bits>(piece.odd) << k;
    }
    return AllPairs(high, odd, n) ? static_cast<int>(n) : -1;
}
#endif

MeasuredLine MeasureLine(Encoding encoding, DecodeState state, const uint8_t* p, size_t n,
                         size_t limit) {
    const uint16_t* table = encoding == Encoding::Utf8 ? FromUnicodeTable() : nullptr;
    MeasuredLine line{0, {0, 0}, true};
    size_t i = 0, length = 0;
    // The commonest heads without the general decoder's record: two plain
    // ASCII bytes, a UTF-8 character of three bytes that gives a pair, an
    // EUC-JP pair.
    if (encoding != Encoding::Iso2022Jp && n >= 2 && p[0] >= FirstPlain && p[0] < 0x80 &&
        p[1] >= FirstPlain && p[1] < 0x80) {
        line.head[0] = p[0];
        line.head[1] = p[1];
        i = length = 2;
    } else if (encoding == Encoding::Utf8 && n >= 3 && p[0] >= 0xE1 && p[0] <= 0xEF &&
               p[0] != 0xED && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        uint16_t sjis = table[CodePointOfThree(p)];
        if (sjis >= 0x100) {
            line.head[0] = static_cast<uint8_t>(sjis >> 8);
            line.head[1] = static_cast<uint8_t>(sjis);
            i = 3;
            length = 2;
        }
    } else if (encoding == Encoding::EucJp && n >= 2 && p[0] >= EucFirst && p[0] <= EucLast &&
               p[1] >= EucFirst && p[1] <= EucLast) {
        const JisTables& jis = TheJisTables();
        uint8_t j1 = static_cast<uint8_t>(p[0] - 0x80);
        line.head[0] = jis.lead[j1];
        line.head[1] = jis.trail[j1 & 1][p[1] - 0x80];
        i = length = 2;
    }
    // The head a character at a time; the line end follows the bytes at
    // hand, so no character waits for more.
    while (i < n && length < 2) {
        DecodedCharacter c = Next(encoding, state, p + i, n - i, false, table);
        for (size_t k = 0; k < c.length; ++k)
            if (length + k < 2) line.head[length + k] = c.bytes[k];
        length += c.length;
        if (c.length > 0 && c.bytes[0] < FirstPlain) line.plain = false;
        i += c.taken;
    }
#if defined(__SSE2__) && !QUV_PORTABLE
    if (encoding != Encoding::Iso2022Jp && line.plain && n - i < MeasuredAtOnce) {
        int rest = encoding == Encoding::EucJp ? VectorMeasureEuc(p + i, n - i)
                   : i >= 2                    ? VectorMeasureUtf8(p + i, n - i)
                                               : -1;
        if (rest >= 0) {
            length += static_cast<size_t>(rest);
            line.length = static_cast<uint16_t>(length < limit ? length : limit);
            return line;
        }
    }
#endif
    // The rest by the commonest shapes: ASCII, UTF-8's three-byte characters
    // from E1 (but ED) by the table, EUC-JP's and ISO-2022-JP's pairs.
    while (i < n && length < limit && line.plain) {
        uint8_t b = p[i];
        if (b < 0x80 && b != Escape && (encoding != Encoding::Iso2022Jp || state.set == AsciiSet)) {
            line.plain = b >= FirstPlain;
            ++length;
            ++i;
            continue;
        }
        if (i + 1 < n) {
            uint8_t c1 = p[i + 1];
            if (encoding == Encoding::Utf8 && b >= 0xE1 && b <= 0xEF && b != 0xED && i + 2 < n &&
                (c1 & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
                uint32_t point = CodePointOfThree(p + i);
                uint16_t sjis = table[point];
                bool single = sjis != 0 && sjis < 0x100;  // 0: "〓"
                if (single) line.plain = sjis >= FirstPlain;
                if (point != ByteOrderMark) length += single ? 1 : 2;
                i += 3;
                continue;
            }
            bool pair = encoding == Encoding::EucJp
                            ? b >= EucFirst && b <= EucLast && c1 >= EucFirst && c1 <= EucLast
                            : encoding == Encoding::Iso2022Jp && state.set == KanjiSet &&
                                  b >= 0x21 && b <= 0x7E && c1 >= 0x21 && c1 <= 0x7E;
            if (pair) {
                length += 2;
                i += 2;
                continue;
            }
        }
        DecodedCharacter c = Next(encoding, state, p + i, n - i, false, table);
        if (c.length > 0 && c.bytes[0] < FirstPlain) line.plain = false;
        length += c.length;
        i += c.taken;
    }
    line.length = static_cast<uint16_t>(length < limit ? length : limit);
    return line;
}

// ---- marks for passing over lines -----------------------------------------

namespace {

/// One bit a byte for 64 bytes of UTF-8.
struct Utf8Bits {
    uint64_t follow;  ///< continuation bytes, 0x80-0xBF
    uint64_t lead;    ///< first bytes of three that always give a pair: E1-EF but ED
    uint64_t rough;   ///< bytes below 0x20, first bytes of other characters, and where
                      ///< E2 80 BE, EF BB, EF BD, EF BE (or x 80 BE) may give fewer bytes
    uint64_t paired;  ///< line feeds after a carriage return
};

/// One bit a byte for 64 bytes of EUC-JP.
struct EucBits {
    uint64_t high;     ///< bytes from 0x80 up
    uint64_t other;    ///< high bytes that are no byte of a pair (0x80-0xA0, 0xFF)
    uint64_t control;  ///< bytes below 0x20
    uint64_t returns;  ///< carriage returns
    uint64_t feeds;    ///< line feeds
};

#if defined(__SSE2__) && !QUV_PORTABLE
inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Equal(__m128i b, uint8_t value) {
    return _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(value)));
}

// The bits of the 64 bytes at `p`; `First`: the text begins at p, and the
// byte before it is taken as ASCII.
template <bool First>
Utf8Bits Utf8Word(const uint8_t* p) {
    Utf8Bits bits{};
    for (int k = 0; k < 4; ++k) {
        const uint8_t* q = p + 16 * k;
        __m128i b = Load(q);
        __m128i b1 = First && k == 0 ? _mm_slli_si128(b, 1) : Load(q - 1);
        __m128i lead = _mm_andnot_si128(Equal(b, 0xED), InRange(b, 0xE1, 0xEF));
        __m128i first = _mm_cmpeq_epi8(_mm_max_epu8(b, _mm_set1_epi8(static_cast<char>(0xC0))), b);
        __m128i afterEf = Equal(b1, 0xEF);
        __m128i fewer =
            _mm_or_si128(_mm_and_si128(Equal(b, 0xBE), _mm_or_si128(afterEf, Equal(b1, 0x80))),
                         _mm_and_si128(afterEf, _mm_or_si128(Equal(b, 0xBB), Equal(b, 0xBD))));
        // The top bit of a saturating add of 0x60: from 0x20 up.
        __m128i fine = _mm_andnot_si128(_mm_or_si128(fewer, _mm_andnot_si128(lead, first)),
                                        _mm_adds_epu8(b, _mm_set1_epi8(0x60)));
        int shift = 16 * k;
        bits.follow |= uint64_t{Mask(_mm_cmplt_epi8(b, _mm_set1_epi8(-64)))} << shift;
        bits.lead |= uint64_t{Mask(lead)} << shift;
        bits.rough |= uint64_t{~Mask(fine) & 0xFFFF} << shift;
        __m128i paired = _mm_and_si128(Equal(b, LineFeed), Equal(b1, CarriageReturn));
        bits.paired |= uint64_t{Mask(paired)} << shift;
    }
    return bits;
}

EucBits EucWord(const uint8_t* p) {
    EucBits bits{};
    for (int k = 0; k < 4; ++k) {
        EucPiece piece = ClassifyEuc(p + 16 * k);
        int shift = 16 * k;
        bits.high |= uint64_t{piece.high} << shift;
        bits.other |= uint64_t{piece.odd & ~piece.control} << shift;
        bits.control |= uint64_t{piece.control} << shift;
        __m128i b = Load(p + 16 * k);
        bits.returns |= uint64_t{Mask(Equal(b, CarriageReturn))} << shift;
        bits.feeds |= uint64_t{Mask(Equal(b, LineFeed))} << shift;
    }
    return bits;
}
#else
template <bool First>
Utf8Bits Utf8Word(const uint8_t* p) {
    Utf8Bits bits{};
    for (int k = 0; k < 64; ++k) {
        uint8_t b = p[k], b1 = First && k == 0 ? 0 : p[k - 1];
        uint64_t bit = uint64_t{1} << k;
        bool lead = b >= 0xE1 && b <= 0xEF && b != 0xED;
        bool fewer =
            (b == 0xBE && (b1 == 0xEF || b1 == 0x80)) || (b1 == 0xEF && (b == 0xBB || b == 0xBD));
        if (b >= 0x80 && b <= 0xBF) bits.follow |= bit;
        if (lead) bits.lead |= bit;
        if (b < FirstPlain || (b >= 0xC0 && !lead) || fewer) bits.rough |= bit;
        if (b == LineFeed && b1 == CarriageReturn) bits.paired |= bit;
    }
    return bits;
}

EucBits EucWord(const uint8_t* p) {
    EucBits bits{};
    for (int k = 0; k < 64; ++k) {
        uint8_t b = p[k];
        uint64_t bit = uint64_t{1} << k;
        if (b >= 0x80) bits.high |= bit;
        if (b >= 0x80 && !EucByte(b)) bits.other |= bit;
        if (b < FirstPlain) bits.control |= bit;
        if (b == CarriageReturn) bits.returns |= bit;
        if (b == LineFeed) bits.feeds |= bit;
    }
    return bits;
}
#endif

// UTF-8: a byte continues a character exactly where one begins a byte back,
// or two bytes back with a continuation byte between; anything else is a
// sequence the marks do not take, and so is a character cut by the line end
// (the line end stands where its continuation should).
uint64_t Misplaced(const Utf8Bits& bits, const Utf8Bits& before) {
    uint64_t lead1 = bits.lead << 1 | before.lead >> 63;
    uint64_t lead2 = bits.lead << 2 | before.lead >> 62;
    uint64_t follow1 = bits.follow << 1 | before.follow >> 63;
    return bits.follow ^ (lead1 | (lead2 & follow1));
}

/// Where MarkPlainText puts the marks, and what it keeps from word to word.
/// Each marking loop works on a copy of its own, which the compiler keeps
/// in registers, and returns the count listed.
struct MarkOut {
    PlainMarks* marks;  ///< the marks, a word at a time
    uint16_t* at;       ///< the list of their stops
    uint32_t room;      ///< stops the list takes
    uint32_t count;     ///< stops listed
    uint32_t end;       ///< the place of the stop after the bytes
    uint32_t leads;     ///< UTF-8 leads in the words so far
};

/// One word's bits as Keep takes them.
struct WordMarks {
    uint64_t rough;   ///< stops by themselves
    uint64_t unsure;  ///< stops where a character is cut or misplaced
    uint64_t leads;   ///< UTF-8 leads
    uint64_t paired;  ///< line feeds after a carriage return
};

/// Stops listed per word before their count is looked at: a log's lines are
/// longer than a word.
constexpr uint32_t StopsAtOnce = 2;

// Keeps the marks of word `w`: its `rough` bytes and `unsure` ones are
// stops, but for the line feed of a CR LF, whose carriage return stands for
// the pair (so a line has one stop at its end, whichever way it ends); so is
// the byte before an unsure line end, which makes the line it ends one whose
// first stop is not its line end. `Popcount`: on a processor with the count
// instruction.
template <bool Popcount>
[[gnu::always_inline]] inline void Keep(MarkOut& out, uint32_t w, const WordMarks& word) {
    uint64_t ends = word.unsure & word.rough;
    uint64_t stops = (word.rough & ~word.paired) | word.unsure | ends >> 1;
    bool listing = out.count + 64 <= out.room;
    if ((ends & 1) != 0 && w > 0) {
        // The last byte of the word before, which is listed already.
        out.marks[w - 1].stops |= uint64_t{1} << 63;
        bool listed = out.count > 0 && out.at[out.count - 1] == 64 * w - 1;
        if (listing && !listed) out.at[out.count++] = static_cast<uint16_t>(64 * w - 1);
    }
    if (w == out.end / 64) stops |= uint64_t{1} << (out.end % 64);
    out.marks[w] = PlainMarks{stops, word.leads, out.leads};
    out.leads += BitCountAs<Popcount>(word.leads);
    if (listing)
        ListBits<StopsAtOnce>(out.at, out.count, stops, BitCountAs<Popcount>(stops), 64 * w);
}

/// The marks of a UTF-8 word as Keep takes them.
inline WordMarks Utf8Marks(const Utf8Bits& bits, const Utf8Bits& before) {
    return WordMarks{bits.rough, Misplaced(bits, before), bits.lead, bits.paired};
}

uint32_t MarkUtf8(const uint8_t* p, MarkOut out) {
    Utf8Bits before{}, bits = Utf8Word<true>(p);
    for (uint32_t w = 0;;) {
        Keep<false>(out, w, Utf8Marks(bits, before));
        if (++w > out.end / 64) break;
        before = bits;
        bits = Utf8Word<false>(p + 64 * w);
    }
    return out.count;
}

// EUC-JP: every run of high bytes is pairs, of even length from its first
// byte. A run's length is odd where its end (the byte after it) stands at a
// place of the other parity than its start; adding a run's first bit to the
// run carries to its end, so the ends of the runs that start on even places,
// and those on odd places, come out of two additions. A run from an odd
// place that the word's end cuts turns the places of the next word round.
// Gives the ends of the odd runs: where a pair is cut.
uint64_t OddRunEnds(const EucBits& bits, uint64_t& turned) {
    constexpr uint64_t Evens = 0x5555555555555555ull;
    uint64_t high = bits.high, starts = high & ~(high << 1);
    uint64_t evens = Evens ^ turned;
    uint64_t fromEven = high + (starts & evens), fromOdd;
    bool cut = __builtin_add_overflow(high, starts & ~evens, &fromOdd);
    fromOdd |= turned;  // the end of a run that the word before cut
    turned = cut ? 1 : 0;
    return (fromEven & ~high & ~Evens) | (fromOdd & ~high & Evens);
}

/// The marks of an EUC-JP word as Keep takes them; `returned`: 1 when the
/// word before ended in a carriage return, which it leaves for the next.
inline WordMarks EucMarks(const EucBits& bits, uint64_t& turned, uint64_t& returned) {
    uint64_t paired = bits.feeds & (bits.returns << 1 | returned);
    returned = bits.returns >> 63;
    return WordMarks{bits.control | bits.other, OddRunEnds(bits, turned), 0, paired};
}

uint32_t MarkEuc(const uint8_t* p, MarkOut out) {
    uint64_t turned = 0, returned = 0;
    for (uint32_t w = 0; w <= out.end / 64; ++w)
        Keep<false>(out, w, EucMarks(EucWord(p + 64 * w), turned, returned));
    return out.count;
}

#if defined(__SSE2__) && !QUV_PORTABLE && defined(__x86_64__)
// The same 32 bytes at a time, on a processor with AVX2 (told at the first
// use): the marks are most of what a pass over a log in these encodings
// costs, and the wider vectors with their three operands take half the
// instructions. The loops are the ones above, compiled for AVX2.
#define QUV_WIDE_MARKS 1
#define WideTarget "avx2," BitTarget

[[gnu::target(WideTarget)]] inline __m256i Load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target(WideTarget)]] inline __m256i Equal32(__m256i b, uint8_t value) {
    return _mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(value)));
}

[[gnu::target(WideTarget)]] inline __m256i InRange32(__m256i b, uint8_t low, uint8_t high) {
    __m256i shifted = _mm256_sub_epi8(b, _mm256_set1_epi8(static_cast<char>(low)));
    __m256i above = _mm256_subs_epu8(shifted, _mm256_set1_epi8(static_cast<char>(high - low)));
    return _mm256_cmpeq_epi8(above, _mm256_setzero_si256());
}

[[gnu::target(WideTarget)]] inline uint64_t Mask32(__m256i v) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

// UTF-8 on AVX2 classifies each byte by its two halves, a table lookup
// each and-ed, into the bits below; the byte before a byte is classified
// already, one place over. A class is a set of high halves by a set of low
// ones, which is why the bytes that may not begin a character of three
// bytes are two classes.
constexpr uint8_t ClassLead = 0x01;        ///< E1-EF but ED
constexpr uint8_t ClassRoughFirst = 0x02;  ///< below 0x20, C0-DF, F0-FF
constexpr uint8_t ClassE0OrEd = 0x04;      ///< E0, ED
constexpr uint8_t ClassReturn = 0x08;      ///< carriage return
constexpr uint8_t ClassEf = 0x10;          ///< EF, as the byte before
constexpr uint8_t Class80 = 0x20;          ///< 80, as the byte before
constexpr uint8_t ClassAfterEf = 0x40;     ///< BB, BD, BE: fewer bytes after EF
constexpr uint8_t ClassAfter80 = 0x80;     ///< BE: fewer bytes after 80
/// The classes that make a byte rough by itself; the two "after" classes
/// make it rough where the byte before is of the class two bits down.
constexpr uint8_t ClassRough = ClassRoughFirst | ClassE0OrEd;

/// The classes of a byte's high half (`High`) or low half.
template <bool High>
constexpr std::array<uint8_t, 16> Utf8HalfClasses() {
    std::array<uint8_t, 16> classes{};
    for (int h = 0; h < 16; ++h) {
        uint8_t c = 0;
        if (High) {
            if (h <= 1 || h == 0xC || h == 0xD || h == 0xF) c = ClassRoughFirst;
            if (h == 0x0) c |= ClassReturn;
            if (h == 0x8) c = Class80;
            if (h == 0xB) c = ClassAfterEf | ClassAfter80;
            if (h == 0xE) c = ClassLead | ClassE0OrEd | ClassEf;
        } else {
            c = ClassRoughFirst;
            if (h == 0x0 || h == 0xD) c |= ClassE0OrEd;
            if (h == 0xD) c |= ClassReturn;
            if (h != 0x0 && h != 0xD) c |= ClassLead;
            if (h == 0xF) c |= ClassEf;
            if (h == 0x0) c |= Class80;
            if (h == 0xB || h == 0xD || h == 0xE) c |= ClassAfterEf;
            if (h == 0xE) c |= ClassAfter80;
        }
        classes[h] = c;
    }
    return classes;
}

[[gnu::target(WideTarget)]] inline __m256i Splat32(uint8_t value) {
    return _mm256_set1_epi8(static_cast<char>(value));
}

[[gnu::target(WideTarget)]] inline __m256i HalfTable32(const std::array<uint8_t, 16>& classes) {
    __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes.data()));
    return _mm256_broadcastsi128_si256(table);
}

/// The tables of Utf8WordWide, loaded once per block.
struct Utf8Tables32 {
    __m256i high;  ///< the classes by a byte's high half
    __m256i low;   ///< the classes by its low half
};

constexpr std::array<uint8_t, 16> HighClasses = Utf8HalfClasses<true>();
constexpr std::array<uint8_t, 16> LowClasses = Utf8HalfClasses<false>();

// The bits of the 64 bytes at `p`; `before`: the classes of the 32 bytes
// before them, which it leaves the classes of their last 32.
[[gnu::target(WideTarget)]] inline Utf8Bits Utf8WordWide(const uint8_t* p, const Utf8Tables32& t,
                                                         __m256i& before) {
    Utf8Bits bits{};
    const __m256i halves = Splat32(0x0F);
    for (int k = 0; k < 2; ++k) {
        __m256i b = Load32(p + 32 * k);
        __m256i high = _mm256_and_si256(_mm256_srli_epi16(b, 4), halves);
        __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(t.high, high),
                                           _mm256_shuffle_epi8(t.low, _mm256_and_si256(b, halves)));
        // The classes of the bytes before, one place over, two bits up: EF
        // and 80 meet the "after" classes (what crosses from byte to byte
        // lands in the bit that no test looks at).
        __m256i previous =
            _mm256_alignr_epi8(classes, _mm256_permute2x128_si256(before, classes, 0x21), 15);
        __m256i met = _mm256_and_si256(
            _mm256_or_si256(_mm256_slli_epi16(previous, 2), Splat32(ClassRough)), classes);
        __m256i rough = _mm256_and_si256(met, Splat32(ClassRough | ClassAfterEf | ClassAfter80));
        before = classes;
        int shift = 32 * k;
        bits.follow |= Mask32(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), b)) << shift;
        bits.lead |= Mask32(_mm256_slli_epi16(classes, 7)) << shift;
        bits.rough |= Mask32(_mm256_adds_epu8(rough, Splat32(0x7F))) << shift;
        // Four bits up, a carriage return before comes to the top bit.
        __m256i paired = _mm256_and_si256(Equal32(b, LineFeed), _mm256_slli_epi16(previous, 4));
        bits.paired |= Mask32(paired) << shift;
    }
    return bits;
}

[[gnu::target(WideTarget)]] inline EucBits EucWordWide(const uint8_t* p) {
    EucBits bits{};
    for (int k = 0; k < 2; ++k) {
        __m256i b = Load32(p + 32 * k);
        uint64_t high = Mask32(b);
        uint64_t control = ~Mask32(_mm256_adds_epu8(b, _mm256_set1_epi8(0x60))) & 0xFFFFFFFFu;
        uint64_t pairByte = Mask32(InRange32(b, EucFirst, EucLast));
        int shift = 32 * k;
        bits.high |= high << shift;
        bits.other |= (high & ~pairByte) << shift;
        bits.control |= control << shift;
        bits.returns |= Mask32(Equal32(b, CarriageReturn)) << shift;
        bits.feeds |= Mask32(Equal32(b, LineFeed)) << shift;
    }
    return bits;
}

[[gnu::target(WideTarget)]] uint32_t MarkUtf8Wide(const uint8_t* p, MarkOut out) {
    const Utf8Tables32 tables{HalfTable32(HighClasses), HalfTable32(LowClasses)};
    __m256i classes = _mm256_setzero_si256();  // ASCII before the text
    Utf8Bits before{};
    for (uint32_t w = 0; w <= out.end / 64; ++w) {
        Utf8Bits bits = Utf8WordWide(p + 64 * w, tables, classes);
        Keep<true>(out, w, Utf8Marks(bits, before));
        before = bits;
    }
    return out.count;
}

[[gnu::target(WideTarget)]] uint32_t MarkEucWide(const uint8_t* p, MarkOut out) {
    uint64_t turned = 0, returned = 0;
    for (uint32_t w = 0; w <= out.end / 64; ++w)
        Keep<true>(out, w, EucMarks(EucWordWide(p + 64 * w), turned, returned));
    return out.count;
}

bool WideAllowed = true;

bool Wide() {
    static const bool wide = __builtin_cpu_supports("avx2") && CountsBitsAtOnce();
    return wide && WideAllowed;
}
#endif

// The Shift-JIS pair of a UTF-8 character the marks take, at `p`.
[[gnu::always_inline]] inline void Utf8Pair(const uint16_t* table, const uint8_t* p, uint8_t* out) {
    uint16_t sjis = PairOfThree(table, p);
    out[0] = static_cast<uint8_t>(sjis >> 8);
    out[1] = static_cast<uint8_t>(sjis);
}

// The same for an EUC-JP pair.
[[gnu::always_inline]] inline void EucPair(const JisTables& jis, const uint8_t* p, uint8_t* out) {
    uint8_t j1 = static_cast<uint8_t>(p[0] - 0x80);
    out[0] = jis.lead[j1];
    out[1] = jis.trail[j1 & 1][p[1] - 0x80];
}

[[gnu::always_inline]] inline void PairOf(Encoding encoding, const uint8_t* p, uint8_t* out) {
    if (encoding == Encoding::Utf8) return Utf8Pair(FromUnicodeTable(), p, out);
    EucPair(TheJisTables(), p, out);
}

}  // namespace

void AllowWideMarks(bool allowed) {
#if QUV_WIDE_MARKS
    WideAllowed = allowed;
#else
    (void)allowed;
#endif
}

void MarkPlainText(Encoding encoding, const uint8_t* p, uint32_t n, PlainMarks* marks,
                   StopList& stops) {
    MarkOut out{marks, stops.at, stops.room, 0, n, 0};
    bool utf8 = encoding == Encoding::Utf8;
#if QUV_WIDE_MARKS
    if (Wide()) {
        stops.count = utf8 ? MarkUtf8Wide(p, out) : MarkEucWide(p, out);
        return;
    }
#endif
    stops.count = utf8 ? MarkUtf8(p, out) : MarkEuc(p, out);
}

const uint16_t* Cp932OfCodePoints() { return FromUnicodeTable(); }

uint16_t PlainHead(Encoding encoding, const uint8_t* p) {
    uint8_t pair[2];
    if (p[0] >= 0x80) {
        PairOf(encoding, p, pair);
        return static_cast<uint16_t>(pair[0] << 8 | pair[1]);
    }
    if (p[1] < 0x80) return static_cast<uint16_t>(p[0] << 8 | p[1]);
    PairOf(encoding, p + 1, pair);
    return static_cast<uint16_t>(p[0] << 8 | pair[0]);
}

// DecodePlainLine for one encoding: runs of ASCII go eight bytes at a time
// into `out`, which has room for eight bytes more than the line gives.
template <class Pair>
[[gnu::always_inline]] inline void DecodePlain(const uint8_t* p, uint32_t n, uint8_t* out,
                                               uint32_t width, Pair pair) {
    constexpr uint64_t Highs = 0x8080808080808080ull;
    const uint8_t* end = p + n;
    while (p < end) {
        uint64_t word;
        memcpy(&word, p, sizeof word);
        if ((word & Highs) == 0) {
            memcpy(out, &word, sizeof word);
            size_t step = end - p < 8 ? static_cast<size_t>(end - p) : 8;
            p += step;
            out += step;
        } else if (*p < 0x80) {
            *out++ = *p++;
        } else {
            pair(p, out);
            out += 2;
            p += width;
        }
    }
}

void DecodePlainLine(Encoding encoding, const uint8_t* p, uint32_t n, uint8_t* out) {
    if (encoding == Encoding::Utf8) {
        const uint16_t* table = FromUnicodeTable();
        return DecodePlain(p, n, out, 3,
                           [table](const uint8_t* q, uint8_t* o) { Utf8Pair(table, q, o); });
    }
    const JisTables& jis = TheJisTables();
    DecodePlain(p, n, out, 2, [&jis](const uint8_t* q, uint8_t* o) { EucPair(jis, q, o); });
}

DecodedText DecodeText(Encoding encoding, DecodeState& state, const uint8_t* in, size_t n,
                       bool last, uint8_t* out, size_t capacity, uint16_t* offsets) {
    if (offsets) return Decode<true>(encoding, state, in, n, last, out, capacity, offsets);
    return Decode<false>(encoding, state, in, n, last, out, capacity, nullptr);
}

size_t OffsetOfDecoded(Encoding encoding, DecodeState state, const uint8_t* in, size_t n,
                       size_t decoded) {
    const uint16_t* table = encoding == Encoding::Utf8 ? FromUnicodeTable() : nullptr;
    size_t made = 0;
    size_t waiting = n;
    for (size_t i = 0; i < n;) {
        DecodedCharacter c = Next(encoding, state, in + i, n - i, false, table);
        if (c.length == 0) {
            if (waiting == n) waiting = i;
        } else {
            if (decoded < made + c.length) return waiting != n ? waiting : i;
            made += c.length;
            waiting = n;
        }
        i += c.taken;
    }
    return n;
}

size_t EncodeText(Encoding encoding, EncodeState& state, const uint8_t* sjis, size_t n,
                  uint8_t* out) {
    if (encoding == Encoding::ShiftJis) {
        memcpy(out, sjis, n);
        return n;
    }
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = sjis[i];
        if (state.lead >= 0) {
            auto lead = static_cast<uint8_t>(state.lead);
            state.lead = -1;
            if ((ByteClass[b] & TrailByteClass) != 0) {
                o += EncodePair(encoding, state, lead, b, out + o);
                continue;
            }
            o += EncodePair(encoding, state, GetaLead, GetaTrail, out + o);
        }
        if (LeadByte(b))
            state.lead = b;
        else
            o += EncodeSingle(encoding, state, b, out + o);
    }
    return o;
}

size_t FinishEncoding(Encoding encoding, EncodeState& state, uint8_t* out) {
    size_t o = 0;
    if (state.lead >= 0 && encoding != Encoding::ShiftJis) {
        state.lead = -1;
        o += EncodePair(encoding, state, GetaLead, GetaTrail, out);
    }
    if (encoding == Encoding::Iso2022Jp) o += Designate(state, AsciiSet, out + o);
    return o;
}

void WeighText(EncodingEvidence& evidence, const uint8_t* p, size_t n) {
    uint64_t high = 0;
    for (size_t i = 0; i < n; ++i) {
        high += p[i] >> 7;
        if (p[i] == Escape && i + 2 < n &&
            ((p[i + 1] == '$' && (p[i + 2] == 'B' || p[i + 2] == '@')) ||
             (p[i + 1] == '(' && p[i + 2] == 'I')))
            ++evidence.designations;
    }
    evidence.high += high;
    if (high == 0) return;
    WeighAs(evidence, Encoding::Utf8, p, n, FromUnicodeTable());
    WeighAs(evidence, Encoding::EucJp, p, n, nullptr);
}

bool EvidenceSettles(const EncodingEvidence& evidence) {
    return evidence.high >= SettlingBytes || evidence.designations >= SettlingDesignations;
}

bool EvidenceEmpty(const EncodingEvidence& evidence) {
    return evidence.high == 0 && evidence.designations == 0;
}

Encoding ChosenEncoding(const EncodingEvidence& e) {
    // ISO-2022-JP is 7-bit: its designations among bytes from 0x80 up are stray.
    if (e.designations > 0 && e.high * 8 <= e.designations) return Encoding::Iso2022Jp;
    for (Encoding encoding : {Encoding::Utf8, Encoding::EucJp}) {
        auto k = static_cast<int>(encoding);
        if (e.valid[k] > 0 && e.invalid[k] * 32 <= e.valid[k]) return encoding;
    }
    return Encoding::ShiftJis;
}

EncodingEvidence WeighStream(FILE* stream, long from, long to) {
    EncodingEvidence evidence{};
    long kept = ftell(stream);
    if (fseek(stream, from, SEEK_SET) == 0) {
        long at = from;
        ReadPieces(stream, StreamBlock, StreamRead, [&](size_t got, bool) {
            size_t use =
                to >= 0 && at + static_cast<long>(got) > to ? static_cast<size_t>(to - at) : got;
            WeighText(evidence, StreamBlock, use);
            at += static_cast<long>(got);
            return !EvidenceSettles(evidence) && (to < 0 || at < to);
        });
    }
    fseek(stream, kept, SEEK_SET);
    return evidence;
}

bool IsUtf8Beyond7Bit(FILE* stream) {
    long kept = ftell(stream);
    bool valid = true, beyond = false;
    size_t carried = 0;
    const uint16_t* table = FromUnicodeTable();
    bool read = ReadPieces(stream, StreamBlock + CarryRoom, StreamRead, [&](size_t got, bool last) {
        uint8_t* p = StreamBlock + CarryRoom - carried;
        size_t n = carried + got, i = 0;
        while (i < n && valid) {
            DecodedCharacter c = Utf8Character(p + i, n - i, !last, table);
            if (c.taken == 0) break;  // the next block holds the rest
            valid = !c.invalid;
            beyond = beyond || p[i] >= 0x80;
            i += c.taken;
        }
        if (!valid) return false;
        carried = n - i;
        memmove(StreamBlock + CarryRoom - carried, p + i, carried);
        return true;
    });
    fseek(stream, kept, SEEK_SET);
    return read && valid && beyond;
}

bool DecodeStream(FILE* from, Encoding encoding, FILE* to) {
    static uint8_t decoded[2 * sizeof StreamBlock];
    DecodeState state{};
    size_t carried = 0;
    bool written = true;
    bool read = ReadPieces(from, StreamBlock + CarryRoom, StreamRead, [&](size_t got, bool last) {
        uint8_t* p = StreamBlock + CarryRoom - carried;
        size_t n = carried + got;
        DecodedText text = DecodeText(encoding, state, p, n, last, decoded, sizeof decoded);
        written = fwrite(decoded, 1, text.length, to) == text.length;
        carried = n - text.taken;
        memmove(StreamBlock + CarryRoom - carried, p + text.taken, carried);
        return written;
    });
    return read && written;
}
