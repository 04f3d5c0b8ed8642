// Rendering; see render.h for why each character is converted on its own.
//
// A byte that cannot stand where it is (0x80, 0xA0, 0xFD-0xFF, a first byte
// without a valid second byte or in the last column) shows as "?" in its one
// cell; a double-byte character that does not convert, or converts to nothing
// printable, shows as a full-width question mark in its two cells. Control
// bytes, a tab among them, are one space: the display has no tab stops that
// agree with the image.
#include "platform/render.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <cwchar>

#include "text/line_reader.h"
#include "platform/charset.h"

namespace {

constexpr char NarrowReplacement[] = "?";
/// The full-width question mark in Shift-JIS, so it is converted like any text.
constexpr char WideReplacementSjis[] = "\x81\x48";

// The converter from CP932 into the locale's set, reopened when the locale
// changed since it was opened; (iconv_t)-1 when iconv has none.
iconv_t Converter() {
    static iconv_t converter = reinterpret_cast<iconv_t>(-1);
    static char openedFor[64] = "";
    const char* set = nl_langinfo(CODESET);
    if (strcmp(set, openedFor) != 0) {
        if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
        converter = iconv_open(set, "CP932");
        strncpy(openedFor, set, sizeof openedFor - 1);
    }
    return converter;
}

// Converts `length` Shift-JIS bytes into `text`; false when they do not convert.
bool Convert(const char* sjis, size_t length, char (&text)[sizeof RenderPiece::text]) {
    iconv_t converter = Converter();
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    char* in = const_cast<char*>(sjis);
    char* out = text;
    size_t outLeft = sizeof text - 1;
    size_t done = iconv(converter, &in, &length, &out, &outLeft);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    *out = '\0';
    return done != static_cast<size_t>(-1) && length == 0 && out != text;
}

// Columns the display gives `text`, one character in the locale's set; -1
// when it is not exactly one printable character.
int DisplayWidth(const char* text) {
    mbstate_t state{};
    wchar_t wide;
    size_t length = strlen(text);
    if (mbrtowc(&wide, text, length, &state) != length) return -1;
    return wcwidth(wide);
}

bool SecondByte(uint8_t byte) { return (ByteClass[byte] & TrailByteClass) != 0; }

bool HalfWidthKatakana(uint8_t byte) {
    return (ByteClass[byte] & (HalfKatakana | HalfKatakanaPunct)) != 0;
}

// True when the cell at `column` begins a double-byte character of the row.
bool PairAt(const uint8_t* row, int column) {
    return column + 1 < ScreenColumns && LeadByte(row[2 * column]) &&
           SecondByte(row[2 * column + 2]);
}

void Add(RenderedRow* out, int column, int width, uint8_t attr, const char* text,
         bool ambiguous = false) {
    RenderPiece& piece = out->pieces[out->count++];
    piece.column = static_cast<uint8_t>(column);
    piece.width = static_cast<uint8_t>(width);
    piece.attr = attr;
    piece.ambiguous = ambiguous;
    size_t length = strnlen(text, sizeof piece.text - 1);
    memcpy(piece.text, text, length);
    piece.text[length] = '\0';
}

void RenderPair(const uint8_t* row, int column, RenderedRow* out) {
    char text[sizeof RenderPiece::text];
    const char sjis[2] = {static_cast<char>(row[2 * column]),
                          static_cast<char>(row[2 * column + 2])};
    int width = Convert(sjis, 2, text) ? DisplayWidth(text) : -1;
    if (width != 1 && width != 2) {
        if (!Convert(WideReplacementSjis, 2, text) || DisplayWidth(text) != 2) strcpy(text, "??");
        width = 2;
    }
    if (width == 1 && TheScreen.ambiguousWide) {
        Add(out, column, 2, row[2 * column + 1], text, true);
        return;
    }
    Add(out, column, width, row[2 * column + 1], text);
    if (width == 1) Add(out, column + 1, 1, row[2 * column + 3], " ");
}

void RenderSingle(uint8_t byte, int column, uint8_t attr, RenderedRow* out) {
    char text[sizeof RenderPiece::text];
    if (byte < 0x20 || byte == 0x7F) {
        Add(out, column, 1, attr, " ");
    } else if (byte < 0x7F) {
        const char ascii[2] = {static_cast<char>(byte), '\0'};
        Add(out, column, 1, attr, ascii);
    } else if (HalfWidthKatakana(byte) && Convert(reinterpret_cast<const char*>(&byte), 1, text) &&
               DisplayWidth(text) == 1) {
        Add(out, column, 1, attr, text);
    } else {
        Add(out, column, 1, attr, NarrowReplacement);
    }
}

}  // namespace

void PrepareDisplayLocale() {
    setlocale(LC_CTYPE, "");
    if (!CanShowJapanese(nl_langinfo(CODESET))) setlocale(LC_CTYPE, "C.UTF-8");
}

int WholeCharacterCount(const uint8_t* row, int count) {
    if (count > ScreenColumns) count = ScreenColumns;
    int column = 0;
    while (column < count) column += PairAt(row, column) ? 2 : 1;
    return column;
}

void RenderRow(const uint8_t* row, int count, RenderedRow* out) {
    out->count = 0;
    int end = WholeCharacterCount(row, count);
    for (int column = 0; column < end;) {
        if (PairAt(row, column)) {
            RenderPair(row, column, out);
            column += 2;
        } else {
            RenderSingle(row[2 * column], column, row[2 * column + 1], out);
            column += 1;
        }
    }
}
