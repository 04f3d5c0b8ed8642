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

/// The character set the messages are written in for a locale whose set is
/// `set`, on a terminal or else into a file or a pipe; null where they go as
/// the Shift-JIS bytes they are. A terminal gets a set that shows Japanese
/// (UTF-8 when the locale's cannot); a file or a pipe gets the locale's set
/// when it can hold Japanese and is no Shift-JIS, and the bytes otherwise.
inline const char* MessageCharset(const char* set, bool terminal) {
    if (CanShowJapanese(set))
        return terminal || (strcmp(set, "SHIFT_JIS") != 0 && strcmp(set, "CP932") != 0) ? set
                                                                                        : nullptr;
    return terminal ? "UTF-8" : nullptr;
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
