// Character sets: the conversion of typed text into the logs' CP932.
//
// A prompt gets its characters from the terminal as UTF-8 and the logs are
// CP932, so a pattern is converted once, when it is typed, and the search
// compares bytes. iconv from UTF-8 is used rather than from the locale's set
// because the terminal layer already hands over UTF-8 whatever the locale.
// File names are taken to be UTF-8 for the same reason: it is what the
// terminal shows them in.
#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

int Utf8ToCp932(const char* utf8, char* out, size_t capacity) {
    if (capacity == 0) return -1;
    out[0] = '\0';
    static iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return -1;
    char* in = const_cast<char*>(utf8);
    size_t inLeft = strlen(utf8);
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

void ShowableName(const char* name, char* out, size_t capacity) {
    if (capacity == 0) return;
    if (Utf8ToCp932(name, out, capacity) < 0) {
        size_t k = 0;
        for (; name[k] != '\0' && k + 1 < capacity; ++k)
            out[k] = static_cast<uint8_t>(name[k]) < 0x80 ? name[k] : '?';
        out[k] = '\0';
    }
    for (char* c = out; *c != '\0'; ++c)
        if (static_cast<uint8_t>(*c) < 0x20 || *c == 0x7F) *c = '?';
}
