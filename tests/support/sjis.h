// Test helpers: Shift-JIS texts and lines written as readable UTF-8 in the tests.
#pragma once
#include <iconv.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

/// `text` converted by the system's iconv from `from` to `to`; throws when
/// a character has no form there.
inline std::string Iconv(const std::string& text, const char* to, const char* from) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no converter to ") + to);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPos = out.data();
    size_t outLeft = out.size();
    size_t done = iconv(converter, &in, &inLeft, &outPos, &outLeft);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1))
        throw std::runtime_error(std::string("not convertible to ") + to + " at byte " +
                                 std::to_string(text.size() - inLeft) + ": " + text);
    out.resize(out.size() - outLeft);
    return out;
}

/// The CP932 bytes of a UTF-8 text; throws when a character has none.
inline std::string Sjis(const std::string& utf8) { return Iconv(utf8, "CP932", "UTF-8"); }

/// A line of `length` spaces with the given texts (UTF-8, placed as
/// Shift-JIS) at their byte columns.
inline std::string Line(size_t length, std::vector<std::pair<size_t, std::string>> fields) {
    std::string line(length, ' ');
    for (auto& [column, text] : fields) {
        std::string bytes = Sjis(text);
        line.replace(column, bytes.size(), bytes);
    }
    return line.substr(0, length);
}
