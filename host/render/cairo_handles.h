// Owning handles of Cairo objects, and colours as Cairo takes them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct CairoSurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct CairoPatternFree {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};

using Surface = std::unique_ptr<cairo_surface_t, CairoSurfaceFree>;
using Context = std::unique_ptr<cairo_t, CairoContextFree>;
using Pattern = std::unique_ptr<cairo_pattern_t, CairoPatternFree>;

// A new image surface; throws std::runtime_error with Cairo's reason when it could
// not be made (too large, out of memory).
inline Surface imageSurface(cairo_format_t format, int width, int height) {
    Surface s(cairo_image_surface_create(format, width, height));
    if (const cairo_status_t status = cairo_surface_status(s.get()); status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " by " +
                                 std::to_string(height) + " pixels (" +
                                 cairo_status_to_string(status) + ")");
    }
    return s;
}

// Throws std::runtime_error with Cairo's reason when drawing into the context failed.
inline void checkDrawn(cairo_t* cr) {
    if (const cairo_status_t status = cairo_status(cr); status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot draw the picture (") +
                                 cairo_status_to_string(status) + ")");
    }
}

// A colour 0xRRGGBB as the context's source.
inline void setSourceRgb(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}
