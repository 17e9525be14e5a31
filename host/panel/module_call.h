// Every call the host makes into a module's code (its init and deinit, a gauge's
// callback, an element's callback, a mouse handler) is made inside a ModuleCall:
// while it lasts, the services the module calls act on that panel and know which
// gauge and which routine of it runs; the x87 precision is the panel's choice for
// the module; the call watchdog watches it, under the gauge's label and the routine's
// name. All is put back when it ends, so a service called when no panel serves (a
// module's own thread, a call the host did not make) finds none.
#pragma once

#include "call_watchdog.h"
#include "x87_mode.h"

class GaugeModule;
class Panel;
struct ServedGauge;

// What runs now: the panel serving, the gauge (null for a module's init and
// deinit) and a name for the routine, for messages ("service 6 (pre update)", "its
// mouse handler").
struct CurrentCall {
    Panel* panel = nullptr;
    const GaugeModule* module = nullptr;
    const ServedGauge* gauge = nullptr;
    const char* routine = nullptr;
};

// The call running now; its panel is null when none is.
extern CurrentCall gCurrentCall;
inline const CurrentCall& currentCall() { return gCurrentCall; }

class ModuleCall {
public:
    // `gaugeLabel` and `routine` live as long as the process (callLabel, literals).
    ModuleCall(Panel& panel, const GaugeModule* module, const ServedGauge* gauge,
               const char* gaugeLabel, const char* routine, int x87Precision)
        : was_(gCurrentCall), precision_(x87Precision), watched_(gaugeLabel, routine) {
        gCurrentCall = {&panel, module, gauge, routine};
    }
    ~ModuleCall() { gCurrentCall = was_; }
    ModuleCall(const ModuleCall&) = delete;
    ModuleCall& operator=(const ModuleCall&) = delete;

private:
    CurrentCall was_;
    X87PrecisionScope precision_;
    ModuleCalls watched_;
};

