// "DMK", the remote magnetic compass dial: its header, element tree and mouse table.
#include "../module/exports.h"
#include "../module/gauge_callbacks.h"
#include "../module/instances.h"
#include "dial_face.h"
#include "panels/gauge_header.h"

namespace {

using DmkTree = DialTree<gDmkCourse, kBitmapDmkFace, gDmkHeader>;

constinit ElementHeader* dmkElements[2] = {&DmkTree::face.header, nullptr};

// The course knob below the dial, its left half up and its right half down.
constinit MouseRect dmkMouse[6] = {
    parentArea(),
    area(95, 288, 50, 60, kCursorUpArrow, kMouseLeftRepeat, courseUpHandler<gDmkCourse>),
    area(152, 288, 50, 60, kCursorDownArrow, kMouseLeftRepeat, courseDownHandler<gDmkCourse>),
    area(90, 235, 121, 54, kCursorHand, kMouseLeftSingle, showReadoutHandler<gDmkCourse>),
    endParent(),
    endOfList(),
};

}  // namespace

constinit GaugeHeader gDmkHeader =
    gaugeHeader<dmkElements>("DMK", 120, dmkMouse, dmkGaugeCallback);
