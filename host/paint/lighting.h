// How the panel's light falls on the gauges' images, by day and by night.
#pragma once

#include <cstdint>

enum class Lighting { Day, Night };

// Each channel's factor, 0 to 1.
struct Light {
    double red;
    double green;
    double blue;
    bool operator==(const Light&) const = default;
};

// By night the panel lies in a dim, bluish ambient light; images drawn in the
// bright palette keep their colours, and images lit by the panel's night lighting
// also take that light: a warm incandescent amber.
inline constexpr uint32_t kNightAmbient = 0x282A34;   // RGB(40, 42, 52)
inline constexpr uint32_t kNightLighting = 0xE6AA64;  // RGB(230, 170, 100)

// A colour 0xRRGGBB's channels as factors.
Light lightOf(uint32_t rgb);

// The light on an image of those image flags.
Light lightOn(uint32_t imageFlags, Lighting lighting);

// A colour 0xRRGGBB as it shows under that light.
uint32_t lit(uint32_t rgb, Light light);
