// The commands: one table row per command code, saying what the command is
// called in each view (the help page's words) and what carries it out there.
//
// The key map gives every key a code; this table is the only place that
// gives a code a meaning, and CarryOut the only place that dispatches on
// one. A command that means the same in every view has one handler, which
// asks the view shown for what differs (the entry it stands on, how it shows
// a jump's target; see views.h); the others have one handler per view. A
// command that needs a line of text first names a prompt: the loop opens it
// on the bottom row and carries the command out once the text is entered.
//
// Adding a command: its code below, a row in the table (commands.cpp) with
// its words (texts in tools/make_texts.py) and handlers, a pair in the
// shipped key map (tools/data_files.py, then tools/make_data.py), a line in
// the tables of codes of doc/reference.md and doc/quv.1, and its key in the
// README's table of keys. tests/browser/commands_test.cpp checks both tables
// of codes against this one and the README against the shipped key map.
#pragma once
#include <cstdint>

#include "browser/session.h"

/// Command codes of the key map; any other code does nothing.
constexpr uint8_t CmdUp = 0x01;
constexpr uint8_t CmdDown = 0x02;
constexpr uint8_t CmdPageUp = 0x03;
constexpr uint8_t CmdPageDown = 0x04;
constexpr uint8_t CmdNextEntry = 0x05;
constexpr uint8_t CmdPrevEntry = 0x06;
constexpr uint8_t CmdFirst = 0x07;       ///< first entry (list) or first page (contents)
constexpr uint8_t CmdLast = 0x08;        ///< end of the log (list) or last page (contents)
constexpr uint8_t CmdNextUnread = 0x09;  ///< next message not yet read
constexpr uint8_t CmdNextMarked = 0x0A;  ///< next entry with a reply, "!" or "@" mark
constexpr uint8_t CmdPrevMarked = 0x0B;  ///< previous such entry
constexpr uint8_t CmdReplyMark = 0x11;
constexpr uint8_t CmdBangMark = 0x12;
constexpr uint8_t CmdAtMark = 0x13;
constexpr uint8_t CmdClearMarks = 0x14;
constexpr uint8_t CmdClearWritten = 0x15;
constexpr uint8_t CmdOpen = 0x21;
constexpr uint8_t CmdOutline = 0x22;
constexpr uint8_t CmdSearchForward = 0x23;   ///< prompt for a pattern, search towards the end
constexpr uint8_t CmdSearchBackward = 0x24;  ///< prompt for a pattern, search towards the start
constexpr uint8_t CmdSearchAgain = 0x25;     ///< the last search again, same direction
constexpr uint8_t CmdSearchReverse = 0x26;   ///< the last search again, other direction
constexpr uint8_t CmdFollowComment = 0x27;   ///< the message a comment answers
constexpr uint8_t CmdBack = 0x28;            ///< back to where the last jump started
constexpr uint8_t CmdReload = 0x29;          ///< analyse what the log gained
constexpr uint8_t CmdNextReply = 0x2A;       ///< the next message that comments on this one
constexpr uint8_t CmdHelp = 0x30;            ///< the key map of the view, in words
constexpr uint8_t CmdRedraw = 0x31;          ///< the whole screen drawn again
constexpr uint8_t CmdSuspend = 0x32;         ///< stop until the shell's fg
constexpr uint8_t CmdStatusRow = 0x33;       ///< the status row on or off
constexpr uint8_t CmdPipe = 0x34;            ///< the entry to a command's standard input
constexpr uint8_t CmdSave = 0x35;            ///< the entry appended to a file
constexpr uint8_t CmdCopy = 0x36;            ///< the entry to the terminal's clipboard
constexpr uint8_t CmdLeave = 0xFF;           ///< leave the view: the title list ends the run

/// Not a key map code (a pair with command 0 gives nothing): what the key
/// wait gives when the window changed its size.
constexpr uint8_t CmdLayOut = 0;

/// What carries a command out in one view.
using CommandHandler = Outcome (*)(Browser&);

/// The prompt a command reads its text with.
struct CommandPrompt {
    const char* lead;                         ///< shown before the text, Shift-JIS
    const char* (*recall)(const Browser& b);  ///< what Up brings back and an empty text gives
    /// Fills `text` (PromptCapacity bytes, CP932) with the answer the prompt
    /// opens with; null for an empty one.
    void (*offer)(const Browser& b, char* text) = nullptr;
};

/// One command.
struct Command {
    uint8_t code;                        ///< its code in the key map
    const char* name;                    ///< its name in the code (CmdUp ...)
    const char* words[ViewCount];        ///< what it does in each view, Shift-JIS; null: nothing
    CommandHandler carryOut[ViewCount];  ///< what carries it out in each view; null: nothing
    const CommandPrompt* prompt;         ///< the prompt it reads its text with; null for none
    bool unseen = false;  ///< it acts while the window is too narrow to show the view
};

/// The rows of the table, in code order.
struct CommandTable {
    const Command* rows;  ///< the rows
    int count;            ///< how many
};

/// The table of commands.
CommandTable Commands();
/// The row of `code`; null for a code that is no command.
const Command* FindCommand(uint8_t code);
/// What `code` does in `view`, in words (Shift-JIS): "何もしない" where nothing.
const char* CommandWords(ViewId view, uint8_t code);
/// True when `code` acts while the window is too narrow to show the view:
/// the user can always leave and suspend, whatever they can see.
bool ActsUnseen(uint8_t code);

/// Carries out `code` in the view shown. A command that reads a text opens
/// its prompt first and is carried out once the prompt is answered.
Outcome CarryOut(Browser& b, uint8_t code);
