// The clock service: the local date and time of day, and a clock for
// measuring waits.
//
// The analysis stamps the map file with it and the templates print it; tests
// fix it so that stamps and template codes are reproducible. Waits are
// measured on a monotonic clock, which a change of the time of day never moves.
#pragma once
#include <cstdint>

/// A broken-down local time.
struct ClockTime {
    int year;    ///< full year, e.g. 1996
    int month;   ///< 1-12
    int day;     ///< 1-31
    int hour;    ///< 0-23
    int minute;  ///< 0-59
    int second;  ///< 0-59
};

/// The current local time, or the fixed time while one is set.
ClockTime CurrentTime();

/// Makes CurrentTime give `time` from now on; null returns to the real clock.
void FixClock(const ClockTime* time);

/// Milliseconds on a clock that only moves forward, from an arbitrary start.
int64_t MonotonicMilliseconds();
