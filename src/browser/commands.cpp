// The command table and the handlers every view shares; see commands.h.
//
// The shared handlers act on what the view shown answers (views.h): a mark
// goes on the entry it stands on, a jump remembers where the view is and
// lets it show the target its own way, a search asks it for the next match.
// The screen commands (help, redraw, suspend, the status row) concern the
// screen rather than a view and give the loop a blank screen to lay the view
// out on, or nothing at all.
#include "browser/commands.h"

#include "browser/bottom_row.h"
#include "browser/contents_view.h"
#include "browser/entry_out.h"
#include "browser/help_page.h"
#include "browser/jumps.h"
#include "browser/reply_mark.h"
#include "browser/screen.h"
#include "browser/shelf_view.h"
#include "browser/texts.h"
#include "browser/title_list.h"
#include "browser/views.h"
#include "platform/terminal.h"

namespace {

Outcome ReplyMark(Browser& b) {
    ToggleReplyMark(*b.map, Peer(b).entry(b));
    return Outcome::MarkChanged;
}

Outcome BangMark(Browser& b) {
    ChangeBangMark(*b.map, Peer(b).entry(b), MarkOp::Toggle);
    return Outcome::MarkChanged;
}

Outcome AtMark(Browser& b) {
    ChangeAtMark(*b.map, Peer(b).entry(b), MarkOp::Toggle);
    return Outcome::MarkChanged;
}

Outcome ClearMarks(Browser& b) {
    ClearAllMarks(*b.map);
    return Outcome::MarksCleared;
}

Outcome ClearWritten(Browser& b) {
    ClearAllWritten(*b.map);
    return Outcome::MarksCleared;
}

/// A jump's end: the target shown, where the jump began remembered; or a
/// beep and a notice when there is no target.
Outcome JumpTo(Browser& b, int32_t target) {
    if (target < 0) {
        NothingFound(b.bottom, NotFoundText);
        return Outcome::Refused;
    }
    PushBack(b.jumps, Peer(b).position(b));
    return Peer(b).show(b, target, 0);
}

Outcome NextUnreadJump(Browser& b) { return JumpTo(b, NextUnread(*b.map, Peer(b).entry(b))); }

Outcome NextMarkedJump(Browser& b) { return JumpTo(b, NextMarked(*b.map, Peer(b).entry(b), 1)); }

Outcome PrevMarkedJump(Browser& b) { return JumpTo(b, NextMarked(*b.map, Peer(b).entry(b), -1)); }

Outcome CommentJump(Browser& b) { return JumpTo(b, CommentTarget(*b.map, Peer(b).entry(b))); }

Outcome NextReplyJump(Browser& b) { return JumpTo(b, NextReply(*b.map, Peer(b).entry(b))); }

// A search typed at the prompt becomes the last search and is a jump; a
// search again is no jump and goes the way the last one went, or the other.
Outcome Search(Browser& b, bool forward, bool typed) {
    if (typed) SetSearch(b.jumps, b.bottom.prompt.text, forward);
    if (b.jumps.pattern.length == 0) {
        NothingFound(b.bottom, NoPatternText);
        return Outcome::Refused;
    }
    if (!typed) forward = forward == b.jumps.forward;
    Match match = Peer(b).find(b, forward);
    // Searching again past a log's last match goes on into the shelf's next logs.
    if (match.entry < 0 && !typed && b.shelf.openLog >= 0) return SearchOnShelf(b, forward);
    if (match.entry < 0) {
        NothingFound(b.bottom, NotFoundText);
        return Outcome::Refused;
    }
    if (typed) PushBack(b.jumps, Peer(b).position(b));
    return Peer(b).show(b, match.entry, match.line);
}

Outcome SearchForward(Browser& b) { return Search(b, true, true); }
Outcome SearchBackward(Browser& b) { return Search(b, false, true); }
Outcome SearchAgain(Browser& b) { return Search(b, true, false); }
Outcome SearchReverse(Browser& b) { return Search(b, false, false); }

const char* LastPattern(const Browser& b) { return b.jumps.lastText; }

constexpr CommandPrompt ForwardPrompt = {"/", LastPattern};
constexpr CommandPrompt BackwardPrompt = {"?", LastPattern};

// Back in the view the jump began in, which may be the other one.
Outcome Back(Browser& b) {
    BrowsePosition position;
    if (!PopBack(b.jumps, &position)) {
        NothingFound(b.bottom, BackEmptyText);
        return Outcome::Refused;
    }
    if (position.view == b.view) return Peer(b).restore(b, position);
    return SwitchTo(b, position);
}

Outcome Help(Browser& b) {
    b.help = HelpState{true, 0};
    DrawHelpPage(b);
    return Outcome::Waiting;
}

Outcome Redraw(Browser&) {
    RepaintDisplay();
    return Outcome::Waiting;
}

// The window change that the return brings lays the view out again.
Outcome Suspend(Browser&) {
    SuspendProgram();
    return Outcome::Waiting;
}

Outcome StatusRow(Browser& b) {
    b.statusRow = !b.statusRow;
    FitViewRows(b.statusRow);
    BlankScreen();
    return Outcome::LayOut;
}

// clang-format off
/// Words and handlers per view (the title list, the contents view, the
/// shelf), the prompt, and whether the command acts in a window too narrow.
constexpr Command Table[] = {
    {CmdUp, "CmdUp", {BarUpWords, LineBackWords, BarUpWords}, {ListUp, ContentsUp, ShelfUp}, nullptr},
    {CmdDown, "CmdDown", {BarDownWords, LineOnWords, BarDownWords}, {ListDown, ContentsDown, ShelfDown}, nullptr},
    {CmdPageUp, "CmdPageUp", {PageBackWords, PageBackWords, PageBackWords}, {ListPageUp, ContentsPageUp, ShelfPageUp}, nullptr},
    {CmdPageDown, "CmdPageDown", {PageOnWords, PageOnWords, PageOnWords}, {ListPageDown, ContentsPageDown, ShelfPageDown}, nullptr},
    {CmdNextEntry, "CmdNextEntry", {nullptr, NextEntryWords}, {nullptr, ContentsNextEntry}, nullptr},
    {CmdPrevEntry, "CmdPrevEntry", {nullptr, PrevEntryWords}, {nullptr, ContentsPrevEntry}, nullptr},
    {CmdFirst, "CmdFirst", {FirstEntryWords, FirstPageWords, FirstLogWords}, {ListFirst, ContentsFirst, ShelfFirst}, nullptr},
    {CmdLast, "CmdLast", {LastEntryWords, LastPageWords, LastLogWords}, {ListLast, ContentsLast, ShelfLast}, nullptr},
    {CmdNextUnread, "CmdNextUnread", {NextUnreadWords, NextUnreadWords, NextUnreadLogWords}, {NextUnreadJump, NextUnreadJump, ShelfNextUnread}, nullptr},
    {CmdNextMarked, "CmdNextMarked", {NextMarkedWords, NextMarkedWords}, {NextMarkedJump, NextMarkedJump}, nullptr},
    {CmdPrevMarked, "CmdPrevMarked", {PrevMarkedWords, PrevMarkedWords}, {PrevMarkedJump, PrevMarkedJump}, nullptr},
    {CmdReplyMark, "CmdReplyMark", {ReplyMarkWords, ReplyMarkWords}, {ReplyMark, ReplyMark}, nullptr},
    {CmdBangMark, "CmdBangMark", {BangMarkWords, BangMarkWords}, {BangMark, BangMark}, nullptr},
    {CmdAtMark, "CmdAtMark", {AtMarkWords, AtMarkWords}, {AtMark, AtMark}, nullptr},
    {CmdClearMarks, "CmdClearMarks", {ClearMarksWords, ClearMarksWords}, {ClearMarks, ClearMarks}, nullptr},
    {CmdClearWritten, "CmdClearWritten", {ClearWrittenWords, ClearWrittenWords}, {ClearWritten, ClearWritten}, nullptr},
    {CmdOpen, "CmdOpen", {OpenWords, BackToListWords, OpenLogWords}, {ListOpen, ContentsLeave, ShelfOpen}, nullptr},
    // On the shelf there is no outline to switch: o opens the log, as Enter does.
    {CmdOutline, "CmdOutline", {OutlineWords, nullptr, OpenLogWords}, {ListOutline, nullptr, ShelfOpen}, nullptr},
    {CmdSearchForward, "CmdSearchForward", {SearchForwardWords, SearchForwardWords, SearchLogsForwardWords}, {SearchForward, SearchForward, SearchForward}, &ForwardPrompt},
    {CmdSearchBackward, "CmdSearchBackward", {SearchBackwardWords, SearchBackwardWords, SearchLogsBackwardWords}, {SearchBackward, SearchBackward, SearchBackward}, &BackwardPrompt},
    {CmdSearchAgain, "CmdSearchAgain", {SearchAgainWords, SearchAgainWords, SearchAgainWords}, {SearchAgain, SearchAgain, SearchAgain}, nullptr},
    {CmdSearchReverse, "CmdSearchReverse", {SearchReverseWords, SearchReverseWords, SearchReverseWords}, {SearchReverse, SearchReverse, SearchReverse}, nullptr},
    {CmdFollowComment, "CmdFollowComment", {FollowCommentWords, FollowCommentWords}, {CommentJump, CommentJump}, nullptr},
    {CmdBack, "CmdBack", {BackWords, BackWords}, {Back, Back}, nullptr},
    {CmdReload, "CmdReload", {ReloadWords, ReloadWords}, {ListReload, ContentsReload}, nullptr},
    {CmdNextReply, "CmdNextReply", {NextReplyWords, NextReplyWords}, {NextReplyJump, NextReplyJump}, nullptr},
    {CmdHelp, "CmdHelp", {HelpWords, HelpWords, HelpWords}, {Help, Help, Help}, nullptr},
    {CmdRedraw, "CmdRedraw", {RedrawWords, RedrawWords, RedrawWords}, {Redraw, Redraw, Redraw}, nullptr},
    {CmdSuspend, "CmdSuspend", {SuspendWords, SuspendWords, SuspendWords}, {Suspend, Suspend, Suspend}, nullptr, true},
    {CmdStatusRow, "CmdStatusRow", {StatusRowWords, StatusRowWords, StatusRowWords}, {StatusRow, StatusRow, StatusRow}, nullptr},
    {CmdPipe, "CmdPipe", {PipeWords, PipeWords}, {PipeEntry, PipeEntry}, &PipePrompt},
    {CmdSave, "CmdSave", {SaveWords, SaveWords}, {SaveEntry, SaveEntry}, &SavePrompt},
    {CmdCopy, "CmdCopy", {CopyWords, CopyWords}, {CopyEntry, CopyEntry}, nullptr},
    {CmdLeave, "CmdLeave", {LeaveWords, BackToListWords, LeaveShelfWords}, {ListLeave, ContentsLeave, ShelfLeave}, nullptr, true},
};
// clang-format on

}  // namespace

CommandTable Commands() { return {Table, static_cast<int>(sizeof Table / sizeof Table[0])}; }

const Command* FindCommand(uint8_t code) {
    for (const Command& command : Table)
        if (command.code == code) return &command;
    return nullptr;
}

const char* CommandWords(ViewId view, uint8_t code) {
    const Command* command = FindCommand(code);
    const char* words = command ? command->words[static_cast<int>(view)] : nullptr;
    return words ? words : NothingWords;
}

bool ActsUnseen(uint8_t code) {
    const Command* command = FindCommand(code);
    return command != nullptr && command->unseen;
}

Outcome CarryOut(Browser& b, uint8_t code) {
    const Command* command = FindCommand(code);
    CommandHandler handler = command ? command->carryOut[static_cast<int>(b.view)] : nullptr;
    if (handler == nullptr) return Outcome::Nothing;
    PromptLine& prompt = b.bottom.prompt;
    if (command->prompt != nullptr && !prompt.answered) {
        char offered[PromptCapacity] = "";
        if (command->prompt->offer != nullptr) command->prompt->offer(b, offered);
        OpenPrompt(b.bottom, code, command->prompt->lead, command->prompt->recall(b), offered);
        return Outcome::Waiting;
    }
    Outcome outcome = handler(b);
    prompt.answered = false;
    return outcome;
}
