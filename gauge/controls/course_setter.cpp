#include "course_setter.h"

#include "../inputs/sim_inputs.h"
#include "readout_text.h"

namespace {

// Updates the readout shows after a click.
constexpr int32_t kReadoutUpdates = 72;

}  // namespace

void courseUp(CourseSetter& s) {
    s.course = s.course + 1;
    s.readoutCount = kReadoutUpdates;
    if (s.course > 360.0) s.course -= 360.0;
}

void courseDown(CourseSetter& s) {
    s.course = s.course - 1;
    s.readoutCount = kReadoutUpdates;
    if (s.course < 0.0) s.course += 360.0;
}

void showReadout(CourseSetter& s) { s.readoutCount = kReadoutUpdates; }

double needleValue(const CourseSetter& s) {
    // The symbol's bitmap points right: 90 degrees less puts its nose on the heading.
    return wrap360(*s.heading - s.course - 90.0);
}

void formatCourse(const CourseSetter& s, char* out) {
    formatReadout(out, static_cast<int32_t>(s.course));
}

bool readoutTimer(CourseSetter& s) {
    if (s.readoutCount <= 0) return false;
    --s.readoutCount;
    return true;
}
