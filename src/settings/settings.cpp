// The settings file reader; see settings.h for the file's shape.
#include "settings/settings.h"

#include <cstring>

#include "frame/file_names.h"
#include "frame/texts.h"
#include "logstore/line_reader.h"
#include "logstore/text.h"
#include "platform/console.h"

Settings TheSettings = [] {
    Settings defaults{};
    defaults.StrictNumbering = 1;
    defaults.PageOverlap = 1;
    return defaults;
}();

namespace {

enum class Form { Word, WholeLine, Number16, Number8 };

/// One positional line: how it is read and where it goes.
struct SettingLine {
    Form form;      ///< how the line becomes a value
    size_t offset;  ///< the field's offset in Settings
    size_t size;    ///< the field's capacity (texts) or width in bytes (numbers)
};

#define TEXT(form, field) {form, offsetof(Settings, field), sizeof(Settings::field)}
#define NUMBER(form, field) {form, offsetof(Settings, field), sizeof(Settings::field)}
const SettingLine Lines[18] = {
    TEXT(Form::Word, MapDirectory),
    NUMBER(Form::Number16, PadNaming),
    TEXT(Form::Word, PadFile),
    TEXT(Form::Word, PadDirectory),
    TEXT(Form::Word, QuotePrefix),
    TEXT(Form::WholeLine, MailClosing),
    TEXT(Form::WholeLine, MessageClosing),
    TEXT(Form::WholeLine, AreaTemplate),
    TEXT(Form::WholeLine, RoomTemplate),
    TEXT(Form::WholeLine, PatioTemplate),
    TEXT(Form::WholeLine, HomePartyTemplate),
    TEXT(Form::WholeLine, MailTemplate),
    TEXT(Form::WholeLine, MessageTemplate),
    TEXT(Form::WholeLine, PatioMessageTemplate),
    TEXT(Form::WholeLine, HomePartyMessageTemplate),
    TEXT(Form::WholeLine, ShortTemplate),
    NUMBER(Form::Number8, StrictNumbering),
    NUMBER(Form::Number16, PageOverlap),
};
#undef TEXT
#undef NUMBER

void StoreLine(const SettingLine& setting, const char* line) {
    char* field = reinterpret_cast<char*>(&TheSettings) + setting.offset;
    int32_t number = 0;
    switch (setting.form) {
        case Form::Word:
            CopyWordBounded(field, setting.size, line);
            break;
        case Form::WholeLine:
            CopyText(field, setting.size, line);
            break;
        case Form::Number16: {
            number = ReadNumber(line);
            int16_t value = static_cast<int16_t>(static_cast<uint16_t>(number));
            memcpy(field, &value, sizeof value);
            break;
        }
        case Form::Number8: {
            number = ReadNumber(line);
            uint8_t value = static_cast<uint8_t>(number);
            memcpy(field, &value, sizeof value);
            break;
        }
    }
}

}  // namespace

void ResetSettings() {
    memset(&TheSettings, 0, sizeof TheSettings);
    TheSettings.StrictNumbering = 1;
    TheSettings.PageOverlap = 1;
}

int16_t ReadSettings(const char* programPath) {
    ResetSettings();
    char name[FileNameSize];
    FILE* file = NameWithExtension(name, programPath, "CFG") == 0 ? OpenFile(name, "rb") : nullptr;
    if (!file) {
        PutLine(SettingsUnreadableText);
        return -1;
    }
    char line[LineBufferSize];
    for (const SettingLine& setting : Lines) {
        if (ReadLine(file, line) > 0) StoreLine(setting, line);
    }
    fclose(file);
    return 0;
}
