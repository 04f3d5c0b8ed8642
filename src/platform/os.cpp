// The operating-system services: memory, files, clock and messages.
//
// Plain POSIX and C stdio, and Linux's mremap for growing the arena; the
// terminal lives in terminal.cpp. Messages are converted from CP932 only when
// standard output is a terminal, so a redirected run carries the exact
// Shift-JIS bytes.
#include <iconv.h>
#include <langinfo.h>
#include <sys/mman.h>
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

/// Bytes moved between two returns of pages to the system while a block grows.
constexpr size_t MoveSlice = 1 << 20;

size_t BytesOf(uint32_t paragraphs) { return static_cast<size_t>(paragraphs) * ParagraphBytes; }

bool Granted(uint64_t paragraphs) {
    return paragraphs != 0 && paragraphs <= UINT32_MAX &&
           (ParagraphCap == 0 || paragraphs <= ParagraphCap);
}

// Copies `bytes` from `from` to the higher, separate `to` a slice at a time;
// the whole pages of each slice copied are returned, so they read as zero
// again and the copy never holds both places at once.
void MoveUp(uint8_t* from, uint8_t* to, size_t bytes) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (size_t done = 0; done < bytes; done += MoveSlice) {
        size_t slice = bytes - done < MoveSlice ? bytes - done : MoveSlice;
        memcpy(to + done, from + done, slice);
        uintptr_t first = reinterpret_cast<uintptr_t>(from + done);
        uintptr_t end = first + slice;
        uintptr_t whole = (first + page - 1) / page * page;
        uintptr_t wholeEnd = end / page * page;
        if (wholeEnd > whole &&
            madvise(reinterpret_cast<void*>(whole), wholeEnd - whole, MADV_DONTNEED) == 0) {
            memset(from + done, 0, whole - first);
            memset(reinterpret_cast<uint8_t*>(wholeEnd), 0, end - wholeEnd);
        } else {
            memset(from + done, 0, slice);
        }
    }
}

}  // namespace

uint8_t* AllocateParagraphs(uint32_t paragraphs) {
    if (!Granted(paragraphs)) return nullptr;
    void* block = mmap(nullptr, BytesOf(paragraphs), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<uint8_t*>(block);
}

uint8_t* GrowHalves(uint8_t* block, uint32_t half, uint32_t newHalf) {
    if (newHalf < 2 * static_cast<uint64_t>(half) || !Granted(2 * static_cast<uint64_t>(newHalf)))
        return nullptr;
    // The new pages of a private anonymous mapping read as zero.
    void* grown = mremap(block, BytesOf(2 * half), BytesOf(2 * newHalf), MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(grown);
    MoveUp(bytes + BytesOf(half), bytes + BytesOf(newHalf), BytesOf(half));
    return bytes;
}

void ZeroParagraphs(uint8_t* block, uint32_t paragraphs) {
    // A block of the service begins on a page, and its last page is its own.
    if (madvise(block, BytesOf(paragraphs), MADV_DONTNEED) != 0)
        memset(block, 0, BytesOf(paragraphs));
}

void FreeParagraphs(uint8_t* block, uint32_t paragraphs) {
    if (block) munmap(block, BytesOf(paragraphs));
}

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

void PutText(const char* sjis) {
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

void PutName(const char* name) { fputs(name, stdout); }

void EndLine() {
    fputc('\n', stdout);
    fflush(stdout);
}

void PutLine(const char* sjis) {
    PutText(sjis);
    EndLine();
}

void ReportFailure(const char* text) { fprintf(stderr, "quv: %s\n", text); }
