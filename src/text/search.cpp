// Search; see search.h for the match rules and the way the stream is read.
#include "text/search.h"

#include <cstring>

#include "text/sjis.h"

namespace {

/// Bytes the stream search reads at a time.
constexpr uint32_t BlockBytes = 256 * 1024;

/// The stream search's one buffer.
uint8_t Block[BlockBytes];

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

// Folds the character at `s` into `out` (1 or 2 bytes, count in `outLength`);
// gives the bytes the character takes in the text.
int FoldCharacter(const uint8_t* s, const uint8_t* end, uint8_t* out, int* outLength) {
    *outLength = 1;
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
    while (r < s) r += TrailFollows(r, end) ? 2 : 1;
    return r == s;
}

void AddForm(Pattern& pattern, uint8_t first, int16_t second) {
    pattern.firstBytes[pattern.formCount] = first;
    pattern.secondBytes[pattern.formCount] = second;
    ++pattern.formCount;
}

// The forms the first character can take in the text.
void ChooseForms(Pattern& pattern, const uint8_t* first, const uint8_t* end) {
    uint8_t c = pattern.folded[0];
    if (c >= 'a' && c <= 'z') {
        AddForm(pattern, c, -1);
        AddForm(pattern, static_cast<uint8_t>(c - 0x20), -1);
        AddForm(pattern, FullWidthLead, static_cast<int16_t>(FullCapitalA + c - 'a'));
        AddForm(pattern, FullWidthLead, static_cast<int16_t>(FullSmallA + c - 'a'));
    } else if (c >= '0' && c <= '9') {
        AddForm(pattern, c, -1);
        AddForm(pattern, FullWidthLead, static_cast<int16_t>(FullDigitZero + c - '0'));
    } else if (TrailFollows(first, end)) {
        AddForm(pattern, first[0], first[1]);
    } else {
        AddForm(pattern, first[0], -1);
    }
}

using Bytes16 = uint8_t __attribute__((vector_size(16)));

Bytes16 Broadcast(uint8_t byte) {
    Bytes16 v;
    for (int i = 0; i < 16; ++i) v[i] = byte;
    return v;
}

bool FormAt(const Pattern& pattern, const uint8_t* p, const uint8_t* end) {
    for (int32_t k = 0; k < pattern.formCount; ++k)
        if (p[0] == pattern.firstBytes[k] &&
            (pattern.secondBytes[k] < 0 || (p + 1 < end && p[1] == pattern.secondBytes[k])))
            return true;
    return false;
}

/// One form as vectors: its first byte, its second, and all ones when it has none.
struct FormVectors {
    Bytes16 first[4];   ///< the first byte in every lane
    Bytes16 second[4];  ///< the second byte in every lane
    Bytes16 any[4];     ///< all ones for a one-byte form, else zero
};

FormVectors Vectors(const Pattern& pattern) {
    FormVectors v;
    for (int k = 0; k < 4; ++k) {
        int32_t f = k < pattern.formCount ? k : 0;  // unused lanes repeat the first form
        v.first[k] = Broadcast(pattern.firstBytes[f]);
        v.second[k] = Broadcast(static_cast<uint8_t>(pattern.secondBytes[f]));
        v.any[k] = Broadcast(pattern.secondBytes[f] < 0 ? 0xFF : 0x00);
    }
    return v;
}

// The first position in [p, end) where a form of the first character begins, or end.
const uint8_t* NextForm(const Pattern& pattern, const FormVectors& f, const uint8_t* p,
                        const uint8_t* end) {
    while (end - p >= 17) {
        Bytes16 v0;
        Bytes16 v1;
        memcpy(&v0, p, sizeof v0);
        memcpy(&v1, p + 1, sizeof v1);
        Bytes16 hit = ((v0 == f.first[0]) & ((v1 == f.second[0]) | f.any[0])) |
                      ((v0 == f.first[1]) & ((v1 == f.second[1]) | f.any[1])) |
                      ((v0 == f.first[2]) & ((v1 == f.second[2]) | f.any[2])) |
                      ((v0 == f.first[3]) & ((v1 == f.second[3]) | f.any[3]));
        uint64_t halves[2];
        memcpy(halves, &hit, sizeof halves);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // A lane that matched is all ones; the lowest one is the first position.
        if (halves[0] != 0) return p + __builtin_ctzll(halves[0]) / 8;
        if (halves[1] != 0) return p + 8 + __builtin_ctzll(halves[1]) / 8;
#else
        if ((halves[0] | halves[1]) != 0) break;
#endif
        p += 16;
    }
    while (p < end && !FormAt(pattern, p, end)) ++p;
    return p;
}

// The first match that starts at or after `from` in the block [start, end) of
// whole lines; -1 for none.
int64_t FirstInBlock(const Pattern& pattern, const uint8_t* start, const uint8_t* from,
                     const uint8_t* end) {
    FormVectors forms = Vectors(pattern);
    for (const uint8_t* p = from;;) {
        const uint8_t* s = NextForm(pattern, forms, p, end);
        if (s == end) return -1;
        p = s + 1;
        int32_t length = 0;
        if (MatchesAt(pattern, s, end, &length) && OnBoundary(start, s, end)) return s - start;
    }
}

int64_t LastInBlock(const Pattern& pattern, const uint8_t* start, const uint8_t* end) {
    int64_t last = -1;
    for (int64_t hit = FirstInBlock(pattern, start, start, end); hit >= 0;
         hit = FirstInBlock(pattern, start, start + hit + 1, end))
        last = hit;
    return last;
}

// Reads bytes [from, from + count) into the block; gives the bytes read.
uint32_t ReadBlock(FILE* file, uint32_t from, uint32_t count) {
    if (fseek(file, static_cast<long>(from), SEEK_SET) != 0) return 0;
    return static_cast<uint32_t>(fread(Block, 1, count, file));
}

}  // namespace

bool MakePattern(Pattern& pattern, const char* sjis) {
    memset(&pattern, 0, sizeof pattern);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(sjis);
    const uint8_t* end = s + strlen(sjis);
    if (s == end || end - s > PatternCapacity) return false;
    for (const uint8_t* r = s; r < end;) {
        int foldedLength = 0;
        r += FoldCharacter(r, end, pattern.folded + pattern.length, &foldedLength);
        pattern.length += foldedLength;
    }
    ChooseForms(pattern, s, end);
    return true;
}

int32_t FindInLine(const Pattern& pattern, const char* line, int32_t length, int32_t from,
                   int32_t* matchLength) {
    if (pattern.length == 0) return -1;
    const uint8_t* start = reinterpret_cast<const uint8_t*>(line);
    const uint8_t* end = start + length;
    for (const uint8_t* s = start; s < end; s += TrailFollows(s, end) ? 2 : 1)
        if (s - start >= from && MatchesAt(pattern, s, end, matchLength))
            return static_cast<int32_t>(s - start);
    return -1;
}

int64_t SearchForward(FILE* file, const Pattern& pattern, uint32_t from, uint32_t to) {
    if (pattern.length == 0) return -1;
    for (uint32_t position = from; position < to;) {
        uint32_t wanted = to - position < BlockBytes ? to - position : BlockBytes;
        uint32_t got = ReadBlock(file, position, wanted);
        if (got == 0) break;
        uint32_t used = got;
        // A line cut by the block's end is searched whole in the next block.
        if (got == BlockBytes && position + got < to) {
            const void* lastEnd = LastByte(Block, '\n', got);
            if (lastEnd)
                used = static_cast<uint32_t>(static_cast<const uint8_t*>(lastEnd) - Block) + 1;
        }
        int64_t hit = FirstInBlock(pattern, Block, Block, Block + used);
        if (hit >= 0) return position + hit;
        position += used;
    }
    return -1;
}

int64_t SearchBackward(FILE* file, const Pattern& pattern, uint32_t from, uint32_t to) {
    if (pattern.length == 0) return -1;
    for (uint32_t end = to; end > from;) {
        uint32_t start = end - from > BlockBytes ? end - BlockBytes : from;
        uint32_t got = ReadBlock(file, start, end - start);
        if (got == 0) break;
        uint32_t skip = 0;
        // A line cut by the block's start is searched whole in the block before.
        if (start > from) {
            const void* firstEnd = memchr(Block, '\n', got);
            if (firstEnd)
                skip = static_cast<uint32_t>(static_cast<const uint8_t*>(firstEnd) - Block) + 1;
            if (skip >= got) skip = 0;
        }
        int64_t hit = LastInBlock(pattern, Block + skip, Block + got);
        if (hit >= 0) return start + skip + hit;
        end = start + skip;
    }
    return -1;
}
