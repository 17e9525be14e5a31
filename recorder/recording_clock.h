// The recorder's two clocks: a monotonic one in milliseconds, which spaces its writes,
// and the calendar's, local and UTC, which names a recording and dates its note. The
// module takes the platform's (recording_clock.cpp); its tests build it with clocks
// they set, so that neither needs waiting for.
#pragma once

#include <cstdint>

struct CalendarTime {
    int32_t year, month, day, hour, minute, second;
};

// Milliseconds since some start, wrapping.
uint32_t monotonicMilliseconds();

// The time now, local and UTC; false when the platform cannot tell.
bool calendarNow(CalendarTime& local, CalendarTime& utc);
