// A log's summary; see summary.h.
//
// The counts walk the map once. A message's date is the one its header
// gives (analysis/message_date.h); a date without a year (a bulletin, a
// short mail line) does not count, since a row shows the year.
#include "analysis/summary.h"

#include <cstdio>

#include "analysis/message_date.h"
#include "logstore/entry_kind.h"
#include "text/line_reader.h"

namespace {

constexpr uint32_t AnyMark = EntryFlag::ReplyMark | EntryFlag::BangMark | EntryFlag::AtMark;

/// The date message e's header gives, as YY/MM/DD, into `date`; false when
/// it gives none with a year.
bool MessageDay(LogMap& map, int32_t e, char* date) {
    SeekEntry(map, e);
    char first[LineBufferSize];
    char second[LineBufferSize] = "";
    int16_t length = ReadLine(map.log, first);
    if (length < 0) return false;
    ReadLine(map.log, second);
    MessageDate day = DateOfMessage(KindOf(map, e), first, length, second);
    if (!day.known || day.year < 0) return false;
    unsigned fields[] = {static_cast<unsigned>(day.year) % 100u,
                         static_cast<unsigned>(day.month) % 100u,
                         static_cast<unsigned>(day.day) % 100u};
    snprintf(date, DateBytes + 1, "%02u/%02u/%02u", fields[0], fields[1], fields[2]);
    return true;
}

/// The date of the nearest dated message from e on, in steps of `step`.
void FindDate(LogMap& map, int32_t e, int32_t step, char* date) {
    date[0] = '\0';
    uint32_t looked = 0;
    for (; e >= 0 && e < static_cast<int32_t>(map.count) && looked < DateSearchMessages;
         e += step) {
        if (!IsMessageKind(KindOf(map, e))) continue;
        ++looked;
        if (MessageDay(map, e, date)) return;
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
