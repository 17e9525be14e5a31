// A dial's course knob, course card, aircraft-symbol needle and course readout.
#pragma once

#include "../module/gauge_records.h"

struct CourseSetter {
    double course;         // whole degrees, 0 to 360
    int32_t readoutCount;  // updates left during which the readout shows
    const double* heading;  // the heading the needle shows against the card
};

extern CourseSetter gDmkCourse;
extern CourseSetter gDgmkCourse;

void courseUp(CourseSetter& s);
void courseDown(CourseSetter& s);
void showReadout(CourseSetter& s);
double needleValue(const CourseSetter& s);

// Counts the readout down and shows or hides the dial's readout element; the last
// step of the dial's update.
void readoutTimer(CourseSetter& s, GaugeHeader* gauge);

// Mouse handlers and element callbacks, one set per dial.
template <CourseSetter& S>
int32_t GAUGE_CALL courseUpHandler(const PixelPoint*, uint32_t) {
    courseUp(S);
    return 1;
}

template <CourseSetter& S>
int32_t GAUGE_CALL courseDownHandler(const PixelPoint*, uint32_t) {
    courseDown(S);
    return 1;
}

template <CourseSetter& S>
int32_t GAUGE_CALL showReadoutHandler(const PixelPoint*, uint32_t) {
    showReadout(S);
    return 1;
}

template <CourseSetter& S>
double GAUGE_CALL cardCallback(ElementHeader*) {
    return S.course;
}

template <CourseSetter& S>
double GAUGE_CALL needleCallback(ElementHeader*) {
    return needleValue(S);
}

double writeReadout(const CourseSetter& s, ElementHeader* element);

template <CourseSetter& S>
double GAUGE_CALL readoutCallback(ElementHeader* element) {
    return writeReadout(S, element);
}
