// The line classifier: the one place that knows NIFTY-Serve's prompts and
// command words.
//
// A line is the welcome line, or a prompt followed directly by a command the
// user typed, or neither. The classifier changes nothing: what a command does
// to the room selection comes back as a RoomCommand for the analysis to apply.
#pragma once
#include <cstdint>

#include "analysis/rooms.h"

/// MatchPrompt's result for the welcome line.
constexpr uint16_t WelcomeCode = 21;

/// 0, the prompt's length (2 to 9, where the command begins), or WelcomeCode.
uint16_t MatchPrompt(const char* line);

/// False when a line beginning with `byte` is neither a prompt nor the
/// welcome line: the test that nearly every line fails, before MatchPrompt.
inline bool MayBeginPrompt(uint8_t byte) {
    // B C F H L M P, as bits from 'A'; then the lead bytes of the full-width
    // prompt and of the welcome line.
    constexpr uint32_t Letters =
        1u << 1 | 1u << 2 | 1u << 5 | 1u << 7 | 1u << 11 | 1u << 12 | 1u << 15;
    uint32_t letter = static_cast<uint32_t>(byte) - 'A';
    return (letter < 26 && ((Letters >> letter) & 1) != 0) || byte == 0x81 || byte == 0x82;
}

/// True for the welcome line and for a prompt followed by nothing or by what
/// a user types at one (plain ASCII): a line of the session around messages,
/// which a message's own text (a quote with "＞" and Japanese, say) never is.
bool IsPromptLine(const char* line);

/// 0, or the EntryKind (1 to 11, 17) of the command on the line.
/// `commandStart`, when given, receives the column after a prompt whatever
/// the result; `rooms`, when given, what the command does to the room
/// selection (nothing for a line that is no command).
uint16_t ClassifyLine(const char* line, uint16_t* commandStart, RoomCommand* rooms = nullptr);
