// Keys: what ncursesw reads from the keyboard, as the key map's PC key codes.
//
// The key map names keys as the PC keyboard reported them: an ordinary key by
// its character code, an extended key by 0x100 plus its scan code. ncursesw in
// keypad mode gives its own codes for the function and cursor keys, and more
// than one code where a terminal has several ways to send the same key (Enter,
// Backspace); this table folds them into the PC codes. Codes with no PC key
// (a resize, the mouse) are no keys at all and the reader passes over them.
#pragma once
#include <cstdint>

/// The PC key code for what wgetch gave in keypad mode, or 0 when it is no key.
uint16_t TranslateKey(int cursesKey);
