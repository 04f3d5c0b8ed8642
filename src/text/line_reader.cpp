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
#include <cerrno>
#include <cstring>

#if defined(__SSE2__) && !QUV_PORTABLE
#include <emmintrin.h>
#endif

#include "text/bits.h"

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
    uint32_t Taken(uint32_t taken) const { return taken; }
};

/// What the line reader keeps of a stream read in another encoding.
struct StreamDecoding {
    FILE* stream;       ///< the stream, null for a free slot
    Encoding encoding;  ///< its encoding
    long at;            ///< where the last line read from it ended, or -1
    DecodeState state;  ///< the decoder's state there
};

/// The streams read in another encoding than Shift-JIS.
struct DecodedStreamTable {
    int count;                               ///< slots in use
    StreamDecoding streams[DecodedStreams];  ///< the slots
};

DecodedStreamTable TheDecodedStreams;

StreamDecoding* DecodingOf(FILE* stream) {
    if (TheDecodedStreams.count == 0) return nullptr;
    for (StreamDecoding& slot : TheDecodedStreams.streams)
        if (slot.stream == stream && stream != nullptr) return &slot;
    return nullptr;
}

/// A stream in another encoding, taken one character at a time: its
/// Shift-JIS bytes are the window, and what the line did not use goes back
/// to the stream by a seek (a character may be four bytes, with designations
/// before it).
struct DecodingSource {
    FILE* stream;                     ///< the stream
    StreamDecoding& decoding;         ///< its encoding and the state at a position
    DecodeState state;                ///< the decoder's state after the window's character
    DecodeState before;               ///< its state before that character
    uint8_t bytes[2];                 ///< the window: the character's Shift-JIS bytes
    const uint8_t* next;              ///< first byte of the window not yet taken
    const uint8_t* end;               ///< end of the window
    uint8_t ahead[LongestCharacter];  ///< bytes read from the stream, not yet decoded
    uint32_t aheadCount;              ///< how many
    bool atEnd;                       ///< the stream has ended
    uint32_t taken;                   ///< bytes of the stream of the characters the line took
    uint32_t held;                    ///< bytes of the window's character, designations included
    bool Fetch() {
        int c = getc_unlocked(stream);
        if (c == EOF) {
            atEnd = true;
            return false;
        }
        ahead[aheadCount++] = static_cast<uint8_t>(c);
        return true;
    }
    bool Refill() {
        taken += held;
        held = 0;
        before = state;
        for (;;) {
            if (aheadCount == 0 && !Fetch()) return false;
            DecodedCharacter c =
                DecodeCharacter(decoding.encoding, state, ahead, aheadCount, !atEnd);
            while (c.taken == 0) {
                bool more = aheadCount < LongestCharacter && Fetch();
                c = DecodeCharacter(decoding.encoding, state, ahead, aheadCount, more);
            }
            aheadCount -= c.taken;
            memmove(ahead, ahead + c.taken, aheadCount);
            held += c.taken;
            if (c.length > 0) {
                memcpy(bytes, c.bytes, sizeof bytes);
                next = bytes;
                end = bytes + c.length;
                return true;
            }
        }
    }
    void LineDone() {
        long back = static_cast<long>(aheadCount);
        if (next != end) {  // the window's character begins the next line
            back += static_cast<long>(held);
            state = before;
        } else {
            taken += held;
        }
        held = 0;
        if (back > 0) fseek(stream, -back, SEEK_CUR);
    }
    uint32_t Taken(uint32_t) const { return taken; }
};

void ListStops(LineScanner& scanner);
void MarkRaw(LineScanner& s);

/// Where byte `at` of the scanner's block came from, from the block's start.
inline uint32_t RawOffset(const LineScanner& scanner, uint32_t at) {
    return scanner.decoding ? scanner.offsets[at] : at;
}

/// The unit of the reads of `raw`.
constexpr uint32_t PageBytes = 4096;

// Moves what `raw` holds ahead of rawAt to its front and reads on after it.
void ReadMoreRaw(LineScanner& s) {
    memmove(s.raw, s.raw + s.rawAt, s.rawCount - s.rawAt);
    s.rawCount -= s.rawAt;
    s.rawAt = 0;
    // One byte short of the block: offsets[end], the bytes decoded, is 16-bit.
    uint32_t room = ScanBlockSize - 1 - s.rawCount;
    if (room == 0) return MarkRaw(s);
    ++s.reads;
    // Whole pages where there is room for one: the C library reads them
    // straight into `raw` in one call, not the rest through its own buffer.
    uint32_t asked = room < s.block ? room : s.block;
    if (asked >= PageBytes) asked &= ~(PageBytes - 1);
    size_t n = fread(s.raw + s.rawCount, 1, asked, s.stream);
    if (n == 0) {
        if (ferror(s.stream) && s.error == 0) s.error = errno != 0 ? errno : EIO;
        s.ended = true;
    }
    s.rawCount += static_cast<uint32_t>(n);
    MarkRaw(s);
}

// Gives up the decoded block, all of it taken: `start` moves to the bytes of
// `raw` after the ones it came from.
void RetireDecoded(LineScanner& s) {
    uint32_t used = s.offsets[s.end];
    s.start += used;
    s.rawAt += used;
    s.next = s.end = 0;
    s.offsets[0] = 0;
    s.stopCount = s.nextStop = 0;
}

// The first line feed among the `n` bytes of `raw` at `p`, or null. Lines
// are short: a loop of its own costs less than the call of memchr. It may
// load up to 15 bytes past them, which `raw`'s slack holds.
const uint8_t* FindLineFeed(const uint8_t* p, size_t n) {
#if defined(__SSE2__) && !QUV_PORTABLE
    const __m128i feed = _mm_set1_epi8(LineFeed);
    for (size_t k = 0; k < n; k += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        uint32_t hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
        if (hits != 0) {
            size_t at = k + static_cast<size_t>(__builtin_ctz(hits));
            return at < n ? p + at : nullptr;
        }
    }
    return nullptr;
#else
    return static_cast<const uint8_t*>(memchr(p, LineFeed, n));
#endif
}

// True when the scanner passes over lines in the stream's own bytes: UTF-8
// and EUC-JP lines are measured a vector at a time for less than decoding
// them costs; ISO-2022-JP's designations would need a walk, which costs
// what decoding does.
bool PassesOverRaw(const LineScanner& s) { return s.decoding && s.encoding != Encoding::Iso2022Jp; }

// Decodes the next block of a scanner in another encoding. One that passes
// over lines in the stream's own bytes decodes up to the first line end
// ahead, so that a line the analysis wants costs the decoding of that line,
// not of the block around it. What the last block left of the stream's
// bytes (a character its end cut) comes first.
bool RefillDecoded(LineScanner& s) {
    for (;;) {
        RetireDecoded(s);
        bool byLines = PassesOverRaw(s);
        const uint8_t* feed =
            byLines ? FindLineFeed(s.raw + s.rawAt, s.rawCount - s.rawAt) : nullptr;
        if (!s.ended && !feed && (byLines || s.rawCount - s.rawAt < ScanBlockSize / 2)) {
            ReadMoreRaw(s);
            if (byLines) feed = FindLineFeed(s.raw + s.rawAt, s.rawCount - s.rawAt);
        }
        uint32_t ahead = s.rawCount - s.rawAt;
        if (ahead == 0) return false;
        const uint8_t* p = s.raw + s.rawAt;
        uint32_t chunk = feed ? static_cast<uint32_t>(feed - p) + 1 : ahead;
        bool last = s.ended && chunk == ahead;
        DecodedText text =
            DecodeText(s.encoding, s.state, p, chunk, last, s.buffer, ScanBlockSize, s.offsets);
        s.end = static_cast<uint32_t>(text.length);
        if (s.end > 0) return true;
        // Nothing whole yet (a character cut), or only designations: more bytes.
        if (last) {
            s.start += ahead;
            s.rawAt = s.rawCount;
            s.offsets[0] = 0;
            return false;
        }
        if (text.taken == 0 && !s.ended) ReadMoreRaw(s);
    }
}

// Lists the stops of a block just decoded, unless it is the one line that a
// scanner passing over lines in the stream's own bytes decoded: that line
// is read a run at a time, for less than listing its stops costs.
void ListDecodedStops(LineScanner& s) {
    if (!PassesOverRaw(s)) ListStops(s);
}

/// A LineScanner's buffer as TakeLine's window.
struct BlockSource {
    LineScanner& scanner;  ///< the scanner whose buffer this is
    const uint8_t* next;   ///< first byte not yet taken
    const uint8_t* end;    ///< end of the bytes read
    long before;           ///< the scanner's position when the line began
    bool Refill() {
        LineScanner& s = scanner;
        if (s.decoding) {
            bool filled = RefillDecoded(s);
            if (filled) ListDecodedStops(s);
            next = s.buffer;
            end = s.buffer + s.end;
            return filled;
        }
        s.start += s.end;
        s.next = s.end = 0;
        ++s.reads;
        size_t n = fread(s.buffer, 1, s.block, s.stream);
        if (n == 0) {
            if (ferror(s.stream) && s.error == 0) s.error = errno != 0 ? errno : EIO;
            return false;
        }
        s.end = static_cast<uint32_t>(n);
        ListStops(s);
        next = s.buffer;
        end = s.buffer + n;
        return true;
    }
    void LineDone() { scanner.next = static_cast<uint32_t>(next - scanner.buffer); }
    uint32_t Taken(uint32_t taken) const {
        return scanner.decoding ? static_cast<uint32_t>(ScanPosition(scanner) - before) : taken;
    }
};

// Bytes from `p` before the first one below 0x20, at most `limit` (at most
// LineWidth). The tests load LineWidth bytes whatever `limit` is, which the
// scanner's buffer holds past every byte it read (ScanSlack), and decide
// without a branch.
#if defined(__SSE2__) && !QUV_PORTABLE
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

// One bit for each of the 64 bytes at `p` that is below 0x20.
#if defined(__SSE2__) && !QUV_PORTABLE
[[gnu::always_inline]] inline uint64_t ControlWord(const uint8_t* p) {
    // A saturating add of 0x60 sets the top bit of every byte from 0x20 up:
    // one operation a vector where a compare takes two.
    const __m128i lift = _mm_set1_epi8(0x60);
    uint64_t plain = 0;
    for (int k = 0; k < 4; ++k) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        plain |= static_cast<uint64_t>(
                     static_cast<uint32_t>(_mm_movemask_epi8(_mm_adds_epu8(bytes, lift))))
                 << (16 * k);
    }
    return ~plain;
}
#else
uint64_t ControlWord(const uint8_t* p) {
    uint64_t word = 0;
    for (int k = 0; k < 64; ++k) word |= static_cast<uint64_t>(p[k] < FirstPlain) << k;
    return word;
}
#endif

/// Stops noted per word before the count of the word's stops is looked at.
constexpr uint32_t StopsAtOnce = 6;

// Lists the stops of the block just read: where its control bytes stand. A
// line that holds nothing for the reader to work on is plain bytes up to
// the next stop, which is its line end. The bytes after the block's end, to
// the end of its last word, are made zero bytes: stops that no line reaches.
void ListStops(LineScanner& scanner) {
    uint32_t words = (scanner.end + 63) / 64;
    memset(scanner.buffer + scanner.end, 0, 64 * words - scanner.end);
    scanner.stopCount = scanner.nextStop = 0;
    // The list holds the first stops: a block too full of them keeps the rest unlisted.
    for (uint32_t w = 0; w < words && scanner.stopCount + 64 <= ScanStops; ++w) {
        uint64_t stops = ControlWord(scanner.buffer + 64 * w);
        ListBits<StopsAtOnce>(scanner.stops, scanner.stopCount, stops, BitCount(stops), 64 * w);
    }
}

// Marks the bytes of `raw` and lists the stops of the marks, the end of the
// bytes read last, when the scanner passes over lines in them. Every read
// marks all that `raw` holds: what it moved to the front is a line at most,
// and its places have changed.
void MarkRaw(LineScanner& s) {
    if (!PassesOverRaw(s)) return;
    // No line feed after the bytes read: a line end the marks find is whole.
    s.raw[s.rawCount] = 0;
    StopList stops{s.rawStops, RawStops, 0};
    MarkPlainText(s.encoding, s.raw, s.rawCount, s.marks, stops);
    s.rawStopCount = stops.count;
    s.nextRawStop = 0;
}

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
    ReadPosition += source.Taken(s.taken);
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

namespace {

// A line of a stream in another encoding. ISO-2022-JP's state is kept from
// the line before when the stream was not moved since, else learnt from the
// line the position lies in.
[[gnu::noinline]] int16_t ReadDecodedLine(StreamDecoding& decoding, FILE* stream, char* line,
                                          LastLine last, bool* ended) {
    bool keeping = decoding.encoding == Encoding::Iso2022Jp;
    long start = keeping ? ftell(stream) : 0;
    DecodingSource source{stream, decoding, {}, {}, {0, 0}, nullptr, nullptr, {}, 0, false, 0, 0};
    if (keeping)
        source.state = decoding.at == start ? decoding.state : StreamStateAt(stream, start);
    source.next = source.end = source.bytes;
    int16_t length = TakeLine<DecodingSource, true>(source, line, last, ended);
    if (keeping) {
        decoding.at = length >= 0 ? start + static_cast<long>(source.taken) : -1;
        decoding.state = source.state;
    }
    return length;
}

}  // namespace

int16_t ReadLine(FILE* stream, char* line, LastLine last) {
    if (StreamDecoding* decoding = DecodingOf(stream))
        return ReadDecodedLine(*decoding, stream, line, last, nullptr);
    StdioSource source{stream, 0, nullptr, nullptr};
    source.next = source.end = &source.byte + 1;
    return TakeLine<StdioSource, true>(source, line, last);
}

int16_t ReadLinePiece(FILE* stream, char* line, LastLine last, bool& ended) {
    ended = false;
    if (StreamDecoding* decoding = DecodingOf(stream))
        return ReadDecodedLine(*decoding, stream, line, last, &ended);
    StdioSource source{stream, 0, nullptr, nullptr};
    source.next = source.end = &source.byte + 1;
    return TakeLine<StdioSource, true>(source, line, last, &ended);
}

bool SetStreamEncoding(FILE* stream, Encoding encoding) {
    DecodedStreamTable& table = TheDecodedStreams;
    if (StreamDecoding* slot = DecodingOf(stream)) {
        if (encoding == Encoding::ShiftJis) {
            *slot = StreamDecoding{nullptr, Encoding::ShiftJis, -1, {}};
            --table.count;
        } else {
            *slot = StreamDecoding{stream, encoding, -1, {}};
        }
        return true;
    }
    if (encoding == Encoding::ShiftJis) return true;
    for (StreamDecoding& slot : table.streams)
        if (slot.stream == nullptr) {
            slot = StreamDecoding{stream, encoding, -1, {}};
            ++table.count;
            return true;
        }
    return false;
}

Encoding StreamEncoding(FILE* stream) {
    const StreamDecoding* decoding = DecodingOf(stream);
    return decoding ? decoding->encoding : Encoding::ShiftJis;
}

namespace {

/// Bytes looked back for the start of a line.
constexpr long LineLookBack = 64 * 1024;

// Where the line that `position` lies in begins: after the last CR or LF
// before it, or LineLookBack bytes back when there is none nearer.
long LineStartBefore(FILE* stream, long position) {
    uint8_t window[4096];
    long low = position > LineLookBack ? position - LineLookBack : 0;
    for (long to = position; to > low;) {
        long from = to - static_cast<long>(sizeof window) > low
                        ? to - static_cast<long>(sizeof window)
                        : low;
        if (fseek(stream, from, SEEK_SET) != 0) return position;
        size_t got = fread(window, 1, static_cast<size_t>(to - from), stream);
        for (size_t k = got; k > 0; --k)
            if (window[k - 1] == '\n' || window[k - 1] == '\r') return from + static_cast<long>(k);
        to = from;
    }
    return low;
}

}  // namespace

DecodeState StreamStateAt(FILE* stream, long position) {
    DecodeState state{};
    if (StreamEncoding(stream) != Encoding::Iso2022Jp || position <= 0) return state;
    long kept = ftell(stream);
    long at = LineStartBefore(stream, position);
    fseek(stream, at, SEEK_SET);
    uint8_t ahead[LongestCharacter];
    size_t count = 0;
    while (at < position) {
        while (count < LongestCharacter) {
            int c = getc_unlocked(stream);
            if (c == EOF) break;
            ahead[count++] = static_cast<uint8_t>(c);
        }
        if (count == 0) break;
        DecodedCharacter c = DecodeCharacter(Encoding::Iso2022Jp, state, ahead, count, false);
        count -= c.taken;
        memmove(ahead, ahead + c.taken, count);
        at += c.taken;
    }
    fseek(stream, kept, SEEK_SET);
    return state;
}

void StartScan(LineScanner& scanner, FILE* stream, uint32_t block) {
    scanner.stream = stream;
    scanner.block = block == 0 || block > ScanBlockSize ? ScanBlockSize : block;
    scanner.next = scanner.end = 0;
    scanner.start = ftell(stream);
    scanner.error = 0;
    scanner.reads = 0;
    scanner.encoding = StreamEncoding(stream);
    scanner.decoding = scanner.encoding != Encoding::ShiftJis;
    scanner.ended = false;
    scanner.rawCount = scanner.rawAt = 0;
    scanner.offsets[0] = 0;
    scanner.state = StreamStateAt(stream, scanner.start);
    // The vector tests load bytes beyond what was read; let them be defined.
    memset(scanner.buffer, 0, sizeof scanner.buffer);
    if (scanner.decoding) memset(scanner.raw, 0, sizeof scanner.raw);
    MarkRaw(scanner);
    ListStops(scanner);
}

namespace {

[[gnu::noinline]] int16_t ScanLineByRuns(LineScanner& scanner, char* line) {
    BlockSource source{scanner, scanner.buffer + scanner.next, scanner.buffer + scanner.end,
                       ScanPosition(scanner)};
    return TakeLine<BlockSource, false>(source, line, LastLine::HoldBack);
}

/// How the lines of a stretch of the block end.
enum class LineEnds : uint8_t {
    Feed,     ///< LF
    Pair,     ///< CR LF
    Neither,  ///< anything else: no line here can be taken whole
};

/// A line of the block as the list of stops shows it.
struct LineAhead {
    uint32_t length;  ///< bytes it stores, when it is whole
    bool whole;       ///< the reader takes it as it stands
};

// How the line whose first stop is entry `i` ends.
LineEnds EndsAt(const LineScanner& scanner, uint32_t i) {
    uint32_t stop = scanner.stops[i];
    uint8_t byte = scanner.buffer[stop];
    if (byte == LineFeed) return LineEnds::Feed;
    bool pair =
        byte == CarriageReturn && i + 1 < scanner.stopCount && scanner.buffer[stop + 1] == LineFeed;
    return pair ? LineEnds::Pair : LineEnds::Neither;
}

// The line from `at` whose first stop is entry `i`: whole when the stop
// begins a line end of the kind `Ends`, the line is shorter than the width
// and no lead byte waits at its end. Worked out without a branch but for
// the lead byte: a line's shape is a guess, while most lines end in a byte
// that is no lead byte.
template <LineEnds Ends>
[[gnu::always_inline]] inline LineAhead LineBefore(const LineScanner& scanner, uint32_t at,
                                                   uint32_t i) {
    const uint8_t* bytes = scanner.buffer;
    uint32_t stop = scanner.stops[i];
    bool ends = false;
    if constexpr (Ends == LineEnds::Feed) {
        ends = bytes[stop] == LineFeed;
    } else if constexpr (Ends == LineEnds::Pair) {
        // The line feed is the next stop, when it is listed.
        ends = (bytes[stop] == CarriageReturn) & (bytes[stop + 1] == LineFeed) &
               (i + 1 < scanner.stopCount);
    }
    uint32_t length = stop - at;
    bool whole = ends & (length < LineWidth);
    uint8_t last = bytes[at + length - (length > 0 ? 1 : 0)];
    if (whole && LeadByte(last) && EndsInLeadByte(bytes + at, length)) whole = false;
    return {length, whole};
}

// The first listed stop at or after `at`; stopCount when there is none.
uint32_t StopFrom(LineScanner& scanner, uint32_t at) {
    uint32_t i = scanner.nextStop;
    while (i < scanner.stopCount && scanner.stops[i] < at) ++i;
    scanner.nextStop = i;
    return i;
}

// PassOverLines for lines that end as `Ends` does, from entry `i`.
template <LineEnds Ends>
int16_t PassOver(LineScanner& scanner, const LineStarts& wanted, uint32_t i) {
    constexpr uint32_t Stops = Ends == LineEnds::Pair ? 2 : 1;
    const uint8_t* bytes = scanner.buffer;
    uint32_t at = scanner.next;
    int16_t passed = -1;
    while (i < scanner.stopCount) {
        LineAhead line = LineBefore<Ends>(scanner, at, i);
        // An empty line begins with its line end, which no caller wants.
        bool seen = HasLineStart(wanted, bytes[at], bytes[at + 1]);
        if (line.whole & !seen) {
            passed = static_cast<int16_t>(line.length);
            at = scanner.stops[i] + Stops;
            i += Stops;
            continue;
        }
        // A piece of a long line: the width, less a lead byte that would
        // stand in its last column.
        if (seen || line.length < LineWidth) break;
        passed = EndsInLeadByte(bytes + at, LineWidth) ? LineWidth - 1 : LineWidth;
        at += static_cast<uint32_t>(passed);
    }
    scanner.nextStop = i;
    ReadPosition += RawOffset(scanner, at) - RawOffset(scanner, scanner.next);
    scanner.next = at;
    return passed;
}

/// What passing over the lines of `raw` came to.
enum class RawPass : uint8_t {
    Stopped,   ///< before a line that is wanted, or that cannot be passed over
    Unsure,    ///< before a line that the marks do not tell: it is measured
    Measured,  ///< past one line that was measured
    Beyond,    ///< before a line that reaches past the bytes read
};

// Moves the scanner past the bytes of `raw` up to `at`, where a line begins.
void PassRawTo(LineScanner& s, uint32_t at) {
    uint32_t moved = at - s.rawAt;
    if (moved == 0) return;
    s.rawAt = at;
    s.start += moved;
    ReadPosition += moved;
    s.state = DecodeState{0};
}

// The first stop of `raw` at or after `at`, where the list of stops has
// ended: there is one, at rawCount.
uint32_t RawStopFrom(const LineScanner& s, uint32_t at) {
    uint32_t w = at / 64;
    uint64_t stops = s.marks[w].stops & ~uint64_t{0} << (at % 64);
    while (stops == 0) stops = s.marks[++w].stops;
    return 64 * w + LowestBit(stops);
}

// The Shift-JIS bytes that the bytes of `raw` before `at` give, when they
// are plain: UTF-8's characters of three bytes give two. `Popcount`: in code
// compiled for the count instruction.
template <bool Popcount = false>
[[gnu::always_inline]] inline uint32_t MeasureTo(const LineScanner& s, uint32_t at) {
    const PlainMarks& word = s.marks[at / 64];
    uint64_t leads = word.leads & ((uint64_t{1} << (at % 64)) - 1);
    return at - word.leadsBefore - BitCountAs<Popcount>(leads);
}

/// A line of `raw` as its marks tell it.
struct MarkedLine {
    RawPass told;     ///< Measured: a plain line; Unsure, Beyond: the marks do not tell
    uint32_t stop;    ///< where its line end stands
    uint32_t ends;    ///< bytes of the line end: 1, or 2 for CR LF
    uint32_t length;  ///< the Shift-JIS bytes it gives
    uint32_t after;   ///< the measure where the next line begins
};

// The entry of `rawStops` that lists the first stop at or after `at`;
// rawStopCount when it is not listed.
[[gnu::always_inline]] inline uint32_t ListedFrom(LineScanner& s, uint32_t at) {
    uint32_t i = s.nextRawStop;
    while (i < s.rawStopCount && s.rawStops[i] < at) ++i;
    return i;
}

// The line from `at`, where the measure is `from`, whose first stop is
// listed at entry `i` (or not listed).
template <bool Popcount = false>
[[gnu::always_inline]] inline MarkedLine MarkedLineAt(const LineScanner& s, uint32_t at,
                                                      uint32_t from, uint32_t i) {
    // The list lets the loads of the lines ahead begin before this line is done.
    uint32_t stop = i < s.rawStopCount ? s.rawStops[i] : RawStopFrom(s, at);
    uint8_t end = s.raw[stop];
    bool carriage = end == CarriageReturn;
    // The byte after the bytes read is 0: a line end told here is whole.
    bool pair = carriage & (s.raw[stop + 1] == LineFeed);
    if (!(pair | (end == LineFeed))) {
        bool beyond = stop + carriage >= s.rawCount;
        return MarkedLine{beyond ? RawPass::Beyond : RawPass::Unsure, 0, 0, 0, 0};
    }
    uint32_t ends = 1u + pair;
    uint32_t to = MeasureTo<Popcount>(s, stop);
    return MarkedLine{RawPass::Measured, stop, ends, to - from, to + ends};
}

// The head of a UTF-8 line of an ASCII byte and a character of three,
// which few lines are: out of line, so that the pass keeps its registers.
[[gnu::noinline]] uint32_t HeadAfterAscii(const uint16_t* table, const uint8_t* p) {
    return Utf8PlainHead(table, p);
}

// The first two Shift-JIS bytes of a line at `p` that the marks tell plain
// (UTF-8: of an empty line too, its line end and what follows). Most lines
// of a UTF-8 log begin with a character of three bytes and the rest with
// ASCII, in no order a branch could guess: its pair is looked up whatever
// the line begins with (any three bytes give a code point in the table).
template <Encoding E>
[[gnu::always_inline]] inline uint32_t HeadOfMarked(const uint16_t* table, const uint8_t* p) {
    uint32_t ascii = uint32_t{p[0]} << 8 | p[1];
    if constexpr (E == Encoding::Utf8) {
        uint32_t pair = PairOfThree(table, p);
        if ((~p[0] & p[1] & 0x80) != 0) [[unlikely]]  // ASCII, then a character of three
            return HeadAfterAscii(table, p);
        uint32_t lead = 0u - (p[0] >> 7);  // all ones when p[0] is above ASCII
        return (pair & lead) | (ascii & ~lead);
    } else {
        return (p[0] | p[1]) < 0x80 ? ascii : PlainHead(E, p);
    }
}

// Passes over the lines of `raw` that its marks tell, from rawAt, in the
// scanner's encoding `E`.
template <Encoding E, bool Popcount>
[[gnu::always_inline]] inline RawPass PassOverMarkedAs(LineScanner& s, const LineStarts& wanted,
                                                       int16_t& passed) {
    uint32_t at = s.rawAt, from = MeasureTo<Popcount>(s, at), i = ListedFrom(s, at);
    const uint16_t* table = E == Encoding::Utf8 ? Cp932OfCodePoints() : nullptr;
    int32_t last = -1;  // kept out of memory, where the caller's `passed` is
    RawPass outcome;
    for (;;) {
        MarkedLine line = MarkedLineAt<Popcount>(s, at, from, i);
        outcome = line.told;
        if (outcome != RawPass::Measured) break;
        outcome = RawPass::Stopped;
        if (line.length >= LineWidth) break;  // a long line is read, not passed over
        // An empty line begins with its line end, which no caller wants.
        if (E == Encoding::Utf8 || line.length > 0) {
            uint32_t head = HeadOfMarked<E>(table, s.raw + at);
            if (HasLineStart(wanted, static_cast<uint8_t>(head >> 8), static_cast<uint8_t>(head)))
                break;
        }
        last = static_cast<int32_t>(line.length);
        at = line.stop + line.ends;
        from = line.after;
        ++i;  // a CR LF is listed by its CR alone
    }
    if (last >= 0) passed = static_cast<int16_t>(last);
    s.nextRawStop = i;
    PassRawTo(s, at);
    return outcome;
}

#ifdef BitTarget
template <Encoding E>
[[gnu::target(BitTarget)]] RawPass PassOverMarkedCounting(LineScanner& s, const LineStarts& wanted,
                                                          int16_t& passed) {
    return PassOverMarkedAs<E, true>(s, wanted, passed);
}
#endif

template <Encoding E>
RawPass PassOverMarkedIn(LineScanner& s, const LineStarts& wanted, int16_t& passed) {
#ifdef BitTarget
    if (CountsBitsAtOnce()) return PassOverMarkedCounting<E>(s, wanted, passed);
#endif
    return PassOverMarkedAs<E, false>(s, wanted, passed);
}

RawPass PassOverMarked(LineScanner& s, const LineStarts& wanted, int16_t& passed) {
    if (s.encoding == Encoding::Utf8) return PassOverMarkedIn<Encoding::Utf8>(s, wanted, passed);
    return PassOverMarkedIn<Encoding::EucJp>(s, wanted, passed);
}

/// ScanMarkedLine's answer when the marks do not tell the line ahead.
constexpr int16_t NotMarked = -2;

// ScanLine for a scanner that passes over lines in the stream's bytes and
// whose decoded block is all taken: a line ahead that the marks tell plain
// and shorter than the width is decoded straight into `line`, with no
// block and no offsets.
int16_t ScanMarkedLine(LineScanner& s, char* line) {
    RetireDecoded(s);
    uint32_t at = s.rawAt, i = ListedFrom(s, at);
    MarkedLine marked = MarkedLineAt(s, at, MeasureTo(s, at), i);
    if (marked.told != RawPass::Measured || marked.length >= LineWidth) return NotMarked;
    uint8_t decoded[LineWidth + 8];
    DecodePlainLine(s.encoding, s.raw + at, marked.stop - at, decoded);
    memcpy(line, decoded, LineWidth);
    line[marked.length] = '\0';
    s.nextRawStop = i + 1;
    PassRawTo(s, marked.stop + marked.ends);
    return static_cast<int16_t>(marked.length);
}

// Passes over the line at rawAt by measuring it, when it can be, as its
// decoded text would be (from the decoder's state: a line after the first
// begins in ASCII, where every line end leaves ISO-2022-JP).
RawPass PassOverMeasured(LineScanner& s, const LineStarts& wanted, int16_t& passed) {
    const uint8_t* p = s.raw + s.rawAt;
    const uint8_t* feed = FindLineFeed(p, s.rawCount - s.rawAt);
    if (!feed) return RawPass::Beyond;
    uint32_t length = static_cast<uint32_t>(feed - p);
    uint32_t body = length > 0 && p[length - 1] == CarriageReturn ? length - 1 : length;
    MeasuredLine line{0, {0, 0}, true};
    if (body > 0) {
        line = MeasureLine(s.encoding, s.state, p, body, LineWidth);
        uint8_t second = line.length == 1 ? p[body] : line.head[1];
        if (!line.plain || line.length >= LineWidth || HasLineStart(wanted, line.head[0], second))
            return RawPass::Stopped;
    }
    passed = static_cast<int16_t>(line.length);
    PassRawTo(s, s.rawAt + length + 1);
    return RawPass::Measured;
}

// PassOverLines for a scanner in another encoding whose decoded block is
// all taken: the lines ahead are looked at in the stream's own bytes, their
// line ends being the same bytes in every encoding, by the marks of the
// bytes read where they tell, else measured one at a time.
int16_t PassOverRaw(LineScanner& s, const LineStarts& wanted) {
    RetireDecoded(s);
    int16_t passed = -1;
    for (;;) {
        RawPass outcome = PassOverMarked(s, wanted, passed);
        if (outcome == RawPass::Unsure) outcome = PassOverMeasured(s, wanted, passed);
        if (outcome == RawPass::Stopped) break;
        if (outcome == RawPass::Beyond) {
            // The line reaches past the bytes read: read on, unless it fills them.
            if (s.ended || (s.rawAt == 0 && s.rawCount == ScanBlockSize - 1)) break;
            ReadMoreRaw(s);
        }
    }
    return passed;
}

}  // namespace

int16_t ScanLine(LineScanner& scanner, char* line) {
    // A decoding scanner whose block is all taken decodes the line ahead first.
    if (scanner.decoding && scanner.next == scanner.end) {
        if (PassesOverRaw(scanner)) {
            int16_t length = ScanMarkedLine(scanner, line);
            if (length != NotMarked) return length;
        }
        if (RefillDecoded(scanner)) ListDecodedStops(scanner);
    }
    // Most lines: plain bytes and a line end within the width, and no lead
    // byte before the line end waiting for it as its second byte.
    uint32_t i = StopFrom(scanner, scanner.next);
    if (i == scanner.stopCount) return ScanLineByRuns(scanner, line);
    LineEnds ends = EndsAt(scanner, i);
    LineAhead ahead = ends == LineEnds::Pair ? LineBefore<LineEnds::Pair>(scanner, scanner.next, i)
                                             : LineBefore<LineEnds::Feed>(scanner, scanner.next, i);
    if (!ahead.whole) return ScanLineByRuns(scanner, line);
    uint32_t stops = ends == LineEnds::Pair ? 2 : 1;
    memcpy(line, scanner.buffer + scanner.next, LineWidth);
    line[ahead.length] = '\0';
    uint32_t next = scanner.stops[i] + stops;
    ReadPosition += RawOffset(scanner, next) - RawOffset(scanner, scanner.next);
    scanner.next = next;
    scanner.nextStop = i + stops;
    return static_cast<int16_t>(ahead.length);
}

namespace {

int16_t PassOverBlock(LineScanner& scanner, const LineStarts& wanted) {
    // The first line end tells how the lines ahead end; a line that ends
    // otherwise stops the pass, and the next call looks again.
    uint32_t i = StopFrom(scanner, scanner.next);
    if (i == scanner.stopCount) return -1;
    switch (EndsAt(scanner, i)) {
        case LineEnds::Pair: return PassOver<LineEnds::Pair>(scanner, wanted, i);
        case LineEnds::Feed: return PassOver<LineEnds::Feed>(scanner, wanted, i);
        default: return PassOver<LineEnds::Neither>(scanner, wanted, i);
    }
}

}  // namespace

int16_t PassOverLines(LineScanner& scanner, const LineStarts& wanted) {
    int16_t passed = PassOverBlock(scanner, wanted);
    if (scanner.decoding && scanner.next == scanner.end && PassesOverRaw(scanner)) {
        int16_t more = PassOverRaw(scanner, wanted);
        if (more >= 0) passed = more;
    }
    return passed;
}

long ScanPosition(const LineScanner& scanner) {
    return scanner.start + static_cast<long>(RawOffset(scanner, scanner.next));
}

void EndScan(LineScanner& scanner) {
    fseek(scanner.stream, ScanPosition(scanner), SEEK_SET);
    scanner.next = scanner.end = 0;
}
