// Character sets: which of the locale's sets can show Japanese text.
//
// The display and the messages both convert Shift-JIS into the locale's set
// and fall back to UTF-8 where that set has no Japanese. They must agree on
// which sets have it, or a terminal would get its messages in another set
// than its screen.
#pragma once
#include <cstddef>
#include <cstdint>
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

/// The character set text that leaves quv (a printed entry, a pipe, a saved
/// file, the title list on standard output) is written in for a locale whose
/// set is `set`: that set when it can show Japanese, the CP932 bytes as they
/// are in a Shift-JIS locale, and UTF-8 where the locale has no Japanese, as
/// the screen does.
inline const char* ExportCharset(const char* set) {
    if (!CanShowJapanese(set)) return "UTF-8";
    return strcmp(set, "SHIFT_JIS") == 0 || strcmp(set, "CP932") == 0 ? "CP932" : set;
}

/// Where text that leaves quv goes.
enum class TextSet : uint8_t {
    Locale,  ///< the set of the user's locale (ExportCharset), whatever the screen uses
    Utf8,    ///< UTF-8 whatever the locale (mail)
};

/// A conversion of CP932 text on its way out of quv.
struct TextConverter {
    void* converter;  ///< the iconv descriptor; null when none is open
};

/// Bytes ConvertText may write for `length` bytes of CP932 text.
constexpr size_t ConvertedCapacity(size_t length) { return 3 * length; }

/// Opens the conversion into `set`; false (errno set) when iconv has none.
bool OpenTextConverter(TextConverter& text, TextSet set);
/// Closes the conversion; nothing when none is open.
void CloseTextConverter(TextConverter& text);
/// Converts `length` bytes of CP932 that begin on a character boundary into
/// `out` (room for ConvertedCapacity(length) bytes, not terminated); gives
/// the bytes written. A tab stays; a double-byte character that does not
/// convert becomes a full-width question mark, a single byte that cannot
/// stand where it is (0x80, 0xA0, 0xFD-0xFF, a first byte without its second,
/// a control byte) "?", as on the screen.
size_t ConvertText(TextConverter& text, const char* sjis, size_t length, char* out);

/// Converts the UTF-8 text `utf8` to CP932 into `out` (room for `capacity`
/// bytes, terminator included). Gives the bytes written, or -1 when a
/// character has no CP932 form or the result does not fit; `out` is then empty.
int Utf8ToCp932(const char* utf8, char* out, size_t capacity);
/// The same for `text` in the set text leaves quv in (ExportCharset of the
/// user's locale): a file name to be shown and edited as the screen's text.
int LocaleToCp932(const char* text, char* out, size_t capacity);

/// The file name `name` as the screen can show it, in CP932, into `out` of
/// `capacity` bytes: converted as LocaleToCp932 does, or with every byte that
/// is no ASCII as "?" where that fails; control characters are "?" either
/// way, so no name can move the cursor.
void ShowableName(const char* name, char* out, size_t capacity);
