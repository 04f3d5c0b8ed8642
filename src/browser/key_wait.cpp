// The key loop; see key_wait.h.
#include "browser/key_wait.h"

#include "browser/bottom_row.h"
#include "browser/help_page.h"
#include "browser/reload.h"
#include "browser/screen.h"
#include "browser/status_row.h"
#include "browser/texts.h"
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

// The screen at the window's size: a notice while the window is too narrow
// (every key dropped), then a blank screen for the view to be drawn on.
uint8_t LayOutAgain() {
    while (TheScreen.windowColumns < ScreenColumns) {
        ShowNotice(NarrowWindowText);
        while (!LeaveRequested() && !TakeWindowChange()) ReadKey();
        if (LeaveRequested()) return CmdLeave;
    }
    FitViewRows();
    BlankScreen();
    return CmdLayOut;
}

}  // namespace

uint8_t WaitCommand(int view) {
    const KeyView& pairs = TheKeyMap.views[view];
    ShowPostedNotice();
    for (;;) {
        if (LeaveRequested()) return CmdLeave;
        if (TakeWindowChange()) return LayOutAgain();
        // The map file is looked after between keys, never while one waits.
        int due = MapTendingDue();
        if (due == 0) TendMapFile();
        KeyCode key = due < 0 ? ReadKey() : ReadKeyWithin(MapTendingDue());
        if (key == KeyTimedOut) {
            TendMapFile();
            continue;
        }
        // After a leave request the terminal reads no more keys, so the ones
        // still waiting must not be waited out.
        while (!LeaveRequested() && KeyWaiting()) key = ReadKey();
        if (LeaveRequested()) return CmdLeave;
        DismissNotice();
        if (key == 0) continue;  // the window changed: taken at the top
        if (key == PcKey::Escape && !HasLeaveKey(pairs)) return CmdLeave;
        switch (uint8_t command = LookUp(pairs, key)) {
            case 0: break;
            case CmdRedraw: RepaintDisplay(); break;
            case CmdSuspend: SuspendProgram(); break;  // the window change follows
            case CmdHelp:
                ShowHelp(view);
                if (LeaveRequested()) return CmdLeave;
                return LayOutAgain();
            case CmdStatusRow: ToggleStatusRow(); return LayOutAgain();
            default: return command;
        }
    }
}
