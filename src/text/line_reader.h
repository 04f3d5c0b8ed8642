// The line reader: the one reader of text lines for every file quv reads.
//
// A line of a capture log is a row of the terminal's 80-column screen, so a
// longer line comes back in pieces of at most 80 bytes, and a Shift-JIS
// double-byte character is never split between two pieces. Control bytes
// vanish (a backspace erases the byte before it, a tab stays), and
// ReadPosition counts every byte taken from the stream, so callers know where
// each line began in the file. A line still without its line end at the end
// of the file is not returned: in a log that is the line the terminal program
// was still writing, left for the next analysis. Settings, key maps and
// conversion files have no such line; they ask for LastLine::Take.
//
// Two ways in, one set of rules. ReadLine takes bytes from a stdio stream and
// leaves the stream exactly where the next line begins, so callers may mix it
// with fseek, ftell and getc. A LineScanner reads the stream ahead in large
// blocks into a buffer of its own and marks once per block where the bytes
// below 0x20 stand, one bit a byte: a line whose first control byte is its
// line end, within the width, is then found with a word read or two and
// copied whole, and only other lines are taken a run at a time. A caller that
// needs to see only some lines names them by their first two bytes, and the
// scanner passes over the others without copying them (most lines of a log
// are message text that no recogniser can take). The scanner is for one long
// sequential pass (the analysis); between StartScan and EndScan nothing else
// may read or move the stream.
//
// A stream in another encoding than Shift-JIS (SetStreamEncoding) is decoded
// under the reader (text/encoding.h): ReadLine takes its characters one at
// a time, the scanner decodes what it reads, and both give the lines in
// Shift-JIS while ReadPosition and every stream position count the bytes of
// the stream itself. The scanner keeps, for each byte of its decoded block,
// where in the stream it came from. In a UTF-8 or EUC-JP stream it marks the
// bytes it reads (MarkPlainText) and passes over lines by the marks, as it
// passes over a Shift-JIS block's by its stops, decoding a wanted line alone
// and straight into the caller's buffer when the marks tell it plain. A
// Shift-JIS stream is read as it always was, with nothing of the decoding
// in its way.
#pragma once
#include <cstdint>
#include <cstdio>

#include "text/encoding.h"
#include "text/sjis.h"

/// Bytes of text a line can hold.
constexpr int LineWidth = 80;
/// Size of every line buffer: the text and its terminating zero byte.
constexpr int LineBufferSize = LineWidth + 1;

/// Bytes taken from the stream by ReadLine; callers set it, ReadLine adds.
extern uint32_t ReadPosition;

/// What becomes of a last line that the end of the file cuts off.
enum class LastLine : uint8_t {
    HoldBack,  ///< not returned: a log's line still being written
    Take,      ///< returned as a line (a half character at its end dropped)
};

/// Reads one line into `line` (LineBufferSize bytes); gives its length, 0 to
/// 80, or -1 at the end of the file (the buffer then holds an empty line).
int16_t ReadLine(FILE* stream, char* line, LastLine last = LastLine::HoldBack);
/// ReadLine, telling in `ended` whether the line stopped at its line end
/// (false: it was cut at the width, or by the end of the file, and the next
/// call gives the rest of the same line).
int16_t ReadLinePiece(FILE* stream, char* line, LastLine last, bool& ended);

/// Streams that can have an encoding of their own at once.
constexpr int DecodedStreams = 8;

/// Gives `stream` the encoding every reader here decodes its bytes from
/// (ReadLine, the scanner, the search); Shift-JIS, the default, takes any
/// other back, and must be given before the stream is closed. False when
/// DecodedStreams streams have one already.
bool SetStreamEncoding(FILE* stream, Encoding encoding);
/// The encoding `stream` is read in.
Encoding StreamEncoding(FILE* stream);
/// The decoder's state at `position` of `stream`, a character boundary:
/// ISO-2022-JP's set in force there, learnt from the line it lies in. The
/// stream is put back.
DecodeState StreamStateAt(FILE* stream, long position);

/// Bytes a LineScanner reads from its stream at a time.
constexpr uint32_t ScanBlockSize = 64 * 1024;
/// Bytes after a block that the scanner may load and ignore: a line's width.
constexpr uint32_t ScanSlack = LineWidth;
/// Control bytes a scanner lists per block; a block fuller of them has the
/// rest of its lines read a run at a time.
constexpr uint32_t ScanStops = ScanBlockSize / 2;

/// Stops of a UTF-8 or EUC-JP block's marks that a scanner lists; a block of
/// lines shorter than four bytes on the average has the rest found in the
/// marks themselves.
constexpr uint32_t RawStops = ScanBlockSize / 4;

/// A sequential reader of one stream through a buffer of its own.
struct LineScanner {
    FILE* stream;                   ///< the stream read, positioned after the buffer
    uint32_t block;                 ///< bytes asked for per read, 1 to ScanBlockSize
    uint32_t next;                  ///< first byte of `buffer` not yet taken
    uint32_t end;                   ///< bytes of `buffer` filled
    long start;                     ///< stream position of buffer[0] (decoding: of raw[rawAt])
    int error;                      ///< errno of a read that failed, else 0
    uint32_t reads;                 ///< reads of the stream so far
    uint32_t stopCount;             ///< stops listed in `stops`
    uint32_t nextStop;              ///< entry of `stops` to look at first
    uint16_t stops[ScanStops + 1];  ///< where the block's control bytes stand, in order
    alignas(
        64) uint8_t buffer[ScanBlockSize + ScanSlack];  ///< the bytes read ahead, on a cache line
    Encoding encoding;  ///< the stream's encoding; not Shift-JIS: `buffer` holds decoded text
    bool decoding;      ///< the encoding is not Shift-JIS
    bool ended;         ///< a decoding scanner has read to the stream's end
    DecodeState state;  ///< the decoder's state after the bytes of `raw` it took
    uint32_t rawCount;  ///< bytes in `raw`: those the last block left, then the ones read
    uint32_t rawAt;     ///< first byte of `raw` that `buffer` was decoded from
    uint16_t offsets[ScanBlockSize + 1];  ///< where in `raw` each byte of `buffer` came from;
                                          ///< offsets[end]: the bytes of `raw` decoded
    alignas(64) uint8_t raw[ScanBlockSize + MeasureSlack];  ///< the stream's bytes before decoding,
                                                            ///< on a cache line; raw[rawAt] is at
                                                            ///< `start`
    PlainMarks marks[ScanBlockSize / 64 + 1];  ///< UTF-8, EUC-JP: `raw` marked for passing over
    uint32_t rawStopCount;                     ///< stops of `marks` listed in `rawStops`
    uint32_t nextRawStop;                      ///< entry of `rawStops` to look at first
    uint16_t rawStops[RawStops + 64];          ///< the first stops of `marks`, in order
};

/// A set of line beginnings by their first two bytes, one bit for each
/// pair: bit (first * 256 + second). A line of one byte has its line end
/// byte as its second.
struct LineStarts {
    uint64_t bits[65536 / 64];  ///< the pairs in the set
};

/// True when `starts` holds the pair `first`, `second`.
constexpr bool HasLineStart(const LineStarts& starts, uint8_t first, uint8_t second) {
    uint32_t pair = static_cast<uint32_t>(first) << 8 | second;
    return (starts.bits[pair >> 6] >> (pair & 63) & 1) != 0;
}

/// Begins scanning `stream` from its position; `block` is for tests that
/// want small reads (0 or anything above ScanBlockSize gives ScanBlockSize).
void StartScan(LineScanner& scanner, FILE* stream, uint32_t block = 0);
/// ReadLine's result for the next line of the scanned stream (the log rule
/// for a last line); adds to ReadPosition in the same way.
int16_t ScanLine(LineScanner& scanner, char* line);
/// Passes over the lines ahead that the caller need not see, as ScanLine
/// would read them (the pieces of a long line are lines here too): empty
/// lines, and lines whose first two bytes are not in `wanted` and that the
/// reader would take whole as they stand (no control byte before their line
/// end, no double-byte character left waiting at it). It stops before the
/// first line it cannot pass over that way, or that reaches past the block
/// read. Adds the bytes passed to ReadPosition; gives the length of the last
/// line passed over, or -1 when it passed none.
int16_t PassOverLines(LineScanner& scanner, const LineStarts& wanted);
/// Where the next line begins: the stream position ReadLine would have left.
/// `start` is where the block begins only for a Shift-JIS stream.
long ScanPosition(const LineScanner& scanner);
/// Ends the scan and moves the stream to ScanPosition.
void EndScan(LineScanner& scanner);
