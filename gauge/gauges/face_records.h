// The records of the gauges' faces as the panel system reads them, built at compile
// time: element records over the bitmaps, and the entries of a mouse table.
#pragma once

#include "../resources/resource_ids.h"
#include "panels/gauge_records.h"
#include "panels/sim_variables.h"

// The other image flag sets add to this one, except the readout's, which is built separately and
// leaves out kImageTransparent.
inline constexpr uint32_t kFaceFlags = kImageTransparent | kImageSaveBackground;
inline constexpr uint32_t kTurnedFlags = kImageNightLit | kImageSmoothTurn | kFaceFlags;
inline constexpr uint32_t kIndexFlags = kImageNightLit | kFaceFlags;
inline constexpr uint32_t kReadoutFlags = kImageSaveBackground | kImageBright;
inline constexpr uint32_t kLitLensFlags = kImageBright | kFaceFlags;

// Used as the card's offset and as the needle's position, so a change here affects both and they
// stay matched.
inline constexpr PixelPoint kDialCentre = {150, 150};
inline constexpr uint32_t kTextCentredSingleLine = 0x25;
inline constexpr uint8_t kDefaultCharSet = 1;

// Takes the gauge by reference but keeps only its address. That lets an element name a GaugeHeader
// defined later, while that header in turn points back at the element list, and both are still
// complete at build time.
constexpr ElementHeader elementHeader(ElementKind kind, uint32_t bitmap, PixelPoint position,
                                      PixelPoint offset, GaugeHeader& gauge, uint32_t flags,
                                      ElementHeader** children) {
    // The lists passed as children end in a null entry; a null pointer in place of a list marks an
    // element with no children.
    return {.kind = kind,
            .bitmapId = bitmap,
            .position = position,
            .offset = offset,
            .gauge = &gauge,
            .children = children,
            .imageFlags = flags};
}

// Fixed at the gauge's origin with no callback. It serves as the root of each element tree, so
// everything else hangs below it through children.
constexpr StaticImageElement staticImage(uint32_t bitmap, GaugeHeader& gauge,
                                         ElementHeader** children) {
    return {.header = elementHeader(ElementKind::StaticImage, bitmap, {0, 0}, {0, 0}, gauge,
                                    kFaceFlags, children)};
}

// Only the rotation is driven: the x and y callbacks are null, and the scale of 1.0 leaves the
// callback's course in degrees as it is.
constexpr SpriteElement courseCard(ElementCallback card, GaugeHeader& gauge,
                                   ElementHeader** children) {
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
inline constexpr int32_t kNeedleHostOption = 1;

// The angle comes from the callback, which works it out from the dial's course setter. At a limit
// of 1 degree per tick, a 90 degree change takes at least 90 ticks to show.
constexpr NeedleElement aircraftSymbol(ElementCallback needle, GaugeHeader& gauge,
                                       ElementHeader** children) {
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
                                   ElementHeader** children) {
    // With one image, 0 is the only image number in range: the lamp's callback returns 0.0 to show
    // its lens and -1.0 to show none. The dial index passes a null callback because it has nothing
    // to switch.
    return {.header = elementHeader(ElementKind::Icon, bitmap, position, {0, 0}, gauge, flags,
                                    children),
            .switchType = IconSwitch::SetCurrent,
            .scale = 1.0,
            .offset = 0,
            .imageCount = 1,
            .callback = callback};
}

// The last element of a dial, so it has no children. Its callback casts the ElementHeader back to
// a StringElement and must therefore be attached only to a record of that type.
constexpr StringElement courseReadout(ElementCallback readout, GaugeHeader& gauge) {
    // The text pointer starts null and the callback formats into it, so a buffer must be in place
    // before the callback first runs. The box spans 99 to 204 across and 242 to 282 down, inside
    // the dials' readout click area of 90 to 211 and 235 to 289; move the two together.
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
    // The box fields are zero because the initializer leaves them out.
    return {.kind = kind, .cursor = kCursorNone, .handler = nullptr, .apiData = nullptr};
}

// A table opens with the parent, lists its areas, then closes the parent and the list. These three
// markers count towards the array size: three areas make 6 entries, none makes 3.
constexpr MouseRect parentArea() { return marker(MouseRectKind::Parent); }
constexpr MouseRect endParent() { return marker(MouseRectKind::EndParent); }
constexpr MouseRect endOfList() { return marker(MouseRectKind::EndOfList); }

// Takes a corner and a size, not two corners: left 95 with width 50 ends at 145, leaving a gap of
// 7 before a neighbour at 152.
constexpr MouseRect area(int32_t left, int32_t top, int32_t width, int32_t height,
                         int32_t cursor, uint32_t trigger, MouseHandler handler) {
    // The help and key event ids stay zero, so a click acts through the handler alone.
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
