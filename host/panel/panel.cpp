#include "panel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "served_panel.h"
#include "x87_mode.h"

namespace {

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

}  // namespace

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
            release();
            throw ModuleError(why);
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
        for (const ServedGauge& g : gauges_) g.gauge->callback(g.gauge, kServicePreKill, 0);
    }
    for (const ServedGauge& g : gauges_) kill(g.gauge->elementList[0]);
    for (GaugeModule* module : modules_) module->importTable()[0].table = nullptr;
    gServed = nullptr;
}

const ServedGauge* Panel::servedGauge(const GaugeHeader* gauge) const {
    const auto it = gaugeIndex_.find(gauge);
    return it == gaugeIndex_.end() ? nullptr : &gauges_[it->second];
}

void Panel::refuseCall(const std::string& why) {
    if (!callError_.empty()) return;
    callError_ = why;
    if (calling_ != nullptr) {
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
        callError_.clear();
        throw ModuleError(why);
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
    installError_.clear();
    installFailedAt_ = nullptr;
    throw ModuleError(why);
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
    {
        const Calling calling(*this, servedGauge(gauge));
        const X87PrecisionScope precision(moduleX87Precision_);
        gauge->callback(gauge, kServiceConnectToWindow, 0);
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
            const Calling calling(*this, &g);
            g.gauge->callback(g.gauge, kServicePreUpdate, 0);
        }
        for (const ServedGauge& g : gauges_) {
            if (!callError_.empty()) break;
            const Calling calling(*this, &g);
            updateElements(g.gauge->elementList[0]);
        }
    }
    throwIfInstallFailed();
}

bool Panel::click(GaugeHeader* gauge, int32_t x, int32_t y) {
    gServed = this;
    for (const MouseRect* r = gauge->mouseTable; r->kind != MouseRectKind::EndOfList; ++r) {
        if (r->kind != MouseRectKind::Child || (r->trigger & kMouseLeftSingle) == 0) continue;
        if (x >= r->left && x < r->left + r->width && y >= r->top && y < r->top + r->height) {
            const PixelPoint point = {x, y};
            {
                const Calling calling(*this, servedGauge(gauge));
                const X87PrecisionScope precision(moduleX87Precision_);
                r->handler(&point, kMouseLeftSingle);
            }
            throwIfInstallFailed();
            return true;
        }
    }
    return false;
}
