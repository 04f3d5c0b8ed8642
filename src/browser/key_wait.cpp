// The key wait; see key_wait.h.
#include "browser/key_wait.h"

#include "browser/bottom_row.h"
#include "browser/commands.h"
#include "browser/reload.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "settings/key_map.h"

namespace {

// The command of `key` in `view`: the first pair for it, or 0.
uint8_t LookUp(const KeyView& view, KeyCode key) {
    for (int k = 0; k < view.count; ++k)
        if (view.pairs[k].key == key) return view.pairs[k].command;
    return 0;
}

// True when some key of `view` gives CmdLeave. Without one, Esc leaves, as
// in a view without pairs: a key map that lost its leave line (a last line
// without a line end, an edit gone wrong) must not trap the user.
bool HasLeaveKey(const KeyView& view) {
    for (int k = 0; k < view.count; ++k)
        if (view.pairs[k].command == CmdLeave && LookUp(view, view.pairs[k].key) == CmdLeave)
            return true;
    return false;
}

}  // namespace

uint8_t WaitCommand(Browser& b, int section) {
    const KeyView& pairs = TheKeyMap.views[section];
    for (;;) {
        if (LeaveRequested()) return CmdLeave;
        if (TakeWindowChange()) return CmdLayOut;
        // The map file is looked after between keys, never while one waits.
        int due = MapTendingDue();
        if (due == 0) TendMapFile(b.bottom);
        KeyCode key = due < 0 ? ReadKey() : ReadKeyWithin(MapTendingDue());
        if (key == KeyTimedOut) {
            TendMapFile(b.bottom);
            continue;
        }
        // After a leave request the terminal reads no more keys, so the ones
        // still waiting must not be waited out.
        while (!LeaveRequested() && KeyWaiting()) key = ReadKey();
        if (LeaveRequested()) return CmdLeave;
        DismissNotice(b.bottom);
        if (key == 0) continue;  // the window changed: taken at the top
        if (key == PcKey::Escape && !HasLeaveKey(pairs)) return CmdLeave;
        if (uint8_t command = LookUp(pairs, key)) return command;
    }
}
