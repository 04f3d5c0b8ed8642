// The browser's key loop: from the keyboard to the command of the view.
//
// The key map decides every key; this is the one place that reads keys for
// the views, so the rules that hold for every view (typed-ahead keys dropped
// but the last, a leave request answered at once) hold everywhere. The
// commands that concern the screen rather than a view (help, redraw,
// suspend, the status row) and a change of the window's size are carried out
// here too; a view hears of them only as CmdLayOut.
#pragma once
#include <cstdint>

/// Not a key map code (a pair with command 0 gives nothing): the screen was
/// blanked and has TheScreen.rows rows now, and the view must be laid out and
/// drawn again, keeping what is under its bar or on its top row.
constexpr uint8_t CmdLayOut = 0;

/// Waits for a key that is mapped in `view` and gives its command, or
/// CmdLayOut. In a view where no key gives CmdLeave, Esc gives it, whatever
/// its pair. Of keys typed ahead only the last counts.
/// When a signal has asked the program to leave, gives CmdLeave at once.
/// While the window is narrower than the screen, only a notice is shown and
/// every key is dropped.
uint8_t WaitCommand(int view);
