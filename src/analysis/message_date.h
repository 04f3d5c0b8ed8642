// When a message was written, as its own header lines say: a forum or PATIO
// message on its second line, a HomeParty message and a received mail on
// their list line, a sent mail on its divider, a bulletin on its list line.
//
// The recognisers have checked these fields when they found the message; the
// columns are theirs. A short mail list line and a bulletin give only the
// month and the day (a bulletin its time too), so the year is the caller's
// to find.
#pragma once
#include <cstdint>

/// A message's date and time.
struct MessageDate {
    bool known;     ///< the header gives at least the month and the day
    int16_t year;   ///< the year as the header writes it (two digits), -1 when it gives none
    int8_t month;   ///< 1 to 12
    int8_t day;     ///< 1 to 31
    int8_t hour;    ///< 0 to 23; 0 when the header gives no time
    int8_t minute;  ///< 0 to 59
};

/// The date of a message of `kind` whose first line is `first` (`length`
/// bytes as the line reader gave it) and second line `second`.
MessageDate DateOfMessage(uint16_t kind, const char* first, int16_t length, const char* second);
