// Test helpers: a Shift-JIS log converted into the other encodings a log may
// be kept in, and back, independently of quv's own decoders and encoders so
// that the tests comparing them are not circular.
//
// UTF-8 goes through glibc's CP932 converter, as support/sjis.h does;
// EUC-JP and ISO-2022-JP are worked out from the JIS row and cell of each
// double-byte character. Half-width katakana take SS2 in EUC-JP and ESC ( I
// in ISO-2022-JP; ISO-2022-JP returns to ASCII before every CR and LF and at
// the text's end. A double-byte character with no JIS X 0208 form (the rows
// above 94: user-defined and IBM extensions) becomes "〓" in EUC-JP and
// ISO-2022-JP, as quv writes it. Bytes that are no Shift-JIS character throw:
// the tests convert only valid text. Read back, an ESC sequence other than
// the designations is text, as in a log.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <map>
#include <string>
#include <vector>

#include "sjis.h"  // beside this file, for the fuzz targets too
#include "text/encoding.h"

namespace encoded_log {

namespace detail {

using ::Iconv;

inline bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsTrail(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
inline bool IsKana(uint8_t c) { return c >= 0xA1 && c <= 0xDF; }

/// JIS row and cell (1-based) of a Shift-JIS double-byte character.
struct RowCell {
    int row;
    int cell;
};

inline RowCell RowCellOf(uint8_t lead, uint8_t trail) {
    int l = lead >= 0xE0 ? lead - 0x40 : lead;  // 0x81..0xBC, two rows each
    bool second = trail >= 0x9F;
    int row = (l - 0x81) * 2 + (second ? 2 : 1);
    int cell = second ? trail - 0x9E : trail - (trail >= 0x80 ? 0x40 : 0x3F);
    return {row, cell};
}

/// The Shift-JIS bytes of JIS bytes j1 j2 (0x21..0x7E each).
inline std::string SjisOfJis(int j1, int j2) {
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E)
        throw std::runtime_error("no JIS X 0208 character");
    int lead = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    int trail = (j1 & 1) != 0 ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E;
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

inline const char* const Geta = "\x81\xAC";  // "〓" in Shift-JIS

/// Notes that byte `i` of the Shift-JIS text begins at byte `at` of the
/// converted one (a double-byte character's two bytes alike).
inline void Note(std::vector<size_t>* offsets, size_t i, size_t at) {
    if (!offsets) return;
    offsets->resize(i + 1, offsets->empty() ? at : offsets->back());
    (*offsets)[i] = at;
}

/// Calls `single(byte)`, `kana(byte)` or `pair(row, cell)` for each character
/// of the Shift-JIS text, in order, after `at(offset)` with its offset.
template <typename Single, typename Kana, typename Pair, typename At>
void EachCharacter(const std::string& sjis, Single single, Kana kana, Pair pair, At at) {
    for (size_t i = 0; i < sjis.size(); ++i) {
        at(i);
        uint8_t c = static_cast<uint8_t>(sjis[i]);
        if (c < 0x80) {
            single(c);
        } else if (IsKana(c)) {
            kana(c);
        } else if (IsLead(c) && i + 1 < sjis.size() && IsTrail(static_cast<uint8_t>(sjis[i + 1]))) {
            RowCell rc = RowCellOf(c, static_cast<uint8_t>(sjis[i + 1]));
            if (rc.row > 94) rc = RowCellOf(0x81, 0xAC);
            pair(rc.row, rc.cell);
            ++i;
        } else {
            throw std::runtime_error("no Shift-JIS character at byte " + std::to_string(i));
        }
    }
}

/// The UTF-8 text of CP932 text, a character at a time, with offsets.
inline std::string ToUtf8(const std::string& sjis, std::vector<size_t>* offsets) {
    std::string out;
    std::map<std::string, std::string> known;
    auto put = [&](const std::string& character) {
        auto found = known.find(character);
        if (found == known.end())
            found = known.emplace(character, Iconv(character, "UTF-8", "CP932")).first;
        out += found->second;
    };
    EachCharacter(
        sjis, [&](uint8_t c) { out += static_cast<char>(c); },
        [&](uint8_t c) { put(std::string(1, static_cast<char>(c))); },
        [&](int row, int cell) { put(SjisOfJis(row + 0x20, cell + 0x20)); },
        [&](size_t i) { Note(offsets, i, out.size()); });
    Note(offsets, sjis.size(), out.size());
    return out;
}

inline std::string ToEucJp(const std::string& sjis, std::vector<size_t>* offsets = nullptr) {
    std::string out;
    EachCharacter(
        sjis, [&](uint8_t c) { out += static_cast<char>(c); },
        [&](uint8_t c) {
            out += '\x8E';
            out += static_cast<char>(c);
        },
        [&](int row, int cell) {
            out += static_cast<char>(row + 0xA0);
            out += static_cast<char>(cell + 0xA0);
        },
        [&](size_t i) { Note(offsets, i, out.size()); });
    Note(offsets, sjis.size(), out.size());
    return out;
}

inline std::string ToIso2022Jp(const std::string& sjis, std::vector<size_t>* offsets = nullptr) {
    enum { Ascii, Kanji, Kana } set = Ascii;
    std::string out;
    auto enter = [&](decltype(set) wanted) {
        if (set == wanted) return;
        out += wanted == Kanji ? "\x1B$B" : wanted == Kana ? "\x1B(I" : "\x1B(B";
        set = wanted;
    };
    EachCharacter(
        sjis,
        [&](uint8_t c) {
            enter(Ascii);
            out += static_cast<char>(c);
        },
        [&](uint8_t c) {
            enter(Kana);
            out += static_cast<char>(c - 0x80);
        },
        [&](int row, int cell) {
            enter(Kanji);
            out += static_cast<char>(row + 0x20);
            out += static_cast<char>(cell + 0x20);
        },
        [&](size_t i) { Note(offsets, i, out.size()); });
    Note(offsets, sjis.size(), out.size());
    enter(Ascii);
    return out;
}

inline std::string FromEucJp(const std::string& euc) {
    std::string out;
    for (size_t i = 0; i < euc.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(euc[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (i + 1 >= euc.size()) throw std::runtime_error("EUC-JP cut at its end");
        uint8_t d = static_cast<uint8_t>(euc[++i]);
        if (c == 0x8E) {
            if (!IsKana(d)) throw std::runtime_error("no half-width katakana after SS2");
            out += static_cast<char>(d);
        } else if (c >= 0xA1 && c <= 0xFE && d >= 0xA1 && d <= 0xFE) {
            out += SjisOfJis(c - 0x80, d - 0x80);
        } else {
            throw std::runtime_error("no EUC-JP character at byte " + std::to_string(i - 1));
        }
    }
    return out;
}

inline std::string FromIso2022Jp(const std::string& jis) {
    enum { Ascii, Kanji, Kana } set = Ascii;
    std::string out;
    for (size_t i = 0; i < jis.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(jis[i]);
        if (c >= 0x80) throw std::runtime_error("8-bit byte in ISO-2022-JP");
        std::string sequence = c == 0x1B ? jis.substr(i + 1, 2) : std::string();
        if (sequence == "$B" || sequence == "$@" || sequence == "(B" || sequence == "(J" ||
            sequence == "(I") {
            set = sequence[0] == '$' ? Kanji : sequence[1] == 'I' ? Kana : Ascii;
            i += 2;
        } else if (c == 0x1B) {
            out += static_cast<char>(c);  // another ESC sequence is text
        } else if (c == '\r' || c == '\n') {
            if (set != Ascii) throw std::runtime_error("line end outside ASCII in ISO-2022-JP");
            out += static_cast<char>(c);
        } else if (set == Ascii) {
            out += static_cast<char>(c);
        } else if (set == Kana) {
            if (c < 0x21 || c > 0x5F) throw std::runtime_error("no half-width katakana");
            out += static_cast<char>(c + 0x80);
        } else {
            if (i + 1 >= jis.size()) throw std::runtime_error("ISO-2022-JP cut at its end");
            out += SjisOfJis(c, static_cast<uint8_t>(jis[++i]));
        }
    }
    if (set != Ascii) throw std::runtime_error("ISO-2022-JP ends outside ASCII");
    return out;
}

}  // namespace detail

/// The Shift-JIS text `sjis` in `encoding`; a UTF-8 text starts with a byte
/// order mark when `bom`.
inline std::string Encoded(Encoding encoding, const std::string& sjis, bool bom = false) {
    switch (encoding) {
        case Encoding::Utf8:
            return (bom ? std::string("\xEF\xBB\xBF") : std::string()) +
                   detail::Iconv(sjis, "UTF-8", "CP932");
        case Encoding::EucJp: return detail::ToEucJp(sjis);
        case Encoding::Iso2022Jp: return detail::ToIso2022Jp(sjis);
        default: return sjis;
    }
}

/// The Shift-JIS form of `text` in `encoding` (a UTF-8 byte order mark at the
/// start is dropped); throws on anything that is no character of it.
inline std::string Decoded(Encoding encoding, const std::string& text) {
    switch (encoding) {
        case Encoding::Utf8:
            return detail::Iconv(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text,
                                 "CP932", "UTF-8");
        case Encoding::EucJp: return detail::FromEucJp(text);
        case Encoding::Iso2022Jp: return detail::FromIso2022Jp(text);
        default: return text;
    }
}

/// Encoded(), with where each byte of `sjis` begins in it: the offset of its
/// character, designations included; offsets[sjis.size()] is the end of the
/// text before ISO-2022-JP's return to ASCII. (Rows above 94 are not told
/// apart: UTF-8 is worked out by row and cell here, the CP932 characters of
/// those rows must not be in the text.)
inline std::string Encoded(Encoding encoding, const std::string& sjis,
                           std::vector<size_t>* offsets) {
    switch (encoding) {
        case Encoding::Utf8: return detail::ToUtf8(sjis, offsets);
        case Encoding::EucJp: return detail::ToEucJp(sjis, offsets);
        case Encoding::Iso2022Jp: return detail::ToIso2022Jp(sjis, offsets);
        default:
            offsets->resize(sjis.size() + 1);
            for (size_t i = 0; i <= sjis.size(); ++i) (*offsets)[i] = i;
            return sjis;
    }
}

/// The encodings other than Shift-JIS, for tables of cases.
constexpr Encoding OtherEncodings[] = {Encoding::Utf8, Encoding::EucJp, Encoding::Iso2022Jp};

}  // namespace encoded_log
