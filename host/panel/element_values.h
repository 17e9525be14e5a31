// How an update turns what an element's routines and variables give into what the
// element shows: the routines it calls, a needle's scale, an icon's image.
#pragma once

#include <cstdint>
#include <span>

#include "panels/gauge_records.h"

// The module's routines an update calls for an element, as its record holds them;
// null where it has none. A sprite's rotation is its `callback` and `sourceCallback`.
struct ElementRoutines {
    ElementCallback callback{};
    ElementCallback xCallback{};
    ElementCallback yCallback{};
    ModuleVarCallback sourceCallback{};
    ModuleVarCallback sourceXCallback{};
    ModuleVarCallback sourceYCallback{};
    ValueFunction displayValue{};
    ValueFunction angle{};
    ValueFunction lag{};
    ValueFunction lagX{};
    ValueFunction lagY{};
};
ElementRoutines elementRoutines(const ElementHeader* element);

// The needle's angle in degrees for a value on its nonlinear scale: placed between
// the two points whose values it lies between and turned to the angle between
// theirs, held at the end points beyond them. A table whose degrees are all 0, as
// the platform's gauges write them, takes each point's angle from where it lies
// about the pivot (clockwise from the right, as a needle drawn pointing right
// turns), each step between points the shorter way round.
double nonlinearDegrees(std::span<const NonlinearityPoint> table, PixelPoint pivot, double value);

// The image an icon's value chooses, or -1 for none: the value itself (set current,
// step to) or value × scale + offset held within the images (the range types).
int32_t iconImage(IconSwitch type, double value, double scale, int32_t offset, int32_t imageCount);
// The image a stepping icon shows next: one image nearer its destination.
int32_t iconStep(int32_t current, int32_t destination);
// Whether the icon steps to its image rather than showing it at once.
bool iconSteps(IconSwitch type);

// The most images an icon's consecutive resources may hold.
inline constexpr int32_t kMaxIconImages = 256;

// Where a sprite's or moving image's mask is: the bitmap one id above its own. An
// element of those kinds has one, where the module holds that bitmap, unless its
// flags say it has none or that its image carries it.
inline constexpr uint32_t maskBitmapId(uint32_t bitmap) { return bitmap + 1; }
inline bool hasMask(const ElementHeader& e) {
    return (e.kind == ElementKind::Sprite || e.kind == ElementKind::MovingImage) &&
           (e.imageFlags & (kImageNoMask | kImageOwnMask)) == 0;
}
