#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Calendar parts of a moment in UTC. weekday: 0 = Sunday .. 6 = Saturday.
struct DateParts {
    int64_t year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int weekday = 4;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Clocks. The tick clocks are monotonic and count from the start of the process; unix_time follows the
// system's wall clock and may jump.
class Time {
public:
    static uint64_t ticks_msec();
    static uint64_t ticks_usec();
    // Seconds since the Unix epoch, with the fraction.
    static double unix_time();
    // UTC calendar parts of a Unix time in seconds (the fraction is dropped, rounding towards the past).
    // Any finite value works; non-finite values give the epoch.
    static DateParts utc_date(double unix_seconds);
    // The local date and time as ISO 8601 text without zone: "2026-12-31T23:59:07".
    static std::string local_datetime_iso();
};

} // namespace engine
