// Text out of quv for scripts; see export.h.
//
// The rows are composed by the title list's own routine, so a row here is
// the row on the screen; the entries' text is the one every way out of quv
// reads (logstore/entry_text.h). The whole list of entries is checked before
// anything is written, so a mistyped number never leaves half a result.
#include "frame/export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "browser/title_row.h"
#include "logstore/entry_text.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "text/line_reader.h"

namespace {

/// One part of --print's list: entries `first` to `last`.
struct EntryRange {
    uint32_t first;  ///< the first entry
    uint32_t last;   ///< the last, at least `first`
};

// A decimal number at `text` (digits only, at most 10) into `number`; gives
// where it ends, or null when there is none or it does not fit 32 bits.
const char* TakeNumber(const char* text, uint32_t* number) {
    uint64_t value = 0;
    const char* at = text;
    for (; *at >= '0' && *at <= '9' && at - text < 10; ++at) value = value * 10 + (*at - '0');
    if (at == text || (*at >= '0' && *at <= '9') || value > UINT32_MAX) return nullptr;
    *number = static_cast<uint32_t>(value);
    return at;
}

// The range that begins at `text`, "N" or "N-M"; gives where it ends, or
// null when it is none.
const char* TakeRange(const char* text, EntryRange* range) {
    const char* at = TakeNumber(text, &range->first);
    if (at == nullptr) return nullptr;
    range->last = range->first;
    if (*at == '-') at = TakeNumber(at + 1, &range->last);
    if (at == nullptr || range->last < range->first) return nullptr;
    return at;
}

// Checks the whole list: false after the message when it is no list of
// ranges or names an entry the log does not have.
bool CheckEntries(const LogMap& map, const char* logName, const char* entries) {
    const char* at = entries;
    for (;;) {
        EntryRange range;
        const char* end = TakeRange(at, &range);
        if (end == nullptr || (*end != ',' && *end != '\0')) {
            char line[160];
            snprintf(line, sizeof line,
                     "--print %.80s: not a list of entry numbers and ranges (3, 3-7, 3,5-7)",
                     entries);
            ReportFailure(line);
            return false;
        }
        if (range.last >= map.count) {
            uint32_t missing = range.first >= map.count ? range.first : map.count;
            char line[160];
            if (map.count == 0)
                snprintf(line, sizeof line, "no entry %lu: the log has no entries",
                         static_cast<unsigned long>(missing));
            else
                snprintf(line, sizeof line, "no entry %lu: the log has %lu entries, 0 to %lu",
                         static_cast<unsigned long>(missing), static_cast<unsigned long>(map.count),
                         static_cast<unsigned long>(map.count - 1));
            ReportFileFailure(logName, line, 0);
            return false;
        }
        if (*end == '\0') return true;
        at = end + 1;
    }
}

// The conversion into the locale's set; false after the message when iconv has none.
bool OpenLocaleText(TextConverter& text) {
    if (OpenTextConverter(text, TextSet::Locale)) return true;
    ReportFailureBecause("no conversion into the locale's character set", errno);
    return false;
}

void TrimTrailingSpaces(char* text) {
    size_t length = strlen(text);
    while (length > 0 && text[length - 1] == ' ') --length;
    text[length] = '\0';
}

}  // namespace

int StandardOutputFailed(int error) {
    if (error != EPIPE) ReportFailureBecause("standard output cannot be written", error);
    return 1;
}

int PrintTitleList(LogMap& map) {
    TextConverter text{};
    if (!OpenLocaleText(text)) return 1;
    char row[LineBufferSize];
    char converted[ConvertedCapacity(LineWidth)];
    int status = 0;
    for (uint32_t e = 0; e < map.count && status == 0; ++e) {
        ComposeTitleText(map, static_cast<int32_t>(e), row);
        TrimTrailingSpaces(row);
        size_t length = ConvertText(text, row, strlen(row), converted);
        errno = 0;
        if (printf("%lu\t", static_cast<unsigned long>(e)) < 0 ||
            fwrite(converted, 1, length, stdout) != length || putchar('\n') == EOF)
            status = StandardOutputFailed(errno != 0 ? errno : EIO);
    }
    CloseTextConverter(text);
    if (status == 0 && fflush(stdout) != 0) status = StandardOutputFailed(errno);
    return status;
}

int PrintEntries(LogMap& map, const char* logName, const char* entries) {
    if (!CheckEntries(map, logName, entries)) return 1;
    TextConverter text{};
    if (!OpenLocaleText(text)) return 1;
    int status = 0;
    for (const char* at = entries; status == 0 && at != nullptr;) {
        EntryRange range;
        const char* end = TakeRange(at, &range);
        for (uint32_t e = range.first; e <= range.last && status == 0; ++e) {
            TextWritten written = WriteEntryText(map, static_cast<int32_t>(e), text, stdout);
            if (written.error != 0) status = StandardOutputFailed(written.error);
            if (e == range.last) break;  // range.last may be the largest number
        }
        at = *end == ',' ? end + 1 : nullptr;
    }
    CloseTextConverter(text);
    if (status == 0 && fflush(stdout) != 0) status = StandardOutputFailed(errno);
    return status;
}
