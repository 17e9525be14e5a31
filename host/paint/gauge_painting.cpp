#include "gauge_painting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "host/errors.h"
#include "string_text.h"

namespace {

template <typename Element>
const Element* elementAs(const ElementHeader* element) {
    return reinterpret_cast<const Element*>(element);
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

uint32_t rgbOf(RgbColour c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

// A COLORREF, red in its low byte, as 0xRRGGBB.
uint32_t rgbOfColourRef(uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

class TreeWalk {
public:
    TreeWalk(const Panel& panel, uint32_t module, Lighting lighting, std::vector<DrawOp>& ops)
        : panel_(panel), module_(module), lighting_(lighting), ops_(ops) {}

    // A hidden element is not drawn, and neither are its children: either flag
    // hides the whole branch.
    void walk(const ElementHeader* element) {
        if ((element->imageFlags & (kImageHidden | kImageHiddenTree)) != 0) return;
        switch (element->kind) {
            case ElementKind::StaticImage: drawStaticImage(element); break;
            case ElementKind::Icon: icon(element); break;
            case ElementKind::Sprite: drawSprite(element); break;
            case ElementKind::Needle: drawNeedle(element); break;
            case ElementKind::String: drawString(element); break;
            case ElementKind::Slider: drawSlider(element); break;
            case ElementKind::MovingImage: drawMovingImage(element); break;
        }
        if (element->children == nullptr) return;
        for (ElementHeader* const* child = element->children; *child != nullptr; ++child) {
            walk(*child);
        }
    }

private:
    // The element's whole bitmap at the identity, lit and made transparent as its
    // flags ask; none for an element without a bitmap.
    std::optional<ImageOp> imageOf(const ElementHeader* element) const {
        const Panel::ElementImages* images = panel_.images(element);
        if (images == nullptr) return std::nullopt;
        ImageOp op;
        op.image = {ImageSource::ModuleBitmap, module_, element->bitmapId};
        op.width = images->image.width;
        op.height = images->image.height;
        op.part = {0, 0, double(op.width), double(op.height)};
        op.transparentBlack = (element->imageFlags & kImageTransparent) != 0;
        op.alpha = (element->imageFlags & kImageAlpha) != 0;
        op.bright = (element->imageFlags & kImageBright) != 0;
        op.nightLit = (element->imageFlags & kImageNightLit) != 0;
        op.light = lightOn(element->imageFlags, lighting_);
        return op;
    }

    // An element's image as drawn. Partly night-lit by night, it is drawn unlit, then
    // lit where its alpha channel says, as much as it says: a bitmap without one is
    // lit whole.
    void push(const ElementHeader* element, ImageOp op) {
        const uint32_t flags = element->imageFlags;
        if ((flags & kImagePartlyNightLit) == 0 || lighting_ == Lighting::Day || op.nightLit) {
            ops_.push_back(std::move(op));
            return;
        }
        const Panel::ElementImages* images = panel_.images(element);
        if (images != nullptr && !images->image.alpha.empty()) ops_.push_back(op);
        op.nightLit = true;
        op.alpha = true;
        op.light = lightOn(flags | kImageNightLit, lighting_);
        ops_.push_back(std::move(op));
    }

    // Static images stand at their position, pixel for pixel.
    void drawStaticImage(const ElementHeader* element) {
        std::optional<ImageOp> op = imageOf(element);
        if (!op) return;
        op->transform = Affine::translation(element->position.x, element->position.y);
        push(element, std::move(*op));
    }

    // Image n of the icon: the bitmap n ids above its own where its images are
    // consecutive resources, else frame n of its bitmap's strip of equal frames side
    // by side. The update chose n; below 0 or past the last image shows none.
    void icon(const ElementHeader* element) {
        const auto* icon = elementAs<IconElement>(element);
        std::optional<ImageOp> op = imageOf(element);
        const double value = panel_.elementValue(element);
        if (!op || icon->imageCount <= 0 || !std::isfinite(value)) return;
        const double frame = std::floor(value);
        if (frame < 0 || frame >= icon->imageCount) return;
        if (!panel_.images(element)->nextImages.empty()) {
            op->image.id = element->bitmapId + static_cast<uint32_t>(frame);
            op->transform = Affine::translation(element->position.x, element->position.y);
            push(element, std::move(*op));
            return;
        }
        const int frameWidth = op->width / icon->imageCount;
        const double left = frameWidth * frame;
        op->part = {left, 0, double(frameWidth), double(op->height)};
        op->transform = Affine::translation(element->position.x - left, element->position.y);
        push(element, std::move(*op));
    }

    // A slider's bitmap stands at its position moved by its scaled x and y, right
    // and down.
    void drawSlider(const ElementHeader* element) {
        std::optional<ImageOp> op = imageOf(element);
        const Panel::ElementXY xy = panel_.elementXY(element);
        if (!op || !std::isfinite(xy.x) || !std::isfinite(xy.y)) return;
        op->transform = Affine::translation(element->position.x + xy.x, element->position.y + xy.y);
        push(element, std::move(*op));
    }

    // A moving image shows through its mask's window at its position: as x runs from
    // its least to its most (held there beyond), the image slides left from its
    // left edge in the window's to its right edge in the window's, and as y runs, up
    // from its top edge to its bottom edge. Without a mask its window is its own size.
    void drawMovingImage(const ElementHeader* element) {
        const auto* moving = elementAs<MovingImageElement>(element);
        std::optional<ImageOp> op = imageOf(element);
        const Panel::ElementXY xy = panel_.elementXY(element);
        if (!op) return;
        const Panel::ElementImages* images = panel_.images(element);
        const int windowWidth = images->mask ? images->mask->width : op->width;
        const int windowHeight = images->mask ? images->mask->height : op->height;
        auto slide = [](double value, double least, double most, int room) {
            if (!(most != least) || !std::isfinite(value) || room == 0) return 0.0;
            return std::clamp((value - least) / (most - least), 0.0, 1.0) * room;
        };
        const Affine window = Affine::translation(element->position.x, element->position.y);
        const Affine toGauge = window.translated(-slide(xy.x, moving->minX, moving->maxX, op->width - windowWidth),
                                                 -slide(xy.y, moving->minY, moving->maxY, op->height - windowHeight));
        masked(element, std::move(*op), toGauge, window);
    }

    // A turned image is filtered smoothly only where its flag asks; one whose value
    // is not a number, or whose map folds it flat, is not drawn.
    void turned(const ElementHeader* element, ImageOp op, const Affine& toGauge) {
        if (!std::isfinite(toGauge.determinant()) || toGauge.determinant() == 0) return;
        op.transform = toGauge;
        const bool smooth = (element->imageFlags & kImageSmoothTurn) != 0;
        op.filter = smooth ? Filter::Bilinear : Filter::Nearest;
        push(element, std::move(op));
    }

    // Pixel (x, y) is the square from (x, y) to (x + 1, y + 1): a point named by
    // pixel lies at its centre.
    //
    // The texture's centre stands at the texture centre of the window, and the
    // texture turns counterclockwise by the value about it; the mask, the bitmap one
    // id above placed at the window, bounds what shows.
    // Its x and y move the texture right and down by that many pixels of the
    // window, turning with it.
    void drawSprite(const ElementHeader* element) {
        const auto* sprite = elementAs<SpriteElement>(element);
        std::optional<ImageOp> op = imageOf(element);
        const double value = panel_.elementValue(element);
        const Panel::ElementXY xy = panel_.elementXY(element);
        if (!op || !std::isfinite(value) || !std::isfinite(xy.x) || !std::isfinite(xy.y)) return;
        const Affine toGauge =
            Affine::translation(element->position.x + element->offset.x + 0.5,
                                element->position.y + element->offset.y + 0.5)
                .rotated(-radians(value))
                .translated(xy.x, xy.y)
                .scaled(sprite->textureScaleX, sprite->textureScaleY)
                .translated(-op->width / 2.0, -op->height / 2.0);
        const bool smooth = (element->imageFlags & kImageSmoothTurn) != 0;
        op->filter = smooth ? Filter::Bilinear : Filter::Nearest;
        masked(element, std::move(*op), toGauge,
               Affine::translation(element->position.x, element->position.y));
    }

    // A sprite's or moving image's image bounded by its mask placed at the window:
    // the bitmap one id above, pure black outside what shows, or the image itself
    // where it carries its mask (its pure black then shows nothing); the mask alone
    // in place of the image where the flags ask for it.
    void masked(const ElementHeader* element, ImageOp op, const Affine& toGauge, const Affine& window) {
        if (!std::isfinite(toGauge.determinant()) || toGauge.determinant() == 0) return;
        op.transform = toGauge;
        const Panel::ElementImages* images = panel_.images(element);
        const ImageRef maskRef{ImageSource::ModuleBitmap, module_, maskBitmapId(element->bitmapId)};
        if ((element->imageFlags & kImageOwnMask) != 0) {
            op.mask = ImageOp::Mask{op.image, toGauge};
        } else if (images->mask && (element->imageFlags & kImageMaskOnly) != 0) {
            op.image = maskRef;
            op.width = images->mask->width;
            op.height = images->mask->height;
            op.part = {0, 0, double(op.width), double(op.height)};
            op.transform = window;
            op.filter = Filter::Nearest;
        } else if (images->mask) {
            op.mask = ImageOp::Mask{maskRef, window};
        }
        push(element, std::move(op));
    }

    // The bitmap's pivot stands on the element's pivot and the bitmap turns
    // clockwise by the value (the update's angle) about it; 0 draws it as drawn.
    void drawNeedle(const ElementHeader* element) {
        std::optional<ImageOp> op = imageOf(element);
        const double value = panel_.elementValue(element);
        if (!op || !std::isfinite(value)) return;
        const Affine toGauge =
            Affine::translation(element->position.x + 0.5, element->position.y + 0.5)
                .rotated(radians(value))
                .translated(-(element->offset.x + 0.5), -(element->offset.y + 0.5));
        turned(element, std::move(*op), toGauge);
    }

    // The box in its background colour, the text in its foreground colour (the user
    // colour where one is asked for, the highlight colour for the selected
    // characters), all under the element's light; pure black left out where the
    // element is transparent. The font is made once from the box, as tall as it
    // (narrowed so that the element's characters fit across), or of the height the
    // element declares: positive its ascent plus descent, negative its em. The text
    // is what the callback wrote, up to the element's length.
    void drawString(const ElementHeader* element) {
        const auto* s = elementAs<StringElement>(element);
        if (s->box.width <= 0 || s->box.height <= 0) return;
        const Light light = lightOn(element->imageFlags, lighting_);
        const bool transparent = (element->imageFlags & kImageTransparent) != 0;
        auto colour = [&](uint32_t rgb) {
            return Colour{lit(rgb, light), transparent && rgb == 0 ? 0.0 : 1.0};
        };
        TextBoxOp op;
        op.box = {double(element->position.x), double(element->position.y), double(s->box.width),
                  double(s->box.height)};
        op.background = colour(rgbOf(s->background));
        const CodePage page = codePageOf(s->charSet);
        // The name is held in the element itself, terminated within its bytes or not.
        std::string family;
        for (size_t i = 0; i < sizeof s->fontName && s->fontName[i] != '\0'; ++i) {
            const char32_t c = characterOf(static_cast<unsigned char>(s->fontName[i]), page);
            if (c >= 0x20 && c != 0x7F) appendUtf8(family, c);
        }
        op.font = moduleFont(family, s->fontWeight);
        if (s->charHeight > 0) {
            op.lineHeight = s->charHeight;
        } else if (s->charHeight < 0) {
            op.emSize = -double(s->charHeight);
        } else {
            op.lineHeight = s->box.height;
            op.fitChars = s->maxChars;
        }
        const bool singleLine = (s->drawFlags & kTextSingleLine) != 0;
        op.across = (s->drawFlags & kTextCentre) != 0  ? Align::Centre
                    : (s->drawFlags & kTextRight) != 0 ? Align::End
                                                       : Align::Start;
        op.down = !singleLine                                 ? Align::Start
                  : (s->drawFlags & kTextVerticalCentre) != 0 ? Align::Centre
                  : (s->drawFlags & kTextBottom) != 0         ? Align::End
                                                              : Align::Start;
        uint32_t text = rgbOf(s->foreground);
        if (const std::optional<uint32_t> asked = panel_.elementColour(element)) {
            text = rgbOfColourRef(*asked);
        } else if (s->useUserColour != 0) {
            text = rgbOf(s->userColour);
        }
        const TextColours colours{colour(text), colour(rgbOf(s->highlight)), s->selectionStart,
                                  s->selectionEnd};
        const std::string_view written = panel_.text(element);
        op.lines = textLines(written.substr(0, s->maxChars), page, s->drawFlags, colours);
        ops_.push_back(std::move(op));
    }

    const Panel& panel_;
    uint32_t module_;
    Lighting lighting_;
    std::vector<DrawOp>& ops_;
};

}  // namespace

std::vector<const GaugeModule*> servedModules(const Panel& panel) {
    return {panel.modules().begin(), panel.modules().end()};
}

uint32_t moduleIndex(const Panel& panel, const GaugeHeader* gauge) {
    const std::vector<const GaugeModule*> modules = servedModules(panel);
    for (size_t m = 0; m < modules.size(); ++m) {
        for (int i = 0; i < modules[m]->gaugeCount(); ++i) {
            if (modules[m]->gauge(i) == gauge) return static_cast<uint32_t>(m);
        }
    }
    throw ModuleError(std::string("gauge ") + gauge->name + ": not served by the panel");
}

std::vector<NamedBitmap> namedBitmaps(const Panel& panel) {
    std::vector<NamedBitmap> named;
    auto add = [&named](const ImageRef& image, const Bitmap* bitmap) {
        for (const NamedBitmap& n : named) {
            if (n.image == image) return;
        }
        named.push_back({image, bitmap});
    };
    const std::vector<const GaugeModule*> modules = servedModules(panel);
    for (size_t m = 0; m < modules.size(); ++m) {
        const auto module = static_cast<uint32_t>(m);
        for (int i = 0; i < modules[m]->gaugeCount(); ++i) {
            for (const ElementHeader* e : panel.tree(panel.root(modules[m]->gauge(i)))) {
                const Panel::ElementImages* images = panel.images(e);
                if (images == nullptr) continue;
                add({ImageSource::ModuleBitmap, module, e->bitmapId}, &images->image);
                if (images->mask) {
                    add({ImageSource::ModuleBitmap, module, maskBitmapId(e->bitmapId)}, &*images->mask);
                }
                for (size_t n = 0; n < images->nextImages.size(); ++n) {
                    add({ImageSource::ModuleBitmap, module, e->bitmapId + uint32_t(n + 1)}, &images->nextImages[n]);
                }
            }
        }
    }
    return named;
}

FrameLighting frameLighting(Lighting lighting) {
    if (lighting == Lighting::Day) return {};
    return {lighting, lightOf(kNightAmbient), lightOf(kNightLighting)};
}

PixelSize gaugeSize(const Panel& panel, const GaugeHeader* gauge) {
    const Panel::ElementImages* root = panel.images(panel.root(gauge));
    if (root == nullptr) {
        throw ModuleError(std::string("gauge ") + gauge->name + ": its root element has no bitmap");
    }
    return {root->image.width, root->image.height};
}

GaugeDrawing paintGauge(const Panel& panel, const GaugeHeader* gauge, Lighting lighting) {
    // Its name too is the gauge's to rewrite: not read once it fails.
    if (!panel.followable(gauge)) throw ModuleError("a gauge of a module refused as it ran is not drawn");
    const PixelSize size = gaugeSize(panel, gauge);
    const uint32_t module = moduleIndex(panel, gauge);
    GaugeDrawing drawing{gauge->name, module, size.width, size.height, frameLighting(lighting), {}};
    TreeWalk(panel, module, lighting, drawing.ops).walk(panel.root(gauge));
    return drawing;
}
