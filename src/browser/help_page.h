// The help page: the pairs of a view's key-map section, each key by its name
// and its command in words, made from the loaded key map so that it is true
// for any user's map.
#pragma once
#include <cstdint>

#include "browser/session.h"
#include "settings/key_map.h"

/// The name of `key` (↓, PgDn, Ctrl-L, j, F1 ...) into `name` of 16 bytes, Shift-JIS.
void NameKey(KeyCode key, char* name);
/// Pairs the help page shows on one page of a window of `windowRows` rows.
int HelpPairsPerPage(int windowRows);
/// Draws page b.help.page (brought within the pages there are) of the help
/// for the view shown, on the whole window, the status row's place too.
void DrawHelpPage(Browser& b);
/// Turns to the next page and draws it; false when the page shown was the
/// last, which the key closes.
bool TurnHelpPage(Browser& b);
