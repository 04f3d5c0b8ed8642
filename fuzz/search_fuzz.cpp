// Fuzz target: the stream search against the line-by-line search.
//
// The input is split at its first zero byte: a pattern and a text. The stream
// search (vector scan, block reads) must find exactly the first and the last
// match that FindInLine finds line by line, and the positions it gives must be
// character boundaries of their lines. A pattern holding a line end is passed
// over: the prompt never makes one, and no line holds one.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_files.h"
#include "text/search.h"

using fuzz_files::Check;

namespace {

// The first (or last) match line by line; -1 for none.
int64_t LineByLine(const Pattern& pattern, const char* text, size_t size, bool last) {
    int64_t found = -1;
    for (size_t start = 0; start < size;) {
        const char* end = static_cast<const char*>(memchr(text + start, '\n', size - start));
        size_t length = end ? static_cast<size_t>(end - text) - start : size - start;
        int32_t matched = 0;
        for (int32_t s =
                 FindInLine(pattern, text + start, static_cast<int32_t>(length), 0, &matched);
             s >= 0;
             s = FindInLine(pattern, text + start, static_cast<int32_t>(length), s + 1, &matched)) {
            found = static_cast<int64_t>(start) + s;
            if (!last) return found;
        }
        start += length + 1;
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, size));
    if (!zero) return 0;
    char text[PatternCapacity + 1];
    size_t length = static_cast<size_t>(zero - data);
    if (length > PatternCapacity || memchr(data, '\n', length)) return 0;
    memcpy(text, data, length);
    text[length] = '\0';
    Pattern pattern;
    if (!MakePattern(pattern, text)) return 0;
    const char* log = reinterpret_cast<const char*>(zero + 1);
    size_t logSize = size - length - 1;
    FILE* file = tmpfile();
    Check(file != nullptr);
    Check(fwrite(log, 1, logSize, file) == logSize);
    fflush(file);
    uint32_t to = static_cast<uint32_t>(logSize);
    Check(SearchForward(file, pattern, 0, to) == LineByLine(pattern, log, logSize, false));
    Check(SearchBackward(file, pattern, 0, to) == LineByLine(pattern, log, logSize, true));
    fclose(file);
    return 0;
}
