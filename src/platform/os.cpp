// The operating-system services: memory, files, clock and messages.
//
// Plain POSIX and C stdio; the terminal lives in terminal.cpp. Messages are
// converted from CP932 only when standard output is a terminal, so a
// redirected run carries the exact Shift-JIS bytes.
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/memory.h"

// ---- memory ----------------------------------------------------------------

namespace {
uint32_t ParagraphCap = 0;
}

uint8_t* AllocateParagraphs(uint32_t paragraphs) {
    if (paragraphs == 0 || (ParagraphCap != 0 && paragraphs > ParagraphCap)) return nullptr;
    return static_cast<uint8_t*>(calloc(paragraphs, ParagraphBytes));
}

void FreeParagraphs(uint8_t* block) { free(block); }

void LimitParagraphs(uint32_t maxParagraphs) { ParagraphCap = maxParagraphs; }

// ---- files -----------------------------------------------------------------

FILE* OpenFile(const char* path, const char* mode) {
    if (strnlen(path, FileNameSize) >= FileNameSize) return nullptr;
    struct stat status;
    if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) return nullptr;
    return fopen(path, mode);
}

namespace {
ClockTime FromTimeT(time_t seconds) {
    struct tm local;
    localtime_r(&seconds, &local);
    return ClockTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}
}  // namespace

bool FileModifiedTime(const char* path, ClockTime* time) {
    struct stat status;
    if (stat(path, &status) != 0 || S_ISDIR(status.st_mode)) return false;
    *time = FromTimeT(status.st_mtime);
    return true;
}

// ---- clock -----------------------------------------------------------------

namespace {
bool ClockFixed = false;
ClockTime FixedTime;
}  // namespace

ClockTime CurrentTime() { return ClockFixed ? FixedTime : FromTimeT(::time(nullptr)); }

void FixClock(const ClockTime* time) {
    ClockFixed = time != nullptr;
    if (time) FixedTime = *time;
}

// ---- messages --------------------------------------------------------------

namespace {

bool Silenced = false;  // set while a pass runs under the full screen

// The converter for messages, opened on first use; (iconv_t)-1 when standard
// output is no terminal or no conversion is to be had.
iconv_t MessageConverter() {
    static bool opened = false;
    static iconv_t converter = reinterpret_cast<iconv_t>(-1);
    if (!opened) {
        opened = true;
        if (isatty(STDOUT_FILENO)) {
            setlocale(LC_CTYPE, "");
            const char* set = nl_langinfo(CODESET);
            converter = iconv_open(CanShowJapanese(set) ? set : "UTF-8", "CP932");
        }
    }
    return converter;
}

}  // namespace

void SilenceMessages(bool on) { Silenced = on; }

void PutText(const char* sjis) {
    if (Silenced) return;
    iconv_t converter = MessageConverter();
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        fputs(sjis, stdout);
        return;
    }
    char* in = const_cast<char*>(sjis);
    size_t inLeft = strlen(sjis);
    while (inLeft > 0) {
        char buffer[512];
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        fwrite(buffer, 1, static_cast<size_t>(out - buffer), stdout);
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte that does not convert shows as "?" and is passed over.
            fputc('?', stdout);
            ++in;
            --inLeft;
        }
    }
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
}

void PutName(const char* name) {
    if (!Silenced) fputs(name, stdout);
}

void EndLine() {
    if (Silenced) return;
    fputc('\n', stdout);
    fflush(stdout);
}

void PutLine(const char* sjis) {
    PutText(sjis);
    EndLine();
}

void ReportFailure(const char* text) { fprintf(stderr, "quv: %s\n", text); }
