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

void Cover(BottomRow& bottom, const char* text) {
    int row = BottomRowOf();
    if (row < 0) return;
    // Only the first cover saves the cells: the prompt is drawn again while it is edited, and
    // saving then would keep its own text as the view's row.
    if (!bottom.covered) {
        bottom.row = row;
        memcpy(bottom.cells, TheScreen.image + row * RowBytes, RowBytes);
        bottom.covered = true;
    }
    ShowBottomRow(text);
}

// The start of the last character of the Shift-JIS text `text` (`length` bytes).
size_t LastCharacterStart(const char* text, size_t length) {
    // Walks from the front because a Shift-JIS trail byte can have the value of a lead byte, so a
    // look back from the end could split a character. For the bytes 41 82 A0 the start goes 0,
    // then 1; an empty text gives 0.
    size_t start = 0;
    for (size_t i = 0; i < length;
         i += LeadByte(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1)
        start = i;
    return start;
}

// The lead and the text; when they do not fit the row, the end of the text
// that does, so the user always sees what is being typed.
void ShowPrompt(BottomRow& bottom) {
    char row[ScreenColumns + PromptCapacity];
    snprintf(row, sizeof row, "%s%s", bottom.prompt.lead, bottom.prompt.text);
    // Whole characters go from the front until at most ScreenColumns bytes remain, so dropping a
    // two-byte character can leave the row one byte short.
    size_t start = 0;
    for (size_t length = strlen(row); length - start > ScreenColumns;)
        start += LeadByte(static_cast<uint8_t>(row[start])) && row[start + 1] != '\0' ? 2 : 1;
    Cover(bottom, row + start);
}

// Adds a typed character, converted to CP932, when it fits; false when it does not.
bool AddTyped(char* text, const char* utf8) {
    char converted[8];
    int bytes = Utf8ToCp932(utf8, converted, sizeof converted);
    size_t length = strlen(text);
    // At most PromptCapacity - 2 bytes of text, the same limit the snprintf calls on the prompt's
    // text keep.
    if (bytes <= 0 || length + static_cast<size_t>(bytes) > PromptCapacity - 2) return false;
    memcpy(text + length, converted, static_cast<size_t>(bytes) + 1);
    return true;
}

PromptEnd ClosePrompt(BottomRow& bottom, bool entered) {
    PromptLine& prompt = bottom.prompt;
    prompt.open = false;
    DismissNotice(bottom);
    if (entered && prompt.text[0] == '\0')
        snprintf(prompt.text, PromptCapacity - 1, "%s", prompt.recall);
    else if (!entered)
        prompt.text[0] = '\0';
    // A text left here, typed or recalled, lets CarryOut run the command's handler instead of
    // opening the prompt again; CarryOut clears the flag afterwards.
    prompt.answered = prompt.text[0] != '\0';
    return prompt.answered ? PromptEnd::Answered : PromptEnd::Cancelled;
}

}  // namespace

int BottomRowOf() { return TheScreen.windowRows - 1; }

void ResetBottomRow(BottomRow& bottom) { memset(&bottom, 0, sizeof bottom); }

void ShowBottomNotice(BottomRow& bottom, const char* text) { Cover(bottom, text); }

void PostNotice(BottomRow& bottom, const char* text, const char* detail) {
    snprintf(bottom.posted, sizeof bottom.posted, "%s%s", text, detail);
}

void NothingFound(BottomRow& bottom, const char* text) {
    Beep();
    PostNotice(bottom, text);
}

void ShowPostedNotice(BottomRow& bottom) {
    if (bottom.posted[0] == '\0') return;
    Cover(bottom, bottom.posted);
    bottom.posted[0] = '\0';
}

void DismissNotice(BottomRow& bottom) {
    if (!bottom.covered) return;
    // Cleared before the row check, so cells saved for another window height are dropped and the
    // next Cover saves fresh ones.
    bottom.covered = false;
    // A window that changed meanwhile is laid out anew anyway.
    if (bottom.row != BottomRowOf()) return;
    RestoreBottomRow(bottom.cells);
}

void OpenPrompt(BottomRow& bottom, uint8_t command, const char* lead, const char* recall,
                const char* text) {
    // The lead and recall are kept as pointers, so both strings must outlive the open prompt; the
    // text is copied.
    bottom.prompt = PromptLine{true, false, command, lead, recall, ""};
    snprintf(bottom.prompt.text, PromptCapacity - 1, "%s", text);
    ShowPrompt(bottom);
}

PromptEnd TypeIntoPrompt(BottomRow& bottom, const TypedKey& typed) {
    char* text = bottom.prompt.text;
    if (typed.text[0] != '\0') {
        if (!AddTyped(text, typed.text)) Beep();
    } else if (typed.key == Enter) {
        return ClosePrompt(bottom, true);
    } else if (typed.key == 0 || typed.key == Escape || typed.key == CtrlC) {
        return ClosePrompt(bottom, false);
    } else if (typed.key == Backspace) {
        // On an empty text the start is 0 and nothing changes.
        text[LastCharacterStart(text, strlen(text))] = '\0';
    } else if (typed.key == CtrlU) {
        text[0] = '\0';
    } else if (typed.key == CursorUp) {
        snprintf(text, PromptCapacity - 1, "%s", bottom.prompt.recall);
    }
    ShowPrompt(bottom);
    return PromptEnd::Editing;
}

void CancelPrompt(BottomRow& bottom) {
    // Without the check a plain notice would be dismissed and an answer not yet used would be
    // lost.
    if (bottom.prompt.open) ClosePrompt(bottom, false);
}
