// The line reader; see line_reader.h for what a line is.
//
// Both ways in share one routine, TakeLine, over a window of bytes that its
// source refills: the stdio source hands over one byte at a time through
// getc_unlocked (so the stream never runs ahead of the line and an unused
// byte goes back with ungetc), the scanner a block at a time. TakeLine copies
// runs of bytes at or above 0x20 whole, found sixteen (or eight) at a time;
// the scanner's runs may leave bytes of the log after the line's terminator.
// Inside a run only the lead bytes matter, and only at its end: a run starts
// on a character boundary and a byte that is no lead byte always ends a
// character, so the lead bytes that close the run pair up from the last
// other byte, and an odd count leaves the last one waiting for its second
// byte. That second byte is taken whatever it is (a line feed after a lead
// byte is text), and a lead byte that would stand in the last column starts
// the next line instead.
#include "text/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint32_t ReadPosition = 0;

namespace {

constexpr uint8_t Backspace = 0x08;
constexpr uint8_t Tab = 0x09;
constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t FirstPlain = 0x20;

/// A stdio stream taken one byte at a time.
struct StdioSource {
    FILE* stream;         ///< the stream
    uint8_t byte;         ///< the byte at hand
    const uint8_t* next;  ///< &byte while it is unused, else `end`
    const uint8_t* end;   ///< one past `byte`
    bool Refill() {
        int c = getc_unlocked(stream);
        if (c == EOF) return false;
        byte = static_cast<uint8_t>(c);
        next = &byte;
        return true;
    }
    void LineDone() {
        if (next != end) ungetc(*next, stream);
    }
};

/// A LineScanner's buffer as TakeLine's window.
struct BlockSource {
    LineScanner& scanner;  ///< the scanner whose buffer this is
    const uint8_t* next;   ///< first byte not yet taken
    const uint8_t* end;    ///< end of the bytes read
    bool Refill() {
        LineScanner& s = scanner;
        s.start += s.end;
        s.next = s.end = 0;
        size_t n = fread(s.buffer, 1, s.block, s.stream);
        if (n == 0) return false;
        s.end = static_cast<uint32_t>(n);
        next = s.buffer;
        end = s.buffer + n;
        return true;
    }
    void LineDone() { scanner.next = static_cast<uint32_t>(next - scanner.buffer); }
};

// Bytes from `p` before the first one below 0x20, at most `limit` (at most
// LineWidth). The tests load LineWidth bytes whatever `limit` is, which the
// scanner's buffer holds past every byte it read (ScanSlack), and decide
// without a branch.
#if defined(__SSE2__)
uint64_t ControlBytes16(const uint8_t* p) {
    const __m128i below = _mm_set1_epi8(FirstPlain - 1);
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i control = _mm_cmpeq_epi8(_mm_subs_epu8(bytes, below), _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_movemask_epi8(control));
}

// The first byte below 0x20 among the LineWidth bytes at `p`, or LineWidth.
[[gnu::always_inline]] inline size_t FirstControlByte(const uint8_t* p) {
    static_assert(LineWidth == 80);
    uint64_t low = ControlBytes16(p) | ControlBytes16(p + 16) << 16 | ControlBytes16(p + 32) << 32 |
                   ControlBytes16(p + 48) << 48;
    uint64_t high = ControlBytes16(p + 64) | uint64_t{1} << 16;
    // No branch: line lengths follow no pattern. inLow is 64 when the first
    // 64 bytes hold no control byte, and only then do the last 16 count.
    size_t inLow = static_cast<size_t>(std::countr_zero(low));
    asm("" : "+r"(inLow));  // keeps the compiler from turning this back into a branch
    return inLow + (inLow >> 6) * static_cast<size_t>(std::countr_zero(high));
}
#else
size_t FirstControlByte(const uint8_t* p) {
    constexpr uint64_t Ones = 0x0101010101010101ull;
    for (size_t k = 0; k < LineWidth; k += 8) {
        uint64_t word;
        memcpy(&word, p + k, sizeof word);
        // The lowest flagged byte is exact; borrows only flag bytes after it.
        uint64_t control = (word - Ones * FirstPlain) & ~word & (Ones * 0x80);
        if (control != 0) {
            if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
                control = __builtin_bswap64(control);
            return k + static_cast<size_t>(__builtin_ctzll(control) / 8);
        }
    }
    return LineWidth;
}
#endif

size_t PlainRun(const uint8_t* p, size_t limit) { return std::min(limit, FirstControlByte(p)); }

// The same for the stdio source, whose window is its one byte.
size_t PlainRunOfOne(const uint8_t* p) { return *p >= FirstPlain ? 1 : 0; }

// True when the run of `count` plain bytes at `run`, which begins on a
// character boundary, ends with a lead byte still waiting for its second.
bool EndsInLeadByte(const uint8_t* run, size_t count) {
    size_t leads = 0;
    while (leads < count && LeadByte(run[count - 1 - leads])) ++leads;
    return (leads & 1) != 0;
}

/// Where TakeLine stands within one line.
struct LineState {
    char* line;      ///< the caller's buffer
    int n;           ///< bytes stored
    uint32_t taken;  ///< bytes taken from the source
};

template <class Source>
int16_t Finish(Source& source, const LineState& s) {
    source.LineDone();
    s.line[s.n] = '\0';
    ReadPosition += s.taken;
    return static_cast<int16_t>(s.n);
}

// The end of the file inside a line: a log keeps it for later; other files
// end it there, without a half character (`halfCharacter` is stored last).
// The state comes as a copy, so that this rare call keeps it out of memory.
template <class Source>
int16_t EndOfFile(Source& source, LineState s, LastLine last, bool halfCharacter) {
    if (last == LastLine::HoldBack || s.taken == 0) {
        s.line[0] = '\0';
        return -1;
    }
    if (halfCharacter) --s.n;
    return Finish(source, s);
}

// Takes what follows the last line end or control byte: the second byte of a
// double-byte character (true) or nothing (false).
template <class Source>
bool TakeSecondByte(Source& source, LineState& s) {
    if (source.next == source.end && !source.Refill()) return false;
    s.line[s.n++] = static_cast<char>(*source.next++);
    ++s.taken;
    return true;
}

// Takes the byte after a carriage return when it is a line feed; false at the
// end of the file.
template <class Source>
bool TakeLineFeed(Source& source, LineState& s) {
    if (source.next == source.end && !source.Refill()) return false;
    if (*source.next == LineFeed) {
        ++source.next;
        ++s.taken;
    }
    return true;
}

// `ended`, when given, learns whether the line stopped at a line end rather
// than at the width.
template <class Source, bool Short>
int16_t TakeLine(Source& source, char* line, LastLine last, bool* ended = nullptr) {
    LineState s{line, 0, 0};
    while (s.n < LineWidth) {
        if (source.next == source.end && !source.Refill()) return EndOfFile(source, s, last, false);
        size_t limit =
            std::min(static_cast<size_t>(source.end - source.next), size_t{LineWidth} - s.n);
        size_t run = Short ? PlainRunOfOne(source.next) : PlainRun(source.next, limit);
        if (run > 0) {
            // A line's first run is copied a whole width at a time: the line
            // buffer holds LineWidth bytes and the scanner's slack as many.
            if constexpr (Short)
                s.line[s.n] = static_cast<char>(*source.next);  // a run of one byte
            else if (s.n == 0)
                memcpy(s.line, source.next, LineWidth);
            else
                memcpy(s.line + s.n, source.next, run);
            bool waiting = EndsInLeadByte(source.next, run);
            bool full = s.n + static_cast<int>(run) == LineWidth;
            if (waiting && full) --run;  // the lead byte begins the next line
            source.next += run;
            s.n += static_cast<int>(run);
            s.taken += static_cast<uint32_t>(run);
            if (full) break;
            if (waiting) {
                if (!TakeSecondByte(source, s)) return EndOfFile(source, s, last, true);
                continue;
            }
            if (run == limit) continue;  // the window's end: refill
        }
        uint8_t c = *source.next++;  // a control byte
        ++s.taken;
        if (c == LineFeed || c == CarriageReturn) {
            if (ended != nullptr) *ended = true;
            if (c == LineFeed) break;
            if (!TakeLineFeed(source, s)) return EndOfFile(source, s, last, false);
            break;
        }
        if (c == Backspace) {
            if (s.n > 0) --s.n;
        } else if (c == Tab) {
            s.line[s.n++] = static_cast<char>(c);
        }
    }
    return Finish(source, s);
}

}  // namespace

int16_t ReadLine(FILE* stream, char* line, LastLine last) {
    StdioSource source{stream, 0, nullptr, nullptr};
    source.next = source.end = &source.byte + 1;
    return TakeLine<StdioSource, true>(source, line, last);
}

int16_t ReadLinePiece(FILE* stream, char* line, LastLine last, bool& ended) {
    StdioSource source{stream, 0, nullptr, nullptr};
    source.next = source.end = &source.byte + 1;
    ended = false;
    return TakeLine<StdioSource, true>(source, line, last, &ended);
}

void StartScan(LineScanner& scanner, FILE* stream, uint32_t block) {
    scanner.stream = stream;
    scanner.block = block == 0 || block > ScanBlockSize ? ScanBlockSize : block;
    scanner.next = scanner.end = 0;
    scanner.start = ftell(stream);
    // The vector tests load bytes beyond what was read; let them be defined.
    memset(scanner.buffer, 0, sizeof scanner.buffer);
}

namespace {

[[gnu::noinline]] int16_t ScanLineByRuns(LineScanner& scanner, char* line) {
    BlockSource source{scanner, scanner.buffer + scanner.next, scanner.buffer + scanner.end};
    return TakeLine<BlockSource, false>(source, line, LastLine::HoldBack);
}

}  // namespace

int16_t ScanLine(LineScanner& scanner, char* line) {
    // Most lines: plain bytes and a line end within the width, and no lead
    // byte before the line end waiting for it as its second byte.
    if (scanner.end - scanner.next < LineWidth + 2) return ScanLineByRuns(scanner, line);
    const uint8_t* p = scanner.buffer + scanner.next;
    size_t length = FirstControlByte(p);
    uint8_t end = p[length];
    bool lineEnd = end == CarriageReturn || end == LineFeed;
    if (length == LineWidth || !lineEnd ||
        (length > 0 && LeadByte(p[length - 1]) && EndsInLeadByte(p, length)))
        return ScanLineByRuns(scanner, line);
    memcpy(line, p, LineWidth);
    line[length] = '\0';
    uint32_t taken = static_cast<uint32_t>(length) + 1;
    if (end == CarriageReturn && p[length + 1] == LineFeed) ++taken;
    scanner.next += taken;
    ReadPosition += taken;
    return static_cast<int16_t>(length);
}

long ScanPosition(const LineScanner& scanner) {
    return scanner.start + static_cast<long>(scanner.next);
}

void EndScan(LineScanner& scanner) {
    fseek(scanner.stream, ScanPosition(scanner), SEEK_SET);
    scanner.next = scanner.end = 0;
}
