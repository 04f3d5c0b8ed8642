// The encodings a log may be kept in, and the conversions between them and
// the Shift-JIS that the rest of quv works on.
//
// A log in UTF-8, EUC-JP or ISO-2022-JP is decoded a character at a time
// into its Shift-JIS form: EUC-JP and ISO-2022-JP by the row and cell of
// their JIS characters, UTF-8 through the CP932 table. A character with no
// Shift-JIS form, and every sequence of bytes that is no character of the
// encoding (each maximal part of one, as UTF-8 counts them), becomes "〓":
// nothing in a log is a reason to stop. A designation of ISO-2022-JP and a
// UTF-8 byte order mark give no bytes; they belong to the character after
// them, so a line that begins with a designation begins at its ESC. The
// decoders keep the offsets of the log's own bytes, which every position in
// quv counts.
//
// ISO-2022-JP keeps a state, the character set in force. It returns to ASCII
// at every line end (CR or LF), as mail and the service's own lines have it,
// so a line start needs no look back: a log whose double-byte text runs on
// past a line end without a new ESC $ B shows the lines after it as ASCII.
//
// The way back, for the drafts of a log: Shift-JIS into the log's encoding,
// ISO-2022-JP returning to ASCII before each line end.
//
// Which encoding a log is in is told from its bytes (EncodingEvidence): how
// many of them form valid characters of each, and whether ISO-2022-JP's
// designations stand among 7-bit text. Text with no byte from 0x80 up and no
// designation reads the same in all four, so the evidence gathers until
// enough such bytes were seen, however much ASCII comes first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

/// An encoding of a log; the numbers are those the map file keeps.
enum class Encoding : uint8_t {
    ShiftJis = 0,   ///< CP932, read as it stands
    Utf8 = 1,       ///< UTF-8, with or without a byte order mark
    EucJp = 2,      ///< EUC-JP, half-width katakana after SS2
    Iso2022Jp = 3,  ///< ISO-2022-JP: ESC $ B, $ @, ( B, ( J and ( I
};
/// Encodings there are; a stored number below it names one.
constexpr uint8_t EncodingCount = 4;

/// The name --encoding takes for it: "sjis", "utf-8", "euc-jp", "iso-2022-jp".
const char* EncodingName(Encoding encoding);
/// The encoding `name` names (as EncodingName gives it, in either case);
/// false when it names none.
bool EncodingNamed(const char* name, Encoding* encoding);

/// "〓", the Shift-JIS form of what has none.
constexpr uint8_t GetaLead = 0x81;
constexpr uint8_t GetaTrail = 0xAC;

/// Where a decoder stands between two characters.
struct DecodeState {
    uint8_t set;  ///< ISO-2022-JP's character set in force (0: ASCII); 0 for the others
};

/// One character of the log in its Shift-JIS form.
struct DecodedCharacter {
    uint8_t bytes[2];  ///< its Shift-JIS bytes
    uint8_t length;    ///< how many: 0 (a designation, a byte order mark), 1 or 2
    uint8_t taken;     ///< bytes of the log it takes; 0 when the bytes at hand end inside it
    bool invalid;      ///< the bytes are no character of the encoding ("〓")
};

/// Bytes a character of the log takes at most.
constexpr size_t LongestCharacter = 4;

/// Decodes the character at `p`, of which `available` bytes (at least one)
/// are at hand; `more` tells whether further bytes may follow them. Shift-JIS
/// gives each byte as it stands.
DecodedCharacter DecodeCharacter(Encoding encoding, DecodeState& state, const uint8_t* p,
                                 size_t available, bool more);

/// What DecodeText made of a block of the log.
struct DecodedText {
    size_t length;  ///< Shift-JIS bytes written
    size_t taken;   ///< bytes of the block they came from
};

/// Decodes the bytes [in, in + n) into `out` (room for `capacity` bytes,
/// at least 2) until the block or the room ends. A character that the
/// block's end cuts, and designations not yet followed by a character, are
/// left for the next block unless `last`. `offsets`, when given, has room
/// for capacity + 1 entries and n is below 65536: offsets[x] is where in the
/// block the character that gave out[x] begins (with the designations before
/// it), and offsets[length] is `taken`.
DecodedText DecodeText(Encoding encoding, DecodeState& state, const uint8_t* in, size_t n,
                       bool last, uint8_t* out, size_t capacity, uint16_t* offsets = nullptr);

/// The offset in [in, in + n) of the character that gives byte `decoded` of
/// DecodeText's output from `state` (n when it gives fewer bytes).
size_t OffsetOfDecoded(Encoding encoding, DecodeState state, const uint8_t* in, size_t n,
                       size_t decoded);

/// Where an encoder stands between two pieces of text.
struct EncodeState {
    uint8_t set;   ///< ISO-2022-JP's character set written last (0: ASCII)
    int16_t lead;  ///< a first byte whose second is still to come, or -1
};

/// The state of an encoder before its first byte.
constexpr EncodeState FreshEncoding() { return EncodeState{0, -1}; }

/// Bytes EncodeText and FinishEncoding may write for `n` bytes of Shift-JIS.
constexpr size_t EncodedCapacity(size_t n) { return 4 * n + 8; }

/// Writes the Shift-JIS text [sjis, sjis + n) into `out` in `encoding`
/// (room for EncodedCapacity(n) bytes); gives the bytes written. A first byte
/// at the end waits in the state for its second. Characters with no form in
/// the encoding become "〓"; bytes that are no character where they stand
/// (0x80, 0xA0, 0xFD-0xFF) "?", as on the screen.
size_t EncodeText(Encoding encoding, EncodeState& state, const uint8_t* sjis, size_t n,
                  uint8_t* out);
/// Ends the text: a first byte left waiting becomes "〓", ISO-2022-JP goes
/// back to ASCII. Gives the bytes written into `out` (EncodedCapacity(0)).
size_t FinishEncoding(Encoding encoding, EncodeState& state, uint8_t* out);

/// What a line of the log decodes to, told without writing it out.
struct MeasuredLine {
    uint16_t length;  ///< Shift-JIS bytes it gives (counted up to `limit`)
    uint8_t head[2];  ///< its first two of them; head[1] is 0 for a line of one
    bool plain;       ///< none of them is below 0x20
};

/// Bytes past a measured line that MeasureLine may load (and not use).
constexpr size_t MeasureSlack = 16;

/// Measures the line [p, p + n) of the log, its line end left out, decoded
/// from `state` as DecodeText would with the line end after it: the count
/// stops once it reaches `limit` or a byte below 0x20 turns up. The
/// MeasureSlack bytes after the line must be readable, the first of them
/// its line end or another byte below 0x80. For the scanner,
/// which passes over most lines of a log without decoding them.
MeasuredLine MeasureLine(Encoding encoding, DecodeState state, const uint8_t* p, size_t n,
                         size_t limit);

/// The marks of 64 bytes of a UTF-8 or EUC-JP log, one bit a byte, by which
/// the scanner passes over lines without measuring them. A line that begins
/// on a character and whose first stop is its line end is ASCII from 0x20 up
/// and characters that give a Shift-JIS pair each: as many bytes as it has,
/// less one for each lead among them. Any other line is left to MeasureLine.
struct PlainMarks {
    uint64_t stops;        ///< bytes below 0x20 (but the line feed of a CR LF: its carriage
                           ///< return stands for both), bytes where a character is not of those,
                           ///< and the last byte before a line end that cuts a character
    uint64_t leads;        ///< UTF-8: the first bytes of the characters of three bytes
    uint32_t leadsBefore;  ///< leads in the words before this one
};

/// The places of the stops of the marks, in order: as many as it has room
/// for, 64 at a time.
struct StopList {
    uint16_t* at;    ///< the places, with room for `room` + 64
    uint32_t room;   ///< places it lists at most
    uint32_t count;  ///< places listed
};

/// Marks the `n` bytes at `p` of a UTF-8 or EUC-JP log, a word for every
/// 64 of them and one more, with a stop at p[n], and lists the stops; the
/// bytes after p[n] in its word are read and their marks mean nothing. p[0]
/// begins a character; what is before it is not looked at.
void MarkPlainText(Encoding encoding, const uint8_t* p, uint32_t n, PlainMarks* marks,
                   StopList& stops);
/// Lets MarkPlainText use the processor's wider vectors (AVX2) where it has
/// them, as it does unless told otherwise; the tests try both ways.
void AllowWideMarks(bool allowed);
/// The first two Shift-JIS bytes of a line at `p` whose marks say it is
/// plain (a line of one byte: that byte and its line end), the first in the
/// high byte.
uint16_t PlainHead(Encoding encoding, const uint8_t* p);
/// The CP932 form of each code point of the Basic Multilingual Plane: 0 for
/// none, below 0x100 one byte, else the two bytes (made at the first call).
const uint16_t* Cp932OfCodePoints();
/// The code point of the UTF-8 character of three bytes at `p` (its bytes
/// are not checked).
constexpr uint32_t CodePointOfThree(const uint8_t* p) {
    return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
}
/// The Shift-JIS pair, the first byte high, that `table` (Cp932OfCodePoints)
/// gives the UTF-8 character of three bytes at `p`, one the marks take:
/// "〓" where it has no form.
inline uint16_t PairOfThree(const uint16_t* table, const uint8_t* p) {
    uint16_t sjis = table[CodePointOfThree(p)];
    return sjis != 0 ? sjis : static_cast<uint16_t>(GetaLead << 8 | GetaTrail);
}
/// PlainHead of a UTF-8 line that does not begin with two ASCII bytes, with
/// the table at hand: the scanner asks it of most lines of a Japanese log.
inline uint16_t Utf8PlainHead(const uint16_t* table, const uint8_t* p) {
    if (p[0] >= 0x80) return PairOfThree(table, p);
    return static_cast<uint16_t>(p[0] << 8 | PairOfThree(table, p + 1) >> 8);
}
/// Decodes the `n` bytes at `p` of a line whose marks say it is plain into
/// `out`: as many bytes as its measure tells, and up to 8 more written past
/// them. The 8 bytes after the line are read.
void DecodePlainLine(Encoding encoding, const uint8_t* p, uint32_t n, uint8_t* out);

/// What the bytes of a text say about its encoding.
struct EncodingEvidence {
    uint64_t high;                    ///< bytes from 0x80 up
    uint64_t designations;            ///< ISO-2022-JP designations of its double-byte or kana sets
    uint64_t valid[EncodingCount];    ///< characters beyond ASCII that each encoding reads
    uint64_t invalid[EncodingCount];  ///< sequences each encoding cannot read
};

/// Adds the bytes [p, p + n) to the evidence (blocks of a text in order).
void WeighText(EncodingEvidence& evidence, const uint8_t* p, size_t n);
/// True once the evidence is enough to choose by.
bool EvidenceSettles(const EncodingEvidence& evidence);
/// True when no byte seen reads differently in any encoding.
bool EvidenceEmpty(const EncodingEvidence& evidence);
/// The encoding the evidence points to: ISO-2022-JP where its designations
/// stand in 7-bit text, UTF-8 or EUC-JP where nearly every sequence beyond
/// ASCII is theirs, Shift-JIS otherwise.
Encoding ChosenEncoding(const EncodingEvidence& evidence);

/// The evidence of `stream` from `from` until it settles, the stream ends or
/// `to` is reached; the stream is put back where it was.
EncodingEvidence WeighStream(FILE* stream, long from, long to = -1);

/// True when the bytes from the stream's position to its end are valid UTF-8
/// with at least one byte beyond ASCII; the stream is put back.
bool IsUtf8Beyond7Bit(FILE* stream);
/// Decodes everything from the position of `from` to its end into `to`;
/// false when a read or a write fails.
bool DecodeStream(FILE* from, Encoding encoding, FILE* to);
