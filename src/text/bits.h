// Counting, finding and listing the bits of a 64-bit word, for the readers
// that mark a block's bytes one bit each and then walk the marks.
//
// x86-64 has no count instruction before the extensions this program does
// not ask for, and the compiler's built-in then calls a library routine; the
// few operations below cost less than the call.
#pragma once
#include <cstdint>

/// The count of trailing zero bits of a word that is not 0.
[[gnu::always_inline]] inline uint32_t LowestBit(uint64_t word) {
    return static_cast<uint32_t>(__builtin_ctzll(word));
}

/// True when the processor counts bits in one instruction (and finds the
/// lowest in another), which code compiled for BitTarget may use.
#if defined(__x86_64__) && !QUV_PORTABLE
#define BitTarget "popcnt,bmi"
inline bool CountsBitsAtOnce() {
    static const bool counts = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
    return counts;
}
#else
inline bool CountsBitsAtOnce() { return false; }
#endif

/// The bits set in a word.
[[gnu::always_inline]] inline uint32_t BitCount(uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555ull;
    word = (word & 0x3333333333333333ull) + ((word >> 2) & 0x3333333333333333ull);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<uint32_t>((word * 0x0101010101010101ull) >> 56);
}

/// BitCount, by the count instruction in code compiled for BitTarget
/// (`AtOnce`).
template <bool AtOnce>
[[gnu::always_inline]] inline uint32_t BitCountAs(uint64_t word) {
    return AtOnce ? static_cast<uint32_t>(__builtin_popcountll(word)) : BitCount(word);
}

/// Appends the places of the `count` bits set in `bits`, each plus `base`,
/// to the `listed` entries of `list`. `AtOnce` entries are written whatever
/// the word holds (those past its count are written over later), so most
/// words need no test of how many they have; the list needs room for 64.
template <uint32_t AtOnce>
[[gnu::always_inline]] inline void ListBits(uint16_t* list, uint32_t& listed, uint64_t bits,
                                            uint32_t count, uint32_t base) {
    uint16_t* out = list + listed;
    for (uint32_t k = 0; k < AtOnce; ++k) {
        out[k] = static_cast<uint16_t>(base + LowestBit(bits | uint64_t{1} << 63));
        bits &= bits - 1;
    }
    for (uint32_t k = AtOnce; k < count; ++k) {
        out[k] = static_cast<uint16_t>(base + LowestBit(bits));
        bits &= bits - 1;
    }
    listed += count;
}
