#include "course_setter.h"

#include "../model/dgmk_compass.h"
#include "../model/dmk_compass.h"
#include "../module/readout_text.h"

constinit CourseSetter gDmkCourse = {0.0, 0, &gDmk.heading};
constinit CourseSetter gDgmkCourse = {0.0, 0, &gDgmk.heading};

namespace {

// Updates the readout shows after a click.
constexpr int32_t kReadoutUpdates = 72;
// Card, needle, index, readout: the readout is four levels below the face.
constexpr int kReadoutDepth = 4;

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

double writeReadout(const CourseSetter& s, ElementHeader* element) {
    formatReadout(reinterpret_cast<StringElement*>(element)->text, static_cast<int32_t>(s.course));
    return s.course;
}

void readoutTimer(CourseSetter& s, GaugeHeader* gauge) {
    ElementHeader* readout = gauge->elementList[0];
    for (int level = 0; level < kReadoutDepth; ++level) readout = readout->children[0];
    if (s.readoutCount > 0) {
        --s.readoutCount;
        readout->imageFlags &= ~kImageHidden;
    } else {
        readout->imageFlags |= kImageHidden;
    }
}
