// Templates and template sections: the notation of header and closing
// templates, and the sections after line 18 of the settings file that give
// forums, rooms, HomeParties and correspondents openings and closings.
#pragma once
#include <cstdint>
#include <cstdio>

#include "pad/draft_context.h"

/// Writes the expansion of `text` ($ codes, \ codes) into `pad`.
void ExpandTemplate(DraftContext& draft, const char* text, FILE* pad);
/// The unsigned 16-bit value in decimal, zero-padded to `width` digits
/// (0: no padding), in one shared buffer that the next call overwrites.
const char* FormatDecimal(uint16_t value, int width);
/// Looks for the section header of `name` in the template stream; true when
/// found, the stream then at the line after the header.
bool FindSection(DraftContext& draft, const char* name);
/// Chooses sectionName from `area` and `room` and writes the section's opening line.
void WriteOpening(DraftContext& draft, const char* area, int room, FILE* pad);
/// Writes the draft's closing: the section's full or short closing, or the
/// expansion of `closing` when no section applies.
void WriteClosing(DraftContext& draft, const char* closing, FILE* pad);
