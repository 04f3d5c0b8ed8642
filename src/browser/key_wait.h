// The browser's key loop: from the keyboard to the command of the view.
//
// The key map decides every key; this is the one place that reads keys for
// the views, so the rules that hold for every view (typed-ahead keys dropped
// but the last, a leave request answered at once) hold everywhere.
#pragma once
#include <cstdint>

/// Waits for a key that is mapped in `view` and gives its command, never 0.
/// In a view where no key gives CmdLeave, Esc gives it, whatever its pair. Of keys typed ahead only the last counts. When
/// a signal has asked the program to leave, gives CmdLeave at once.
uint8_t WaitCommand(int view);
