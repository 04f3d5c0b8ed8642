// The fake terminal the unit tests link in place of the real one: a scripted
// keyboard and a recorded display.
//
// The display is a second image that PushCells copies cells into, so a test
// can tell what a person would see from what is merely in the screen image; every
// push and every line operation is recorded in order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal.h"

/// One operation on the display, in the order it happened.
struct DisplayEvent {
    enum Kind {
        Push,
        DeleteTop,
        InsertTop,
        Clear,
        Repaint,
        Suspend,
        Notice,
        KeyPrompt
    } kind;     ///< what happened
    int row;    ///< Push: the row pushed
    int count;  ///< Push: cells pushed
};

/// What the display showed when a key was waited for.
struct SeenScreen {
    std::vector<std::string> rows;  ///< each row's text up to its last non-blank cell
    int bar;                        ///< the row drawn in reverse video at its end, -1 for none
};

/// The fake's state; FakeReset puts it back to a fresh 80x25 terminal.
struct FakeTerminal {
    std::vector<uint16_t> keys;      ///< keys still to be read, first first (0: a resize)
    std::vector<std::string> typed;  ///< per key: the UTF-8 character it types, or empty
    std::vector<size_t> arrivals;    ///< per key: display events after which it is waiting
    size_t nextKey = 0;              ///< index of the next key in `keys`
    bool typedAhead = false;         ///< KeyWaiting reports the script's next key
    bool leaveRequested = false;     ///< what LeaveRequested reports
    size_t leaveAtKey = SIZE_MAX;    ///< a signal asks to leave when the script reaches this key
    int readsAfterLeave = 0;         ///< ReadKey calls since the leave request
    uint8_t display[MaxScreenRows * RowBytes];  ///< what the display shows
    std::vector<DisplayEvent> events;           ///< every display operation
    bool fullScreen = false;                    ///< between EnterFullScreen and LeaveFullScreen
    bool cursorHidden = false;                  ///< between HideCursor and RestoreCursor
    int beeps = 0;                              ///< Beep calls
    bool signalsHeld = false;                   ///< between EnterFullScreen and ReleaseLeaveSignals
    std::vector<std::pair<int, int>>
        sizes;                   ///< per key: the window's rows and columns for a resize
    bool windowChanged = false;  ///< what TakeWindowChange reports next
    std::string notice;          ///< the text of the last notice shown
    std::string keyPrompt;       ///< the text of the last WaitForKeyPress, Shift-JIS
    std::string clipboard;       ///< the base64 of the last copy to the clipboard
    int clipboardCopies = 0;     ///< copies to the clipboard ended
    std::vector<SeenScreen>
        seen;  ///< the display at each wait for a key, the last when keys ran out
};

extern FakeTerminal Fake;

/// A fresh terminal of `rows` rows with no keys scripted.
void FakeReset(int rows = 25);
/// Scripts keys to be read in order; when they run out ReadKey asks to leave.
/// KeyTimedOut stands for a wait that ran out of time (ReadKeyWithin), and is
/// passed over by ReadKey.
void FakeKeys(std::initializer_list<uint16_t> keys);
/// Scripts a change of the window's size to `rows` by `columns`, read in turn
/// like a key.
void FakeResize(int rows, int columns = 80);
/// Scripts the characters of the UTF-8 text `utf8`, one keystroke each, as a
/// prompt reads them.
void FakeType(const std::string& utf8);
/// Scripts a key that counts as typed ahead (KeyWaiting sees it) once the
/// display has recorded `afterEvents` events in all: a key pressed while the
/// program is busy drawing.
void FakeKeyArriving(uint16_t key, size_t afterEvents);
/// The text of the screen image row `row` (character bytes only).
std::string FakeImageRow(int row);
/// Display text of `row` up to its last non-blank cell.
std::string FakeShownText(int row);
/// The text a person would see on display row `row` (character bytes only).
std::string FakeDisplayRow(int row);
/// The attribute of a display cell.
uint8_t FakeDisplayAttr(int row, int column);
/// Cells pushed since the events were last cleared.
long FakePushedCells();
