/*
 * Runs the gauges of a single module through their life: install and initialize on construction,
 * then update, draw and click, and kill at the end. Control makes a round trip: the host calls a
 * gauge's function, the gauge calls a service from the table placed in its import, and the static
 * service forwards to the panel in gServed. Methods that call into the module therefore set
 * gServed first. Installing fills the maps of images and text buffers, updating fills the map of
 * values, and images and elementValue answer from those maps.
 */
#include "panel.h"

#include <cstdio>

#include "x87_mode.h"

namespace {

// The module's services carry no context: they act on the panel being served.
Panel* gServed = nullptr;

// Nothing is checked here, so the caller must have tested the element's kind; the cast relies on
// the specific record beginning with its header.
template <typename Element>
Element* as(ElementHeader* element) {
    return reinterpret_cast<Element*>(element);
}

// Parents come before their children, and siblings keep their order. The child list ends at a null
// pointer, and the element itself must not be null.
void collect(ElementHeader* element, std::vector<ElementHeader*>& out) {
    out.push_back(element);
    if (element->children == nullptr) return;
    for (ElementHeader* const* child = element->children; *child != nullptr; ++child) {
        collect(*child, out);
    }
}

// The resource handle the host passes when it installs a gauge's elements.
constexpr uint32_t kResourceHandle = 1;

}  // namespace

// The entries are matched to the table's fields by position, so their order has to follow the
// declaration of HostServices.
const HostServices Panel::kServices = {
    Panel::lookupVar,         Panel::elementListQuery,    Panel::elementListInstall,
    Panel::elementListInitialize, Panel::elementListUpdate, Panel::elementListGenerate,
    Panel::elementListPlot,   Panel::elementListKill,
};

std::vector<ElementHeader*> treeElements(ElementHeader* root) {
    std::vector<ElementHeader*> out;
    if (root != nullptr) collect(root, out);
    return out;
}

// Returns the first match with parents before children, or null when the gauge's first tree has
// none of that kind.
ElementHeader* findElement(const GaugeHeader* gauge, ElementKind kind) {
    for (ElementHeader* e : treeElements(gauge->elementList[0])) {
        if (e->kind == kind) return e;
    }
    return nullptr;
}

// The service table has to be in the import slot before the first install, since gauges reach the
// services through it. Each gauge is installed and initialized before the next one starts.
Panel::Panel(GaugeModule& module) : module_(module) {
    gServed = this;
    module_.importTable()[0].table = &kServices;
    for (int i = 0; i < module_.gaugeCount(); ++i) {
        GaugeHeader* gauge = module_.gauge(i);
        gauge->install(kResourceHandle);
        // The install service returns nothing to the host, so a failure waits in installError_
        // until the gauge's own function has returned.
        if (!installError_.empty()) {
            const std::string why = module_.path().string() + ": gauge " + gauge->name + ": " +
                                    installError_;
            // A constructor that throws gets no destructor call, so the gauges are killed and the
            // import slot is emptied here.
            release();
            throw ModuleError(why);
        }
        gauge->initialize();
    }
}

Panel::~Panel() { release(); }

// The kill functions come back through elementListKill, so gServed must name this panel and the
// table must stay in place until the last of them has returned.
void Panel::release() {
    gServed = this;
    for (int i = 0; i < module_.gaugeCount(); ++i) module_.gauge(i)->kill();
    module_.importTable()[0].table = nullptr;
    gServed = nullptr;
}

double Panel::variable(uint32_t token) const {
    const auto it = variables_.find(token);
    return it == variables_.end() ? 0.0 : it->second;
}

void Panel::attach(GaugeHeader* gauge) {
    gServed = this;
    const X87PrecisionScope precision(moduleX87Precision_);
    gauge->callback(gauge, kServicePanelOpen, 0);
}

// Two passes: what gauges do on the pre-update call is finished for the whole module before the
// first gauge updates its elements.
void Panel::update() {
    gServed = this;
    const X87PrecisionScope precision(moduleX87Precision_);
    const int count = module_.gaugeCount();
    for (int i = 0; i < count; ++i) {
        GaugeHeader* gauge = module_.gauge(i);
        gauge->callback(gauge, kServicePreUpdate, 0);
    }
    for (int i = 0; i < count; ++i) module_.gauge(i)->update();
}

void Panel::draw(GaugeHeader* gauge, uint32_t phase) {
    gServed = this;
    gauge->generate(phase);
    gauge->draw();
}

// The first matching rectangle takes the click and ends the search, so the order of the table
// decides between overlapping ones. Returns false when no rectangle matches.
bool Panel::click(GaugeHeader* gauge, int32_t x, int32_t y) {
    gServed = this;
    for (const MouseRect* r = gauge->mouseTable; r->kind != MouseRectKind::EndOfList; ++r) {
        if (r->kind != MouseRectKind::Child || (r->trigger & kMouseLeftSingle) == 0) continue;
        // The right and bottom edges lie outside: left 10 and width 20 accept x from 10 to 29.
        if (x >= r->left && x < r->left + r->width && y >= r->top && y < r->top + r->height) {
            const PixelPoint point = {x, y};
            const X87PrecisionScope precision(moduleX87Precision_);
            r->handler(&point, kMouseLeftSingle);
            return true;
        }
    }
    return false;
}

const Panel::ElementImages* Panel::images(const ElementHeader* element) const {
    const auto it = images_.find(element);
    return it == images_.end() ? nullptr : &it->second;
}

double Panel::elementValue(const ElementHeader* element) const {
    const auto it = values_.find(element);
    return it == values_.end() ? 0.0 : it->second;
}

Bitmap Panel::loadBitmap(uint32_t id) const {
    const std::span<const uint8_t> data = module_.resource(id);
    // An empty span is how a missing resource shows; the id goes into the message as at least four
    // hex digits, such as 0x001A.
    if (data.empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "0x%04X", id);
        throw ModuleError("bitmap " + std::string(name) + ": not among the module's resources");
    }
    return decodeBitmap(data, id);
}

// Reached through the module's own install call, so failures are stored for the constructor to
// raise instead of being thrown from here.
void Panel::install(ElementHeader* element, uint32_t resourceHandle) {
    if (resourceHandle != kResourceHandle) {
        installError_ = "unknown resource handle " + std::to_string(resourceHandle);
        return;
    }
    trees_[element] = treeElements(element);
    for (ElementHeader* e : trees_[element]) {
        // An id of 0 means the element has no bitmap, and images then returns null for it.
        if (e->bitmapId != 0) {
            try {
                ElementImages& images = images_[e];
                images.image = loadBitmap(e->bitmapId);
                // A sprite shows only inside its mask, the bitmap one id above.
                if (e->kind == ElementKind::Sprite) images.mask = loadBitmap(e->bitmapId + 1);
            } catch (const ModuleError& error) {
                // Keeps the first failure only; the loop still goes on to the remaining elements.
                if (installError_.empty()) installError_ = error.what();
            }
        }
        if (e->kind != ElementKind::String) continue;
        auto* text = as<StringElement>(e);
        auto& buffer = textBuffers_[e];
        // One byte more than maxChars leaves room for the terminator, and make_unique zeroes the
        // array, so the text starts empty. The panel owns the buffer; the element only borrows it
        // until kill.
        buffer = std::make_unique<char[]>(static_cast<size_t>(text->maxChars) + 1);
        text->text = buffer.get();
    }
}

void Panel::initialize(ElementHeader* element) {
    for (ElementHeader* e : tree(element)) values_[e] = 0.0;
}

// The tree is walked once and then kept under its first element, so a later change to the child
// lists would not be seen.
const std::vector<ElementHeader*>& Panel::tree(ElementHeader* first) {
    auto it = trees_.find(first);
    if (it == trees_.end()) it = trees_.emplace(first, treeElements(first)).first;
    return it->second;
}

void Panel::updateElements(ElementHeader* element) {
    for (ElementHeader* e : tree(element)) {
        double value = 0.0;
        switch (e->kind) {
            // Skips the store below, so a static image keeps the 0 given by initialize.
            case ElementKind::StaticImage: continue;
            case ElementKind::Needle: {
                auto* needle = as<NeedleElement>(e);
                // Refreshed before the callback runs, so the callback finds the current variable
                // in its own element; without a callback that variable is the value.
                lookupVar(&needle->source);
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
        // Cleared before the buffer is freed, so the element is not left pointing at released
        // memory.
        as<StringElement>(e)->text = nullptr;
        textBuffers_.erase(e);
    }
}

void GAUGE_CALL Panel::lookupVar(ModuleVar* var) { var->value = gServed->variable(var->token); }

void GAUGE_CALL Panel::elementListQuery(ElementHeader*) {}

void GAUGE_CALL Panel::elementListInstall(ElementHeader* first, uint32_t resourceHandle) {
    gServed->install(first, resourceHandle);
}

void GAUGE_CALL Panel::elementListInitialize(ElementHeader* first) {
    gServed->initialize(first);
}

void GAUGE_CALL Panel::elementListUpdate(ElementHeader* first) { gServed->updateElements(first); }

// Images are prepared and drawn by the painter; a panel that only replays has none.
void GAUGE_CALL Panel::elementListGenerate(ElementHeader* first, uint32_t phase) {
    if (gServed->painter_ != nullptr) gServed->painter_->generate(first, phase);
}

void GAUGE_CALL Panel::elementListPlot(ElementHeader* first) {
    if (gServed->painter_ != nullptr) gServed->painter_->plot(first);
}

void GAUGE_CALL Panel::elementListKill(ElementHeader* first) { gServed->kill(first); }
