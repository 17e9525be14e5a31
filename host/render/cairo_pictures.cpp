// The panel's pictures as Cairo makes and writes them.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fonts.h"
#include "host/errors.h"
#include "host/files/files.h"
#include "host/layout/panel_layout.h"
#include "panel_picture.h"

void paintPanelSurface(cairo_t* cr, Lighting lighting) {
    const Colour paint = panelPaint(lighting);
    setSourceRgb(cr, paint.rgb);
    cairo_paint(cr);
}

// Works in two passes, because the sheet needs its size before it can be made: the first wraps the
// captions and adds up the heights, the second draws from the same `lines`. Both must step down by
// the same heights, or the last picture would run off the sheet.
Surface captioned(const std::vector<std::pair<Caption, const Surface*>>& parts, Lighting lighting) {
    cairo_font_face_t* font = fontFace("Liberation Sans", 400);
    int pictureWidth = 0;
    for (const auto& part : parts) {
        pictureWidth = std::max(pictureWidth, cairo_image_surface_get_width(part.second->get()));
    }
    int width = pictureWidth, height = 0;
    std::vector<std::vector<std::string>> lines(parts.size());
    {
        // Text is measured through a context, and the sheet does not exist yet, so a one-pixel
        // surface lends one. Font options, face and size must match those set on the sheet below,
        // or the measured widths would not hold there.
        Surface scratch = imageSurface(CAIRO_FORMAT_ARGB32, 1, 1);
        Context measure(cairo_create(scratch.get()));
        setPlainFontOptions(measure.get());
        cairo_set_font_face(measure.get(), font);
        cairo_set_font_size(measure.get(), kCaptionSize);
        // A line's advance rounded up to whole pixels, with a margin at both sides: 80.2 counts as
        // 81 plus twice kPanelMargin.
        auto across = [&](const std::string& text) {
            cairo_text_extents_t e;
            cairo_text_extents(measure.get(), text.c_str(), &e);
            return static_cast<int>(std::ceil(e.x_advance)) + 2 * kPanelMargin;
        };
        for (size_t i = 0; i < parts.size(); ++i) {
            lines[i] = captionLines(parts[i].first, pictureWidth, across);
            // A line still wider than the widest picture widens the sheet.
            for (const std::string& line : lines[i]) width = std::max(width, across(line));
            height += kCaptionHeight + kCaptionLineHeight * (static_cast<int>(lines[i].size()) - 1) +
                      cairo_image_surface_get_height(parts[i].second->get());
        }
    }
    Surface sheet = imageSurface(CAIRO_FORMAT_ARGB32, width, height);
    Context cr(cairo_create(sheet.get()));
    setPlainFontOptions(cr.get());
    paintPanelSurface(cr.get(), lighting);
    cairo_set_font_face(cr.get(), font);
    cairo_set_font_size(cr.get(), kCaptionSize);
    int y = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Surface* picture = parts[i].second;
        cairo_set_source_rgb(cr.get(), 0.82, 0.82, 0.80);
        for (size_t l = 0; l < lines[i].size(); ++l) {
            cairo_move_to(cr.get(), kPanelMargin, y + kCaptionHeight - 8 + kCaptionLineHeight * static_cast<int>(l));
            cairo_show_text(cr.get(), lines[i][l].c_str());
        }
        y += kCaptionHeight + kCaptionLineHeight * (static_cast<int>(lines[i].size()) - 1);
        // The picture replaces the paint under it: what is transparent in it stays so,
        // as in a single snapshot or a render.
        cairo_save(cr.get());
        // The operator acts within the filled rectangle, so beside a picture narrower than the
        // sheet the paint stays.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr.get(), picture->get(), 0, y);
        cairo_rectangle(cr.get(), 0, y, cairo_image_surface_get_width(picture->get()),
                        cairo_image_surface_get_height(picture->get()));
        cairo_fill(cr.get());
        cairo_restore(cr.get());
        y += cairo_image_surface_get_height(picture->get());
    }
    // A context keeps its first error and ignores later calls, so one check covers all the drawing
    // above.
    checkDrawn(cr.get());
    cairo_surface_flush(sheet.get());
    return sheet;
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
    // Without an alpha channel the top byte of a pixel is undefined, so the pixel is taken as
    // opaque. Either way four bytes are read for it: the picture must be in a 32-bit format.
    const bool alpha = cairo_image_surface_get_format(picture) == CAIRO_FORMAT_ARGB32;
    // Cairo keeps premultiplied native-endian words; the file wants plain RGBA bytes.
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
            const uint32_t a = alpha ? p >> 24 : 0xFF;
            // Undoes the premultiplying, rounded to nearest: a stored 64 at alpha 128 gives (64 *
            // 255 + 64) / 128 = 128. A premultiplied channel is not above its alpha, which keeps
            // the result within 255; alpha 0 has no colour to recover and must not divide.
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
    // The first call only finds how many bytes the file takes, the second fills a buffer of that
    // size. A row stride of 0 means packed rows, as `rgba` has them.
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
    // By now the picture is encoded in memory, so a failed encoding has not touched the file.
    writeFileAtomically(path, "the picture", [&](std::ostream& out) {
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(size));
    });
}
