// The key map file reader; see key_map.h.
#include "settings/key_map.h"

#include <cstring>

#include "platform/paths.h"
#include "settings/texts.h"
#include "text/line_reader.h"
#include "text/text.h"
#include "platform/console.h"

// Loads a key map file into a table of pairs per view. ReadKeyMap empties the table, then hands
// each line to TakeLine, which either switches the current view at a heading or parses a pair and
// appends it with AddKeyPair. The view carries over from line to line, so pairs before any heading
// go to the title view.
KeyMap TheKeyMap;

namespace {

void TakeLine(const char* line, int* view) {
    const char* equals = strchr(line, '=');
    if (!equals) {
        if (line[0] != '[') return;
        if (strcmp(line, "[TITLE]") == 0)
            *view = TitleSection;
        else if (strcmp(line, "[CONTENTS]") == 0)
            *view = ContentsSection;
        return;
    }
    if (!IsHexDigit(static_cast<uint8_t>(line[0]))) return;
    uint8_t command = static_cast<uint8_t>(ParseHex(equals + 1));
    AddKeyPair(*view, ParseHex(line), command);
}

}  // namespace

uint16_t ParseHex(const char* text) {
    static const char Digits[] = "0123456789ABCDEF";
    uint16_t value = 0;
    // The test for zero must come before strchr, which would find the terminator of Digits and
    // take it for a digit worth 16.
    for (const char* p = text; *p != '\0'; ++p) {
        const char* digit = strchr(Digits, UpperAscii(static_cast<uint8_t>(*p)));
        if (!digit) break;
        // Higher digits fall off: "12345" gives 0x2345.
        value = static_cast<uint16_t>(value * 16 + (digit - Digits));
    }
    return value;
}

void AddKeyPair(int view, KeyCode key, uint8_t command) {
    KeyView& pairs = TheKeyMap.views[view];
    if (pairs.count >= MaxKeyPairs) return;
    pairs.pairs[pairs.count++] = KeyPair{key, command};
}

int16_t ReadKeyMap(const char* programPath) {
    memset(&TheKeyMap, 0, sizeof TheKeyMap);
    FILE* file = OpenProgramFile(programPath, "KEY", KeyMapUnreadableText);
    if (!file) return -1;
    int view = TitleSection;
    char line[LineBufferSize];
    while (ReadLine(file, line, LastLine::Take) >= 0) TakeLine(line, &view);
    fclose(file);
    return 0;
}
