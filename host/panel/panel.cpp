#include "panel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "call_watchdog.h"
#include "module_call.h"
#include "served_panel.h"

namespace {

// Each service by its id, as the call watchdog names a call that has not returned.
const char* serviceCallName(int32_t service) {
    static const char* const kNames[] = {
        "service 0 (pre query)",     "service 1 (post query)",      "service 2 (pre install)",
        "service 3 (post install)",  "service 4 (pre initialize)",  "service 5 (post initialize)",
        "service 6 (pre update)",    "service 7 (post update)",     "service 8 (pre generate)",
        "service 9 (post generate)", "service 10 (pre draw)",       "service 11 (post draw)",
        "service 12 (pre kill)",     "service 13 (post kill)",      "service 14 (connect to window)",
        "service 15 (disconnect)",   "service 16 (panel open)",     "service 17 (panel close)",
    };
    return service >= 0 && service < static_cast<int32_t>(std::size(kNames)) ? kNames[service]
                                                                          : "its gauge callback";
}

std::string address(const void* p) {
    // Room for the prefix, 16 hex digits and the terminator, 19 bytes, so a 64-bit address fits.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

}  // namespace

Panel::Panel(std::vector<GaugeModule*> modules) : modules_(std::move(modules)) {
    if (modules_.empty()) throw ModuleError("a panel needs a gauge module to serve");
    for (GaugeModule* module : modules_) {
        if (std::count(modules_.begin(), modules_.end(), module) > 1) {
            throw ModuleError(module->path().string() + ": served twice by one panel");
        }
        for (int i = 0; i < module->gaugeCount(); ++i) {
            // Each gauge gets a header of its own, as the panel system gives each gauge
            // it places one: what a gauge writes there stays with it.
            GaugeHeader* gauge = module->gauge(i);
            GaugeHeader& instance = headerCopies_.emplace_back(*gauge);
            instance.parameters = parameters_.emplace_back().c_str();
            instances_.push_back({gauges_.size(), &instance, false});
            gauges_.push_back({module, gauge, &instance});
        }
    }
    std::vector<GaugeHeader*> all;
    for (size_t i = 0; i < gauges_.size(); ++i) {
        const ServedGauge& g = gauges_[i];
        all.push_back(g.gauge);
        gaugeIndex_.emplace(g.gauge, i);
        gaugeIndex_.emplace(g.instance, i);
        instanceIndex_.emplace(g.gauge, i);
        instanceIndex_.emplace(g.instance, i);
        takeRecords(i, false);  // installed below
    }
    connectedTo_.assign(instances_.size(), 0);
    for (uint32_t t = 0; t < kTokenCount; ++t) {
        if (kTokens[t].isString) tokenUse_[t] |= kTokenString;
    }
    showWindow(std::move(all));
    for (GaugeModule* module : modules_) module->importTable()[0].table = &kServices;
    // Every tree's bitmaps first, before any code of a module runs: a module refused
    // for them has had none of its code called.
    for (const ServedGauge& g : gauges_) {
        install(root(g.gauge), kResourceHandle);
        if (!installError_.empty()) {
            const std::string why = g.module->path().string() + ": gauge " + g.gauge->name + ": " +
                                    installError_;
            killTrees();
            throw ModuleRefused(why, g.module);
        }
    }
    // As the panel system loads a panel: each module's own init once, then each gauge
    // queried, installed with the module's resources and initialized, each step told
    // before and after; once all are, the panel is open.
    for (GaugeModule* module : modules_) runModuleRoutine(*module, true);
    const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(kResourceHandle));
    for (size_t i = 0; i < gauges_.size(); ++i) {
        sendTo(i, kServicePreQuery);
        sendTo(i, kServicePostQuery);
        sendTo(i, kServicePreInstall, handle);
        sendTo(i, kServicePostInstall, handle);
        sendTo(i, kServicePreInitialize);
        initialize(root(gauges_[i].gauge));
        sendTo(i, kServicePostInitialize);
    }
    for (size_t i = 0; i < gauges_.size(); ++i) sendTo(i, kServicePanelOpen);
    opened_ = true;
}

Panel::~Panel() { release(); }

void Panel::release() {
    // As the panel system closes a panel, while the services are still there: the
    // panel closed, its windows' gauges disconnected, then each gauge killed (told
    // before and after its tree is), then each module's deinit.
    if (opened_) {
        for (size_t i = 0; i < instances_.size(); ++i) sendTo(i, kServicePanelClose);
        for (size_t i = 0; i < instances_.size(); ++i) {
            if (connectedTo_[i] != 0) connect(i, connectedTo_[i] - 1, false);
        }
    }
    for (size_t i = 0; i < instances_.size(); ++i) sendTo(i, kServicePreKill);
    // Each tree once, the places that share it told after.
    for (size_t g = 0; g < gauges_.size(); ++g) {
        kill(root(gauges_[g].gauge));
        for (size_t i = 0; i < instances_.size(); ++i) {
            if (instances_[i].gauge == g) sendTo(i, kServicePostKill);
        }
    }
    for (GaugeModule* module : modules_) runModuleRoutine(*module, false);
    killTrees();
    noteKeyEventCounts();
    opened_ = false;
}

// The trees killed and the services taken back, no module's code called.
void Panel::killTrees() {
    for (const ServedGauge& g : gauges_) kill(root(g.gauge));
    for (GaugeModule* module : modules_) module->importTable()[0].table = nullptr;
}

bool Panel::isRefused(const GaugeModule* module) const {
    return !refused_.empty() && std::find(refused_.begin(), refused_.end(), module) != refused_.end();
}

void Panel::runModuleRoutine(GaugeModule& module, bool init) {
    void(GAUGE_CALL* routine)() = init ? module.linkage()->init : module.linkage()->deinit;
    if (routine == nullptr || isRefused(&module)) return;
    const char* what = init ? "its init routine" : "its deinit routine";
    const ModuleCall call(*this, &module, nullptr, callLabel(module.path().string()), what, moduleX87Precision_);
    routine();
}

void Panel::sendTo(size_t instance, int32_t service, uint32_t extra) {
    const Instance& at = instances_[instance];
    const ServedGauge& g = gauges_[at.gauge];
    // The platform's "no callback"; a refused module is called no more.
    if (g.gauge->callback == nullptr || (!refused_.empty() && isRefused(g.module))) return;
    // Its records as checked, nothing set aside: the usual case, asked inline.
    const bool holds = setAside_.empty() && followed_[at.gauge].callbackUnchanged();
    if (!holds && !recordsHold(at.gauge, Following::Callback)) return;
    const ModuleCall call(*this, g.module, &g, callLabels_[at.gauge], serviceCallName(service), moduleX87Precision_);
    g.gauge->callback(at.header, service, extra);
}

void Panel::send(const GaugeHeader* gauge, int32_t service, uint32_t extra) {
    if (const size_t i = instanceOf(gauge); i != kNoInstance) sendTo(i, service, extra);
}

size_t Panel::instanceOf(const GaugeHeader* gauge) const {
    const auto it = instanceIndex_.find(gauge);
    return it == instanceIndex_.end() ? kNoInstance : it->second;
}

GaugeHeader* Panel::place(const GaugeHeader* gauge, PixelPoint position, PixelPoint size, const std::string& parameters) {
    const ServedGauge* g = servedGauge(gauge);
    if (g == nullptr) return nullptr;
    const auto index = static_cast<size_t>(g - gauges_.data());
    size_t instance = index;  // its first place
    if (instances_[index].placed) {
        // Placed again: a header of its own, loaded as the first was.
        GaugeHeader& copy = headerCopies_.emplace_back(*g->gauge);
        instance = instances_.size();
        instances_.push_back({index, &copy, false});
        instanceIndex_.emplace(&copy, instance);
        gaugeIndex_.emplace(&copy, index);
        connectedTo_.push_back(0);
    }
    Instance& at = instances_[instance];
    at.placed = true;
    at.header->position = position;
    at.header->size = size;
    at.header->parameters = parameters_.emplace_back(parameters).c_str();
    if (instance != index && opened_) {
        const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(kResourceHandle));
        for (const auto& [service, extra] : {std::pair{kServicePreQuery, 0u}, {kServicePostQuery, 0u},
                                             {kServicePreInstall, handle}, {kServicePostInstall, handle},
                                             {kServicePreInitialize, 0u}, {kServicePostInitialize, 0u},
                                             {kServicePanelOpen, 0u}}) {
            sendTo(instance, service, extra);
        }
        throwIfInstallFailed();
    }
    return at.header;
}

std::vector<const GaugeHeader*> Panel::placesOf(const GaugeHeader* gauge) const {
    std::vector<const GaugeHeader*> places;
    const ServedGauge* g = servedGauge(gauge);
    if (g == nullptr) return places;
    for (const Instance& at : instances_) {
        if (&gauges_[at.gauge] == g) places.push_back(at.header);
    }
    return places;
}

void Panel::showWindow(std::vector<GaugeHeader*> gauges, uint32_t ident) {
    windows_.assign(1, PanelWindow{ident, std::move(gauges), true});
    updateOpenGauges();
}

void Panel::addWindow(PanelWindow window) {
    windows_.push_back(std::move(window));
    updateOpenGauges();
}

void Panel::updateOpenGauges() {
    std::vector<bool> open(instances_.size(), false);
    for (const PanelWindow& w : windows_) {
        if (!w.open) continue;
        for (const GaugeHeader* gauge : w.gauges) {
            if (const size_t i = instanceOf(gauge); i != kNoInstance) open[i] = true;
        }
    }
    // Module by module in linkage order, each gauge's places first to last (a gauge's
    // first place has the lowest index of its places).
    openInstances_.clear();
    openGauges_.clear();
    for (size_t i = 0; i < instances_.size(); ++i) {
        if (open[i]) openInstances_.push_back(i);
    }
    std::stable_sort(openInstances_.begin(), openInstances_.end(),
                     [this](size_t a, size_t b) { return instances_[a].gauge < instances_[b].gauge; });
    for (const size_t i : openInstances_) {
        if (openGauges_.empty() || openGauges_.back() != instances_[i].gauge) openGauges_.push_back(instances_[i].gauge);
    }
}

// Null for a gauge the panel does not serve. The pointer stays good because the gauge list does
// not change after construction.
const ServedGauge* Panel::servedGauge(const GaugeHeader* gauge) const {
    const auto it = gaugeIndex_.find(gauge);
    return it == gaugeIndex_.end() ? nullptr : &gauges_[it->second];
}

void Panel::refuseCall(const std::string& why) {
    if (!callError_.empty()) return;
    callError_ = why;
    const CurrentCall& now = currentCall();
    if (now.panel == this) callErrorModule_ = now.module;
    if (const ServedGauge* calling = callingGauge()) {
        const auto index = static_cast<size_t>(calling - gauges_.data());
        size_t inModule = 0;  // the gauge's place in its own module's linkage
        for (size_t i = 0; i < index; ++i) inModule += gauges_[i].module == calling->module;
        callError_ = calling->module->path().string() + ": gauge " + std::to_string(inModule) +
                     " (" + followed_[index].nameText + "): " + why;
    }
}

// The services must test this before touching the variable. On false the refusal is already
// recorded and the caller has only to return.
bool Panel::acceptsVariable(const char* service, const ModuleVar* var) {
    if (!nullish(var)) return true;
    refuseCall(std::string("it called ") + service + " with a null variable (" + address(var) + ")");
    return false;
}

// Compares the address with the indexed elements and never reads through it, so a stray pointer is
// refused without being followed.
bool Panel::acceptsElement(const char* service, const ElementHeader* element) {
    if (elementGauge_.count(element) != 0) return true;
    refuseCall(std::string("it called ") + service + " with " +
               (nullish(element) ? "a null element list (" + address(element) + ")"
                                 : std::string("an element that no gauge of the panel holds")));
    return false;
}

void Panel::throwIfInstallFailed() {
    throwIfRefusedAtRun();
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
        // The gauge its tree is served for, not the one its own field names.
        const auto at = elementGauge_.find(installFailedAt_);
        why = moduleOf(installFailedAt_).path().string() + ": " +
              (at != elementGauge_.end() ? "gauge " + followed_[at->second].nameText + ": " : std::string()) +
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

const ServedGauge* Panel::callingGauge() const {
    const CurrentCall& now = currentCall();
    return now.panel == this ? now.gauge : nullptr;
}

void Panel::attach(GaugeHeader* gauge) { attachIn(gauge, std::nullopt); }

void Panel::attachIn(GaugeHeader* gauge, std::optional<uint32_t> window) {
    if (const size_t instance = instanceOf(gauge); instance != kNoInstance) {
        const ServedGauge& g = gauges_[instances_[instance].gauge];
        if (isRefused(g.module) || !followable(gauge)) return;
        uint32_t ident = window.value_or(0);
        for (size_t w = 0; !window && w < windows_.size(); ++w) {
            const std::vector<GaugeHeader*>& in = windows_[w].gauges;
            if (std::any_of(in.begin(), in.end(), [&](const GaugeHeader* h) { return instanceOf(h) == instance; })) {
                ident = windows_[w].ident;
                break;
            }
        }
        connect(instance, ident, true);
    } else if (gauge->callback != nullptr) {
        const ModuleCall call(*this, nullptr, nullptr, "a gauge", serviceCallName(kServiceConnectToWindow),
                              moduleX87Precision_);
        gauge->callback(gauge, kServiceConnectToWindow, 0);
    }
    applyWindowChanges();
    throwIfInstallFailed();
}

void Panel::attachWindow() {
    for (const PanelWindow& w : std::vector<PanelWindow>(windows_)) {
        if (!w.open) continue;
        for (GaugeHeader* gauge : w.gauges) attachIn(gauge, w.ident);  // each throws what its gauge did
    }
}

void Panel::connect(size_t instance, uint32_t ident, bool connected) {
    connectedTo_[instance] = connected ? ident + 1 : 0;
    sendTo(instance, connected ? kServiceConnectToWindow : kServiceDisconnect, ident);
}

void Panel::applyWindowChanges() {
    // Bounded: each round handles the changes the round before made, and a gauge that
    // keeps toggling windows as it is connected is stopped after a few.
    for (int round = 0; windowsChanged_ && round < 8; ++round) {
        windowsChanged_ = false;
        updateOpenGauges();
        for (const PanelWindow& w : std::vector<PanelWindow>(windows_)) {
            for (const GaugeHeader* gauge : w.gauges) {
                const size_t i = instanceOf(gauge);
                if (i == kNoInstance) continue;
                if (w.open != (connectedTo_[i] != 0)) connect(i, w.ident, w.open);
            }
        }
    }
    windowsChanged_ = false;
}

void Panel::callOpenElements() {
    // The places of a gauge share its element tree: its callbacks run once.
    for (const size_t i : openGauges_) {
        if (!callError_.empty() || !refusedAtRun_.empty()) break;
        const ServedGauge& g = gauges_[i];
        if (isRefused(g.module) || !recordsHold(i, Following::Tree)) continue;
        const ModuleCall call(*this, g.module, &g, callLabels_[i], "its element callbacks", moduleX87Precision_);
        updateElements(roots_[i]);
    }
}

void Panel::callElementCallbacks() {
    callOpenElements();
    throwIfInstallFailed();
}

void Panel::update() {
    ++updates_;
    updating_ = true;
    // A gauge called wrongly or found unsafe stops the update where it is.
    const auto stopped = [this] { return !callError_.empty() || !refusedAtRun_.empty(); };
    for (const size_t i : openInstances_) {
        if (stopped()) break;
        sendTo(i, kServicePreUpdate);
    }
    callOpenElements();
    for (const size_t i : openInstances_) {
        if (stopped()) break;
        sendTo(i, kServicePostUpdate);
    }
    updating_ = false;
    applyWindowChanges();
    if (tokensReadNotGiven_) noteTokensNeverGiven();
    updateKeyEvents_.swap(pendingKeyEvents_);
    pendingKeyEvents_.clear();
    throwIfInstallFailed();
}

void Panel::drawFrame(const std::function<void()>& picture) {
    for (const size_t i : openInstances_) sendTo(i, kServicePreGenerate, 0);
    for (const size_t i : openInstances_) sendTo(i, kServicePostGenerate, 0);
    for (const size_t i : openInstances_) sendTo(i, kServicePreDraw);
    picture();
    for (const size_t i : openInstances_) sendTo(i, kServicePostDraw);
    applyWindowChanges();
    throwIfInstallFailed();
}

bool Panel::click(GaugeHeader* gauge, int32_t x, int32_t y) {
    // Only a served gauge is followable: one the panel does not serve takes no click.
    const ServedGauge* g = servedGauge(gauge);
    if (g == nullptr || isRefused(g->module) || !followable(gauge)) return false;
    const MouseRect* r = clickAreaAt(gauge, x, y);
    if (r == nullptr) return false;
    const PixelPoint point = {x, y};
    {
        const ModuleCall call(*this, g->module, g, callLabels_[static_cast<size_t>(g - gauges_.data())],
                              "its mouse handler", moduleX87Precision_);
        r->handler(&point, kMouseLeftSingle);
    }
    applyWindowChanges();
    throwIfInstallFailed();
    return true;
}
