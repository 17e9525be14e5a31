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

// DMK: face, card, needle, index, readout; each the single child of the one before.
constinit StringElement dmkReadout = courseReadout(readoutCallback<gDmkCourse>);
ElementHeader* const dmkReadoutList[] = {&dmkReadout.header, nullptr};
constinit IconElement dmkIndex = courseIndex(dmkReadoutList);
ElementHeader* const dmkIndexList[] = {&dmkIndex.header, nullptr};
constinit NeedleElement dmkNeedle = aircraftSymbol(needleCallback<gDmkCourse>, dmkIndexList);
ElementHeader* const dmkNeedleList[] = {&dmkNeedle.header, nullptr};
constinit SpriteElement dmkCard = courseCard(cardCallback<gDmkCourse>, dmkNeedleList);
ElementHeader* const dmkCardList[] = {&dmkCard.header, nullptr};
constinit StaticImageElement dmkFace = staticImage(kBitmapDmkFace, dmkCardList);

// DGMK: the same dial on its own face and course setter.
constinit StringElement dgmkReadout = courseReadout(readoutCallback<gDgmkCourse>);
ElementHeader* const dgmkReadoutList[] = {&dgmkReadout.header, nullptr};
constinit IconElement dgmkIndex = courseIndex(dgmkReadoutList);
ElementHeader* const dgmkIndexList[] = {&dgmkIndex.header, nullptr};
constinit NeedleElement dgmkNeedle = aircraftSymbol(needleCallback<gDgmkCourse>, dgmkIndexList);
ElementHeader* const dgmkNeedleList[] = {&dgmkNeedle.header, nullptr};
constinit SpriteElement dgmkCard = courseCard(cardCallback<gDgmkCourse>, dgmkNeedleList);
ElementHeader* const dgmkCardList[] = {&dgmkCard.header, nullptr};
constinit StaticImageElement dgmkFace = staticImage(kBitmapDgmkFace, dgmkCardList);

constinit StaticImageElement syncKeyFace = staticImage(kBitmapSyncKey, nullptr);

constinit IconElement litLens = {
    {ElementKind::Icon, kBitmapLampLit, {0, 0}, kLitLensFlags, nullptr}, 1,
    correctionLampCallback};
ElementHeader* const litLensList[] = {&litLens.header, nullptr};
constinit StaticImageElement lampFitting = staticImage(kBitmapLampUnlit, litLensList);

}  // namespace

ElementHeader* const gDmkElements[2] = {&dmkFace.header, nullptr};
ElementHeader* const gDgmkElements[2] = {&dgmkFace.header, nullptr};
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
