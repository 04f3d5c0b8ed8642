// The date of a message; see message_date.h.
#include "analysis/message_date.h"

#include <cstring>

#include "analysis/recognisers.h"
#include "logstore/entry_kind.h"
#include "text/text.h"

namespace {

/// Columns of the date fields.
struct DateColumns {
    int date;  ///< "YY/MM/DD", or -1
    int time;  ///< "hh:mm", or -1
};

// The fields at `columns` of `line`; a field the line does not hold whole
// gives nothing.
MessageDate ReadFields(const char* line, DateColumns columns) {
    MessageDate date{false, -1, 0, 0, 0, 0};
    size_t length = strlen(line);
    if (columns.date < 0 || length < static_cast<size_t>(columns.date) + 8 ||
        !IsDate(line + columns.date))
        return date;
    const char* at = line + columns.date;
    date = {true,
            static_cast<int16_t>(ReadNumber(at) % 100),
            static_cast<int8_t>(ReadNumber(at + 3)),
            static_cast<int8_t>(ReadNumber(at + 6)),
            0,
            0};
    if (columns.time >= 0 && length >= static_cast<size_t>(columns.time) + 5 &&
        IsTime(line + columns.time)) {
        date.hour = static_cast<int8_t>(ReadNumber(line + columns.time));
        date.minute = static_cast<int8_t>(ReadNumber(line + columns.time + 3));
    }
    return date;
}

// "MM/DD" at `column` (the month may be one digit after a blank) and "hh:mm"
// at `time` when it is there: a date without a year.
MessageDate ReadMonthAndDay(const char* line, int column, int time) {
    MessageDate date{false, -1, 0, 0, 0, 0};
    size_t length = strlen(line);
    if (length < static_cast<size_t>(column) + 5 || line[column + 2] != '/' ||
        !IsDigit(static_cast<uint8_t>(line[column + 1])) ||
        !IsDigit(static_cast<uint8_t>(line[column + 3])) ||
        !IsDigit(static_cast<uint8_t>(line[column + 4])))
        return date;
    int32_t month = ReadNumber(line + column);
    int32_t day = ReadNumber(line + column + 3);
    if (month < 1 || month > 12 || day < 1 || day > 31) return date;
    date = {true, -1, static_cast<int8_t>(month), static_cast<int8_t>(day), 0, 0};
    if (time >= 0 && length >= static_cast<size_t>(time) + 5 && IsTime(line + time)) {
        date.hour = static_cast<int8_t>(ReadNumber(line + time));
        date.minute = static_cast<int8_t>(ReadNumber(line + time + 3));
    }
    return date;
}

}  // namespace

MessageDate DateOfMessage(uint16_t kind, const char* first, int16_t length, const char* second) {
    switch (kind) {
        case EntryKind::ForumMessage: return ReadFields(second, {7, 16});
        case EntryKind::HomePartyMessage: return ReadFields(first, {6, 15});
        case EntryKind::BulletinMessage: return ReadMonthAndDay(first, 16, 22);
        case EntryKind::MailMessage:
            if (IsSentMailDivider(first, length) > 0) return ReadFields(first, {39, 48});
            if (length == 54) return ReadFields(first, {40, 49});
            return ReadMonthAndDay(first, 32, -1);
        default: return MessageDate{false, -1, 0, 0, 0, 0};
    }
}
