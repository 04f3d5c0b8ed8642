// The bottom row; see bottom_row.h.
#include "browser/bottom_row.h"

#include <cstdio>
#include <cstring>

#include "browser/screen.h"
#include "platform/charset.h"
#include "platform/keys.h"
#include "text/sjis.h"

namespace {

using namespace PcKey;

/// The row under a notice or the prompt, as the view drew it.
struct CoveredRow {
    bool covered;             ///< a notice or the prompt lies over the row
    int row;                  ///< the row covered
    uint8_t cells[RowBytes];  ///< its cells as the view left them
};

CoveredRow Covered;

/// The notice posted for the next wait for a key; empty for none.
char Posted[ScreenColumns + 1];

void Cover(const char* text) {
    int row = BottomRow();
    if (row < 0) return;
    if (!Covered.covered) {
        Covered.row = row;
        memcpy(Covered.cells, TheScreen.image + row * RowBytes, RowBytes);
        Covered.covered = true;
    }
    ShowBottomRow(text);
}

// The start of the last character of the Shift-JIS text `text` (`length` bytes).
size_t LastCharacterStart(const char* text, size_t length) {
    size_t start = 0;
    for (size_t i = 0; i < length;
         i += LeadByte(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1)
        start = i;
    return start;
}

void ShowPrompt(char lead, const char* pattern) {
    char row[PatternCapacity + 2];
    row[0] = lead;
    strcpy(row + 1, pattern);
    Cover(row);
}

// Adds a typed character, converted to CP932, when it fits; false when it does not.
bool AddTyped(char* pattern, const char* utf8) {
    char converted[8];
    int bytes = Utf8ToCp932(utf8, converted, sizeof converted);
    size_t length = strlen(pattern);
    if (bytes <= 0 || length + static_cast<size_t>(bytes) > PatternCapacity - 1) return false;
    memcpy(pattern + length, converted, static_cast<size_t>(bytes) + 1);
    return true;
}

}  // namespace

int BottomRow() { return TheScreen.windowRows - 1; }

void ResetBottomRow() {
    Covered.covered = false;
    Posted[0] = '\0';
}

void ShowBottomNotice(const char* text) { Cover(text); }

void PostNotice(const char* text, const char* detail) {
    snprintf(Posted, sizeof Posted, "%s%s", text, detail);
}

void NothingFound(const char* text) {
    Beep();
    PostNotice(text);
}

void ShowPostedNotice() {
    if (Posted[0] == '\0') return;
    Cover(Posted);
    Posted[0] = '\0';
}

void DismissNotice() {
    if (!Covered.covered) return;
    Covered.covered = false;
    // A window that changed meanwhile is laid out anew anyway.
    if (Covered.row != BottomRow()) return;
    RestoreBottomRow(Covered.cells);
}

bool ReadPattern(char lead, const char* last, char* pattern) {
    pattern[0] = '\0';
    bool entered = false;
    for (;;) {
        ShowPrompt(lead, pattern);
        TypedKey typed = ReadTyped();
        if (typed.text[0] != '\0') {
            if (!AddTyped(pattern, typed.text)) Beep();
        } else if (typed.key == Enter) {
            entered = true;
            break;
        } else if (typed.key == 0 || typed.key == Escape || typed.key == CtrlC) {
            break;
        } else if (typed.key == Backspace) {
            pattern[LastCharacterStart(pattern, strlen(pattern))] = '\0';
        } else if (typed.key == CursorUp) {
            snprintf(pattern, PatternCapacity, "%s", last);
        }
    }
    DismissNotice();
    if (!entered)
        pattern[0] = '\0';
    else if (pattern[0] == '\0')
        snprintf(pattern, PatternCapacity, "%s", last);
    return pattern[0] != '\0';
}
