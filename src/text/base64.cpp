// Base64; see base64.h.
#include "text/base64.h"

namespace {

// Turns bytes into base64 across calls. Base64Add holds back two bytes in the state, encodes a
// group when the third arrives and starts again; Base64End pads what is left. The state must start
// with count 0.
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void EncodeGroup(const uint8_t* group, char* out) {
    out[0] = Alphabet[group[0] >> 2];
    out[1] = Alphabet[(group[0] & 0x03) << 4 | group[1] >> 4];
    out[2] = Alphabet[(group[1] & 0x0F) << 2 | group[2] >> 6];
    out[3] = Alphabet[group[2] & 0x3F];
}

}  // namespace

size_t Base64Add(Base64& state, const uint8_t* bytes, size_t length, char* out) {
    size_t written = 0;
    for (size_t k = 0; k < length; ++k) {
        if (state.count < 2) {
            state.held[state.count++] = bytes[k];
            continue;
        }
        const uint8_t group[3] = {state.held[0], state.held[1], bytes[k]};
        EncodeGroup(group, out + written);
        written += 4;
        state.count = 0;
    }
    return written;
}

size_t Base64End(Base64& state, char* out) {
    if (state.count == 0) return 0;
    // held[1] may still be a byte of an earlier group, so it is used only when count is 2; a lone
    // 0x4D gives "TQ==".
    const uint8_t group[3] = {state.held[0], state.count > 1 ? state.held[1] : uint8_t{0}, 0};
    EncodeGroup(group, out);
    out[3] = '=';
    if (state.count == 1) out[2] = '=';
    state.count = 0;
    return 4;
}
