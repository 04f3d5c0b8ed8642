// The key wait: from the keyboard to a command of the view shown.
//
// The key map decides every key; this is the one place that turns keys into
// commands, so the rules that hold for every view (typed-ahead keys dropped
// but the last, a leave request answered at once, Esc where no key leaves)
// hold everywhere. What the command then does is the command table's. While
// it waits, the map file is looked after every few seconds (reload.h), so
// changed marks reach the disk without a key.
#pragma once
#include <cstdint>

#include "browser/session.h"

/// Waits for a key that is mapped in key map section `section` and gives its
/// command; CmdLayOut when the window changed its size meanwhile. In a
/// section where no key gives CmdLeave, Esc gives it, whatever its pair. Of
/// keys typed ahead only the last counts. When a signal has asked the program
/// to leave, gives CmdLeave at once. A key puts back the bottom row under a
/// notice.
uint8_t WaitCommand(Browser& b, int section);
