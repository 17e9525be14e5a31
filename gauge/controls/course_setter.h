// A dial's course knob, course card, aircraft-symbol needle and course readout.
#pragma once

#include <cstdint>

struct CourseSetter {
    double course;          // whole degrees, 0 to 360
    int32_t readoutCount;   // updates left during which the readout shows
    const double* heading;  // the heading the needle shows against the card
};

void courseUp(CourseSetter& s);
void courseDown(CourseSetter& s);
void showReadout(CourseSetter& s);
double needleValue(const CourseSetter& s);

// The readout's text, "%3d" of the course, into four bytes.
void formatCourse(const CourseSetter& s, char* out);

// Counts the readout down: true while it shows. The last step of the dial's update.
bool readoutTimer(CourseSetter& s);
