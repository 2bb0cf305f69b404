/*
 * Checks the clocks and the calendar conversion of Time. Tick and current-time tests can only
 * compare readings or test wide bounds, while utc_date is given fixed Unix seconds and must return
 * exact fields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/os/time.h"

using engine::DateParts;
using engine::Time;

TEST(Time, TicksAreMonotonicAndAgree) {
    const uint64_t a = Time::ticks_usec();
    const uint64_t m = Time::ticks_msec();
    const uint64_t b = Time::ticks_usec();
    EXPECT_LE(a, b);
    // Milliseconds are read between the two microsecond readings, so they cannot exceed the later
    // one; the extra 1 allows for rounding.
    EXPECT_LE(m, b / 1000 + 1);
}

TEST(Time, UnixTimeIsNowWithFraction) {
    const double now = Time::unix_time();
    EXPECT_GT(now, 1.7e9); // after 2023
    EXPECT_LT(now, 1.0e10);
}

TEST(Time, UtcDateParts) {
    // Weekdays count from Sunday as 0: 1 January 1970 was a Thursday, hence 4 in the first row.
    struct Case {
        double unix;
        int64_t year;
        int month, day, weekday, hour, minute, second;
    } cases[] = {
        {0.0, 1970, 1, 1, 4, 0, 0, 0},
        {951782400.0, 2000, 2, 29, 2, 0, 0, 0},      // leap day, a Tuesday
        {1798761599.0, 2026, 12, 31, 4, 23, 59, 59}, // a Thursday
        {1798761599.9, 2026, 12, 31, 4, 23, 59, 59}, // the fraction is dropped
        {-1.0, 1969, 12, 31, 3, 23, 59, 59},         // before the epoch rounds to the past
        {-0.5, 1969, 12, 31, 3, 23, 59, 59},
        {4107542400.0, 2100, 3, 1, 1, 0, 0, 0}, // 2100 is not a leap year
    };
    for (const Case& c : cases) {
        const DateParts d = Time::utc_date(c.unix);
        EXPECT_EQ(d.year, c.year) << c.unix;
        EXPECT_EQ(d.month, c.month) << c.unix;
        EXPECT_EQ(d.day, c.day) << c.unix;
        EXPECT_EQ(d.weekday, c.weekday) << c.unix;
        EXPECT_EQ(d.hour, c.hour) << c.unix;
        EXPECT_EQ(d.minute, c.minute) << c.unix;
        EXPECT_EQ(d.second, c.second) << c.unix;
    }
}

TEST(Time, UtcDateOfNonFiniteIsTheEpoch) {
    // 1e300 is finite but far beyond any 64-bit count of seconds, so it must be caught before
    // conversion to an integer and gives the epoch like the others.
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY), 1e300}) {
        const DateParts d = Time::utc_date(bad);
        EXPECT_EQ(d.year, 1970);
        EXPECT_EQ(d.month, 1);
        EXPECT_EQ(d.day, 1);
    }
}

TEST(Time, LocalIsoText) {
    const std::string text = Time::local_datetime_iso();
    // YYYY-MM-DDTHH:MM:SS
    ASSERT_EQ(text.size(), 19u) << text;
    for (size_t i = 0; i < text.size(); ++i) {
        // Here '0' stands for any digit; the other characters must match exactly at their
        // positions.
        const char expected = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
        if (expected == '0') {
            EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
        } else {
            EXPECT_EQ(text[i], expected) << text;
        }
    }
}
