// The settings file reader; see settings.h for the file's shape.
#include "settings/settings.h"

#include <cstring>

#include "platform/paths.h"
#include "settings/texts.h"
#include "text/line_reader.h"
#include "text/text.h"
#include "platform/console.h"

namespace {

// Fills the settings record from a file whose lines are matched by position. ReadSettings puts the
// defaults into TheSettings, then walks the Lines table and reads one file line per entry;
// StoreLine converts it as the entry's form says and writes it at the entry's offset. A file that
// cannot be opened thus leaves the defaults in place.
Settings Defaults() {
    Settings defaults{};
    defaults.StrictNumbering = 1;
    defaults.PageOverlap = 1;
    return defaults;
}

enum class Form { Word, WholeLine, Number16, Number8 };

/// One positional line: how it is read and where it goes.
struct SettingLine {
    Form form;      ///< how the line becomes a value
    size_t offset;  ///< the field's offset in Settings
    size_t size;    ///< the field's capacity (texts) or width in bytes (numbers)
};

#define FIELD(form, field) \
    { form, offsetof(Settings, field), sizeof(Settings::field) }
const SettingLine Lines[18] = {
    FIELD(Form::Word, MapDirectory),
    FIELD(Form::Number16, PadNaming),
    FIELD(Form::Word, PadFile),
    FIELD(Form::Word, PadDirectory),
    FIELD(Form::Word, QuotePrefix),
    FIELD(Form::WholeLine, MailClosing),
    FIELD(Form::WholeLine, MessageClosing),
    FIELD(Form::WholeLine, AreaTemplate),
    FIELD(Form::WholeLine, RoomTemplate),
    FIELD(Form::WholeLine, PatioTemplate),
    FIELD(Form::WholeLine, HomePartyTemplate),
    FIELD(Form::WholeLine, MailTemplate),
    FIELD(Form::WholeLine, MessageTemplate),
    FIELD(Form::WholeLine, PatioMessageTemplate),
    FIELD(Form::WholeLine, HomePartyMessageTemplate),
    FIELD(Form::WholeLine, ShortTemplate),
    FIELD(Form::Number8, StrictNumbering),
    FIELD(Form::Number16, PageOverlap),
};
#undef FIELD

void StoreLine(const SettingLine& setting, const char* line) {
    char* field = reinterpret_cast<char*>(&TheSettings) + setting.offset;
    int32_t number = 0;
    switch (setting.form) {
        case Form::Word: CopyWordBounded(field, setting.size, line); break;
        case Form::WholeLine: CopyText(field, setting.size, line); break;
        case Form::Number16: {
            number = ReadNumber(line);
            // Keeps only the low 16 bits, so 65535 is stored as -1 and 65536 as 0.
            int16_t value = static_cast<int16_t>(static_cast<uint16_t>(number));
            memcpy(field, &value, sizeof value);
            break;
        }
        case Form::Number8: {
            number = ReadNumber(line);
            // Keeps only the low 8 bits: 256 is stored as 0, the same as switching the setting
            // off.
            uint8_t value = static_cast<uint8_t>(number);
            memcpy(field, &value, sizeof value);
            break;
        }
    }
}

}  // namespace

Settings TheSettings = Defaults();

void ResetSettings() { TheSettings = Defaults(); }

int16_t ReadSettings(const char* programPath) {
    ResetSettings();
    FILE* file = OpenProgramFile(programPath, "CFG", SettingsUnreadableText);
    if (!file) return -1;
    char line[LineBufferSize];
    for (const SettingLine& setting : Lines) {
        // The read happens for an empty line too, so that line uses up its entry and the default
        // stays. A line holding "0" is not empty and replaces the default.
        if (ReadLine(file, line, LastLine::Take) > 0) StoreLine(setting, line);
    }
    fclose(file);
    return 0;
}
