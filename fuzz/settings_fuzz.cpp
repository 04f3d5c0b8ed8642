// Fuzz target: ReadSettings over arbitrary bytes taken as the settings file.
//
// Beyond the sanitizers it checks what the readers of the settings rely on:
// the file reads (whatever it holds), every text field ends within its
// capacity, and reading the same file again gives the same record, so no
// state of one reading leaks into the next.
#include <cstdint>
#include <cstring>

#include "fuzz_files.h"
#include "settings/settings.h"

using fuzz_files::Check;

namespace {

template <size_t N>
void CheckEnds(const char (&field)[N]) {
    Check(memchr(field, 0, N) != nullptr);
}

void CheckTexts(const Settings& s) {
    CheckEnds(s.MapDirectory);
    CheckEnds(s.PadFile);
    CheckEnds(s.PadDirectory);
    CheckEnds(s.QuotePrefix);
    CheckEnds(s.MailClosing);
    CheckEnds(s.MessageClosing);
    CheckEnds(s.AreaTemplate);
    CheckEnds(s.RoomTemplate);
    CheckEnds(s.PatioTemplate);
    CheckEnds(s.HomePartyTemplate);
    CheckEnds(s.MailTemplate);
    CheckEnds(s.MessageTemplate);
    CheckEnds(s.PatioMessageTemplate);
    CheckEnds(s.HomePartyMessageTemplate);
    CheckEnds(s.ShortTemplate);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_files::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string program = fuzz_files::WriteBesideProgram("CFG", data, size);
    // Garbage in the record beforehand must not survive the reading.
    memset(&TheSettings, 0xA5, sizeof TheSettings);
    Check(ReadSettings(program.c_str()) == 0);
    CheckTexts(TheSettings);
    Settings first;
    memcpy(&first, &TheSettings, sizeof first);
    Check(ReadSettings(program.c_str()) == 0);
    Check(memcmp(&first, &TheSettings, sizeof first) == 0);
    return 0;
}
