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

/// The PC key codes of the keys the program names itself; every other key
/// means what the key map says.
namespace PcKey {
constexpr uint16_t CtrlC = 0x03;
constexpr uint16_t Backspace = 0x08;
constexpr uint16_t Tab = 0x09;
constexpr uint16_t CtrlU = 0x15;
constexpr uint16_t Enter = 0x0D;
constexpr uint16_t Escape = 0x1B;
constexpr uint16_t Space = 0x20;
constexpr uint16_t F1 = 0x13B;
constexpr uint16_t F10 = 0x144;
constexpr uint16_t Home = 0x147;
constexpr uint16_t CursorUp = 0x148;
constexpr uint16_t PageUp = 0x149;
constexpr uint16_t CursorLeft = 0x14B;
constexpr uint16_t CursorRight = 0x14D;
constexpr uint16_t End = 0x14F;
constexpr uint16_t CursorDown = 0x150;
constexpr uint16_t PageDown = 0x151;
constexpr uint16_t Insert = 0x152;
constexpr uint16_t Delete = 0x153;
}  // namespace PcKey
