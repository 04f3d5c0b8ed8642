// The key map: which key gives which command, per view.
//
// The browser has no keys of its own. The key map file beside the program
// (its path with the extension "KEY") pairs key codes with one-byte command
// codes in two sections, "[TITLE]" for the title list and "[CONTENTS]" for
// the contents view; a pair line is "KEY=COMMAND" in hexadecimal. Key codes
// are those of the PC keyboard: the character code of an ordinary key, 0x100
// plus the scan code of an extended one (cursor up 0x148, F1 0x13B ...).
#pragma once
#include <cstdint>

/// A key: 0x01-0xFF for a character, 0x100 plus the scan code for an extended key.
using KeyCode = uint16_t;

/// The views of the key map.
constexpr int TitleSection = 0;     ///< "[TITLE]", the title list
constexpr int ContentsSection = 1;  ///< "[CONTENTS]", the contents view
/// Pairs a view holds; later pairs are dropped.
constexpr int MaxKeyPairs = 45;

/// Command codes the browser knows; any other code is ignored by the views.
constexpr uint8_t CmdUp = 1;
constexpr uint8_t CmdDown = 2;
constexpr uint8_t CmdPageUp = 3;
constexpr uint8_t CmdPageDown = 4;
constexpr uint8_t CmdNextEntry = 5;
constexpr uint8_t CmdPrevEntry = 6;
constexpr uint8_t CmdFirst = 0x07;       ///< first entry (list) or first page (contents)
constexpr uint8_t CmdLast = 0x08;        ///< end of the log (list) or last page (contents)
constexpr uint8_t CmdNextUnread = 0x09;  ///< next message not yet read
constexpr uint8_t CmdNextMarked = 0x0A;  ///< next entry with a reply, "!" or "@" mark
constexpr uint8_t CmdPrevMarked = 0x0B;  ///< previous such entry
constexpr uint8_t CmdReplyMark = 17;
constexpr uint8_t CmdBangMark = 18;
constexpr uint8_t CmdAtMark = 19;
constexpr uint8_t CmdClearMarks = 20;
constexpr uint8_t CmdClearWritten = 21;
constexpr uint8_t CmdOpen = 33;
constexpr uint8_t CmdOutline = 34;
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
constexpr uint8_t CmdLeave = 255;

/// One key and the command it gives.
struct KeyPair {
    KeyCode key;      ///< the key
    uint8_t command;  ///< its command code; 0 gives nothing
};

/// The pairs of one view, in file order.
struct KeyView {
    uint8_t count;               ///< pairs in use, 0 to MaxKeyPairs
    KeyPair pairs[MaxKeyPairs];  ///< the pairs; the first for a key wins
};

/// Both views.
struct KeyMap {
    KeyView views[2];  ///< TitleSection and ContentsSection
};

/// The key map of the run.
extern KeyMap TheKeyMap;

/// Reads the key map file named after `programPath`; 0, or -1 with its
/// message when the file cannot be opened.
int16_t ReadKeyMap(const char* programPath);

/// Hexadecimal digits at the start of `text`, in 16-bit arithmetic; stops at
/// the first other byte.
uint16_t ParseHex(const char* text);

/// Adds a pair to a view unless it is full.
void AddKeyPair(int view, KeyCode key, uint8_t command);
