// Base64 of text that comes in pieces: the standard vectors, whole and cut
// at every place.
#include "text/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Encodes `text` as two pieces split at `cut`, which must not exceed its size; one state goes
// through all three calls, so bytes left over from the first piece join the second.
std::string Encode(const std::string& text, size_t cut) {
    Base64 state{};
    std::string out(Base64Capacity(text.size()) + 4, '\0');
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t n = Base64Add(state, bytes, cut, out.data());
    n += Base64Add(state, bytes + cut, text.size() - cut, out.data() + n);
    n += Base64End(state, out.data() + n);
    out.resize(n);
    return out;
}

TEST(Base64, GivesTheStandardVectorsHoweverTheTextIsCut) {
    struct {
        // The last case holds a zero byte, so its length is given explicitly.
        std::string text;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& c : cases)
        for (size_t cut = 0; cut <= c.text.size(); ++cut)
            EXPECT_EQ(Encode(c.text, cut), c.encoded) << c.text << " cut at " << cut;
}

}  // namespace
