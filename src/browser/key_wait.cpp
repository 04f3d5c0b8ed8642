// The key loop; see key_wait.h.
#include "browser/key_wait.h"

#include "browser/bottom_row.h"
#include "platform/terminal.h"
#include "settings/key_map.h"

namespace {

constexpr KeyCode Escape = 0x1B;

// The command of `key` in `view`: the first pair for it, or 0.
uint8_t LookUp(const KeyView& view, KeyCode key) {
    for (int k = 0; k < view.count; ++k)
        if (view.pairs[k].key == key) return view.pairs[k].command;
    return 0;
}

}  // namespace

uint8_t WaitCommand(int view) {
    const KeyView& pairs = TheKeyMap.views[view];
    ShowPostedNotice();
    for (;;) {
        if (LeaveRequested()) return CmdLeave;
        KeyCode key = ReadKey();
        // After a leave request the terminal reads no more keys, so the ones
        // still waiting must not be waited out.
        while (!LeaveRequested() && KeyWaiting()) key = ReadKey();
        if (LeaveRequested()) return CmdLeave;
        DismissNotice();
        if (pairs.count == 0 && key == Escape) return CmdLeave;
        uint8_t command = LookUp(pairs, key);
        if (command != 0) return command;
    }
}
