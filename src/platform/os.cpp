// The operating-system services: memory, files, clock and messages.
//
// Plain POSIX and C stdio; on Linux also mremap for growing the arena, the
// zero pages that MADV_DONTNEED leaves, and glibc's __fpurge. A QUV_PORTABLE
// build (for other systems, and tested on Linux too) maps a new block and
// copies instead, zeroes with a fresh mapping, and lets an abandoned stream
// write out its buffer to cut it off again through a second descriptor.
// The terminal lives in terminal.cpp. Messages are
// converted from CP932 into the locale's character set where a person may
// read them (see MessageCharset); a redirected run in a locale that cannot
// show Japanese, or in a Shift-JIS one, carries the exact Shift-JIS bytes.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#if !QUV_PORTABLE
#include <stdio_ext.h>
#endif
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "text/text.h"

// ---- memory ----------------------------------------------------------------

namespace {

uint32_t ParagraphCap = 0;

size_t BytesOf(uint32_t paragraphs) { return static_cast<size_t>(paragraphs) * ParagraphBytes; }

bool Granted(uint64_t paragraphs) {
    return paragraphs != 0 && paragraphs <= UINT32_MAX &&
           (ParagraphCap == 0 || paragraphs <= ParagraphCap);
}

#if !QUV_PORTABLE
/// Bytes moved between two returns of pages to the system while a block grows.
constexpr size_t MoveSlice = 1 << 20;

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
#endif

}  // namespace

uint8_t* AllocateParagraphs(uint32_t paragraphs) {
    if (!Granted(paragraphs)) return nullptr;
    void* block = mmap(nullptr, BytesOf(paragraphs), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<uint8_t*>(block);
}

#if !QUV_PORTABLE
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
#else
// Both halves are held twice for a moment: there is no portable way to move
// pages. A fresh mapping reads as zero beyond what is copied.
uint8_t* GrowHalves(uint8_t* block, uint32_t half, uint32_t newHalf) {
    if (newHalf < 2 * static_cast<uint64_t>(half) || !Granted(2 * static_cast<uint64_t>(newHalf)))
        return nullptr;
    uint8_t* grown = AllocateParagraphs(2 * newHalf);
    if (grown == nullptr) return nullptr;
    memcpy(grown, block, BytesOf(half));
    memcpy(grown + BytesOf(newHalf), block + BytesOf(half), BytesOf(half));
    munmap(block, BytesOf(2 * half));
    return grown;
}

// Elsewhere MADV_DONTNEED may keep the pages' contents: a fixed anonymous
// mapping over the block gives fresh zero pages, and writing zeroes is the
// fallback.
void ZeroParagraphs(uint8_t* block, uint32_t paragraphs) {
    if (mmap(block, BytesOf(paragraphs), PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
        memset(block, 0, BytesOf(paragraphs));
}
#endif

void FreeParagraphs(uint8_t* block, uint32_t paragraphs) {
    if (block) munmap(block, BytesOf(paragraphs));
}

void LimitParagraphs(uint32_t maxParagraphs) { ParagraphCap = maxParagraphs; }

// ---- files -----------------------------------------------------------------

const char* ErrorText(int error) {
    if (error == NotRegularFile) return "not a regular file";
    if (error == OtherUsersFile) return "the file belongs to another user";
    return strerror(error);
}

namespace {

/// Closes `fd` and gives null with errno left at `error`.
FILE* RefuseFile(int fd, int error) {
    close(fd);
    errno = error;
    return nullptr;
}

/// The stream of `fd` when it is open on a regular file, made blocking again
/// (it was opened with O_NONBLOCK, so that no FIFO is waited on); otherwise
/// null, with `fd` closed and errno at the cause.
FILE* RegularStream(int fd, const char* mode) {
    struct stat status;
    if (fstat(fd, &status) != 0) return RefuseFile(fd, errno);
    if (!S_ISREG(status.st_mode))
        return RefuseFile(fd, S_ISDIR(status.st_mode) ? EISDIR : NotRegularFile);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, mode);
    return stream ? stream : RefuseFile(fd, errno);
}

}  // namespace

FILE* OpenRegularFile(const char* path, Links links) {
    if (strnlen(path, FileNameSize) >= FileNameSize) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    int fd = open(path, flags);
    if (fd < 0) {
        if (errno == ELOOP && links == Links::Refuse) errno = NotRegularFile;
        return nullptr;
    }
    return RegularStream(fd, "rb");
}

int RegularOrAbsent(const char* path) {
    struct stat status;
    if (lstat(path, &status) != 0) return 0;
    return S_ISREG(status.st_mode) ? 0 : NotRegularFile;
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

namespace {

// Identity of a file that may not exist yet: its directory and its name there.
bool SameDirectoryAndName(const char* a, const char* b) {
    const char* nameA = FilePart(a);
    const char* nameB = FilePart(b);
    if (strcmp(nameA, nameB) != 0) return false;
    char dirA[FileNameSize];
    char dirB[FileNameSize];
    snprintf(dirA, sizeof dirA, "%.*s", static_cast<int>(nameA - a), a);
    snprintf(dirB, sizeof dirB, "%.*s", static_cast<int>(nameB - b), b);
    struct stat statusA, statusB;
    if (stat(dirA[0] ? dirA : ".", &statusA) != 0 || stat(dirB[0] ? dirB : ".", &statusB) != 0)
        return strcmp(a, b) == 0;
    return statusA.st_dev == statusB.st_dev && statusA.st_ino == statusB.st_ino;
}

// Waits for the lock; a signal that asks to leave must not cost a draft. A
// file system that has no locks still takes the drafts, as it always did.
int LockExclusive(int fd) {
    int result;
    do result = flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0 && (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)) return 0;
    return result;
}

// Removes a final 0x1A of a regular file, under the lock.
int CutEndOfFileByte(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return -1;
    if (!S_ISREG(status.st_mode) || status.st_size == 0) return 0;
    unsigned char last = 0;
    if (pread(fd, &last, 1, status.st_size - 1) != 1) return -1;
    return last == 0x1A ? ftruncate(fd, status.st_size - 1) : 0;
}

}  // namespace

bool SameFile(const char* a, const char* b) {
    struct stat statusA, statusB;
    bool hasA = stat(a, &statusA) == 0;
    bool hasB = stat(b, &statusB) == 0;
    if (hasA && hasB) return statusA.st_dev == statusB.st_dev && statusA.st_ino == statusB.st_ino;
    return !hasA && !hasB && SameDirectoryAndName(a, b);
}

FILE* OpenForSaving(const char* path) {
    if (strnlen(path, FileNameSize) >= FileNameSize) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return RegularStream(fd, "ab");
}

// O_NONBLOCK keeps a FIFO from blocking the open; a pad is a regular file
// of this user, so nothing else is ever written to or waited on.
FILE* OpenForAppending(const char* path) {
    int fd = open(
        path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (errno == ELOOP) errno = NotRegularFile;
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) return RefuseFile(fd, errno);
    if (!S_ISREG(status.st_mode)) return RefuseFile(fd, NotRegularFile);
    if (status.st_uid != geteuid()) return RefuseFile(fd, OtherUsersFile);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = nullptr;
    if (LockExclusive(fd) == 0 && CutEndOfFileByte(fd) == 0) stream = fdopen(fd, "ab");
    return stream ? stream : RefuseFile(fd, errno);
}

namespace {

/// The size of the regular file open on `fd`; -1 when it is none.
int64_t RegularSize(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return static_cast<int64_t>(status.st_size);
}

/// Cuts the regular file open on `fd` back to `length`; 0, or the errno.
int CutFile(int fd, int64_t length) {
    int64_t size = RegularSize(fd);
    return size > length && ftruncate(fd, static_cast<off_t>(length)) != 0 ? errno : 0;
}

}  // namespace

// A write that failed during an earlier, implicit flush has left the error
// flag, and its errno is still the reason. A flush that made the file grow
// is the one a test may have asked to fail.
int64_t FlushAppended(FILE* stream) {
    int64_t before = RegularSize(fileno(stream));
    if (!ferror(stream)) {
        errno = 0;
        fflush(stream);
    }
    if (ferror(stream)) {
        if (errno == 0) errno = EIO;
        return -1;
    }
    struct stat status;
    if (fstat(fileno(stream), &status) != 0) return -1;
    int64_t size = S_ISREG(status.st_mode) ? static_cast<int64_t>(status.st_size) : 0;
    if (int error = size > before ? InjectedFailure(FileCall::Write) : 0) {
        errno = error;
        return -1;
    }
    return size;
}

#if !QUV_PORTABLE
FILE* CutAppended(FILE* stream, int64_t length, int* error) {
    __fpurge(stream);
    clearerr(stream);
    *error = CutFile(fileno(stream), length);
    return stream;
}
#else
// Without a way to drop the buffer, closing the stream writes it out; a
// second descriptor keeps the file (and its lock) to cut it back after and
// to go on with.
FILE* CutAppended(FILE* stream, int64_t length, int* error) {
    int kept = dup(fileno(stream));
    *error = kept < 0 ? errno : 0;
    fclose(stream);
    if (kept < 0) return nullptr;
    *error = CutFile(kept, length);
    FILE* again = fdopen(kept, "ab");
    if (!again) {
        if (*error == 0) *error = errno;
        close(kept);
    }
    return again;
}
#endif

int AbandonAppended(FILE* stream, int64_t length) {
    int error = 0;
    FILE* kept = CutAppended(stream, length, &error);
    if (kept) fclose(kept);
    return error;
}

int SyncAppended(FILE* stream) {
    if (FlushAppended(stream) < 0) return errno;
    if (int error = InjectedFailure(FileCall::Sync)) return error;
    struct stat status;
    if (fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode) &&
        fsync(fileno(stream)) != 0)
        return errno;
    return 0;
}

int CloseAppended(FILE* stream) {
    int error = SyncAppended(stream);
    if (fclose(stream) != 0 && error == 0) error = errno;
    return error;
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

int64_t MonotonicMilliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// ---- messages --------------------------------------------------------------

namespace {

bool Silenced = false;          // set while a pass runs under the full screen
FILE* MessageStream = nullptr;  // standard output, unless the run's output is text of its own
/// Columns of the progress line now on the terminal; 0 when none is.
size_t ProgressColumns = 0;

CaughtMessages* Caught = nullptr;  // set while a step runs under the full screen

FILE* Messages() { return MessageStream != nullptr ? MessageStream : stdout; }

// Adds `text` to the caught lines: a line that begins comes after two
// blanks; the text is cut where it is full, never inside a character.
void Catch(const char* text) {
    CaughtMessages& caught = *Caught;
    if (!caught.lineOpen && caught.text[0] != '\0') AppendText(caught.text, CaughtBytes, "  ");
    caught.lineOpen = true;
    AppendText(caught.text, CaughtBytes, text);
}

// A "quv: " line, caught: its parts as one line, without the program's name.
void CatchLine(const char* first, const char* second = nullptr, const char* third = nullptr) {
    Caught->lineOpen = false;
    char shown[FileNameSize];
    ShowableName(first, shown, sizeof shown);
    Catch(shown);
    const char* parts[] = {second, third};
    for (const char* part : parts)
        if (part) {
            Catch(": ");
            Catch(part);
        }
    Caught->lineOpen = false;
}

// The converter for messages, opened on first use; (iconv_t)-1 when they go
// as Shift-JIS bytes (MessageCharset) or no conversion is to be had.
iconv_t MessageConverter() {
    static bool opened = false;
    static iconv_t converter = reinterpret_cast<iconv_t>(-1);
    if (!opened) {
        opened = true;
        setlocale(LC_CTYPE, "");
        const char* set = MessageCharset(nl_langinfo(CODESET), MessagesOnTerminal());
        if (set != nullptr) converter = iconv_open(set, "CP932");
    }
    return converter;
}

void WriteConverted(const char* sjis) {
    iconv_t converter = MessageConverter();
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        fputs(sjis, Messages());
        return;
    }
    char* in = const_cast<char*>(sjis);
    size_t inLeft = strlen(sjis);
    while (inLeft > 0) {
        char buffer[512];
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        fwrite(buffer, 1, static_cast<size_t>(out - buffer), Messages());
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte that does not convert shows as "?" and is passed over.
            fputc('?', Messages());
            ++in;
            --inLeft;
        }
    }
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
}

// Every other message begins below the progress line, which keeps what it
// last showed.
void EndProgressLine() {
    if (ProgressColumns == 0) return;
    fputc('\n', Messages());
    ProgressColumns = 0;
}

// Standard error goes out at once; what the messages hold comes first.
void BeforeStandardError() {
    EndProgressLine();
    fflush(Messages());
}

}  // namespace

bool MessagesOnTerminal() { return isatty(fileno(Messages())) != 0; }

void SilenceMessages(bool on) { Silenced = on; }

void CatchMessages(CaughtMessages* into) {
    Caught = into;
    if (into) *into = CaughtMessages{};
}

void MessagesToStandardError() { MessageStream = stderr; }

void PutText(const char* sjis) {
    if (Silenced) return;
    if (Caught) {
        Catch(sjis);
        return;
    }
    EndProgressLine();
    WriteConverted(sjis);
}

void PutName(const char* name) {
    if (Silenced) return;
    if (Caught) {
        char shown[FileNameSize];
        ShowableName(name, shown, sizeof shown);
        Catch(shown);
        return;
    }
    EndProgressLine();
    fputs(name, Messages());
}

void EndLine() {
    if (Silenced) return;
    if (Caught) {
        Caught->lineOpen = false;
        return;
    }
    fputc('\n', Messages());
    fflush(Messages());
}

void PutLine(const char* sjis) {
    PutText(sjis);
    EndLine();
}

void PutHeldLine(const char* sjis) {
    if (Silenced) return;
    PutText(sjis);
    if (Caught)
        Caught->lineOpen = false;
    else
        fputc('\n', Messages());
}

void FlushMessages() {
    if (!Silenced && !Caught) fflush(Messages());
}

void ShowProgress(const char* sjis) {
    if (Silenced || Caught || !MessagesOnTerminal()) return;
    fputc('\r', Messages());
    WriteConverted(sjis);
    // Spaces cover what a longer line before left; a Shift-JIS byte is a column.
    size_t columns = strlen(sjis);
    for (size_t k = columns; k < ProgressColumns; ++k) fputc(' ', Messages());
    ProgressColumns = columns > 0 ? columns : 1;
    fflush(Messages());
}

void ReportLine(const char* text) {
    BeforeStandardError();
    fprintf(stderr, "%s\n", text);
}

void ReportFailure(const char* text) {
    if (Caught) return CatchLine(text);
    BeforeStandardError();
    fprintf(stderr, "quv: %s\n", text);
}

void ReportFileFailure(const char* name, const char* text, int error) {
    if (Caught) return CatchLine(name, text, error != 0 ? ErrorText(error) : nullptr);
    BeforeStandardError();
    if (error != 0)
        fprintf(stderr, "quv: %s: %s: %s\n", name, text, ErrorText(error));
    else
        fprintf(stderr, "quv: %s: %s\n", name, text);
}

void ReportFailureBecause(const char* text, int error) {
    if (Caught) return CatchLine(text, ErrorText(error));
    BeforeStandardError();
    fprintf(stderr, "quv: %s: %s\n", text, ErrorText(error));
}

void IgnoreWriteSignals() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}
