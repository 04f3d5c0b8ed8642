// The key map: which key gives which command, per view.
//
// The browser has no keys of its own. The key map file beside the program
// (its path with the extension "KEY") pairs key codes with one-byte command
// codes in two sections, "[TITLE]" for the title list and "[CONTENTS]" for
// the contents view; a pair line is "KEY=COMMAND" in hexadecimal. Key codes
// are those of the PC keyboard: the character code of an ordinary key, 0x100
// plus the scan code of an extended one (cursor up 0x148, F1 0x13B ...). What
// the command codes mean is the browser's (browser/commands.h); this file
// only pairs numbers.
#pragma once
#include <cstdint>

/// A key: 0x01-0xFF for a character, 0x100 plus the scan code for an extended key.
using KeyCode = uint16_t;

/// The views of the key map.
constexpr int TitleSection = 0;     ///< "[TITLE]", the title list
constexpr int ContentsSection = 1;  ///< "[CONTENTS]", the contents view
/// Pairs a view holds; later pairs are dropped.
constexpr int MaxKeyPairs = 45;

/// One key and the command it gives.
struct KeyPair {
    KeyCode key;      ///< the key
    uint8_t command;  ///< its command code; 0 gives nothing
};

/// The pairs of one view, in file order.
struct KeyView {
    uint8_t count;               ///< pairs in use, 0 to MaxKeyPairs
    KeyPair pairs[MaxKeyPairs];  ///< the pairs; the first for a key wins
};

/// Both views.
struct KeyMap {
    KeyView views[2];  ///< TitleSection and ContentsSection
};

/// The key map of the run.
extern KeyMap TheKeyMap;

/// Reads the key map file named after `programPath`; 0, or -1 with its
/// message when the file cannot be opened.
int16_t ReadKeyMap(const char* programPath);

/// Hexadecimal digits at the start of `text`, in 16-bit arithmetic; stops at
/// the first other byte.
uint16_t ParseHex(const char* text);

/// Adds a pair to a view unless it is full.
void AddKeyPair(int view, KeyCode key, uint8_t command);
