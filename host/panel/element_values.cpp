/*
 * Works out what a gauge's element shows from its record and a value, keeping nothing between
 * calls. elementRoutines brings the differing records into one set of routines, and
 * nonlinearDegrees turns a needle's value into an angle. For icons, iconImage gives the
 * destination and iconStep moves the image passed in one nearer to it, where iconSteps says the
 * type does so.
 */
#include "element_values.h"

#include <cmath>
#include <numbers>

namespace {

// The cast checks nothing: the element's kind must have been matched to the record type first, as
// the switch in elementRoutines does.
template <typename Element>
const Element* as(const ElementHeader* element) {
    return reinterpret_cast<const Element*>(element);
}

// The result lies within -180 to 180: from 350 to 10 it is 20, not -340.
double wrappedStep_deg(double from_deg, double to_deg) {
    return std::remainder(to_deg - from_deg, 360.0);
}

// A slider's or moving image's routines, named alike in both records.
template <typename Record>
ElementRoutines axisRoutines(const Record& r) {
    return {.xCallback = r.xCallback, .yCallback = r.yCallback, .sourceXCallback = r.sourceXCallback,
            .sourceYCallback = r.sourceYCallback, .lagX = r.lagX, .lagY = r.lagY};
}

}  // namespace

// The element must not be null, since its kind is read at once. Routines a record lacks are not
// named in the initialisers and so stay null.
ElementRoutines elementRoutines(const ElementHeader* e) {
    switch (e->kind) {
        case ElementKind::Needle: {
            const auto* n = as<NeedleElement>(e);
            return {.callback = n->callback, .sourceCallback = n->sourceCallback,
                    .displayValue = n->displayValue, .angle = n->angle, .lag = n->lag};
        }
        case ElementKind::Sprite: {
            const auto* s = as<SpriteElement>(e);
            return {.callback = s->rotationCallback, .xCallback = s->xCallback, .yCallback = s->yCallback,
                    .sourceCallback = s->sourceRotationCallback, .sourceXCallback = s->sourceXCallback,
                    .sourceYCallback = s->sourceYCallback};
        }
        case ElementKind::Icon: {
            const auto* i = as<IconElement>(e);
            return {.callback = i->callback, .sourceCallback = i->sourceCallback};
        }
        case ElementKind::String: return {.callback = as<StringElement>(e)->callback};
        case ElementKind::Slider: return axisRoutines(*as<SliderElement>(e));
        case ElementKind::MovingImage: return axisRoutines(*as<MovingImageElement>(e));
        case ElementKind::StaticImage: return {};
    }
    return {};
}

double nonlinearDegrees(std::span<const NonlinearityPoint> table, PixelPoint pivot, double value) {
    // Every comparison with NaN is false, so without this test it would run through the table and
    // come out as the last point's angle.
    if (table.empty() || std::isnan(value)) return value;
    bool fromPoints = true;
    // A single non-zero entry makes the whole table count as written degrees, its zeros included.
    for (const NonlinearityPoint& p : table) fromPoints = fromPoints && p.degrees == 0;
    auto pointAngle_deg = [&](const NonlinearityPoint& p) {
        return std::atan2(double(p.point.y - pivot.y), double(p.point.x - pivot.x)) * 180.0 /
               std::numbers::pi;
    };
    // The angle of point i, each one the shorter way round from the one before.
    double previous_deg = fromPoints ? pointAngle_deg(table[0]) : table[0].degrees;
    // Builds on previous_deg, so the points must be asked for in order, with previous_deg moved on
    // after each. Points at 170 and -170 become 170 and 190, and halfway between them is 180
    // rather than 0.
    auto angleAt_deg = [&](size_t i) {
        if (!fromPoints) return table[i].degrees;
        return previous_deg + wrappedStep_deg(previous_deg, pointAngle_deg(table[i]));
    };
    // The end points alone decide the direction, and a falling table is searched with the
    // comparison reversed. The values between are taken to run the same way.
    const bool rising = table.back().value >= table.front().value;
    auto before = [rising](double a, double b) { return rising ? a <= b : a >= b; };
    if (before(value, table.front().value)) return previous_deg;
    for (size_t i = 1; i < table.size(); ++i) {
        const double next_deg = angleAt_deg(i);
        const double v0 = table[i - 1].value, v1 = table[i].value;
        if (before(value, v1)) {
            const double t = v1 == v0 ? 1.0 : (value - v0) / (v1 - v0);
            // With points of 0 at 0 degrees and 100 at 90 degrees, a value of 50 gives t = 0.5 and
            // an angle of 45.
            return previous_deg + t * (next_deg - previous_deg);
        }
        previous_deg = next_deg;
    }
    return previous_deg;  // beyond the last point
}

bool iconSteps(IconSwitch type) {
    return type == IconSwitch::StepTo || type == IconSwitch::StepToUsingRange;
}

int32_t iconImage(IconSwitch type, double value, double scale, int32_t offset, int32_t imageCount) {
    if (imageCount <= 0 || !std::isfinite(value)) return -1;
    if (type == IconSwitch::SetCurrentUsingRange || type == IconSwitch::StepToUsingRange) {
        // Kept as a double until it is known to be in range, because converting one too large for
        // int32_t is undefined. With value 2.7, scale 1, offset 1 and three images, the floor is
        // 3, held to image 2.
        const double image = std::floor(value * scale + offset);
        if (!std::isfinite(image)) return -1;
        return image < 0 ? 0 : image >= imageCount ? imageCount - 1 : int32_t(image);
    }
    const double image = std::floor(value);
    // Here a value out of range shows no image instead of the nearest: with three images both 3
    // and -0.5 give -1.
    return image < 0 || image >= imageCount ? -1 : int32_t(image);
}

int32_t iconStep(int32_t current, int32_t destination) {
    if (current < 0 || destination < 0) return destination;  // nothing shown to step from or to
    // From 2 to 5, successive calls give 3, 4 and 5, and then stay at 5.
    return current < destination ? current + 1 : current > destination ? current - 1 : current;
}
