#include <cstdio>
#include <cstring>

#include "panel.h"
#include "served_panel.h"

namespace {

template <typename Element>
Element* as(ElementHeader* element) {
    return reinterpret_cast<Element*>(element);
}

}  // namespace

const Panel::ElementImages* Panel::images(const ElementHeader* element) const {
    const auto it = images_.find(element);
    return it == images_.end() ? nullptr : &it->second;
}

std::string_view Panel::text(const ElementHeader* element) const {
    const auto it = textBuffers_.find(element);
    if (it == textBuffers_.end()) return {};
    return {it->second.c_str(), std::strlen(it->second.c_str())};  // within its terminator
}

double Panel::elementValue(const ElementHeader* element) const {
    const auto it = values_.find(element);
    return it == values_.end() ? 0.0 : it->second;
}

Bitmap Panel::loadBitmap(const GaugeModule& module, uint32_t id) const {
    const std::span<const uint8_t> data = module.resource(id);
    if (data.empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "0x%04X", id);
        throw ModuleError("bitmap " + std::string(name) + ": not among the module's resources");
    }
    return decodeBitmap(data, id);
}

void Panel::install(ElementHeader* element, void* resources) {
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
        buffer.assign(static_cast<size_t>(text->maxChars) + 1, '\0');
        text->text = buffer.data();
    }
    if (e->bitmapId == kNoBitmap) return;
    ElementImages& images = images_[e];
    images.image = loadBitmap(module, e->bitmapId);
    // A sprite shows only inside its mask, the bitmap one id above.
    if (e->kind == ElementKind::Sprite) images.mask = loadBitmap(module, e->bitmapId + 1);
}

void Panel::initialize(ElementHeader* element) {
    for (ElementHeader* e : tree(element)) values_[e] = 0.0;
}

const std::vector<ElementHeader*>& Panel::tree(ElementHeader* first) const {
    return checking().checkedTree(first).elements;
}

// Each element's kind and callback as checked: what the gauge rewrote since waits for
// the next check.
void Panel::updateElements(ElementHeader* element) {
    for (const ElementCall& c : checkedTree(element).calls) {
        ElementHeader* e = c.element;
        double value = 0.0;
        switch (c.kind) {
            case ElementKind::StaticImage:
            case ElementKind::Slider:
            case ElementKind::MovingImage: continue;
            case ElementKind::Needle: {
                auto* needle = as<NeedleElement>(e);
                lookUp(&needle->source);
                value = c.callback != nullptr ? c.callback(e) : needle->source.value;
                break;
            }
            case ElementKind::Sprite:
                if (c.callback != nullptr) value = c.callback(e) * as<SpriteElement>(e)->rotationScale;
                break;
            case ElementKind::Icon:
            case ElementKind::String:
                if (c.callback != nullptr) value = c.callback(e);
                break;
        }
        values_[e] = value;
    }
}

void Panel::kill(ElementHeader* element) {
    for (ElementHeader* e : tree(element)) {
        if (e->kind != ElementKind::String) continue;
        as<StringElement>(e)->text = nullptr;
        textBuffers_.erase(e);
    }
}
