// A log's summary; see summary.h.
//
// The counts walk the map once. A message's date stands on its header line
// or the line after it, at a column that differs between the services, so
// the first text of the date's shape on those two lines is taken: forum,
// PATIO, HomeParty and mail headers carry one there.
#include "analysis/summary.h"

#include <cstring>

#include "analysis/recognisers.h"
#include "logstore/entry_kind.h"
#include "text/line_reader.h"
#include "text/sjis.h"

namespace {

constexpr uint32_t AnyMark = EntryFlag::ReplyMark | EntryFlag::BangMark | EntryFlag::AtMark;

/// The first YY/MM/DD in `line` that begins on a character, into `date`; false for none.
bool DateIn(const char* line, char* date) {
    size_t length = strlen(line);
    for (size_t k = 0; k + DateBytes <= length;
         k += LeadByte(static_cast<uint8_t>(line[k])) ? 2 : 1)
        if (IsDate(line + k)) {
            memcpy(date, line + k, DateBytes);
            date[DateBytes] = '\0';
            return true;
        }
    return false;
}

/// The date on message e's first two lines; false when they carry none.
bool MessageDate(LogMap& map, int32_t e, char* date) {
    SeekEntry(map, e);
    char line[LineBufferSize];
    for (int k = 0; k < 2; ++k)
        if (ReadLine(map.log, line) >= 0 && DateIn(line, date)) return true;
    return false;
}

/// The date of the nearest dated message from e on, in steps of `step`.
void FindDate(LogMap& map, int32_t e, int32_t step, char* date) {
    date[0] = '\0';
    uint32_t looked = 0;
    for (; e >= 0 && e < static_cast<int32_t>(map.count) && looked < DateSearchMessages;
         e += step) {
        if (!IsMessageKind(KindOf(map, e))) continue;
        ++looked;
        if (MessageDate(map, e, date)) return;
    }
}

}  // namespace

void SummariseLog(LogMap& map, LogSummary* summary) {
    LogSummary counted{};
    counted.entries = map.count;
    for (int32_t e = 0; HasMapEntry(map, e); ++e) {
        uint32_t word = map.words[e];
        if ((word & AnyMark) != 0) ++counted.marked;
        if (!IsMessageKind(KindOf(map, e))) continue;
        ++counted.messages;
        if ((word & EntryFlag::Read) == 0) ++counted.unread;
    }
    FindDate(map, 1, 1, counted.firstDate);
    FindDate(map, static_cast<int32_t>(map.count) - 1, -1, counted.lastDate);
    *summary = counted;
}
