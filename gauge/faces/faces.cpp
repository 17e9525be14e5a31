#include "faces.h"

#include "../controls/course_setter.h"
#include "../controls/sync_key_and_lamp.h"
#include "../inputs/sim_inputs.h"
#include "../resources/resource_ids.h"

namespace {

constexpr uint32_t kFaceFlags = kImageTransparent | kImageSaveBackground;
constexpr uint32_t kTurnedFlags = kImageNightLit | kImageSmoothTurn | kFaceFlags;
constexpr uint32_t kIndexFlags = kImageNightLit | kFaceFlags;
constexpr uint32_t kReadoutFlags = kImageSaveBackground | kImageBright;
constexpr uint32_t kLitLensFlags = kImageBright | kFaceFlags;

constexpr PixelPoint kDialCentre = {150, 150};
constexpr uint32_t kTextCentredSingleLine = 0x25;
constexpr uint8_t kDefaultCharSet = 1;

constexpr StaticImageElement staticImage(uint32_t bitmap, ElementHeader* const* children) {
    return {{ElementKind::StaticImage, bitmap, {0, 0}, kFaceFlags, children}};
}

constexpr SpriteElement courseCard(ElementCallback card, ElementHeader* const* children) {
    return {{ElementKind::Sprite, kBitmapCourseCard, {0, 0}, kTurnedFlags, children},
            kDialCentre, 1.0f, 1.0f, nullptr, nullptr, card, 1.0};
}

constexpr NeedleElement aircraftSymbol(ElementCallback needle, ElementHeader* const* children) {
    return {{ElementKind::Needle, kBitmapNeedle, kDialCentre, kTurnedFlags, children},
            {50, 48}, {kTokenMagHeading, 0, 0, 0.0, 0, 0}, needle, nullptr, 1};
}

constexpr IconElement courseIndex(ElementHeader* const* children) {
    return {{ElementKind::Icon, kBitmapIndex, {144, 13}, kIndexFlags, children}, 1, nullptr};
}

constexpr StringElement courseReadout(ElementCallback readout) {
    return {{ElementKind::String, 0, {99, 242}, kReadoutFlags, nullptr},
            {105, 40},
            {210, 210, 210, 0},
            {40, 40, 40, 0},
            {92, 92, 92, 0},
            "Courier New",
            700,
            kDefaultCharSet,
            kTextCentredSingleLine,
            3,
            readout,
            nullptr};
}

constexpr MouseRect parentArea() {
    return {MouseRectKind::Parent, 0, 0, 0, 0, kCursorNone, 0, 0, 0, nullptr, 0};
}

constexpr MouseRect area(int32_t left, int32_t top, int32_t width, int32_t height,
                         int32_t cursor, uint32_t trigger, MouseHandler handler) {
    return {MouseRectKind::Child, left, top, width, height, cursor, 0, trigger, 0, handler, 0};
}

constexpr MouseRect endParent() {
    return {MouseRectKind::EndParent, 0, 0, 0, 0, kCursorNone, 0, 0, 0, nullptr, 0};
}

constexpr MouseRect endOfList() {
    return {MouseRectKind::EndOfList, 0, 0, 0, 0, kCursorNone, 0, 0, 0, nullptr, 0};
}

// A compass dial: face, card, needle, index, readout, each the single child of the
// one before, on the dial's own face bitmap and course setter.
template <CourseSetter& S, uint32_t FaceBitmap>
struct DialTree {
    static inline constinit StringElement readout = courseReadout(readoutCallback<S>);
    static inline ElementHeader* const readoutList[] = {&readout.header, nullptr};
    static inline constinit IconElement index = courseIndex(readoutList);
    static inline ElementHeader* const indexList[] = {&index.header, nullptr};
    static inline constinit NeedleElement needle = aircraftSymbol(needleCallback<S>, indexList);
    static inline ElementHeader* const needleList[] = {&needle.header, nullptr};
    static inline constinit SpriteElement card = courseCard(cardCallback<S>, needleList);
    static inline ElementHeader* const cardList[] = {&card.header, nullptr};
    static inline constinit StaticImageElement face = staticImage(FaceBitmap, cardList);
};

using DmkTree = DialTree<gDmkCourse, kBitmapDmkFace>;
using DgmkTree = DialTree<gDgmkCourse, kBitmapDgmkFace>;

constinit StaticImageElement syncKeyFace = staticImage(kBitmapSyncKey, nullptr);

constinit IconElement litLens = {
    {ElementKind::Icon, kBitmapLampLit, {0, 0}, kLitLensFlags, nullptr}, 1,
    correctionLampCallback};
ElementHeader* const litLensList[] = {&litLens.header, nullptr};
constinit StaticImageElement lampFitting = staticImage(kBitmapLampUnlit, litLensList);

}  // namespace

ElementHeader* const gDmkElements[2] = {&DmkTree::face.header, nullptr};
ElementHeader* const gDgmkElements[2] = {&DgmkTree::face.header, nullptr};
ElementHeader* const gSyncKeyElements[2] = {&syncKeyFace.header, nullptr};
ElementHeader* const gLampElements[2] = {&lampFitting.header, nullptr};

const MouseRect gDmkMouse[6] = {
    parentArea(),
    area(95, 288, 50, 60, kCursorUpArrow, kMouseLeftRepeat, courseUpHandler<gDmkCourse>),
    area(152, 288, 50, 60, kCursorDownArrow, kMouseLeftRepeat, courseDownHandler<gDmkCourse>),
    area(90, 235, 121, 54, kCursorHand, kMouseLeftSingle, showReadoutHandler<gDmkCourse>),
    endParent(),
    endOfList(),
};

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

const MouseRect gLampMouse[3] = {parentArea(), endParent(), endOfList()};
