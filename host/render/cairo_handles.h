// Owning handles of Cairo objects, and colours as Cairo takes them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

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

// A colour 0xRRGGBB as the context's source.
inline void setSourceRgb(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}
