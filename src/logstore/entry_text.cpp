// The text of one entry; see entry_text.h.
#include "logstore/entry_text.h"

#include <cerrno>

#include "text/line_reader.h"

// Streams one entry's text out of the log, piece by piece. StartEntryText takes the bounds from
// the map and moves the log stream, NextEntryPiece reads on from there, and WriteEntryText
// converts each piece and writes it. The stream's own place decides what is read, so nothing else
// may move it between calls.
void StartEntryText(EntryReader& reader, LogMap& map, int32_t e) {
    reader.log = map.log;
    reader.position = StartOf(map, e);
    reader.end = HasMapEntry(map, e) ? EndOf(map, e) : reader.position;
    reader.cut = false;
    SeekEntry(map, e);
}

int16_t NextEntryPiece(EntryReader& reader, char* piece, bool& ended) {
    ended = false;
    if (reader.position >= reader.end) return -1;
    // Zeroed so that it holds this piece's bytes alone when they are added to position.
    ReadPosition = 0;
    int16_t length = ReadLinePiece(reader.log, piece, LastLine::Take, ended);
    if (length < 0) {
        reader.position = reader.end;
        reader.cut = true;
        return -1;
    }
    reader.position += ReadPosition;
    // A last line that the end of the log or of the entry cuts off ends there.
    if (reader.position >= reader.end || feof(reader.log)) ended = true;
    return length;
}

TextWritten WriteEntryText(LogMap& map, int32_t e, TextConverter& text, FILE* out) {
    TextWritten written{0, 0, 0};
    EntryReader reader;
    StartEntryText(reader, map, e);
    char piece[LineBufferSize];
    char converted[ConvertedCapacity(LineWidth) + 1];
    bool ended = false;
    for (int16_t n; (n = NextEntryPiece(reader, piece, ended)) >= 0;) {
        size_t length = ConvertText(text, piece, static_cast<size_t>(n), converted);
        if (ended) converted[length++] = '\n';
        // Cleared so that a short write that sets no errno reports EIO, not a stale error.
        errno = 0;
        if (fwrite(converted, 1, length, out) != length) {
            written.error = errno != 0 ? errno : EIO;
            return written;
        }
        written.bytes += static_cast<int64_t>(length);
        written.lines += ended ? 1 : 0;
    }
    return written;
}
