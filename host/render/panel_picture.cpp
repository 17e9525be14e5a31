#include "panel_picture.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "fonts.h"
#include "host/files/files.h"
#include "host/errors.h"

void paintPanelSurface(cairo_t* cr, Lighting lighting) {
    setSourceRgb(cr, lit(kPanelPaint, lightOn(0, lighting)));
    cairo_paint(cr);
}

namespace {

// The panel's background bitmap under that light, pure black left transparent as
// the simulator leaves it in a panel window.
Surface backgroundSurface(const Bitmap& bitmap, Lighting lighting) {
    Surface surface = imageSurface(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const Light light = lightOn(0, lighting);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const uint32_t p = bitmap.at(x, y);
            row[x] = p == 0 ? 0 : 0xFF000000u | lit(p, light);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

void paintBackground(cairo_t* cr, const PanelLayout& layout, Lighting lighting) {
    if (!layout.background) {
        if (layout.backgroundColor) {
            setSourceRgb(cr, lit(*layout.backgroundColor, lightOn(0, lighting)));
            cairo_paint(cr);
        } else {
            paintPanelSurface(cr, lighting);
        }
        return;
    }
    const Surface bitmap = backgroundSurface(*layout.background, lighting);
    cairo_save(cr);
    cairo_scale(cr, double(layout.width) / layout.background->width,
                double(layout.height) / layout.background->height);
    cairo_set_source_surface(cr, bitmap.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Another file's gauge: its box, and its name over its file's, clipped to the box.
void drawOutline(cairo_t* cr, const PlacedGauge& g) {
    constexpr double kLabelSize = 11;
    cairo_save(cr);
    cairo_rectangle(cr, g.x + 0.5, g.y + 0.5, g.width - 1, g.height - 1);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.45);
    cairo_fill_preserve(cr);
    const double dash[] = {4, 3};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0.95, 0.8, 0.3);
    cairo_stroke(cr);
    cairo_rectangle(cr, g.x, g.y, g.width, g.height);
    cairo_clip(cr);
    setPlainFontOptions(cr);
    cairo_set_font_face(cr, fontFace("Liberation Sans", 400));
    cairo_set_font_size(cr, kLabelSize);
    cairo_move_to(cr, g.x + 4, g.y + 4 + kLabelSize);
    cairo_show_text(cr, g.name.c_str());
    cairo_move_to(cr, g.x + 4, g.y + 6 + 2 * kLabelSize);
    const bool bare = std::filesystem::path(g.file).extension().empty();
    cairo_show_text(cr, (g.file + (bare ? ".gau" : "")).c_str());
    cairo_restore(cr);
}

}  // namespace

Surface drawPanel(ElementPainter& painter, const PanelLayout& layout) {
    Surface picture = imageSurface(CAIRO_FORMAT_ARGB32, layout.width, layout.height);
    Context cr(cairo_create(picture.get()));
    paintBackground(cr.get(), layout, painter.lighting());
    for (const PlacedGauge& placed : layout.gauges) {
        if (placed.gauge == nullptr) {
            drawOutline(cr.get(), placed);
            continue;
        }
        const Surface gauge = painter.drawGauge(placed.gauge);
        const int width = cairo_image_surface_get_width(gauge.get());
        const int height = cairo_image_surface_get_height(gauge.get());
        cairo_save(cr.get());
        cairo_translate(cr.get(), placed.x, placed.y);
        cairo_scale(cr.get(), double(placed.width) / width, double(placed.height) / height);
        cairo_set_source_surface(cr.get(), gauge.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
        cairo_paint(cr.get());
        cairo_restore(cr.get());
    }
    checkDrawn(cr.get());
    cairo_surface_flush(picture.get());
    return picture;
}

// Written for speed rather than size: a render writes a picture per update.
void writePng(cairo_surface_t* picture, const std::filesystem::path& path) {
    if (const cairo_status_t status = cairo_surface_status(picture); status != CAIRO_STATUS_SUCCESS) {
        throw InputError(path.string() + ": cannot write the picture (" +
                         cairo_status_to_string(status) + ")");
    }
    cairo_surface_flush(picture);
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const bool alpha = cairo_image_surface_get_format(picture) == CAIRO_FORMAT_ARGB32;
    // Cairo keeps premultiplied native-endian words; the file wants plain RGBA bytes.
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
            const uint32_t a = alpha ? p >> 24 : 0xFF;
            auto plain = [a](uint32_t c) {
                return static_cast<unsigned char>(a == 0 ? 0 : (c * 255 + a / 2) / a);
            };
            unsigned char* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            out[0] = plain((p >> 16) & 0xFF);
            out[1] = plain((p >> 8) & 0xFF);
            out[2] = plain(p & 0xFF);
            out[3] = static_cast<unsigned char>(a);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    std::vector<unsigned char> png;
    bool encoded = png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr) != 0;
    if (encoded) {
        png.resize(size);
        encoded = png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr) != 0;
    }
    if (!encoded) {
        const std::string why = image.message;
        png_image_free(&image);
        throw InputError(path.string() + ": cannot write the picture (" + why + ")");
    }
    writeFileAtomically(path, "the picture", [&](std::ostream& out) {
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(size));
    });
}
