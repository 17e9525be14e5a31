// "DGMK", the remote gyro-magnetic compass dial: its header, element tree and mouse
// table.
#include "../module/exports.h"
#include "../module/gauge_callbacks.h"
#include "../module/instances.h"
#include "dial_face.h"
#include "panels/gauge_header.h"

namespace {

using DgmkTree = DialTree<gDgmkCourse, kBitmapDgmkFace, gDgmkHeader>;

constinit ElementHeader* dgmkElements[2] = {&DgmkTree::face.header, nullptr};

// The course knob at the lower left, its left half up and its right half down.
constinit MouseRect dgmkMouse[6] = {
    parentArea(),
    area(0, 238, 28, 60, kCursorUpArrow, kMouseLeftRepeat, courseUpHandler<gDgmkCourse>),
    area(30, 238, 28, 60, kCursorDownArrow, kMouseLeftRepeat, courseDownHandler<gDgmkCourse>),
    area(90, 235, 121, 54, kCursorHand, kMouseLeftSingle, showReadoutHandler<gDgmkCourse>),
    endParent(),
    endOfList(),
};

}  // namespace

constinit GaugeHeader gDgmkHeader =
    gaugeHeader<dgmkElements>("DGMK", 120, dgmkMouse, dgmkGaugeCallback);
