// The records of the compass's faces as the panel system reads them, built at
// compile time over the module's bitmaps.
#pragma once

#include "../resources/resource_ids.h"
#include "panels/record_builders.h"
#include "panels/sim_variables.h"

// For the parts that rotate, the card and the needle; the index stays still, so its flags leave
// out the smooth-turn bit.
inline constexpr uint32_t kTurnedFlags = kImageNightLit | kImageSmoothTurn | kFaceFlags;
inline constexpr uint32_t kIndexFlags = kImageNightLit | kFaceFlags;
inline constexpr uint32_t kReadoutFlags = kImageSaveBackground | kImageBright;

// Shared by the card and the needle so both turn about one point: the card's window starts at {0,
// 0} with this as its centre, and the needle's pivot sits here.
inline constexpr PixelPoint kDialCentre = {150, 150};
inline constexpr uint32_t kTextCentredSingleLine = 0x25;
inline constexpr uint8_t kDefaultCharSet = 1;

// Only the rotation is driven; with no x or y callback the texture does not slide. At scale 1.0 a
// course of 90 turns the card 90 degrees.
constexpr SpriteElement courseCard(ElementCallback card, GaugeHeader& gauge,
                                   ElementHeader** children) {
    return {.header = elementHeader(ElementKind::Sprite, kBitmapCourseCard, {0, 0}, kDialCentre,
                                    &gauge, kTurnedFlags, children),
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

// The shown angle comes from the callback, with no nonlinearity table to bend it. The limit of one
// degree per tick means a 90-degree jump in that angle takes at least 90 ticks to show.
constexpr NeedleElement aircraftSymbol(ElementCallback needle, GaugeHeader& gauge,
                                       ElementHeader** children) {
    return {.header = elementHeader(ElementKind::Needle, kBitmapNeedle, kDialCentre, {50, 48},
                                    &gauge, kTurnedFlags, children),
            .source = {.token = kTokenMagHeading},
            .nonlinearity = nullptr,
            .nonlinearityCount = 0,
            .maxDegreesPerTick = kNeedleHostOption,
            .callback = needle};
}

// Ends the dial's chain, so it has no children. The text pointer starts null because the buffer is
// the host's; three characters hold any course up to 360.
constexpr StringElement courseReadout(ElementCallback readout, GaugeHeader& gauge) {
    return {.header = elementHeader(ElementKind::String, kNoBitmap, {99, 242}, {0, 0}, &gauge,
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
