// The memory service: the one block of memory the program takes, the map arena.
//
// DOS handed memory out in paragraphs of 16 bytes and refused a request that
// did not fit in what was free; start-up searches downward for the largest
// block it will grant. On Linux nearly every request succeeds, so the service
// lets tests (and a curious user) cap what it grants, which keeps the search
// and the "not enough memory" path testable.
#pragma once
#include <cstdint>

/// Bytes in one paragraph, the unit of every request.
constexpr uint32_t ParagraphBytes = 16;

/// Gives a zero-filled block of `paragraphs` paragraphs, or null when the
/// request is above the cap or the system refuses it.
uint8_t* AllocateParagraphs(uint32_t paragraphs);

/// Gives a block from AllocateParagraphs back; null is ignored.
void FreeParagraphs(uint8_t* block);

/// Caps the size of any block granted from now on (0: no cap).
void LimitParagraphs(uint32_t maxParagraphs);
