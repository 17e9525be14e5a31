#include "panel_picture.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "host/files/files.h"
#include "host/errors.h"

void paintPanelSurface(cairo_t* cr, Lighting lighting) {
    const Colour paint = panelPaint(lighting);
    setSourceRgb(cr, paint.rgb);
    cairo_paint(cr);
}

Surface drawPanel(ElementPainter& painter, const PanelLayout& layout) {
    return painter.executor().draw(paintPanel(painter.panel(), layout, painter.lighting()),
                                   layout.background);
}

// Written for speed rather than size: a render writes a picture per update.
Surface drawPanelFrame(Panel& panel, ElementPainter& painter, const PanelLayout& layout) {
    Surface picture;
    panel.drawFrame([&] { picture = drawPanel(painter, layout); });
    return picture;
}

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
