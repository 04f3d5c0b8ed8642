// The key map file reader and the command lookup; see key_map.h.
#include "settings/key_map.h"

#include <cstring>

#include "frame/file_names.h"
#include "frame/texts.h"
#include "logstore/line_reader.h"
#include "logstore/text.h"
#include "platform/console.h"
#include "platform/terminal.h"

KeyMap TheKeyMap;

namespace {

constexpr KeyCode Escape = 0x1B;

bool IsHexDigit(uint8_t byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') ||
           (byte >= 'a' && byte <= 'f');
}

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

// The command of `key` in `view`: the first pair for it, or 0.
uint8_t LookUp(const KeyView& view, KeyCode key) {
    for (int k = 0; k < view.count; ++k)
        if (view.pairs[k].key == key) return view.pairs[k].command;
    return 0;
}

}  // namespace

uint16_t ParseHex(const char* text) {
    static const char Digits[] = "0123456789ABCDEF";
    uint16_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const char* digit = strchr(Digits, UpperAscii(static_cast<uint8_t>(*p)));
        if (!digit) break;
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
    char name[FileNameSize];
    FILE* file = NameWithExtension(name, programPath, "KEY") == 0 ? OpenFile(name, "rb") : nullptr;
    if (!file) {
        PutLine(KeyMapUnreadableText);
        return -1;
    }
    int view = TitleSection;
    char line[LineBufferSize];
    while (ReadLine(file, line) >= 0) TakeLine(line, &view);
    fclose(file);
    return 0;
}

uint8_t WaitCommand(int view) {
    const KeyView& pairs = TheKeyMap.views[view];
    for (;;) {
        if (LeaveRequested()) return CmdLeave;
        KeyCode key = ReadKey();
        // After a leave request the terminal reads no more keys, so the ones
        // still waiting must not be waited out.
        while (!LeaveRequested() && KeyWaiting()) key = ReadKey();
        if (LeaveRequested()) return CmdLeave;
        if (pairs.count == 0 && key == Escape) return CmdLeave;
        uint8_t command = LookUp(pairs, key);
        if (command != 0) return command;
    }
}
