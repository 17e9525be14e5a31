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
            GaugeHeader& instance = instances_.emplace_back(*gauge);
            instance.parameters = parameters_.emplace_back().c_str();
            gauges_.push_back({module, gauge, &instance});
        }
    }
    std::vector<GaugeHeader*> all;
    for (size_t i = 0; i < gauges_.size(); ++i) {
        const ServedGauge& g = gauges_[i];
        all.push_back(g.gauge);
        gaugeIndex_.emplace(g.gauge, i);
        gaugeIndex_.emplace(g.instance, i);
        takeRecords(i, false);  // installed below
    }
    connectedTo_.assign(gauges_.size(), 0);
    placed_.assign(gauges_.size(), false);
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
    for (const ServedGauge& g : gauges_) {
        send(g, kServicePreQuery);
        send(g, kServicePostQuery);
        send(g, kServicePreInstall, handle);
        send(g, kServicePostInstall, handle);
        send(g, kServicePreInitialize);
        initialize(root(g.gauge));
        send(g, kServicePostInitialize);
    }
    for (const ServedGauge& g : gauges_) send(g, kServicePanelOpen);
    opened_ = true;
}

Panel::~Panel() { release(); }

void Panel::release() {
    // As the panel system closes a panel, while the services are still there: the
    // panel closed, its windows' gauges disconnected, then each gauge killed (told
    // before and after its tree is), then each module's deinit.
    if (opened_) {
        for (const ServedGauge& g : gauges_) send(g, kServicePanelClose);
        for (size_t i = 0; i < gauges_.size(); ++i) {
            if (connectedTo_[i] != 0) connect(gauges_[i], connectedTo_[i] - 1, false);
        }
    }
    for (const ServedGauge& g : gauges_) send(g, kServicePreKill);
    for (const ServedGauge& g : gauges_) {
        kill(root(g.gauge));
        send(g, kServicePostKill);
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

void Panel::send(const ServedGauge& g, int32_t service, uint32_t extra) {
    // The platform's "no callback"; a refused module is called no more.
    if (g.gauge->callback == nullptr || isRefused(g.module)) return;
    const auto index = static_cast<size_t>(&g - gauges_.data());
    if (!recordsHold(index, Following::Callback)) return;
    const ModuleCall call(*this, g.module, &g, callLabels_[index], serviceCallName(service), moduleX87Precision_);
    g.gauge->callback(g.instance, service, extra);
}

void Panel::place(const GaugeHeader* gauge, PixelPoint position, PixelPoint size, const std::string& parameters) {
    const ServedGauge* g = servedGauge(gauge);
    // One header a gauge: a gauge placed twice keeps its first line's.
    if (g == nullptr || placed_[static_cast<size_t>(g - gauges_.data())]) return;
    placed_[static_cast<size_t>(g - gauges_.data())] = true;
    g->instance->position = position;
    g->instance->size = size;
    g->instance->parameters = parameters_.emplace_back(parameters).c_str();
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
    std::vector<bool> open(gauges_.size(), false);
    for (const PanelWindow& w : windows_) {
        if (!w.open) continue;
        for (const GaugeHeader* gauge : w.gauges) {
            if (const auto it = gaugeIndex_.find(gauge); it != gaugeIndex_.end()) open[it->second] = true;
        }
    }
    openGauges_.clear();
    for (size_t i = 0; i < gauges_.size(); ++i) {
        if (open[i]) openGauges_.push_back(&gauges_[i]);
    }
}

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

void Panel::attach(GaugeHeader* gauge) {
    if (const ServedGauge* g = servedGauge(gauge)) {
        if (isRefused(g->module) || !followable(gauge)) return;
        uint32_t ident = 0;
        for (const PanelWindow& w : windows_) {
            if (std::find(w.gauges.begin(), w.gauges.end(), gauge) != w.gauges.end()) {
                ident = w.ident;
                break;
            }
        }
        connect(*g, ident, true);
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
        for (GaugeHeader* gauge : w.gauges) attach(gauge);  // each throws what its gauge did
    }
}

void Panel::connect(const ServedGauge& g, uint32_t ident, bool connected) {
    const auto index = static_cast<size_t>(&g - gauges_.data());
    connectedTo_[index] = connected ? ident + 1 : 0;
    send(g, connected ? kServiceConnectToWindow : kServiceDisconnect, ident);
}

void Panel::applyWindowChanges() {
    // Bounded: each round handles the changes the round before made, and a gauge that
    // keeps toggling windows as it is connected is stopped after a few.
    for (int round = 0; windowsChanged_ && round < 8; ++round) {
        windowsChanged_ = false;
        updateOpenGauges();
        for (const PanelWindow& w : std::vector<PanelWindow>(windows_)) {
            for (const GaugeHeader* gauge : w.gauges) {
                const ServedGauge* g = servedGauge(gauge);
                if (g == nullptr) continue;
                const bool connected = connectedTo_[static_cast<size_t>(g - gauges_.data())] != 0;
                if (w.open != connected) connect(*g, w.ident, w.open);
            }
        }
    }
    windowsChanged_ = false;
}

void Panel::callOpenElements() {
    for (const ServedGauge* g : openGauges_) {
        if (!callError_.empty() || !refusedAtRun_.empty()) break;
        const auto i = static_cast<size_t>(g - gauges_.data());
        if (isRefused(g->module) || !recordsHold(i, Following::Tree)) continue;
        const ModuleCall call(*this, g->module, g, callLabels_[i], "its element callbacks", moduleX87Precision_);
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
    for (const ServedGauge* g : openGauges_) {
        if (stopped()) break;
        send(*g, kServicePreUpdate);
    }
    callOpenElements();
    for (const ServedGauge* g : openGauges_) {
        if (stopped()) break;
        send(*g, kServicePostUpdate);
    }
    updating_ = false;
    applyWindowChanges();
    if (tokensReadNotGiven_) noteTokensNeverGiven();
    updateKeyEvents_.swap(pendingKeyEvents_);
    pendingKeyEvents_.clear();
    throwIfInstallFailed();
}

void Panel::drawFrame(const std::function<void()>& picture) {
    for (const ServedGauge* g : openGauges_) send(*g, kServicePreGenerate, 0);
    for (const ServedGauge* g : openGauges_) send(*g, kServicePostGenerate, 0);
    for (const ServedGauge* g : openGauges_) send(*g, kServicePreDraw);
    picture();
    for (const ServedGauge* g : openGauges_) send(*g, kServicePostDraw);
    applyWindowChanges();
    throwIfInstallFailed();
}

bool Panel::click(GaugeHeader* gauge, int32_t x, int32_t y) {
    if (const ServedGauge* served = servedGauge(gauge); served != nullptr && isRefused(served->module)) {
        return false;
    }
    if (!followable(gauge)) return false;
    const MouseRect* r = clickAreaAt(gauge, x, y);
    if (r == nullptr) return false;
    const PixelPoint point = {x, y};
    {
        const ServedGauge* g = servedGauge(gauge);
        const ModuleCall call(*this, g != nullptr ? g->module : nullptr, g,
                              g != nullptr ? callLabels_[static_cast<size_t>(g - gauges_.data())] : "a gauge",
                              "its mouse handler", moduleX87Precision_);
        r->handler(&point, kMouseLeftSingle);
    }
    applyWindowChanges();
    throwIfInstallFailed();
    return true;
}
