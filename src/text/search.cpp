// Search; see search.h for the match rules and the way the stream is read.
#include "text/search.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !QUV_PORTABLE
#include <emmintrin.h>
#endif

#include "text/cp932_table.h"
#include "text/encoding.h"
#include "text/line_reader.h"
#include "text/sjis.h"

namespace {

/// Bytes the stream search reads at a time.
constexpr uint32_t BlockBytes = 256 * 1024;

/// The stream search's one buffer: the text searched.
uint8_t Block[BlockBytes];
/// The bytes of a log in another encoding, before they are decoded into
/// Block: half its size, as a character may be twice as long decoded ("〓"
/// for a stray byte).
uint8_t RawBlock[BlockBytes / 2];

/// The second byte of the full-width digits and letters: 0x82 then these.
constexpr uint8_t FullWidthLead = 0x82;
constexpr uint8_t FullDigitZero = 0x4F;  ///< "０"
constexpr uint8_t FullCapitalA = 0x60;   ///< "Ａ"
constexpr uint8_t FullSmallA = 0x81;     ///< "ａ"

// The last `byte` among `length` bytes: memrchr is a GNU extension, so a
// portable build has the plain loop.
const void* LastByte(const void* bytes, uint8_t byte, size_t length) {
#if QUV_PORTABLE
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    for (const uint8_t* p = first + length; p != first;)
        if (*--p == byte) return p;
    return nullptr;
#else
    return memrchr(bytes, byte, length);
#endif
}

bool TrailFollows(const uint8_t* s, const uint8_t* end) {
    return LeadByte(s[0]) && s + 1 < end && (ByteClass[s[1]] & TrailByteClass) != 0;
}

bool HalfKana(uint8_t byte) {
    return byte >= HalfKanaFirst && byte < HalfKanaFirst + HalfKanaCount;
}

// The full-width character of the half-width katakana at `s`, with the
// voiced or semi-voiced mark after it when the two make one; the bytes it
// takes in `taken`.
uint16_t FullWidthKana(const uint8_t* s, const uint8_t* end, int* taken) {
    int k = s[0] - HalfKanaFirst;
    uint16_t marked = 0;
    if (s + 1 < end && s[1] == VoicedMark) marked = HalfKanaVoiced[k];
    if (s + 1 < end && s[1] == SemiVoicedMark) marked = HalfKanaSemiVoiced[k];
    *taken = marked != 0 ? 2 : 1;
    return marked != 0 ? marked : HalfKanaFull[k];
}

// The bytes of the character at `s`: a double-byte one, a half-width
// katakana with the mark that voices it, or one byte.
int CharacterBytes(const uint8_t* s, const uint8_t* end) {
    if (TrailFollows(s, end)) return 2;
    int taken = 1;
    if (HalfKana(s[0])) FullWidthKana(s, end, &taken);
    return taken;
}

// Folds the character at `s` into `out` (1 or 2 bytes, count in `outLength`);
// gives the bytes the character takes in the text.
int FoldCharacter(const uint8_t* s, const uint8_t* end, uint8_t* out, int* outLength) {
    *outLength = 1;
    if (HalfKana(s[0])) {
        int taken = 1;
        uint16_t full = FullWidthKana(s, end, &taken);
        out[0] = static_cast<uint8_t>(full >> 8);
        out[1] = static_cast<uint8_t>(full);
        *outLength = 2;
        return taken;
    }
    if (s[0] < 0x80) {
        out[0] = s[0] >= 'A' && s[0] <= 'Z' ? static_cast<uint8_t>(s[0] + 0x20) : s[0];
        return 1;
    }
    if (!TrailFollows(s, end)) {
        out[0] = s[0];
        return 1;
    }
    uint8_t trail = s[1];
    if (s[0] == FullWidthLead) {
        if (trail >= FullDigitZero && trail < FullDigitZero + 10) {
            out[0] = static_cast<uint8_t>('0' + trail - FullDigitZero);
            return 2;
        }
        if (trail >= FullCapitalA && trail < FullCapitalA + 26) {
            out[0] = static_cast<uint8_t>('a' + trail - FullCapitalA);
            return 2;
        }
        if (trail >= FullSmallA && trail < FullSmallA + 26) {
            out[0] = static_cast<uint8_t>('a' + trail - FullSmallA);
            return 2;
        }
    }
    out[0] = s[0];
    out[1] = trail;
    *outLength = 2;
    return 2;
}

// True when the text at `s` folds to the pattern; its length in the text in `rawLength`.
bool MatchesAt(const Pattern& pattern, const uint8_t* s, const uint8_t* end, int32_t* rawLength) {
    const uint8_t* r = s;
    for (int32_t k = 0; k < pattern.length;) {
        if (r >= end) return false;
        uint8_t folded[2];
        int foldedLength = 0;
        int taken = FoldCharacter(r, end, folded, &foldedLength);
        if (k + foldedLength > pattern.length || folded[0] != pattern.folded[k] ||
            (foldedLength == 2 && folded[1] != pattern.folded[k + 1]))
            return false;
        k += foldedLength;
        r += taken;
    }
    *rawLength = static_cast<int32_t>(r - s);
    return true;
}

// True when `s` begins a character of the line that holds it; `start` is a line start.
bool OnBoundary(const uint8_t* start, const uint8_t* s, const uint8_t* end) {
    const void* lineEnd = LastByte(start, '\n', static_cast<size_t>(s - start));
    const uint8_t* r = lineEnd ? static_cast<const uint8_t*>(lineEnd) + 1 : start;
    while (r < s) r += CharacterBytes(r, end);
    return r == s;
}

using Bytes16 = uint8_t __attribute__((vector_size(16)));

Bytes16 Broadcast(uint8_t byte) {
    Bytes16 v;
    for (int i = 0; i < 16; ++i) v[i] = byte;
    return v;
}

/// The forms one character of a pattern takes in the text.
struct Forms {
    uint8_t first[4];   ///< the first byte of each form
    int16_t second[4];  ///< its second byte, or -1 for a one-byte form
    int32_t count;      ///< forms in use, 1 to 4
    int32_t fewest;     ///< bytes of its shortest form
    int32_t most;       ///< bytes of its longest form
};

/// The character of the pattern the stream search looks for, and where the
/// pattern then begins: the characters before it take from `minBefore` to
/// `maxBefore` bytes of the text (a letter or digit one or two).
struct Anchor {
    Forms forms;        ///< the forms of the character
    int32_t minBefore;  ///< fewest bytes before it
    int32_t maxBefore;  ///< most bytes before it
};

void AddForm(Forms& forms, uint8_t first, int16_t second) {
    int32_t bytes = second < 0 ? 1 : 2;
    if (forms.count == 0 || bytes < forms.fewest) forms.fewest = bytes;
    if (forms.count == 0 || bytes > forms.most) forms.most = bytes;
    forms.first[forms.count] = first;
    forms.second[forms.count] = second;
    ++forms.count;
}

// The half-width forms of the full-width character `full`: a katakana
// alone, or with the mark that voices it.
void AddHalfForms(Forms& forms, uint16_t full) {
    for (int k = 0; k < HalfKanaCount && forms.count < 4; ++k) {
        auto half = static_cast<uint8_t>(HalfKanaFirst + k);
        if (HalfKanaFull[k] == full) AddForm(forms, half, -1);
        if (HalfKanaVoiced[k] == full) AddForm(forms, half, VoicedMark);
        if (HalfKanaSemiVoiced[k] == full) AddForm(forms, half, SemiVoicedMark);
    }
}

// The forms of the folded character at `c`, which has `bytes` bytes.
Forms FormsOf(const uint8_t* c, int bytes) {
    Forms forms{};
    uint8_t b = c[0];
    if (bytes == 1 && b >= 'a' && b <= 'z') {
        AddForm(forms, b, -1);
        AddForm(forms, static_cast<uint8_t>(b - 0x20), -1);
        AddForm(forms, FullWidthLead, static_cast<int16_t>(FullCapitalA + b - 'a'));
        AddForm(forms, FullWidthLead, static_cast<int16_t>(FullSmallA + b - 'a'));
    } else if (bytes == 1 && b >= '0' && b <= '9') {
        AddForm(forms, b, -1);
        AddForm(forms, FullWidthLead, static_cast<int16_t>(FullDigitZero + b - '0'));
    } else {
        AddForm(forms, b, bytes == 2 ? c[1] : -1);
        if (bytes == 2) AddHalfForms(forms, static_cast<uint16_t>(b << 8 | c[1]));
    }
    return forms;
}

bool FormAt(const Forms& forms, const uint8_t* p, const uint8_t* end) {
    for (int32_t k = 0; k < forms.count; ++k)
        if (p[0] == forms.first[k] &&
            (forms.second[k] < 0 || (p + 1 < end && p[1] == forms.second[k])))
            return true;
    return false;
}

/// A character's forms, one vector each for its first bytes, second bytes
/// and "any second byte".
struct FormVectors {
    Bytes16 first[4];   ///< the first byte in every lane
    Bytes16 second[4];  ///< the second byte in every lane
    Bytes16 any[4];     ///< all ones for a one-byte form, else zero
    int32_t count;      ///< forms in use
};

FormVectors Vectors(const Forms& forms) {
    FormVectors v;
    for (int k = 0; k < 4; ++k) {
        int32_t f = k < forms.count ? k : 0;  // unused lanes repeat the first form
        v.first[k] = Broadcast(forms.first[f]);
        v.second[k] = Broadcast(static_cast<uint8_t>(forms.second[f]));
        v.any[k] = Broadcast(forms.second[f] < 0 ? 0xFF : 0x00);
    }
    v.count = forms.count;
    return v;
}

// One bit for each of the 16 positions from `p` where a form begins; the
// 17 bytes from `p` must be in the block.
template <int Count>
[[gnu::always_inline]] inline uint32_t FormMask(const FormVectors& f, const uint8_t* p) {
    Bytes16 v0;
    Bytes16 v1;
    memcpy(&v0, p, sizeof v0);
    memcpy(&v1, p + 1, sizeof v1);
    Bytes16 hit = (v0 == f.first[0]) & ((v1 == f.second[0]) | f.any[0]);
    for (int k = 1; k < Count; ++k) hit |= (v0 == f.first[k]) & ((v1 == f.second[k]) | f.any[k]);
#if defined(__SSE2__) && !QUV_PORTABLE
    __m128i lanes;
    memcpy(&lanes, &hit, sizeof lanes);
    return static_cast<uint32_t>(_mm_movemask_epi8(lanes));
#else
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) mask |= static_cast<uint32_t>(hit[i] != 0) << i;
    return mask;
#endif
}

// The first position in [p, end) where a form begins, or end; 32 positions
// a step, then one at a time.
template <int Count>
const uint8_t* NextFormOf(const FormVectors& f, const Forms& forms, const uint8_t* p,
                          const uint8_t* end) {
    while (end - p >= 33) {
        uint32_t mask = FormMask<Count>(f, p) | FormMask<Count>(f, p + 16) << 16;
        if (mask != 0) return p + __builtin_ctz(mask);
        p += 32;
    }
    while (p < end && !FormAt(forms, p, end)) ++p;
    return p;
}

const uint8_t* NextForm(const FormVectors& f, const Forms& forms, const uint8_t* p,
                        const uint8_t* end) {
    switch (f.count) {
        case 1: return NextFormOf<1>(f, forms, p, end);
        case 2: return NextFormOf<2>(f, forms, p, end);
        default: return NextFormOf<4>(f, forms, p, end);
    }
}

// How many positions of [p, end) begin a form.
uint32_t CountForms(const FormVectors& f, const Forms& forms, const uint8_t* p,
                    const uint8_t* end) {
    uint32_t count = 0;
    for (; end - p >= 17; p += 16) {
        uint32_t mask = f.count == 1   ? FormMask<1>(f, p)
                        : f.count == 2 ? FormMask<2>(f, p)
                                       : FormMask<4>(f, p);
        for (; mask != 0; mask &= mask - 1) ++count;
    }
    for (; p < end; ++p) count += FormAt(forms, p, end) ? 1 : 0;
    return count;
}

/// Bytes of text looked at to choose a pattern's anchor.
constexpr ptrdiff_t AnchorSample = 64 * 1024;

// The pattern's character whose forms the text at hand holds fewest of,
// counted over the first AnchorSample bytes of [p, end): a candidate costs
// a comparison for each place the pattern may begin before it. Letters and
// digits that a word of text repeats everywhere (a kana's second byte that
// is a full-width letter's too) are passed over for rarer ones.
Anchor ChooseAnchor(const Pattern& pattern, const uint8_t* p, const uint8_t* end) {
    const uint8_t* sampleEnd = end - p > AnchorSample ? p + AnchorSample : end;
    const uint8_t* folded = pattern.folded;
    const uint8_t* foldedEnd = folded + pattern.length;
    Anchor best{};
    uint64_t bestCost = UINT64_MAX;
    int32_t minBefore = 0, maxBefore = 0;
    for (const uint8_t* c = folded; c < foldedEnd;) {
        int bytes = TrailFollows(c, foldedEnd) ? 2 : 1;
        Forms forms = FormsOf(c, bytes);
        uint64_t places = static_cast<uint64_t>(maxBefore - minBefore + 1);
        uint64_t cost = (CountForms(Vectors(forms), forms, p, sampleEnd) + 1) * places;
        if (cost < bestCost) {
            bestCost = cost;
            best = Anchor{forms, minBefore, maxBefore};
        }
        minBefore += forms.fewest;  // a letter or digit may be full width, a katakana half
        maxBefore += forms.most;
        c += bytes;
    }
    return best;
}

// The first match that starts at or after `from` in the block [start, end)
// of whole lines; -1 for none. Each place where the anchor's character
// begins is a candidate for the pattern's start a few bytes before it; a
// match found so is the first once no candidate left could begin before it.
int64_t FirstInBlock(const Pattern& pattern, const Anchor& anchor, const uint8_t* start,
                     const uint8_t* from, const uint8_t* end, uint32_t* candidates) {
    FormVectors forms = Vectors(anchor.forms);
    ptrdiff_t best = -1;
    for (const uint8_t* p = from;;) {
        const uint8_t* c = NextForm(forms, anchor.forms, p, end);
        if (c == end) break;
        ++*candidates;
        if (best >= 0 && c - start > best + anchor.maxBefore) break;
        for (int32_t before = anchor.maxBefore; before >= anchor.minBefore; --before) {
            if (c - from < before) continue;
            const uint8_t* s = c - before;
            if (best >= 0 && s - start >= best) continue;
            int32_t length = 0;
            if (MatchesAt(pattern, s, end, &length) && OnBoundary(start, s, end)) best = s - start;
        }
        p = c + 1;
    }
    return best;
}

int64_t LastInBlock(const Pattern& pattern, const Anchor& anchor, const uint8_t* start,
                    const uint8_t* end, uint32_t* candidates) {
    int64_t last = -1;
    for (int64_t hit = FirstInBlock(pattern, anchor, start, start, end, candidates); hit >= 0;
         hit = FirstInBlock(pattern, anchor, start, start + hit + 1, end, candidates))
        last = hit;
    return last;
}

/// Bytes of text per candidate below which the anchor is chosen again: a
/// log whose first block misled the choice does not pay for it to its end.
constexpr uint32_t DenseCandidates = 256;

/// How the stream search reads a file: its bytes straight into Block, or,
/// for a log in another encoding, into RawBlock and decoded from there.
struct Reading {
    Encoding encoding;  ///< the file's encoding
    uint8_t* bytes;     ///< where its bytes are read
    uint32_t size;      ///< bytes read at a time
};

Reading ReadingOf(FILE* file) {
    Encoding encoding = StreamEncoding(file);
    if (encoding == Encoding::ShiftJis) return Reading{encoding, Block, BlockBytes};
    return Reading{encoding, RawBlock, sizeof RawBlock};
}

// Reads bytes [from, from + count) of the file; gives the bytes read.
uint32_t ReadBlock(FILE* file, const Reading& reading, uint32_t from, uint32_t count) {
    if (fseek(file, static_cast<long>(from), SEEK_SET) != 0) return 0;
    return static_cast<uint32_t>(fread(reading.bytes, 1, count, file));
}

// The text of the bytes [at, at + count) read, whole lines: they stand in
// Block already, or are decoded into it from a line start. Gives its length.
uint32_t TextOf(const Reading& reading, uint32_t at, uint32_t count) {
    if (reading.encoding == Encoding::ShiftJis) return count;
    DecodeState state{};
    return static_cast<uint32_t>(
        DecodeText(reading.encoding, state, reading.bytes + at, count, true, Block, BlockBytes)
            .length);
}

// Where in the bytes [at, at + count) read byte `hit` of their text came from.
uint32_t BytesBefore(const Reading& reading, uint32_t at, uint32_t count, int64_t hit) {
    if (reading.encoding == Encoding::ShiftJis) return static_cast<uint32_t>(hit);
    return static_cast<uint32_t>(OffsetOfDecoded(
        reading.encoding, DecodeState{}, reading.bytes + at, count, static_cast<size_t>(hit)));
}

}  // namespace

bool MakePattern(Pattern& pattern, const char* sjis) {
    memset(&pattern, 0, sizeof pattern);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(sjis);
    const uint8_t* end = s + strlen(sjis);
    if (s == end || end - s > PatternCapacity) return false;
    for (const uint8_t* r = s; r < end;) {
        uint8_t folded[2];
        int foldedLength = 0;
        r += FoldCharacter(r, end, folded, &foldedLength);
        // Half-width katakana fold to pairs: a pattern that fits may fold to more.
        if (pattern.length + foldedLength > PatternCapacity) {
            pattern.length = 0;
            return false;
        }
        memcpy(pattern.folded + pattern.length, folded, static_cast<size_t>(foldedLength));
        pattern.length += foldedLength;
    }
    return true;
}

int32_t FindInLine(const Pattern& pattern, const char* line, int32_t length, int32_t from,
                   int32_t* matchLength) {
    if (pattern.length == 0) return -1;
    const uint8_t* start = reinterpret_cast<const uint8_t*>(line);
    const uint8_t* end = start + length;
    for (const uint8_t* s = start; s < end; s += CharacterBytes(s, end))
        if (s - start >= from && MatchesAt(pattern, s, end, matchLength))
            return static_cast<int32_t>(s - start);
    return -1;
}

int64_t SearchForward(FILE* file, const Pattern& pattern, uint32_t from, uint32_t to) {
    if (pattern.length == 0) return -1;
    Reading reading = ReadingOf(file);
    Anchor anchor{};
    bool choose = true;
    for (uint32_t position = from; position < to;) {
        uint32_t wanted = to - position < reading.size ? to - position : reading.size;
        uint32_t got = ReadBlock(file, reading, position, wanted);
        if (got == 0) break;
        uint32_t used = got;
        // A line cut by the block's end is searched whole in the next block.
        if (got == reading.size && position + got < to) {
            const void* lastEnd = LastByte(reading.bytes, '\n', got);
            if (lastEnd)
                used =
                    static_cast<uint32_t>(static_cast<const uint8_t*>(lastEnd) - reading.bytes) + 1;
        }
        uint32_t length = TextOf(reading, 0, used);
        if (choose) anchor = ChooseAnchor(pattern, Block, Block + length);
        uint32_t candidates = 0;
        int64_t hit = FirstInBlock(pattern, anchor, Block, Block, Block + length, &candidates);
        if (hit >= 0) return position + BytesBefore(reading, 0, used, hit);
        choose = candidates > length / DenseCandidates;
        position += used;
    }
    return -1;
}

int64_t SearchBackward(FILE* file, const Pattern& pattern, uint32_t from, uint32_t to) {
    if (pattern.length == 0) return -1;
    Reading reading = ReadingOf(file);
    Anchor anchor{};
    bool choose = true;
    for (uint32_t end = to; end > from;) {
        uint32_t start = end - from > reading.size ? end - reading.size : from;
        uint32_t got = ReadBlock(file, reading, start, end - start);
        if (got == 0) break;
        uint32_t skip = 0;
        // A line cut by the block's start is searched whole in the block before.
        if (start > from) {
            const void* firstEnd = memchr(reading.bytes, '\n', got);
            if (firstEnd)
                skip =
                    static_cast<uint32_t>(static_cast<const uint8_t*>(firstEnd) - reading.bytes) +
                    1;
            if (skip >= got) skip = 0;
        }
        // The text searched stands in Block: from `skip` on, or decoded from there.
        const uint8_t* text = reading.encoding == Encoding::ShiftJis ? Block + skip : Block;
        uint32_t length = TextOf(reading, skip, got - skip);
        if (choose) anchor = ChooseAnchor(pattern, text, text + length);
        uint32_t candidates = 0;
        int64_t hit = LastInBlock(pattern, anchor, text, text + length, &candidates);
        if (hit >= 0) return start + skip + BytesBefore(reading, skip, got - skip, hit);
        choose = candidates > length / DenseCandidates;
        end = start + skip;
    }
    return -1;
}
