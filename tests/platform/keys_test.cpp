// Keys from ncursesw as the key map's PC key codes.
#include "platform/keys.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace {

// Checks TranslateKey against one table of curses codes. An expected 0 means the key has no PC
// code, as for KEY_F(11), KEY_RESIZE and ERR. Several curses codes may share one PC code: '\n',
// '\r' and KEY_ENTER must each give 0x0D.
TEST(TranslateKey, GivesThePcCodeOfEveryKeyAndNothingForTheRest) {
    struct Case {
        int curses;
        uint16_t pc;
    };
    // Bytes above 0x7F, here 0x81 and 0xFF, must come back unchanged, not sign-extended.
    const Case cases[] = {
        {KEY_UP, 0x148},    {KEY_DOWN, 0x150},  {KEY_LEFT, 0x14B},
        {KEY_RIGHT, 0x14D}, {KEY_PPAGE, 0x149}, {KEY_NPAGE, 0x151},
        {KEY_HOME, 0x147},  {KEY_END, 0x14F},   {KEY_IC, 0x152},
        {KEY_DC, 0x153},    {KEY_F(1), 0x13B},  {KEY_F(2), 0x13C},
        {KEY_F(10), 0x144}, {KEY_F(11), 0},     {KEY_F(0), 0},
        {KEY_A1, 0x147},    {KEY_C3, 0x151},    {KEY_ENTER, 0x0D},
        {'\n', 0x0D},       {'\r', 0x0D},       {KEY_BACKSPACE, 0x08},
        {0x7F, 0x08},       {0x08, 0x08},       {0x1B, 0x1B},
        {0x03, 0x03},       {' ', 0x20},        {'a', 'a'},
        {0x81, 0x81},       {0xFF, 0xFF},       {0, 0},
        {KEY_RESIZE, 0},    {KEY_MOUSE, 0},     {ERR, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateKey(c.curses), c.pc) << "curses key " << c.curses;
}

}  // namespace
