#include "element_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "fonts.h"

namespace {

// The flags that change how an image is prepared.
constexpr uint32_t kPreparedFlags = kImageTransparent | kImageBright | kImageNightLit;

// Windows text-drawing flags of string elements.
constexpr uint32_t kTextCentre = 0x1;
constexpr uint32_t kTextRight = 0x2;
constexpr uint32_t kTextVerticalCentre = 0x4;
constexpr uint32_t kTextBottom = 0x8;

template <typename Element>
const Element* as(const ElementHeader* element) {
    return reinterpret_cast<const Element*>(element);
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

Surface imageSurface(const Bitmap& bitmap, bool transparentBlack, Light light) {
    Surface surface = imageSurface(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int32_t y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const uint32_t rgb = bitmap.at(x, y);
            row[x] = transparentBlack && rgb == 0 ? 0 : 0xFF000000u | lit(rgb, light);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Full coverage where the mask is not pure black.
Surface maskSurface(const Bitmap& bitmap) {
    Surface surface = imageSurface(CAIRO_FORMAT_A8, bitmap.width, bitmap.height);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            data[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)] = bitmap.at(x, y) != 0 ? 0xFF : 0x00;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

uint32_t rgbOf(RgbColour c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

// The element's text bytes, read as Latin-1, in UTF-8.
std::string utf8Text(const StringElement* element) {
    std::string out;
    if (element->text == nullptr || element->maxChars <= 0) return out;
    for (int32_t i = 0; i < element->maxChars && element->text[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(element->text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

}  // namespace

ElementPainter::ElementPainter(const Panel& panel, Lighting lighting)
    : panel_(panel), lighting_(lighting) {}

PixelSize ElementPainter::gaugeSize(const GaugeHeader* gauge) const {
    const Panel::ElementImages* root = panel_.images(gauge->elementList[0]);
    if (root == nullptr) {
        throw ModuleError(std::string("gauge ") + gauge->name + ": its root element has no bitmap");
    }
    return {root->image.width, root->image.height};
}

Surface ElementPainter::drawGauge(const GaugeHeader* gauge) {
    const PixelSize size = gaugeSize(gauge);
    Surface picture = imageSurface(CAIRO_FORMAT_ARGB32, size.width, size.height);
    Context cr(cairo_create(picture.get()));
    setPlainFontOptions(cr.get());
    ElementHeader* first = gauge->elementList[0];
    prepareTree(first);
    target_ = cr.get();
    drawTree(first);
    target_ = nullptr;
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        throw ModuleError(std::string("gauge ") + gauge->name + ": drawing failed: " +
                          cairo_status_to_string(cairo_status(cr.get())));
    }
    cairo_surface_flush(picture.get());
    return picture;
}

const ElementPainter::Prepared* ElementPainter::prepared(const ElementHeader* element) {
    const Panel::ElementImages* images = panel_.images(element);
    if (images == nullptr) return nullptr;
    const uint32_t key = (element->imageFlags & kPreparedFlags) |
                         (lighting_ == Lighting::Night ? 0x80000000u : 0u);
    Prepared& p = prepared_[element];
    if (!p.image || p.key != key) {
        p.key = key;
        p.image = imageSurface(images->image, (element->imageFlags & kImageTransparent) != 0,
                               lightOn(element->imageFlags, lighting_));
        if (images->mask) p.mask = maskSurface(*images->mask);
    }
    return &p;
}

void ElementPainter::prepareTree(ElementHeader* first) {
    for (const ElementHeader* e : panel_.tree(first)) prepared(e);
}

// A hidden element is not drawn, and neither are its children: the flag hides the
// whole branch.
void ElementPainter::drawTree(const ElementHeader* element) {
    if ((element->imageFlags & kImageHidden) != 0) return;
    switch (element->kind) {
        case ElementKind::StaticImage: drawImage(element); break;
        case ElementKind::Icon: drawIcon(element); break;
        case ElementKind::Sprite: drawSprite(element); break;
        case ElementKind::Needle: drawNeedle(element); break;
        case ElementKind::String: drawString(element); break;
        case ElementKind::Slider:
        case ElementKind::MovingImage: break;  // no gauge of this module has one
    }
    if (element->children == nullptr) return;
    for (ElementHeader* const* child = element->children; *child != nullptr; ++child) {
        drawTree(*child);
    }
}

void ElementPainter::drawImage(const ElementHeader* element) {
    const Prepared* p = prepared(element);
    if (p == nullptr) return;
    cairo_t* cr = target_;
    cairo_set_source_surface(cr, p->image.get(), element->position.x, element->position.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
}

// Value n shows image n of the bitmap's strip of equal frames side by side; a value
// below 0 or past the last image shows none.
void ElementPainter::drawIcon(const ElementHeader* element) {
    const auto* icon = as<IconElement>(element);
    const Prepared* p = prepared(element);
    const double value = panel_.elementValue(element);
    if (p == nullptr || icon->imageCount <= 0 || !std::isfinite(value)) return;
    const double image = std::floor(value);
    if (image < 0 || image >= icon->imageCount) return;
    const int frameWidth = cairo_image_surface_get_width(p->image.get()) / icon->imageCount;
    const int height = cairo_image_surface_get_height(p->image.get());
    cairo_t* cr = target_;
    cairo_save(cr);
    cairo_rectangle(cr, element->position.x, element->position.y, frameWidth, height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, p->image.get(),
                             element->position.x - frameWidth * static_cast<int>(image),
                             element->position.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Pixel (x, y) is the square from (x, y) to (x + 1, y + 1): a point named by pixel
// lies at its centre.
void ElementPainter::paintTurned(const ElementHeader* element, cairo_surface_t* image,
                                 const cairo_matrix_t& toGauge, cairo_surface_t* mask) {
    cairo_matrix_t toImage = toGauge;
    if (cairo_matrix_invert(&toImage) != CAIRO_STATUS_SUCCESS) return;
    Pattern pattern(cairo_pattern_create_for_surface(image));
    cairo_pattern_set_matrix(pattern.get(), &toImage);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_NONE);
    cairo_pattern_set_filter(pattern.get(), (element->imageFlags & kImageSmoothTurn) != 0
                                                ? CAIRO_FILTER_BILINEAR
                                                : CAIRO_FILTER_NEAREST);
    cairo_t* cr = target_;
    cairo_set_source(cr, pattern.get());
    if (mask != nullptr) {
        cairo_mask_surface(cr, mask, element->position.x, element->position.y);
    } else {
        cairo_paint(cr);
    }
}

// The texture's centre stands at the texture centre of the window, and the texture
// turns counterclockwise by the value about it; the mask, placed at the window,
// bounds what shows.
void ElementPainter::drawSprite(const ElementHeader* element) {
    const auto* sprite = as<SpriteElement>(element);
    const Prepared* p = prepared(element);
    const double value = panel_.elementValue(element);
    if (p == nullptr || !std::isfinite(value)) return;
    const int width = cairo_image_surface_get_width(p->image.get());
    const int height = cairo_image_surface_get_height(p->image.get());
    cairo_matrix_t toGauge;
    cairo_matrix_init_translate(&toGauge, element->position.x + element->offset.x + 0.5,
                                element->position.y + element->offset.y + 0.5);
    cairo_matrix_rotate(&toGauge, -radians(value));
    cairo_matrix_scale(&toGauge, sprite->textureScaleX, sprite->textureScaleY);
    cairo_matrix_translate(&toGauge, -width / 2.0, -height / 2.0);
    paintTurned(element, p->image.get(), toGauge, p->mask.get());
}

// The bitmap's pivot stands on the element's pivot and the bitmap turns clockwise by
// the value about it; 0 draws it as drawn.
void ElementPainter::drawNeedle(const ElementHeader* element) {
    const Prepared* p = prepared(element);
    const double value = panel_.elementValue(element);
    if (p == nullptr || !std::isfinite(value)) return;
    cairo_matrix_t toGauge;
    cairo_matrix_init_translate(&toGauge, element->position.x + 0.5, element->position.y + 0.5);
    cairo_matrix_rotate(&toGauge, radians(value));
    cairo_matrix_translate(&toGauge, -(element->offset.x + 0.5), -(element->offset.y + 0.5));
    paintTurned(element, p->image.get(), toGauge, nullptr);
}

// The box is filled with the background colour and the text set in the declared
// font, one line as tall as the box allows (its widest characters, as many as the
// element holds, still fitting across), placed by the element's drawing flags and
// clipped to the box.
void ElementPainter::drawString(const ElementHeader* element) {
    const auto* s = as<StringElement>(element);
    if (s->box.width <= 0 || s->box.height <= 0) return;
    const Light light = lightOn(element->imageFlags, lighting_);
    const double x = element->position.x, y = element->position.y;
    const double width = s->box.width, height = s->box.height;
    cairo_t* cr = target_;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    setSourceRgb(cr, lit(rgbOf(s->background), light));
    cairo_paint(cr);

    // The name is held in the element itself, terminated within its bytes or not.
    const std::string fontName(s->fontName, strnlen(s->fontName, sizeof s->fontName));
    cairo_set_font_face(cr, fontFace(fontName, s->fontWeight));
    cairo_set_font_size(cr, 100.0);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double size = 100.0 * height / (font.ascent + font.descent);
    if (s->maxChars > 0 && font.max_x_advance > 0) {
        size = std::min(size, 100.0 * width / (s->maxChars * font.max_x_advance));
    }
    cairo_set_font_size(cr, size);
    cairo_font_extents(cr, &font);
    const std::string text = utf8Text(s);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);

    double left = x;
    if ((s->drawFlags & kTextCentre) != 0) {
        left = x + (width - extents.x_advance) / 2.0;
    } else if ((s->drawFlags & kTextRight) != 0) {
        left = x + width - extents.x_advance;
    }
    const double lineHeight = font.ascent + font.descent;
    double top = y;
    if ((s->drawFlags & kTextVerticalCentre) != 0) {
        top = y + (height - lineHeight) / 2.0;
    } else if ((s->drawFlags & kTextBottom) != 0) {
        top = y + height - lineHeight;
    }
    setSourceRgb(cr, lit(rgbOf(s->foreground), light));
    cairo_move_to(cr, left, top + font.ascent);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}
