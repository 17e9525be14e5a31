// What the two compass dials share: the element tree of a dial, and the element
// callbacks and mouse handlers that act on its course setter.
#pragma once

#include "../controls/course_setter.h"
#include "../module/x87_precision.h"
#include "face_records.h"

// One set per dial: each acts on its dial's course setter. Every handler takes the
// click. Those that add and subtract do it at 53 bits, whatever the host's x87 mode.
template <CourseSetter& S>
int32_t GAUGE_CALL courseUpHandler(const PixelPoint*, uint32_t) {
    [[maybe_unused]] const DoublePrecisionScope precision;
    courseUp(S);
    return 1;
}

template <CourseSetter& S>
int32_t GAUGE_CALL courseDownHandler(const PixelPoint*, uint32_t) {
    [[maybe_unused]] const DoublePrecisionScope precision;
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
    [[maybe_unused]] const DoublePrecisionScope precision;
    return needleValue(S);
}

template <CourseSetter& S>
double GAUGE_CALL readoutCallback(ElementHeader* element) {
    formatCourse(S, reinterpret_cast<StringElement*>(element)->text);
    return S.course;
}

// A compass dial: face, card, needle, index, readout, each the single child of the
// one before, on the dial's own face bitmap and course setter. Records and lists
// alike are writable data, complete at build time.
template <CourseSetter& S, uint32_t FaceBitmap, GaugeHeader& G>
struct DialTree {
    static inline constinit StringElement readout = courseReadout(readoutCallback<S>, G);
    static inline constinit ElementHeader* readoutList[] = {&readout.header, nullptr};
    static inline constinit IconElement index =
        icon(kBitmapIndex, {144, 13}, 1, &G, kIndexFlags, nullptr, readoutList);
    static inline constinit ElementHeader* indexList[] = {&index.header, nullptr};
    static inline constinit NeedleElement needle =
        aircraftSymbol(needleCallback<S>, G, indexList);
    static inline constinit ElementHeader* needleList[] = {&needle.header, nullptr};
    static inline constinit SpriteElement card = courseCard(cardCallback<S>, G, needleList);
    static inline constinit ElementHeader* cardList[] = {&card.header, nullptr};
    static inline constinit StaticImageElement face = staticImage(FaceBitmap, &G, kFaceFlags, cardList);
};
