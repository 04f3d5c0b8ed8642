// The bottom row: a notice until the next key, and the prompt that reads a
// search pattern.
//
// Both lie over the view's last row for a moment only, so the row's cells are
// kept aside when one appears and put back when it goes: the views never need
// to know. The prompt reads characters in the terminal's set and keeps the
// pattern in CP932, the logs' own set, so the search compares bytes.
#pragma once

#include "text/search.h"

/// The row the notice and the prompt use: the window's last row, where the
/// status row is while it is on.
int BottomRow();
/// Forgets any notice, shown or posted: a new browser run starts clean.
void ResetBottomRow();

/// Shows `text` (Shift-JIS) on the bottom row at once, until DismissNotice.
void ShowBottomNotice(const char* text);
/// Posts `text` and `detail` (Shift-JIS) for the bottom row: shown when the
/// view next waits for a key, after it has drawn, and gone after that key.
void PostNotice(const char* text, const char* detail = "");
/// Beeps and posts `text`: what a command that finds nothing does.
void NothingFound(const char* text);
/// Shows the posted notice, if any.
void ShowPostedNotice();
/// Puts back the row a notice covers; nothing when none is shown.
void DismissNotice();

/// Reads a pattern on the bottom row after the prompt character `lead`.
/// Backspace takes back one character, Up brings back `last`, Esc cancels and
/// Enter ends; an empty pattern gives `last`. Gives true with the pattern in
/// `pattern` (PatternCapacity + 1 bytes), false when cancelled or when the
/// result is empty. The row is put back either way.
bool ReadPattern(char lead, const char* last, char* pattern);
