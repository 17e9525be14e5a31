#include "panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/files/files.h"
#include "host/text.h"
#include "x87_mode.h"

namespace {

// The module's services carry no context: they act on the panel being served, which
// serves all its modules at once.
Panel* gServed = nullptr;

template <typename Element>
Element* as(ElementHeader* element) {
    return reinterpret_cast<Element*>(element);
}

void collect(ElementHeader* element, std::vector<ElementHeader*>& out) {
    out.push_back(element);
    if (element->children == nullptr) return;
    for (ElementHeader* const* child = element->children; *child != nullptr; ++child) {
        collect(*child, out);
    }
}


// The resource handle the host passes when it installs a gauge's elements.
void* const kResourceHandle = reinterpret_cast<void*>(uintptr_t{1});

// No system maps memory in the lowest 64 KiB: a pointer there is null, or a field
// of a null record.
constexpr uintptr_t kNullRegionBytes = 0x10000;

bool nullish(const void* p) { return reinterpret_cast<uintptr_t>(p) < kNullRegionBytes; }

std::string address(const void* p) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// Names of the slots of the panel system's table, by their offset in its 32-bit form.
struct SlotName {
    uint32_t offset;
    const char* name;
};
constexpr SlotName kSlotNames[] = {
    {44, "is_panel_window_visible_ident"}, {48, "tooltip_units_getset"},
    {96, "element_list_query"},             {100, "element_list_install"},
    {104, "element_list_initialize"},       {108, "element_list_update"},
    {112, "element_list_generate"},         {116, "element_list_plot"},
    {120, "element_list_erase"},            {124, "element_list_kill"},
    {128, "mouse_list_install"},            {132, "mouse_list_register"},
    {136, "mouse_list_unregister"},         {140, "panel_window_toggle"},
    {144, "trigger_key_event"},             {148, "register_var_by_name"},
    {152, "initialize_var"},                {156, "initialize_var_by_name"},
    {160, "lookup_var"},                    {164, "unregister_var_by_name"},
    {168, "unregister_all_named_vars"},     {180, "panel_window_close_ident"},
    {184, "panel_window_open_ident"},
};

constexpr uint32_t kFirstSlotOffset = 24;
constexpr uint32_t kSlotBytes = 4;
constexpr uint32_t kFirstLaterSlot = 188;

// A gauge that calls a service this host does not serve has been handed a wrong
// table or reads it at a wrong offset: nothing it then does can be trusted, and
// unwinding through its frames is not possible, so the host ends here, with its
// temporaries removed.
[[noreturn]] void trapped(size_t slot) {
    std::fprintf(stderr,
                 "panelhost: the module called the panel service slot %s, which no gauge of "
                 "it may call\n",
                 serviceSlotName(slot).c_str());
    std::fflush(stderr);
    removeTemporaries();
    std::_Exit(kTrappedServiceExit);
}

template <size_t Slot>
void GAUGE_CALL trap() {
    trapped(Slot);
}

template <size_t... Slots>
PanelServices trappedTable(std::index_sequence<Slots...>) {
    PanelServices table{};
    const ServiceSlot traps[] = {trap<Slots>...};
    static_assert(sizeof traps == sizeof table - kServiceSlotsOffset);
    std::memcpy(reinterpret_cast<unsigned char*>(&table) + kServiceSlotsOffset, traps,
                sizeof traps);
    return table;
}

PanelServices panelServices() {
    PanelServices table = trappedTable(std::make_index_sequence<kServiceSlotCount>{});
    table.head.id = kPanelsModuleId;
    table.head.version = kModuleLinkVersion;
    table.element_list_query = Panel::elementListQuery;
    table.element_list_install = Panel::elementListInstall;
    table.element_list_initialize = Panel::elementListInitialize;
    table.element_list_update = Panel::elementListUpdate;
    table.element_list_generate = Panel::elementListGenerate;
    table.element_list_plot = Panel::elementListPlot;
    table.element_list_kill = Panel::elementListKill;
    table.lookup_var = Panel::lookupVar;
    return table;
}

}  // namespace

const PanelServices Panel::kServices = panelServices();

std::string serviceSlotName(size_t slot) {
    const uint32_t offset = kFirstSlotOffset + static_cast<uint32_t>(slot) * kSlotBytes;
    std::string name = offset >= kFirstLaterSlot ? "of a later service" : "reserved";
    for (const SlotName& s : kSlotNames) {
        if (s.offset == offset) name = s.name;
    }
    return name + " (offset " + std::to_string(offset) + ")";
}

std::vector<ElementHeader*> treeElements(ElementHeader* root) {
    std::vector<ElementHeader*> out;
    if (root != nullptr) collect(root, out);
    return out;
}

ElementHeader* findElement(const GaugeHeader* gauge, ElementKind kind) {
    for (ElementHeader* e : treeElements(gauge->elementList[0])) {
        if (e->kind == kind) return e;
    }
    return nullptr;
}

std::optional<PixelPoint> clickPointWithCursor(const GaugeHeader* gauge, int32_t cursor) {
    for (const MouseRect* r = gauge->mouseTable; r != nullptr && r->kind != MouseRectKind::EndOfList;
         ++r) {
        if (r->kind == MouseRectKind::Child && r->cursor == cursor) {
            return PixelPoint{r->left + r->width / 2, r->top + r->height / 2};
        }
    }
    return std::nullopt;
}

Panel::Panel(std::vector<GaugeModule*> modules) : modules_(std::move(modules)) {
    if (modules_.empty()) throw ModuleError("a panel needs a gauge module to serve");
    for (GaugeModule* module : modules_) {
        if (std::count(modules_.begin(), modules_.end(), module) > 1) {
            throw ModuleError(module->path().string() + ": served twice by one panel");
        }
        for (int i = 0; i < module->gaugeCount(); ++i) gauges_.push_back({module, module->gauge(i)});
    }
    for (size_t i = 0; i < gauges_.size(); ++i) {
        const ServedGauge& g = gauges_[i];
        window_.push_back(g.gauge);
        gaugeIndex_.emplace(g.gauge, i);
        ElementHeader* root = g.gauge->elementList[0];
        for (const ElementHeader* e : trees_.emplace(root, treeElements(root)).first->second) {
            elementGauge_.emplace(e, i);
        }
    }
    gServed = this;
    for (GaugeModule* module : modules_) module->importTable()[0].table = &kServices;
    for (const ServedGauge& g : gauges_) {
        install(g.gauge->elementList[0], kResourceHandle);
        if (!installError_.empty()) {
            const std::string why = g.module->path().string() + ": gauge " + g.gauge->name + ": " +
                                    installError_;
            // No gauge has been called yet: none is told of a close.
            killTrees();
            throw ModuleRefused(why, g.module);
        }
        initialize(g.gauge->elementList[0]);
    }
}

Panel::~Panel() { release(); }

void Panel::release() {
    gServed = this;
    // As the panel system closes a panel: each gauge told it is about to be killed
    // (service 12, while the services are still there), then its tree killed.
    {
        const X87PrecisionScope precision(moduleX87Precision_);
        for (const ServedGauge& g : gauges_) {
            if (g.gauge->callback != nullptr && !isRefused(g.module)) {
                g.gauge->callback(g.gauge, kServicePreKill, 0);
            }
        }
    }
    killTrees();
}

void Panel::killTrees() {
    for (const ServedGauge& g : gauges_) kill(g.gauge->elementList[0]);
    for (GaugeModule* module : modules_) module->importTable()[0].table = nullptr;
    gServed = nullptr;
}

bool Panel::isRefused(const GaugeModule* module) const {
    return !refused_.empty() && std::find(refused_.begin(), refused_.end(), module) != refused_.end();
}

GaugeModule* Panel::findModule(const std::string& file) const {
    const std::string wanted = lowerCase(file);
    const std::string wantedStem = lowerCase(std::filesystem::path(file).stem().string());
    for (GaugeModule* module : modules_) {
        const std::string name = lowerCase(module->fileName());
        if (name == wanted || name == wantedStem) return module;
    }
    return nullptr;
}

Panel::GaugeLookup Panel::lookUpGauge(const std::string& name) const {
    auto listed = [this](const GaugeModule* only) {
        std::string names;
        for (const ServedGauge& g : gauges_) {
            if (only != nullptr && g.module != only) continue;
            names += names.empty() ? "" : " ";
            if (only == nullptr && modules_.size() > 1) names += g.module->fileName() + "!";
            names += g.gauge->name;
        }
        return names;
    };
    // Named in a message only when the lookup fails.
    const auto quoted = [&name] { return quotedInput(name); };
    if (const size_t bang = name.find('!'); bang != std::string::npos) {
        const GaugeModule* module = findModule(name.substr(0, bang));
        if (module == nullptr) {
            std::string files;
            for (const GaugeModule* m : modules_) files += (files.empty() ? "" : ", ") + m->fileName();
            return {nullptr, "unknown gauge " + quoted() + " (no module of that file; the panel's: " +
                                 files + ")"};
        }
        if (GaugeHeader* gauge = module->findGauge(name.substr(bang + 1))) return {gauge, {}};
        return {nullptr, "unknown gauge " + quoted() + " (" + module->fileName() + " has: " +
                             listed(module) + ")"};
    }
    std::vector<const ServedGauge*> found;
    for (const ServedGauge& g : gauges_) {
        if (name == g.gauge->name) found.push_back(&g);
    }
    if (found.size() == 1) return {found.front()->gauge, {}};
    if (found.empty()) {
        return {nullptr, "unknown gauge " + quoted() + " (the " +
                             (modules_.size() == 1 ? "module has: " : "modules have: ") +
                             listed(nullptr) + ")"};
    }
    std::string candidates;
    for (const ServedGauge* g : found) {
        candidates += (candidates.empty() ? "" : ", ") + g->module->fileName() + "!" + name;
    }
    return {nullptr, "gauge " + quoted() + " is in more than one module (" + candidates +
                         "): name it as FILE!GAUGE"};
}

const ServedGauge* Panel::servedGauge(const GaugeHeader* gauge) const {
    const auto it = gaugeIndex_.find(gauge);
    return it == gaugeIndex_.end() ? nullptr : &gauges_[it->second];
}

void Panel::refuseCall(const std::string& why) {
    if (!callError_.empty()) return;
    callError_ = why;
    if (calling_ != nullptr) {
        callErrorModule_ = calling_->module;
        const auto index = static_cast<size_t>(calling_ - gauges_.data());
        size_t inModule = 0;  // the gauge's place in its own module's linkage
        for (size_t i = 0; i < index; ++i) inModule += gauges_[i].module == calling_->module;
        callError_ = calling_->module->path().string() + ": gauge " + std::to_string(inModule) +
                     " (" + calling_->gauge->name + "): " + why;
    }
}

bool Panel::acceptsVariable(const char* service, const ModuleVar* var) {
    if (!nullish(var)) return true;
    refuseCall(std::string("it called ") + service + " with a null variable (" + address(var) + ")");
    return false;
}

bool Panel::acceptsElement(const char* service, const ElementHeader* element) {
    if (elementGauge_.count(element) != 0) return true;
    refuseCall(std::string("it called ") + service + " with " +
               (nullish(element) ? "a null element list (" + address(element) + ")"
                                 : std::string("an element that no gauge of the panel holds")));
    return false;
}

void Panel::throwIfInstallFailed() {
    if (!callError_.empty()) {
        const std::string why = callError_;
        const GaugeModule* module = callErrorModule_;
        callError_.clear();
        callErrorModule_ = nullptr;
        if (module == nullptr) throw ModuleError(why);
        refused_.push_back(module);
        throw ModuleRefused(why, module);
    }
    if (installError_.empty()) return;
    std::string why = installError_;
    if (installFailedAt_ != nullptr) {
        why = moduleOf(installFailedAt_).path().string() + ": " +
              (installFailedAt_->gauge != nullptr
                   ? "gauge " + std::string(installFailedAt_->gauge->name) + ": "
                   : std::string()) +
              why;
    }
    const GaugeModule* module = installFailedAt_ != nullptr ? &moduleOf(installFailedAt_) : nullptr;
    installError_.clear();
    installFailedAt_ = nullptr;
    if (module == nullptr) throw ModuleError(why);
    refused_.push_back(module);
    throw ModuleRefused(why, module);
}

// The module of an element of the served trees; the first module for any other.
const GaugeModule& Panel::moduleOf(const ElementHeader* element) const {
    const auto it = elementGauge_.find(element);
    return it == elementGauge_.end() ? module() : *gauges_[it->second].module;
}

double Panel::variable(uint32_t token) const {
    const auto it = variables_.find(token);
    return it == variables_.end() ? 0.0 : it->second;
}

void Panel::attach(GaugeHeader* gauge) {
    gServed = this;
    const ServedGauge* served = servedGauge(gauge);
    if (served != nullptr && isRefused(served->module)) return;
    {
        const Calling calling(*this, served);
        const X87PrecisionScope precision(moduleX87Precision_);
        if (gauge->callback != nullptr) gauge->callback(gauge, kServiceConnectToWindow, 0);
    }
    throwIfInstallFailed();
}

void Panel::attachWindow() {
    for (GaugeHeader* gauge : window_) attach(gauge);  // each throws what its gauge did
}

void Panel::update() {
    gServed = this;
    {
        const X87PrecisionScope precision(moduleX87Precision_);
        for (const ServedGauge& g : gauges_) {
            if (!callError_.empty()) break;
            if (g.gauge->callback == nullptr || isRefused(g.module)) continue;
            const Calling calling(*this, &g);
            g.gauge->callback(g.gauge, kServicePreUpdate, 0);
        }
        for (const ServedGauge& g : gauges_) {
            if (!callError_.empty()) break;
            if (isRefused(g.module)) continue;
            const Calling calling(*this, &g);
            updateElements(g.gauge->elementList[0]);
        }
    }
    throwIfInstallFailed();
}

const MouseRect* clickAreaAt(const GaugeHeader* gauge, int32_t x, int32_t y) {
    for (const MouseRect* r = gauge->mouseTable; r != nullptr && r->kind != MouseRectKind::EndOfList; ++r) {
        if (r->kind != MouseRectKind::Child || (r->trigger & kMouseLeftSingle) == 0) continue;
        if (x >= r->left && x < r->left + r->width && y >= r->top && y < r->top + r->height) return r;
    }
    return nullptr;
}

bool Panel::click(GaugeHeader* gauge, int32_t x, int32_t y) {
    gServed = this;
    if (const ServedGauge* served = servedGauge(gauge); served != nullptr && isRefused(served->module)) {
        return false;
    }
    const MouseRect* r = clickAreaAt(gauge, x, y);
    if (r == nullptr) return false;
    const PixelPoint point = {x, y};
    {
        const Calling calling(*this, servedGauge(gauge));
        const X87PrecisionScope precision(moduleX87Precision_);
        r->handler(&point, kMouseLeftSingle);
    }
    throwIfInstallFailed();
    return true;
}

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
        as<StringElement>(e)->text = nullptr;
        textBuffers_.erase(e);
    }
}

// The host reads the token alone: every other field of the variable is its own to
// write, so what the module left there is never followed.
void GAUGE_CALL Panel::lookupVar(ModuleVar* var) {
    if (gServed->acceptsVariable("lookup_var", var)) var->value = gServed->variable(var->token);
}

// The element-list services act only on elements of the trees the loader checked.
void GAUGE_CALL Panel::elementListQuery(ElementHeader* first) {
    gServed->acceptsElement("element_list_query", first);
}

void GAUGE_CALL Panel::elementListInstall(ElementHeader* first, void* resources) {
    if (gServed->acceptsElement("element_list_install", first)) gServed->install(first, resources);
}

void GAUGE_CALL Panel::elementListInitialize(ElementHeader* first) {
    if (gServed->acceptsElement("element_list_initialize", first)) gServed->initialize(first);
}

void GAUGE_CALL Panel::elementListUpdate(ElementHeader* first) {
    if (gServed->acceptsElement("element_list_update", first)) gServed->updateElements(first);
}

// The host draws a gauge's tree itself when a picture of it is asked for (the
// renderer reads the panel for that): a gauge's own draw routines add nothing.
void GAUGE_CALL Panel::elementListGenerate(ElementHeader* first, uint32_t) {
    gServed->acceptsElement("element_list_generate", first);
}

void GAUGE_CALL Panel::elementListPlot(ElementHeader* first) {
    gServed->acceptsElement("element_list_plot", first);
}

void GAUGE_CALL Panel::elementListKill(ElementHeader* first) {
    if (gServed->acceptsElement("element_list_kill", first)) gServed->kill(first);
}
