// The terminal: the screen image, the display it is pushed to, and the keyboard.
//
// This is the seam between the browser and the real terminal. The browser
// writes cells into the screen image (80 cells a row, character byte then
// attribute byte) and asks for exactly the cells that changed to be pushed;
// the one-row scrolls move the display and the image together. terminal.cpp
// implements it over ncursesw; the unit tests link a scripted, recording fake
// in its place.
#pragma once
#include <cstddef>
#include <cstdint>

/// Columns of a row; only the first 80 of a wider terminal are used.
constexpr int ScreenColumns = 80;
/// Rows the screen tables have room for.
constexpr int MaxScreenRows = 256;
/// Bytes of one row of the screen image: character byte and attribute byte per cell.
constexpr int RowBytes = ScreenColumns * 2;

/// The screen: its image and the window it is shown in. How many of the
/// window's rows the views use, and how much of each row the display may
/// still show differently from the image, are the browser's to keep.
struct Screen {
    uint8_t image[MaxScreenRows * RowBytes];  ///< the image; row r starts at byte r * RowBytes
    int16_t windowRows;                       ///< the window's rows, 1 to MaxScreenRows
    int16_t
        windowColumns;  ///< the window's columns; below ScreenColumns nothing but a notice is shown
    bool ambiguousWide;  ///< the terminal draws ambiguous-width characters two cells wide
};

/// The screen of the run.
extern Screen TheScreen;

/// Checks that there is a terminal at least 80 columns wide that can address
/// its cursor and takes its size. On failure prints one "quv: " line on
/// standard error and gives -1.
int OpenTerminal();
/// Enters full-screen mode: alternate screen, raw keypad input, no echo.
/// From the first call on, SIGINT, SIGTERM and SIGHUP only ask to leave
/// (LeaveRequested), until ReleaseLeaveSignals. False, after a "quv: " line,
/// when the terminal cannot be set up: a leave is then requested at once.
bool EnterFullScreen();
/// Leaves full-screen mode; the user's normal screen comes back. Safe to call
/// when not in full-screen mode. The signals stay held.
void LeaveFullScreen();
/// Gives SIGINT, SIGTERM and SIGHUP back the handling they had before the
/// first EnterFullScreen: called once the work they must not cut short (the
/// drafts and the map file) is done. Safe to call when they are not held.
void ReleaseLeaveSignals();
/// Blanks the whole screen (and the image while in full-screen mode).
void ClearScreen();
/// Makes the display show cells 0 to count - 1 of `row` as the image holds them.
void PushCells(int row, int count);
/// Deletes the top row of the first `rows` rows: they move up, the last of
/// them becomes blank, in the display and in the image alike; rows below stay.
void DeleteTopLine(int rows);
/// Inserts a blank top row into the first `rows` rows: they move down, the
/// last of them is lost.
void InsertTopLine(int rows);
/// Hides the text cursor.
void HideCursor();
/// Restores the normal cursor.
void RestoreCursor();
/// Sounds the terminal's bell (or flashes it): a command that had nothing to do.
void Beep();
/// Draws the whole display again from the screen image, whatever it shows now.
void RepaintDisplay();
/// Leaves full-screen mode, stops the program as the shell's suspend key
/// would, and comes back to full-screen mode when the shell resumes it. The
/// window may have changed meanwhile, so a window change is reported after.
/// The suspend hook runs first.
void SuspendProgram();
/// Sets what runs before every suspend (the suspend key, or a SIGTSTP from
/// elsewhere that the key reader takes): a stopped program may never be
/// resumed, so what must not be lost is saved there. Null for nothing.
void SetSuspendHook(void (*beforeStop)());
/// Blanks the window and shows `sjis` centred on its middle row, cut to its
/// width (for a window too narrow for the screen).
void ShowNotice(const char* sjis);

/// Waits for one key and gives its PC key code (ordinary keys 0x01-0xFF,
/// extended keys 0x100 plus the scan code). Gives 0 when a leave was
/// requested by a signal, or the window changed its size, while waiting.
uint16_t ReadKey();
/// What ReadKeyWithin gives when its time ran out; no key has this code.
constexpr uint16_t KeyTimedOut = 0xFFFF;
/// As ReadKey, but gives KeyTimedOut once `milliseconds` passed without a key.
uint16_t ReadKeyWithin(int milliseconds);
/// True when a key is waiting (never blocks).
bool KeyWaiting();
/// True once SIGINT, SIGTERM or SIGHUP asked the program to leave the browser.
bool LeaveRequested();
/// True once after the window changed its size (windowRows and windowColumns
/// hold the new size) or came back from a suspend; the change is taken.
bool TakeWindowChange();
/// Brings the display up to date now, not only before the next key is read:
/// for a notice that must stand while the program works.
void FlushDisplay();

/// Out of full-screen mode, after a command the user ran: writes `sjis` on
/// its own line of the user's normal screen and waits for one key, read raw
/// and not echoed (an escape sequence counts as one key). Gives at once when
/// a leave was requested by a signal, or the terminal has gone.
void WaitForKeyPress(const char* sjis);

/// Begins a copy into the terminal's clipboard: the OSC 52 sequence, written
/// straight to the terminal past the screen library. A terminal that knows
/// no such sequence ignores it.
void BeginClipboardCopy();
/// The text of the copy, base64 (any number of pieces, any length).
void AddToClipboardCopy(const char* base64, size_t length);
/// Ends the sequence.
void EndClipboardCopy();

/// One keystroke of a text prompt: a character typed, or a key that is none.
struct TypedKey {
    uint16_t key;  ///< PC key code of a key that types nothing (Enter, Esc, Backspace, cursor
                   ///< keys, control keys); 0 when `text` holds a character
    char text[8];  ///< the character typed, in UTF-8, zero-terminated; empty for a key
};
/// Waits for one keystroke of a prompt. Printable characters come as text,
/// everything else as its PC key code; key 0 when a leave was requested or
/// the window changed its size.
TypedKey ReadTyped();
