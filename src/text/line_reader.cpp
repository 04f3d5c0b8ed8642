// The line reader; see line_reader.h for what a line is.
//
// Both ways in share one routine, TakeLine, over a window of bytes that its
// source refills: the stdio source hands over one byte at a time through
// getc_unlocked (so the stream never runs ahead of the line and an unused
// byte goes back with ungetc), the scanner a block at a time. TakeLine copies
// runs of bytes at or above 0x20 whole, found sixteen (or eight) at a time.
// Inside a run only the lead bytes matter, and only at its end: a run starts
// on a character boundary and a byte that is no lead byte always ends a
// character, so the lead bytes that close the run pair up from the last
// other byte, and an odd count leaves the last one waiting for its second
// byte. That second byte is taken whatever it is (a line feed after a lead
// byte is text), and a lead byte that would stand in the last column starts
// the next line instead.
#include "text/line_reader.h"

#include <algorithm>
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
    FILE* stream;          ///< the stream
    uint8_t byte;          ///< the byte at hand
    const uint8_t* next;   ///< &byte while it is unused, else `end`
    const uint8_t* end;    ///< one past `byte`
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

// Bytes from `p` before the first one below 0x20, at most `limit`. The
// vector loads may reach 15 bytes past `limit`, which the caller's buffer
// must hold.
size_t PlainRun(const uint8_t* p, size_t limit) {
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(FirstPlain - 1);
    for (; k < limit; k += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        __m128i control = _mm_cmpeq_epi8(_mm_subs_epu8(bytes, below), _mm_setzero_si128());
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(control));
        if (mask != 0) return std::min(limit, k + static_cast<size_t>(__builtin_ctz(mask)));
    }
#else
    constexpr uint64_t Ones = 0x0101010101010101ull;
    for (; k < limit; k += 8) {
        uint64_t word;
        memcpy(&word, p + k, sizeof word);
        // The lowest flagged byte is exact; borrows only flag bytes after it.
        uint64_t control = (word - Ones * FirstPlain) & ~word & (Ones * 0x80);
        if (control != 0) {
            uint64_t first = control;
            if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) first = __builtin_bswap64(first);
            return std::min(limit, k + static_cast<size_t>(__builtin_ctzll(first) / 8));
        }
    }
#endif
    return limit;
}

// The same for a window too short to load past, the stdio source's one byte.
size_t PlainRunShort(const uint8_t* p, size_t limit) {
    size_t k = 0;
    while (k < limit && p[k] >= FirstPlain) ++k;
    return k;
}

// True when the run of `count` plain bytes at `run`, which begins on a
// character boundary, ends with a lead byte still waiting for its second.
bool EndsInLeadByte(const uint8_t* run, size_t count) {
    size_t leads = 0;
    while (leads < count && LeadByte(run[count - 1 - leads])) ++leads;
    return (leads & 1) != 0;
}

/// Where TakeLine stands within one line.
struct LineState {
    char* line;        ///< the caller's buffer
    int n;             ///< bytes stored
    uint32_t taken;    ///< bytes taken from the source
};

template <class Source>
int16_t Finish(Source& source, LineState& s) {
    source.LineDone();
    s.line[s.n] = '\0';
    ReadPosition += s.taken;
    return static_cast<int16_t>(s.n);
}

// The end of the file inside a line: a log keeps it for later; other files
// end it there, without a half character (`halfCharacter` is stored last).
template <class Source>
int16_t EndOfFile(Source& source, LineState& s, LastLine last, bool halfCharacter) {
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

template <class Source, bool Short>
int16_t TakeLine(Source& source, char* line, LastLine last) {
    LineState s{line, 0, 0};
    while (s.n < LineWidth) {
        if (source.next == source.end && !source.Refill()) return EndOfFile(source, s, last, false);
        size_t limit =
            std::min(static_cast<size_t>(source.end - source.next), size_t{LineWidth} - s.n);
        size_t run = Short ? PlainRunShort(source.next, limit) : PlainRun(source.next, limit);
        if (run > 0) {
            memcpy(s.line + s.n, source.next, run);
            bool waiting = EndsInLeadByte(source.next, run);
            bool full = s.n + static_cast<int>(run) == LineWidth;
            if (waiting && full) --run;  // the lead byte begins the next line
            source.next += run;
            s.n += static_cast<int>(run);
            s.taken += static_cast<uint32_t>(run);
            if (full) break;
            if (waiting && !TakeSecondByte(source, s)) return EndOfFile(source, s, last, true);
            continue;
        }
        uint8_t c = *source.next++;
        ++s.taken;
        if (c == LineFeed) break;
        if (c == CarriageReturn) {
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

void StartScan(LineScanner& scanner, FILE* stream, uint32_t block) {
    scanner.stream = stream;
    scanner.block = block == 0 || block > ScanBlockSize ? ScanBlockSize : block;
    scanner.next = scanner.end = 0;
    scanner.start = ftell(stream);
    // The vector tests load bytes beyond what was read; let them be defined.
    memset(scanner.buffer, 0, sizeof scanner.buffer);
}

int16_t ScanLine(LineScanner& scanner, char* line) {
    BlockSource source{scanner, scanner.buffer + scanner.next, scanner.buffer + scanner.end};
    return TakeLine<BlockSource, false>(source, line, LastLine::HoldBack);
}

long ScanPosition(const LineScanner& scanner) {
    return scanner.start + static_cast<long>(scanner.next);
}

void EndScan(LineScanner& scanner) {
    fseek(scanner.stream, ScanPosition(scanner), SEEK_SET);
    scanner.next = scanner.end = 0;
}
