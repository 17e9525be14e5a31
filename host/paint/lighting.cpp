/*
 * Turns an image's flags and the choice of day or night into one factor per colour channel, and
 * multiplies packed colours by those factors.
 */
#include "lighting.h"

#include <algorithm>
#include <cmath>

#include "panels/gauge_records.h"

namespace {

uint32_t channel(uint32_t value, double factor) {
    // Rounds to the nearest step and stays within one byte, so lit can pack it: red 60 under the
    // night ambient is 60 * 40 / 255 = 9.4, so 9.
    return static_cast<uint32_t>(std::lround(std::clamp(value * factor, 0.0, 255.0)));
}

}  // namespace

Light lightOf(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

Light lightOn(uint32_t imageFlags, Lighting lighting) {
    if (lighting == Lighting::Day || (imageFlags & kImageBright) != 0) return {1.0, 1.0, 1.0};
    Light light = lightOf(kNightAmbient);
    if ((imageFlags & kImageNightLit) != 0) {
        const Light lamp = lightOf(kNightLighting);
        // The cap holds a factor at full light: red is 40 + 230 = 270 of 255, so 1.0.
        light = {std::min(1.0, light.red + lamp.red), std::min(1.0, light.green + lamp.green),
                 std::min(1.0, light.blue + lamp.blue)};
    }
    return light;
}

uint32_t lit(uint32_t rgb, Light light) {
    return channel((rgb >> 16) & 0xFF, light.red) << 16 |
           channel((rgb >> 8) & 0xFF, light.green) << 8 | channel(rgb & 0xFF, light.blue);
}
