// Keys; see keys.h. The keypad's corner keys (KEY_A1 ...) are the PC's
// numeric keypad with Num Lock off, so they give Home, PgUp, End and PgDn.
#include "platform/keys.h"

#include <curses.h>

namespace {

struct KeyName {
    int curses;   ///< ncursesw's code
    uint16_t pc;  ///< the PC key code
};

using namespace PcKey;

// clang-format off
constexpr KeyName Keys[] = {
    {KEY_UP, CursorUp},     {KEY_DOWN, CursorDown}, {KEY_LEFT, CursorLeft}, {KEY_RIGHT, CursorRight},
    {KEY_PPAGE, PageUp},    {KEY_NPAGE, PageDown},  {KEY_HOME, Home},       {KEY_END, End},
    {KEY_IC, Insert},       {KEY_DC, Delete},       {KEY_A1, Home},         {KEY_A3, PageUp},
    {KEY_C1, End},          {KEY_C3, PageDown},     {KEY_ENTER, Enter},     {'\n', Enter},
    {KEY_BACKSPACE, Backspace}, {0x7F, Backspace},
};
// clang-format on

constexpr int FunctionKeys = 10;

}  // namespace

uint16_t TranslateKey(int cursesKey) {
    for (const KeyName& key : Keys)
        if (key.curses == cursesKey) return key.pc;
    if (cursesKey >= KEY_F(1) && cursesKey <= KEY_F(FunctionKeys))
        return static_cast<uint16_t>(F1 + (cursesKey - KEY_F(1)));
    if (cursesKey > 0 && cursesKey <= 0xFF) return static_cast<uint16_t>(cursesKey);
    return 0;
}
