// Keys; see keys.h. The keypad's corner keys (KEY_A1 ...) are the PC's
// numeric keypad with Num Lock off, so they give Home, PgUp, End and PgDn.
#include "platform/keys.h"

#include <curses.h>

namespace {

struct KeyName {
    int curses;   ///< ncursesw's code
    uint16_t pc;  ///< the PC key code
};

constexpr uint16_t Enter = 0x0D;
constexpr uint16_t Backspace = 0x08;

// clang-format off
constexpr KeyName Keys[] = {
    {KEY_UP, 0x148},    {KEY_DOWN, 0x150},  {KEY_LEFT, 0x14B},  {KEY_RIGHT, 0x14D},
    {KEY_PPAGE, 0x149}, {KEY_NPAGE, 0x151}, {KEY_HOME, 0x147},  {KEY_END, 0x14F},
    {KEY_IC, 0x152},    {KEY_DC, 0x153},    {KEY_A1, 0x147},    {KEY_A3, 0x149},
    {KEY_C1, 0x14F},    {KEY_C3, 0x151},    {KEY_ENTER, Enter}, {'\n', Enter},
    {KEY_BACKSPACE, Backspace}, {0x7F, Backspace},
};
// clang-format on

constexpr int FunctionKeys = 10;
constexpr uint16_t F1 = 0x13B;

}  // namespace

uint16_t TranslateKey(int cursesKey) {
    for (const KeyName& key : Keys)
        if (key.curses == cursesKey) return key.pc;
    if (cursesKey >= KEY_F(1) && cursesKey <= KEY_F(FunctionKeys))
        return static_cast<uint16_t>(F1 + (cursesKey - KEY_F(1)));
    if (cursesKey > 0 && cursesKey <= 0xFF) return static_cast<uint16_t>(cursesKey);
    return 0;
}
