#include <cstdio>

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
        if (e->bitmapId != kNoBitmap) {
            try {
                ElementImages& images = images_[e];
                images.image = loadBitmap(module, e->bitmapId);
                // A sprite shows only inside its mask, the bitmap one id above.
                if (e->kind == ElementKind::Sprite) images.mask = loadBitmap(module, e->bitmapId + 1);
            } catch (const ModuleError& error) {
                failed(error.what());
            }
        }
        if (e->kind != ElementKind::String) continue;
        auto* text = as<StringElement>(e);
        auto& buffer = textBuffers_[e];
        buffer = std::make_unique<char[]>(static_cast<size_t>(text->maxChars) + 1);
        text->text = buffer.get();
    }
}

void Panel::initialize(ElementHeader* element) {
    for (ElementHeader* e : tree(element)) values_[e] = 0.0;
}

const std::vector<ElementHeader*>& Panel::tree(ElementHeader* first) const {
    auto it = trees_.find(first);
    if (it == trees_.end()) it = trees_.emplace(first, treeElements(first)).first;
    return it->second;
}

void Panel::updateElements(ElementHeader* element) {
    for (ElementHeader* e : tree(element)) {
        double value = 0.0;
        switch (e->kind) {
            case ElementKind::StaticImage:
            case ElementKind::Slider:
            case ElementKind::MovingImage: continue;
            case ElementKind::Needle: {
                auto* needle = as<NeedleElement>(e);
                lookUp(&needle->source);
                value = needle->callback != nullptr ? needle->callback(e) : needle->source.value;
                break;
            }
            case ElementKind::Sprite: {
                auto* sprite = as<SpriteElement>(e);
                if (sprite->rotationCallback != nullptr)
                    value = sprite->rotationCallback(e) * sprite->rotationScale;
                break;
            }
            case ElementKind::Icon: {
                auto* icon = as<IconElement>(e);
                if (icon->callback != nullptr) value = icon->callback(e);
                break;
            }
            case ElementKind::String: {
                auto* text = as<StringElement>(e);
                if (text->callback != nullptr) value = text->callback(e);
                break;
            }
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
