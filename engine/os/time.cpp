/*
 * Supplies monotonic tick counts, wall-clock time and calendar dates. Ticks are differences from a
 * start point fixed once per process, so changes to the system clock do not affect them. utc_date
 * does its own integer calendar arithmetic, splitting seconds into days and a remainder and
 * passing the days to civil_from_days, while local time is left to the C library.
 */
#include "engine/os/time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace engine {

namespace {

// A function-local static, so a clock read from another file's static initialiser sees a set start.
std::chrono::steady_clock::time_point process_start() {
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}
[[maybe_unused]] const auto anchor_start = process_start(); // fixes the start when the program loads

// Days since 1970-01-01 to a proleptic Gregorian date (valid for the whole int64 day range we accept).
void civil_from_days(int64_t z, int64_t& y, int& m, int& d) {
    // Moves day 0 to 0000-03-01. With years starting in March, the leap day falls at a year's end
    // and month lengths follow one formula. Day 0 becomes 719468: era 4, yoe 369, doy 306, mp 10,
    // hence 1 January, and the year step below turns 1969 into 1970.
    z += 719468;
    // Division truncates towards zero, so negative days are shifted first to round down: z = -1
    // gives era -1 and doe 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    if (m <= 2) {
        ++y;
    }
}

} // namespace

uint64_t Time::ticks_msec() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - process_start())
                                     .count());
}

uint64_t Time::ticks_usec() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - process_start())
                                     .count());
}

double Time::unix_time() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

DateParts Time::utc_date(double unix_seconds) {
    // About +-290 billion years keeps every step inside int64.
    static constexpr double LIMIT = 9.0e15;
    DateParts parts;
    // Tested before the cast, because converting a double outside int64's range is undefined; such
    // input returns the epoch defaults.
    if (!std::isfinite(unix_seconds) || std::fabs(unix_seconds) > LIMIT) {
        return parts;
    }
    const int64_t total = static_cast<int64_t>(std::floor(unix_seconds));
    int64_t days = total / 86400;
    int64_t rest = total % 86400;
    // The remainder takes the dividend's sign: -1 second gives rest 86399 on day -1, which is
    // 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    civil_from_days(days, parts.year, parts.month, parts.day);
    // Adding 7 keeps the sum positive before the epoch: day -1 gives (6 + 4) % 7 = 3, Wednesday.
    parts.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    parts.hour = static_cast<int>(rest / 3600);
    parts.minute = static_cast<int>(rest % 3600 / 60);
    parts.second = static_cast<int>(rest % 60);
    return parts;
}

std::string Time::local_datetime_iso() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own buffer, not one shared between threads.
    if (localtime_r(&now, &local) == nullptr) {
        return "1970-01-01T00:00:00";
    }
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

} // namespace engine
