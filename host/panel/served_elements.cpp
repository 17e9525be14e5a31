/*
 * Keeps what the panel knows of each gauge element in maps keyed by the element's header pointer:
 * pictures, text buffers, a value and a position. Installing fills the pictures and text buffers,
 * initializing zeroes values and positions, each update works the new ones out from callbacks and
 * variables, and killing takes the text buffers away again. The const getters read those maps and
 * answer null, empty or zero for an element without an entry, so asking before installation does
 * no harm. Install, initialize and kill walk the checked element list, while an update walks the
 * checked list of calls.
 */
#include <cstdio>
#include <cstring>

#include "panel.h"
#include "served_panel.h"

namespace {

// Nothing is checked here: the caller must have tested the element's kind before it reads fields
// beyond the header.
template <typename Element>
Element* as(ElementHeader* element) {
    return reinterpret_cast<Element*>(element);
}

// An icon's images after its first where they are consecutive resources: each of
// the ids after it holds a bitmap as large as the first (a strip's next id is seldom
// another picture of its very size). None where they are not: its bitmap is then a
// strip of its images side by side.
std::vector<Bitmap> followingImages(const GaugeModule& module, uint32_t first, const Bitmap& image,
                                    int32_t count) {
    std::vector<Bitmap> next;
    if (count <= 1 || count > kMaxIconImages) return next;
    for (int32_t n = 1; n < count; ++n) {
        const std::span<const uint8_t> data = module.resource(first + uint32_t(n));
        // One gap drops the images already gathered too. With first 0x10 and count 4, ids 0x11 to
        // 0x13 are read; if 0x13 is missing the result is empty, not two images.
        if (data.empty()) return {};
        try {
            Bitmap b = decodeBitmap(data, first + uint32_t(n));
            if (b.width != image.width || b.height != image.height) return {};
            next.push_back(std::move(b));
        } catch (const ModuleError&) {
            return {};  // not a bitmap: not one of its images
        }
    }
    return next;
}

}  // namespace

const Panel::ElementImages* Panel::images(const ElementHeader* element) const {
    const auto it = images_.find(element);
    return it == images_.end() ? nullptr : &it->second;
}

std::string_view Panel::text(const ElementHeader* element) const {
    const auto it = textBuffers_.find(element);
    if (it == textBuffers_.end()) return {};
    // The string's own size is the whole capacity, maxChars + 1, because the gauge writes through
    // a raw pointer and never changes it. Counting up to the first zero byte gives the text's real
    // length.
    return {it->second.c_str(), std::strlen(it->second.c_str())};  // within its terminator
}

double Panel::elementValue(const ElementHeader* element) const {
    const auto it = values_.find(element);
    return it == values_.end() ? 0.0 : it->second;
}

Panel::ElementXY Panel::elementXY(const ElementHeader* element) const {
    const auto it = xy_.find(element);
    return it == xy_.end() ? ElementXY{} : it->second;
}

Bitmap Panel::loadBitmap(const GaugeModule& module, uint32_t id) const {
    const std::span<const uint8_t> data = module.resource(id);
    // A missing resource comes back as an empty span. It is turned into a ModuleError so that
    // install can record it like a failed decode.
    if (data.empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "0x%04X", id);
        throw ModuleError("bitmap " + std::string(name) + ": not among the module's resources");
    }
    return decodeBitmap(data, id);
}

void Panel::install(ElementHeader* element, void* resources) {
    // Only the first failure is kept, since later ones must not hide it. The element stored with
    // it is the one install was called for, not the child that failed.
    auto failed = [&](const std::string& why) {
        if (!installError_.empty()) return;
        installError_ = why;
        installFailedAt_ = element;
    };
    if (resources != kResourceHandle) {
        failed("unknown resource handle " + std::to_string(reinterpret_cast<uintptr_t>(resources)));
        return;
    }
    const GaugeModule& module = moduleOf(element);
    for (ElementHeader* e : tree(element)) {
        // The try is inside the loop so that an element with a bad bitmap does not keep the rest
        // of the tree from being installed.
        try {
            installElement(e, module);
        } catch (const ModuleError& error) {
            failed(error.what());
        }
    }
}

void Panel::installElement(ElementHeader* e, const GaugeModule& module) {
    if (e->kind == ElementKind::String) {
        auto* text = as<StringElement>(e);
        std::string& buffer = textBuffers_[e];
        // One byte more than maxChars leaves room for the terminator: 8 characters get 9 zero
        // bytes. Assigning may move the storage, so the element's pointer has to be set after it,
        // on a repeated install too.
        buffer.assign(static_cast<size_t>(text->maxChars) + 1, '\0');
        text->text = buffer.data();
    }
    // The text buffer is made before this return because a string element may have no bitmap of
    // its own.
    if (e->bitmapId == kNoBitmap) return;
    ElementImages& images = images_[e];
    images.image = loadBitmap(module, e->bitmapId);
    // Without a bitmap at the mask's id, the element is drawn without a mask.
    if (hasMask(*e) && !module.resource(maskBitmapId(e->bitmapId)).empty()) {
        images.mask = loadBitmap(module, maskBitmapId(e->bitmapId));
    }
    if (e->kind == ElementKind::Icon) images.nextImages = followingImages(module, e->bitmapId, images.image,
                                                                    as<IconElement>(e)->imageCount);
}
void Panel::initialize(ElementHeader* element) {
    for (ElementHeader* e : tree(element)) {
        // Icons that step use the stored value as the image they start from, so this also puts
        // them back at image 0.
        values_[e] = 0.0;
        xy_[e] = {};
    }
}

const std::vector<ElementHeader*>& Panel::tree(ElementHeader* first) const {
    return checking().checkedTree(first).elements;
}

// Each element's kind and routines as checked: what the gauge rewrote since waits
// for the next check. A value comes from the element's callback where it has one,
// else from its variable: that variable's callback, or the host's lookup.
void Panel::updateElements(ElementHeader* element) {
    for (const ElementCall& c : checkedTree(element).calls) {
        ElementHeader* e = c.element;
        const ElementRoutines& r = c.routines;
        // The element's own callback wins, and then the variable is not looked up at all.
        // Otherwise the lookup comes first, so that the variable's callback finds a fresh value in
        // it.
        auto source = [&](ModuleVar& var, ElementCallback callback, ModuleVarCallback varCallback) {
            if (callback != nullptr) return callback(e);
            lookUp(&var);
            return varCallback != nullptr ? varCallback(&var) : var.value;
        };
        auto lagged = [](ValueFunction lag, double value) { return lag != nullptr ? lag(value) : value; };
        double value = 0.0;
        switch (c.kind) {
            case ElementKind::StaticImage: continue;
            case ElementKind::Needle: {
                auto* needle = as<NeedleElement>(e);
                lookUp(&needle->source);  // looked up even where the callback gives the value
                value = r.callback != nullptr         ? r.callback(e)
                        : r.sourceCallback != nullptr ? r.sourceCallback(&needle->source)
                                                      : needle->source.value;
                // The order matters: the display function sees the raw value, the lag works on its
                // result, and only the lagged value becomes an angle. An angle routine takes
                // precedence over the nonlinearity table; with neither, the lagged value is kept
                // as it is.
                if (r.displayValue != nullptr) value = r.displayValue(value);
                value = lagged(r.lag, value);
                if (r.angle != nullptr) {
                    value = r.angle(value);
                } else if (needle->nonlinearity != nullptr && needle->nonlinearityCount > 0) {
                    value = nonlinearDegrees({needle->nonlinearity, needle->nonlinearityCount},
                                             e->position, value);
                }
                break;
            }
            case ElementKind::Sprite: {
                auto* sprite = as<SpriteElement>(e);
                // A sprite has both results: its scaled rotation goes to values_ and its scaled
                // position to xy_. A rotation source of 2.0 with a scale of 0.5 is stored as 1.0.
                value = source(sprite->sourceRotation, r.callback, r.sourceCallback) * sprite->rotationScale;
                xy_[e] = {source(sprite->sourceX, r.xCallback, r.sourceXCallback) * sprite->scaleX,
                          source(sprite->sourceY, r.yCallback, r.sourceYCallback) * sprite->scaleY};
                break;
            }
            case ElementKind::Slider: {
                auto* slider = as<SliderElement>(e);
                // The lag is applied before the scale, so it works in the source's units. Without
                // a lag, a source of 10 and a scaleX of 0.5 give x = 5. The continue leaves
                // values_ untouched, as a slider has only a position.
                xy_[e] = {lagged(r.lagX, source(slider->sourceX, r.xCallback, r.sourceXCallback)) * slider->scaleX,
                          lagged(r.lagY, source(slider->sourceY, r.yCallback, r.sourceYCallback)) * slider->scaleY};
                continue;
            }
            case ElementKind::MovingImage: {
                auto* moving = as<MovingImageElement>(e);
                xy_[e] = {lagged(r.lagX, source(moving->sourceX, r.xCallback, r.sourceXCallback)),
                          lagged(r.lagY, source(moving->sourceY, r.yCallback, r.sourceYCallback))};
                continue;
            }
            case ElementKind::Icon: {
                auto* icon = as<IconElement>(e);
                const int32_t image = iconImage(icon->switchType, source(icon->source, r.callback, r.sourceCallback),
                                                icon->scale, icon->offset, icon->imageCount);
                // For switch types that step, the image stored by the last update is passed along
                // with the wanted one. The stored value must therefore survive from one update to
                // the next.
                value = iconSteps(icon->switchType) ? iconStep(int32_t(values_[e]), image) : image;
                break;
            }
            case ElementKind::String:
                // Without a callback the stored value is 0.
                if (r.callback != nullptr) value = r.callback(e);
                break;
        }
        values_[e] = value;
    }
}

void Panel::kill(ElementHeader* element) {
    for (ElementHeader* e : tree(element)) {
        if (e->kind != ElementKind::String) continue;
        // The gauge's pointer is cleared before its buffer is freed, so the element never points
        // at released storage. Pictures, values and positions stay in their maps.
        as<StringElement>(e)->text = nullptr;
        textBuffers_.erase(e);
    }
}
