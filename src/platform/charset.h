// Character sets: which of the locale's sets can show Japanese text.
//
// The display and the messages both convert Shift-JIS into the locale's set
// and fall back to UTF-8 where that set has no Japanese. They must agree on
// which sets have it, or a terminal would get its messages in another set
// than its screen.
#pragma once
#include <cstddef>
#include <cstring>

/// True when text in the character set `set` (as nl_langinfo names it) can
/// hold Japanese.
inline bool CanShowJapanese(const char* set) {
    static const char* const sets[] = {"UTF-8", "EUC-JP",       "SHIFT_JIS",
                                       "CP932", "EUC-JISX0213", "SHIFT_JISX0213"};
    for (const char* known : sets)
        if (strcmp(set, known) == 0) return true;
    return false;
}

/// Converts the UTF-8 text `utf8` to CP932 into `out` (room for `capacity`
/// bytes, terminator included). Gives the bytes written, or -1 when a
/// character has no CP932 form or the result does not fit; `out` is then empty.
int Utf8ToCp932(const char* utf8, char* out, size_t capacity);

/// The file name `name` as the screen can show it, in CP932, into `out` of
/// `capacity` bytes: converted from UTF-8, or with every byte that is no
/// printable ASCII as "?" when it is no UTF-8 that CP932 holds; control
/// characters are "?" either way, so no name can move the cursor.
void ShowableName(const char* name, char* out, size_t capacity);
