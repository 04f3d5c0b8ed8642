// The bottom row: a notice until the next key, and the prompt that reads a
// line of text (a search pattern) there.
//
// Both lie over the view's last row for a moment only, so the row's cells are
// kept aside when one appears and put back when it goes: the views never need
// to know. The prompt reads characters in the terminal's set and keeps the
// text in CP932, the logs' own set, so a search compares bytes. The prompt
// reads no keys itself: the browser's loop hands it each keystroke.
#pragma once
#include <cstdint>

#include "platform/terminal.h"
#include "text/search.h"

/// Bytes the prompt's text holds, its end included.
constexpr int PromptCapacity = PatternCapacity + 1;

/// The prompt while it is open.
struct PromptLine {
    bool open;                  ///< keys go to the prompt
    bool answered;              ///< Enter gave `text`: the command may carry on with it
    uint8_t command;            ///< the command that asked, carried out again once answered
    const char* lead;           ///< shown before the text ("/" or "?"), Shift-JIS
    const char* recall;         ///< what Up brings back and an empty answer gives
    char text[PromptCapacity];  ///< the text typed so far, CP932
};

/// The bottom row's state.
struct BottomRow {
    bool covered;                    ///< a notice or the prompt lies over the row
    int row;                         ///< the row covered
    uint8_t cells[RowBytes];         ///< its cells as the view left them
    char posted[ScreenColumns + 1];  ///< the notice for the next wait for a key; empty for none
    PromptLine prompt;               ///< the prompt
};

/// What a keystroke did to the prompt.
enum class PromptEnd : uint8_t {
    Editing,    ///< the prompt stays open
    Answered,   ///< Enter gave a text that is not empty: prompt.text
    Cancelled,  ///< Esc, Ctrl-C, a leave request or a change of the window; or nothing to answer
};

/// The row the notice and the prompt use: the window's last row, where the
/// status row is while it is on.
int BottomRowOf();
/// Forgets any notice, shown or posted, and any prompt: a new run starts clean.
void ResetBottomRow(BottomRow& bottom);

/// Shows `text` (Shift-JIS) on the bottom row at once, until DismissNotice.
void ShowBottomNotice(BottomRow& bottom, const char* text);
/// Posts `text` and `detail` (Shift-JIS) for the bottom row: shown when the
/// view next waits for a key, after it has drawn, and gone after that key.
void PostNotice(BottomRow& bottom, const char* text, const char* detail = "");
/// Beeps and posts `text`: what a command that finds nothing does.
void NothingFound(BottomRow& bottom, const char* text);
/// Shows the posted notice, if any.
void ShowPostedNotice(BottomRow& bottom);
/// Puts back the row a notice covers; nothing when none is shown.
void DismissNotice(BottomRow& bottom);

/// Opens the prompt for `command`: `lead`, then `text` (CP932), which the
/// user may edit or clear (an offered answer; empty for none).
void OpenPrompt(BottomRow& bottom, uint8_t command, const char* lead, const char* recall,
                const char* text = "");
/// One keystroke for the open prompt. Backspace takes back one character,
/// Ctrl-U the whole text, Up brings back the recall text, Esc and Ctrl-C
/// cancel, Enter ends (an empty text gives the recall text, and with no
/// recall text cancels); a key 0 (a leave request, a change of the window)
/// cancels. The row is put back when the prompt closes.
PromptEnd TypeIntoPrompt(BottomRow& bottom, const TypedKey& typed);
/// Closes the prompt without an answer and puts the row back.
void CancelPrompt(BottomRow& bottom);
