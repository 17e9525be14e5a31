// A flown panel with a painter, and the pictures it draws read back pixel by pixel.
#pragma once

#include <cmath>
#include <numbers>

#include "host/render/element_painter.h"
#include "support/flown_panel.h"

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// A picture's pixels, alpha taken out.
class Picture {
public:
    explicit Picture(Surface surface) : surface_(std::move(surface)) {
        cairo_surface_flush(surface_.get());
    }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }
    cairo_surface_t* surface() const { return surface_.get(); }

    Rgba at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_.get());
        const int stride = cairo_image_surface_get_stride(surface_.get());
        const uint32_t p = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x];
        const bool hasAlpha = cairo_image_surface_get_format(surface_.get()) == CAIRO_FORMAT_ARGB32;
        const int a = hasAlpha ? int(p >> 24) : 255;
        auto un = [a](uint32_t c) { return a == 0 ? 0 : int((c * 255 + uint32_t(a) / 2) / uint32_t(a)); };
        return {un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), a};
    }
    // The pixel at distance r from the dial's centre (the centre of pixel (150, 150))
    // in the direction `degrees` clockwise from straight up.
    Rgba onDial(double degrees, double r) const {
        const double a = degrees * std::numbers::pi / 180.0;
        return at(int(std::floor(150.5 + r * std::sin(a))), int(std::floor(150.5 - r * std::cos(a))));
    }

private:
    Surface surface_;
};

inline bool isRed(Rgba c) { return c.r > 150 && c.g < 100 && c.b < 100; }
inline bool isWhite(Rgba c) { return c.r > 160 && c.g > 160 && c.b > 160; }
inline bool isDark(Rgba c) { return c.r < 100 && c.g < 100 && c.b < 100; }
// The aircraft symbol's cream paint.
inline bool isNeedle(Rgba c) { return c.r > 200 && c.g > 190 && c.b > 170 && c.a == 255; }

struct DrawnPanel : FlownPanel {
    ElementPainter painter{panel};

    Picture draw(const char* name) { return Picture(painter.drawGauge(gauge(name))); }
};
