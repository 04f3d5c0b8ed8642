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
constexpr uint8_t FullDigitZero = 0x4F;   ///< "０"
constexpr uint8_t FullCapitalA = 0x60;    ///< "Ａ"
constexpr uint8_t FullSmallA = 0x81;      ///< "ａ"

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
    const void* lineEnd = memrchr(start, '\n', static_cast<size_t>(s - start));
    const uint8_t* r = lineEnd ? static_cast<const uint8_t*>(lineEnd) + 1 : start;
    while (r < s) r += TrailFollows(r, end) ? 2 : 1;
    return r == s;
}

void AddAnchor(Pattern& pattern, uint8_t byte, uint8_t lead) {
    pattern.anchors[pattern.anchorCount++] = byte;
    pattern.anchorLead[byte] = lead;
    pattern.isAnchor[byte] = true;
}

// The bytes that can begin the first character in the text. A full-width
// form is found by its second byte: its first, 0x82, begins most kana.
void ChooseAnchors(Pattern& pattern, const uint8_t* first, const uint8_t* end) {
    uint8_t c = pattern.folded[0];
    if (c >= 'a' && c <= 'z') {
        AddAnchor(pattern, c, 0);
        AddAnchor(pattern, static_cast<uint8_t>(c - 0x20), 0);
        AddAnchor(pattern, static_cast<uint8_t>(FullCapitalA + c - 'a'), FullWidthLead);
        AddAnchor(pattern, static_cast<uint8_t>(FullSmallA + c - 'a'), FullWidthLead);
    } else if (c >= '0' && c <= '9') {
        AddAnchor(pattern, c, 0);
        AddAnchor(pattern, static_cast<uint8_t>(FullDigitZero + c - '0'), FullWidthLead);
    } else if (TrailFollows(first, end) && first[1] >= 0x80) {
        AddAnchor(pattern, first[1], first[0]);
    } else {
        AddAnchor(pattern, first[0], 0);
    }
}

using Bytes16 = uint8_t __attribute__((vector_size(16)));

Bytes16 Broadcast(uint8_t byte) {
    Bytes16 v;
    for (int i = 0; i < 16; ++i) v[i] = byte;
    return v;
}

// The first anchor byte in [p, end), or end.
const uint8_t* NextAnchor(const Pattern& pattern, const uint8_t* p, const uint8_t* end) {
    const uint8_t* a = pattern.anchors;
    int n = pattern.anchorCount;
    Bytes16 a0 = Broadcast(a[0]);
    Bytes16 a1 = Broadcast(a[n > 1 ? 1 : 0]);
    Bytes16 a2 = Broadcast(a[n > 2 ? 2 : 0]);
    Bytes16 a3 = Broadcast(a[n > 3 ? 3 : 0]);
    while (end - p >= 16) {
        Bytes16 v;
        memcpy(&v, p, sizeof v);
        auto hit = (v == a0) | (v == a1) | (v == a2) | (v == a3);
        uint64_t halves[2];
        memcpy(halves, &hit, sizeof halves);
        if ((halves[0] | halves[1]) != 0) break;
        p += 16;
    }
    while (p < end && !pattern.isAnchor[*p]) ++p;
    return p;
}

// The first match at or after `p` in the block [start, end) of whole lines; -1 for none.
int64_t FirstInBlock(const Pattern& pattern, const uint8_t* start, const uint8_t* p,
                     const uint8_t* end) {
    for (;;) {
        const uint8_t* q = NextAnchor(pattern, p, end);
        if (q == end) return -1;
        p = q + 1;
        const uint8_t* s = q;
        if (uint8_t lead = pattern.anchorLead[*q]; lead != 0) {
            if (q == start || q[-1] != lead) continue;
            s = q - 1;
        }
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
    ChooseAnchors(pattern, s, end);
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
            const void* lastEnd = memrchr(Block, '\n', got);
            if (lastEnd) used = static_cast<uint32_t>(static_cast<const uint8_t*>(lastEnd) - Block) + 1;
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
            if (firstEnd) skip = static_cast<uint32_t>(static_cast<const uint8_t*>(firstEnd) - Block) + 1;
            if (skip >= got) skip = 0;
        }
        int64_t hit = LastInBlock(pattern, Block + skip, Block + got);
        if (hit >= 0) return start + skip + hit;
        end = start + skip;
    }
    return -1;
}
