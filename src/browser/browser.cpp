// The browser's one loop; see browser.h.
//
// Every turn reads one input and carries it out: a command of the view shown
// (through the command table, the one place that dispatches codes), a
// keystroke for the prompt or the help page while one is open, a change of
// the window's size, or a leave request. Then the view shown draws what the
// command asked for and the status row and any notice describe it. So a
// resize, a suspend and a leave are handled here once, whatever is open.
//
// A leave request (a signal) is the leave command of the view shown, given
// again at every turn until the run ends: the contents view goes back to the
// list, which ends the run, exactly as if the user had pressed the leave key
// in each. While the window is narrower than the screen a notice stands in
// place of the view and only the leave and suspend keys act; the view is laid
// out again once the window is wide enough.
#include "browser/browser.h"

#include "browser/bottom_row.h"
#include "browser/commands.h"
#include "browser/help_page.h"
#include "browser/jumps.h"
#include "browser/key_wait.h"
#include "browser/screen.h"
#include "browser/shelf_view.h"
#include "browser/texts.h"
#include "browser/title_list.h"
#include "browser/views.h"
#include "platform/terminal.h"

Browser TheBrowser;

namespace {

bool Narrow() { return TheScreen.windowColumns < ScreenColumns; }

void StartRun(Browser& b, LogMap& map, ViewId root, Shelf* logs) {
    b.map = &map;
    b.root = root;
    b.view = root;
    b.list = ListState{};
    b.shelf = ShelfState{};
    b.shelf.logs = logs;
    b.shelf.openLog = -1;
    ResetJumps(b.jumps);
    ResetBottomRow(b.bottom);
    b.help = HelpState{false, 0};
    b.statusRow = false;
    FitViewRows(false);
}

// What the user sees besides the view after a command: the status row and a
// posted notice; or, in a window too narrow, only the notice that says so.
void Describe(Browser& b) {
    if (Narrow()) {
        ShowNotice(NarrowWindowText);
        return;
    }
    if (b.help.open) return;
    Peer(b).status(b);
    ShowPostedNotice(b.bottom);
}

void CloseHelp(Browser& b) {
    b.help.open = false;
    FitViewRows(b.statusRow);
}

Outcome WindowChanged(Browser& b) {
    if (Narrow()) return Outcome::Refused;  // the notice is all there is to draw
    if (b.help.open) {
        DrawHelpPage(b);
        return Outcome::Waiting;
    }
    FitViewRows(b.statusRow);
    BlankScreen();
    return Outcome::LayOut;
}

// Any key turns the help page; the key on the last page closes it.
Outcome HelpInput(Browser& b) {
    uint16_t key = LeaveRequested() ? 0 : ReadKey();
    if (LeaveRequested()) {
        CloseHelp(b);
        return CarryOut(b, CmdLeave);
    }
    if (key == 0) {
        TakeWindowChange();
        return WindowChanged(b);
    }
    if (TurnHelpPage(b)) return Outcome::Waiting;
    CloseHelp(b);
    BlankScreen();
    return Outcome::LayOut;
}

Outcome PromptInput(Browser& b) {
    switch (TypeIntoPrompt(b.bottom, ReadTyped())) {
        case PromptEnd::Editing: return Outcome::Waiting;
        case PromptEnd::Cancelled: return Outcome::Refused;
        case PromptEnd::Answered: break;
    }
    return CarryOut(b, b.bottom.prompt.command);
}

Outcome TakeInput(Browser& b) {
    if (b.bottom.prompt.open) return PromptInput(b);
    if (b.help.open && !Narrow()) return HelpInput(b);
    uint8_t code = WaitCommand(b, Peer(b).section);
    if (code == CmdLayOut) return WindowChanged(b);
    if (Narrow() && !ActsUnseen(code)) return Outcome::Waiting;
    if (b.help.open) CloseHelp(b);  // only a key that acts unseen gets here
    return CarryOut(b, code);
}

int32_t Run(LogMap& map, const BrowsePosition& start, Shelf* logs) {
    Browser& b = TheBrowser;
    StartRun(b, map, start.view, logs);
    Outcome outcome = SwitchTo(b, start);
    for (;;) {
        if (outcome == Outcome::Leave) return Peer(b).position(b).entry;
        if (outcome != Outcome::Waiting) {
            Peer(b).settle(b, outcome);
            Describe(b);
        }
        outcome = TakeInput(b);
    }
}

}  // namespace

int32_t RunBrowser(LogMap& map, const BrowsePosition& start) { return Run(map, start, nullptr); }

void RunShelf(LogMap& map, Shelf& logs) { Run(map, ShelfStart(), &logs); }

int32_t RunTitleList(LogMap& map, int32_t first) {
    bool aboveCount = static_cast<uint32_t>(first) > map.count;
    return RunBrowser(map, ListAt(aboveCount ? static_cast<int32_t>(map.count) : first));
}
