// The memory service: the one block of memory the program takes, the map arena.
//
// The arena is a block of two halves (the log map's two arrays) that grows as
// the log does. It is mapped straight from the system rather than taken from
// malloc: pages never written cost nothing, and growing moves the upper half
// in slices whose old pages go back at once, so the arena's resident size
// stays close to what its arrays hold even while it grows. The price is a
// size the caller has to keep, for growing and for giving the block back.
// Tests (and a curious user) can cap what the service grants, which keeps the
// "not enough memory" and full-table paths testable.
#pragma once
#include <cstdint>

/// Bytes in one paragraph, the unit of every request.
constexpr uint32_t ParagraphBytes = 16;

/// Gives a zero-filled block of `paragraphs` paragraphs, or null when the
/// request is above the cap or the system refuses it.
uint8_t* AllocateParagraphs(uint32_t paragraphs);

/// Makes a block of two halves of `half` paragraphs each into one of two
/// halves of `newHalf` paragraphs (at least twice `half`): each half's bytes
/// begin its new half and everything else reads as zero. Gives the block,
/// which may have moved; null, with the old block whole, when the new size is
/// above the cap or the system refuses it.
uint8_t* GrowHalves(uint8_t* block, uint32_t half, uint32_t newHalf);

/// Makes every byte of a block of `paragraphs` paragraphs read as zero; the
/// pages go back to the system, so a block never written costs nothing here.
void ZeroParagraphs(uint8_t* block, uint32_t paragraphs);

/// Gives a block of `paragraphs` paragraphs back; null is ignored.
void FreeParagraphs(uint8_t* block, uint32_t paragraphs);

/// Caps the size of any block granted from now on (0: no cap).
void LimitParagraphs(uint32_t maxParagraphs);
