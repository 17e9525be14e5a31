/*
 * Builds, as static records, the element trees and mouse tables through which the host draws four
 * gauges and hands them clicks. Control enters through function pointers held in those records: a
 * mouse handler changes a dial's course setter or the gyro compass, and element callbacks read the
 * same state back as an angle, an image number or text. Both dials come from one template and
 * differ in face bitmap, course setter, gauge header and mouse areas.
 */
#include "faces.h"

#include "../module/exports.h"
#include "../module/instances.h"
#include "../resources/resource_ids.h"

namespace {

// Mouse handlers and element callbacks, one set per dial: each acts on its dial's
// course setter. Every handler takes the click.
template <CourseSetter& S>
int32_t GAUGE_CALL courseUpHandler(const PixelPoint*, uint32_t) {
    // From 359 the course goes to 360, and from 360 to 361 and so back to 1.
    courseUp(S);
    return 1;
}

template <CourseSetter& S>
int32_t GAUGE_CALL courseDownHandler(const PixelPoint*, uint32_t) {
    // Down from 1 gives 0, and from 0 gives -1, wrapped to 359, so both 0 and 360 can occur.
    courseDown(S);
    return 1;
}

template <CourseSetter& S>
int32_t GAUGE_CALL showReadoutHandler(const PixelPoint*, uint32_t) {
    // Restarts the 72-update countdown without touching the course; repeated clicks do not add up.
    showReadout(S);
    return 1;
}

template <CourseSetter& S>
double GAUGE_CALL cardCallback(ElementHeader*) {
    return S.course;
}

template <CourseSetter& S>
double GAUGE_CALL needleCallback(ElementHeader*) {
    // With heading 130 and course 30 the needle gets 130 - 30 - 90 = 10 degrees.
    return needleValue(S);
}

template <CourseSetter& S>
double GAUGE_CALL readoutCallback(ElementHeader* element) {
    // `text` must point at four writable bytes before the first call, since the record starts with
    // null there. The cast relies on the header standing first in StringElement. Course 7 is
    // written as two spaces and a 7.
    formatCourse(S, reinterpret_cast<StringElement*>(element)->text);
    return S.course;
}

// Holding the key slaves the gyro fast: each press (and each repeat) re-arms it.
int32_t GAUGE_CALL syncKeyHandler(const PixelPoint*, uint32_t) {
    pressSyncKey(gDgmk);
    return 1;
}

// Image 0 (the lit lens) while magnetic correction is cut out, none otherwise.
double GAUGE_CALL correctionLampCallback(ElementHeader*) {
    return correctionCutOut(gDgmk) ? 0.0 : -1.0;
}

constexpr uint32_t kFaceFlags = kImageTransparent | kImageSaveBackground;
constexpr uint32_t kTurnedFlags = kImageNightLit | kImageSmoothTurn | kFaceFlags;
constexpr uint32_t kIndexFlags = kImageNightLit | kFaceFlags;
constexpr uint32_t kReadoutFlags = kImageSaveBackground | kImageBright;
constexpr uint32_t kLitLensFlags = kImageBright | kFaceFlags;

// The card takes this point as its offset and the needle as its position; move both together or
// they lose their common centre.
constexpr PixelPoint kDialCentre = {150, 150};
constexpr uint32_t kTextCentredSingleLine = 0x25;
constexpr uint8_t kDefaultCharSet = 1;

// Stores the addresses of the gauge and the child list, not copies, so both must outlive the
// element. Null children mark a leaf.
constexpr ElementHeader elementHeader(ElementKind kind, uint32_t bitmap, PixelPoint position,
                                      PixelPoint offset, GaugeHeader& gauge, uint32_t flags,
                                      ElementHeader* const* children) {
    return {.kind = kind,
            .bitmapId = bitmap,
            .position = position,
            .offset = offset,
            .gauge = &gauge,
            .children = children,
            .imageFlags = flags};
}

constexpr StaticImageElement staticImage(uint32_t bitmap, GaugeHeader& gauge,
                                         ElementHeader* const* children) {
    return {.header = elementHeader(ElementKind::StaticImage, bitmap, {0, 0}, {0, 0}, gauge,
                                    kFaceFlags, children)};
}

constexpr SpriteElement courseCard(ElementCallback card, GaugeHeader& gauge,
                                   ElementHeader* const* children) {
    return {.header = elementHeader(ElementKind::Sprite, kBitmapCourseCard, {0, 0}, kDialCentre,
                                    gauge, kTurnedFlags, children),
            .rotationScale = 1.0,
            .textureScaleX = 1.0f,
            .textureScaleY = 1.0f,
            .xCallback = nullptr,
            .yCallback = nullptr,
            .rotationCallback = card};
}

// The needle's one host field beside its geometry: the panel system reads it as the
// most degrees the needle may turn in one tick.
constexpr int32_t kNeedleHostOption = 1;

// The angle comes from the callback, which reads the setter's own heading; the source token is the
// same for both dials.
constexpr NeedleElement aircraftSymbol(ElementCallback needle, GaugeHeader& gauge,
                                       ElementHeader* const* children) {
    return {.header = elementHeader(ElementKind::Needle, kBitmapNeedle, kDialCentre, {50, 48},
                                    gauge, kTurnedFlags, children),
            .source = {.token = kTokenMagHeading},
            .nonlinearity = nullptr,
            .nonlinearityCount = 0,
            .maxDegreesPerTick = kNeedleHostOption,
            .callback = needle};
}

// An icon whose value n shows image n of its one image.
constexpr IconElement oneImageIcon(uint32_t bitmap, PixelPoint position, GaugeHeader& gauge,
                                   uint32_t flags, ElementCallback callback,
                                   ElementHeader* const* children) {
    return {.header = elementHeader(ElementKind::Icon, bitmap, position, {0, 0}, gauge, flags,
                                    children),
            .switchType = IconSwitch::SetCurrent,
            .scale = 1.0,
            .offset = 0,
            .imageCount = 1,
            .callback = callback};
}

constexpr StringElement courseReadout(ElementCallback readout, GaugeHeader& gauge) {
    return {.header = elementHeader(ElementKind::String, kNoBitmap, {99, 242}, {0, 0}, gauge,
                                    kReadoutFlags, nullptr),
            .text = nullptr,
            .box = {105, 40},
            .foreground = {210, 210, 210, 0},
            .background = {40, 40, 40, 0},
            .highlight = {92, 92, 92, 0},
            .fontName = "Courier New",
            .fontWeight = 700,
            .charSet = kDefaultCharSet,
            .drawFlags = kTextCentredSingleLine,
            .maxChars = 3,
            .charHeight = 0,
            .callback = readout};
}

// The parent and end entries cover the whole gauge: box all zero, no cursor.
constexpr MouseRect marker(MouseRectKind kind) {
    return {.kind = kind, .cursor = kCursorNone, .handler = nullptr, .apiData = nullptr};
}

constexpr MouseRect parentArea() { return marker(MouseRectKind::Parent); }
constexpr MouseRect endParent() { return marker(MouseRectKind::EndParent); }
constexpr MouseRect endOfList() { return marker(MouseRectKind::EndOfList); }

// Width and height count pixels: left 95 with width 50 holds x from 95 to 144.
constexpr MouseRect area(int32_t left, int32_t top, int32_t width, int32_t height,
                         int32_t cursor, uint32_t trigger, MouseHandler handler) {
    return {.kind = MouseRectKind::Child,
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .cursor = cursor,
            .helpId = 0,
            .trigger = trigger,
            .keyEventId = 0,
            .handler = handler,
            .apiData = nullptr};
}

// A compass dial: face, card, needle, index, readout, each the single child of the
// one before, on the dial's own face bitmap and course setter.
template <CourseSetter& S, uint32_t FaceBitmap, GaugeHeader& G>
struct DialTree {
    // The members run from the innermost element out to the face, because each list takes the
    // address of the element declared just before it. The elements are constinit but not const:
    // they need no start-up code, yet their text pointer and image flags can still be written at
    // run time.
    static inline constinit StringElement readout = courseReadout(readoutCallback<S>, G);
    static inline ElementHeader* const readoutList[] = {&readout.header, nullptr};
    static inline constinit IconElement index =
        oneImageIcon(kBitmapIndex, {144, 13}, G, kIndexFlags, nullptr, readoutList);
    static inline ElementHeader* const indexList[] = {&index.header, nullptr};
    static inline constinit NeedleElement needle =
        aircraftSymbol(needleCallback<S>, G, indexList);
    static inline ElementHeader* const needleList[] = {&needle.header, nullptr};
    static inline constinit SpriteElement card = courseCard(cardCallback<S>, G, needleList);
    static inline ElementHeader* const cardList[] = {&card.header, nullptr};
    static inline constinit StaticImageElement face = staticImage(FaceBitmap, G, cardList);
};

using DmkTree = DialTree<gDmkCourse, kBitmapDmkFace, gDmkHeader>;
using DgmkTree = DialTree<gDgmkCourse, kBitmapDgmkFace, gDgmkHeader>;

constinit StaticImageElement syncKeyFace = staticImage(kBitmapSyncKey, gSyncKeyHeader, nullptr);

// Child of the unlit fitting: at -1 no lens image is chosen and the unlit bitmap is what remains.
constinit IconElement litLens = oneImageIcon(kBitmapLampLit, {0, 0}, gLampHeader, kLitLensFlags,
                                             correctionLampCallback, nullptr);
ElementHeader* const litLensList[] = {&litLens.header, nullptr};
constinit StaticImageElement lampFitting =
    staticImage(kBitmapLampUnlit, gLampHeader, litLensList);

}  // namespace

// Only the root stands here, then the null that ends the walk. Below the face come card, needle,
// index and readout at depths 1 to 4, and fuzz/module_fuzzer.cpp finds them by those depths.
ElementHeader* const gDmkElements[2] = {&DmkTree::face.header, nullptr};
ElementHeader* const gDgmkElements[2] = {&DgmkTree::face.header, nullptr};
ElementHeader* const gSyncKeyElements[2] = {&syncKeyFace.header, nullptr};
ElementHeader* const gLampElements[2] = {&lampFitting.header, nullptr};

// Order matters where areas overlap: the readout's covers rows 235 to 288 and the knob's start at
// 288, so a first-match search gives that shared row to the knob. The readout's area stays in the
// table while the text is hidden, which lets a click bring it back.
const MouseRect gDmkMouse[6] = {
    parentArea(),
    area(95, 288, 50, 60, kCursorUpArrow, kMouseLeftRepeat, courseUpHandler<gDmkCourse>),
    area(152, 288, 50, 60, kCursorDownArrow, kMouseLeftRepeat, courseDownHandler<gDmkCourse>),
    area(90, 235, 121, 54, kCursorHand, kMouseLeftSingle, showReadoutHandler<gDmkCourse>),
    endParent(),
    endOfList(),
};

// The knob areas span columns 0 to 27 and 30 to 57, leaving 28 and 29 dead, and none overlaps the
// readout's.
const MouseRect gDgmkMouse[6] = {
    parentArea(),
    area(0, 238, 28, 60, kCursorUpArrow, kMouseLeftRepeat, courseUpHandler<gDgmkCourse>),
    area(30, 238, 28, 60, kCursorDownArrow, kMouseLeftRepeat, courseDownHandler<gDgmkCourse>),
    area(90, 235, 121, 54, kCursorHand, kMouseLeftSingle, showReadoutHandler<gDgmkCourse>),
    endParent(),
    endOfList(),
};

const MouseRect gSyncKeyMouse[4] = {
    parentArea(),
    area(0, 0, 44, 43, kCursorHand, kMouseLeftRepeat, syncKeyHandler),
    endParent(),
    endOfList(),
};

// No child area, so no click finds a handler; the end entry is still needed, as walks stop on its
// kind and not on a count.
const MouseRect gLampMouse[3] = {parentArea(), endParent(), endOfList()};
