/*
 * Supplies the recorder's millisecond counter and calendar time from Windows calls or, elsewhere,
 * from POSIX ones, with both calendars brought to one CalendarTime form.
 */
#include "recording_clock.h"

#if defined(_WIN32)
#include <windows.h>

namespace {

CalendarTime calendarTime(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace

// Wraps to 0 after about 49.7 days; an unsigned difference of two readings stays right across the
// wrap.
uint32_t monotonicMilliseconds() { return GetTickCount(); }

bool calendarNow(CalendarTime& local, CalendarTime& utc) {
    SYSTEMTIME localTime, utcTime;
    GetLocalTime(&localTime);
    GetSystemTime(&utcTime);
    local = calendarTime(localTime);
    utc = calendarTime(utcTime);
    return true;
}

#else
#include <ctime>

namespace {

CalendarTime calendarTime(const std::tm& t) {
    // tm counts years from 1900 and months from 0: 124 and 4 become 2024 and 5.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace

uint32_t monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast keeps the low 32 bits, so this wraps too.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

bool calendarNow(CalendarTime& local, CalendarTime& utc) {
    const std::time_t now = std::time(nullptr);
    std::tm localTime{}, utcTime{};
    if (localtime_r(&now, &localTime) == nullptr || gmtime_r(&now, &utcTime) == nullptr) return false;
    local = calendarTime(localTime);
    utc = calendarTime(utcTime);
    return true;
}

#endif
