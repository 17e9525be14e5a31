/*
 * Adds a compass reading to a JSON object that the caller has opened and must close. Cards,
 * needles, readouts and the lamp come from the reading passed in, while courses, cut-out count and
 * correction come from the linked module's globals at the moment of the call.
 */
#include "compass_numbers.h"

#include "gauge/module/instances.h"

namespace {

void dial(JsonWriter& j, const char* name, const DialReading& d, const CourseSetter& course) {
    j.key(name).raw("{").key("card").number(d.card).key("needle").number(d.needle);
    j.key("course").number(course.course).key("shows").number(shownHeading(d));
    j.key("readout").quoted(d.readout).key("readoutVisible").boolean(d.readoutVisible).raw("}");
}

}  // namespace

void writeCompassNumbers(JsonWriter& j, const PanelReading& reading) {
    dial(j, "dmk", reading.dmk, gDmkCourse);
    dial(j, "dgmk", reading.dgmk, gDgmkCourse);
    j.key("cutoutCount").number(gDgmk.cutoutCount).key("correctionOn").boolean(gDgmk.correctionOn != 0);
    j.key("lamp").number(reading.lamp).key("lampLit").boolean(lampLit(reading));
}
