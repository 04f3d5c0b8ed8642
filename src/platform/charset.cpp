// Character sets: typed text into the logs' CP932, and CP932 text out of quv.
//
// A prompt gets its characters from the terminal as UTF-8 and the logs are
// CP932, so a pattern is converted once, when it is typed, and the search
// compares bytes. iconv from UTF-8 is used rather than from the locale's set
// because the terminal layer already hands over UTF-8 whatever the locale.
//
// Text on its way out is converted a piece at a time. Its set is asked of the
// user's locale without setting it (newlocale), because the screen may run
// under a locale of its own (UTF-8 where the user's has no Japanese) and must
// keep it. A Shift-JIS locale gets the log's bytes through a CP932 to CP932
// conversion, which keeps every character and still catches a broken one.
//
// File names are shown in the set the user's locale gives them, as text out
// of quv is written in.
#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "text/sjis.h"

namespace {

constexpr char NarrowReplacement[] = "?";
/// The full-width question mark in Shift-JIS, converted like any text.
constexpr char WideReplacementSjis[] = "\x81\x48";

iconv_t Descriptor(const TextConverter& text) { return static_cast<iconv_t>(text.converter); }

// The character set of the user's locale, as the environment gives it.
const char* LocaleCharset(char* set, size_t capacity) {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        snprintf(set, capacity, "ANSI_X3.4-1968");
        return set;
    }
    snprintf(set, capacity, "%s", nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return set;
}

// Converts what iconv takes of `length` bytes at `in` into `out`; gives the
// bytes written, and leaves `in` and `length` at the first byte not taken.
size_t ConvertRun(iconv_t converter, const char*& in, size_t& length, char* out, size_t room) {
    char* from = const_cast<char*>(in);
    char* to = out;
    iconv(converter, &from, &length, &to, &room);
    in = from;
    return static_cast<size_t>(to - out);
}

bool TrailByte(uint8_t byte) { return byte >= 0x40 && (ByteClass[byte] & TrailByteClass) != 0; }

// The replacement for the character at `in` that did not convert: its bytes
// (2 for a whole double-byte character, else 1) are passed over.
size_t Replace(iconv_t converter, const char*& in, size_t& length, char* out) {
    bool pair = length >= 2 && LeadByte(static_cast<uint8_t>(in[0])) &&
                TrailByte(static_cast<uint8_t>(in[1]));
    size_t skipped = pair ? 2 : 1;
    in += skipped;
    length -= skipped;
    if (!pair) {
        out[0] = NarrowReplacement[0];
        return 1;
    }
    const char* wide = WideReplacementSjis;
    size_t wideLength = 2;
    size_t written = ConvertRun(converter, wide, wideLength, out, 3);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (wideLength == 0) return written;
    out[0] = out[1] = NarrowReplacement[0];
    return 2;
}

}  // namespace

bool OpenTextConverter(TextConverter& text, TextSet set) {
    char locale[64];
    const char* to =
        set == TextSet::Utf8 ? "UTF-8" : ExportCharset(LocaleCharset(locale, sizeof locale));
    iconv_t converter = iconv_open(to, "CP932");
    text.converter = converter == reinterpret_cast<iconv_t>(-1) ? nullptr : converter;
    return text.converter != nullptr;
}

void CloseTextConverter(TextConverter& text) {
    if (text.converter != nullptr) iconv_close(Descriptor(text));
    text.converter = nullptr;
}

size_t ConvertText(TextConverter& text, const char* sjis, size_t length, char* out) {
    iconv_t converter = Descriptor(text);
    size_t written = 0;
    while (length > 0) {
        // A control byte is passed over; what is between them is converted.
        size_t run = 0;
        while (run < length && (static_cast<uint8_t>(sjis[run]) >= 0x20 || sjis[run] == '\t'))
            ++run;
        size_t left = run;
        while (left > 0) {
            size_t room = ConvertedCapacity(left);
            written += ConvertRun(converter, sjis, left, out + written, room);
            if (left > 0) written += Replace(converter, sjis, left, out + written);
        }
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        length -= run;
        if (length > 0) {
            ++sjis;
            --length;
        }
    }
    return written;
}

namespace {

int ToCp932(iconv_t converter, const char* text, char* out, size_t capacity) {
    if (capacity == 0) return -1;
    out[0] = '\0';
    if (converter == reinterpret_cast<iconv_t>(-1)) return -1;
    char* in = const_cast<char*>(text);
    size_t inLeft = strlen(text);
    char* to = out;
    size_t outLeft = capacity - 1;
    size_t done = iconv(converter, &in, &inLeft, &to, &outLeft);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (done == static_cast<size_t>(-1) || inLeft != 0) {
        out[0] = '\0';
        return -1;
    }
    *to = '\0';
    return static_cast<int>(to - out);
}

}  // namespace

int Utf8ToCp932(const char* utf8, char* out, size_t capacity) {
    static iconv_t converter = iconv_open("CP932", "UTF-8");
    return ToCp932(converter, utf8, out, capacity);
}

int LocaleToCp932(const char* text, char* out, size_t capacity) {
    char locale[64];
    iconv_t converter = iconv_open("CP932", ExportCharset(LocaleCharset(locale, sizeof locale)));
    int length = ToCp932(converter, text, out, capacity);
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    return length;
}

void ShowableName(const char* name, char* out, size_t capacity) {
    if (capacity == 0) return;
    if (LocaleToCp932(name, out, capacity) < 0) {
        size_t k = 0;
        for (; name[k] != '\0' && k + 1 < capacity; ++k)
            out[k] = static_cast<uint8_t>(name[k]) < 0x80 ? name[k] : '?';
        out[k] = '\0';
    }
    for (char* c = out; *c != '\0'; ++c)
        if (static_cast<uint8_t>(*c) < 0x20 || *c == 0x7F) *c = '?';
}
