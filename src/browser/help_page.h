// The help page: the pairs of a view's key-map section, each key by its name
// and its command in words, made from the loaded key map so that it is true
// for any user's map.
#pragma once
#include <cstdint>

#include "settings/key_map.h"

/// The name of `key` (↓, PgDn, Ctrl-L, j, F1 ...) into `name` of 16 bytes, Shift-JIS.
void NameKey(KeyCode key, char* name);
/// The command `command` of `view` in words, Shift-JIS.
const char* CommandWords(int view, uint8_t command);
/// Pairs the help page shows on one page of a window of `windowRows` rows.
int HelpPairsPerPage(int windowRows);
/// Shows the help page of `view` on the whole window. Pairs beyond one page
/// go on further pages: a key turns to the next one, and the key on the last
/// page closes it. A change of the window's size draws the page again at the
/// new size. The caller lays its view out again afterwards.
void ShowHelp(int view);
