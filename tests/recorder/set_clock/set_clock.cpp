#include "set_clock.h"

#include "panels/platform.h"

extern "C" {
// Christmas Eve, a minute before seven in the evening, an hour east of Greenwich.
GAUGE_EXPORT constinit SetClocks RecorderClocks = {
    .milliseconds = 0, .local = {2026, 12, 24, 18, 59, 58}, .utc = {2026, 12, 24, 17, 59, 58}};
}

uint32_t monotonicMilliseconds() { return RecorderClocks.milliseconds; }

bool calendarNow(CalendarTime& local, CalendarTime& utc) {
    local = RecorderClocks.local;
    utc = RecorderClocks.utc;
    return true;
}
