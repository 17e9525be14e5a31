// The panel host: serves simulator variables and the element-list services to a
// loaded gauge module, drives its gauges' updates and element trees, and
// dispatches clicks through their mouse tables.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/loader/bitmap.h"
#include "host/loader/gauge_module.h"

// The exit status of a host that a gauge called through a trapped service slot.
inline constexpr int kTrappedServiceExit = 70;

// A module the panel refused for what it holds or did, and which one: none of its code
// is called after.
struct ModuleRefused : ModuleError {
    ModuleRefused(const std::string& why, const GaugeModule* refused)
        : ModuleError(why), module(refused) {}
    const GaugeModule* module;
};

// A gauge the panel serves, and the module it comes from.
struct ServedGauge {
    GaugeModule* module = nullptr;
    GaugeHeader* gauge = nullptr;
};

class Panel {
public:
    // Writes the host's services table into every module's import table, then
    // installs and initializes every gauge's element tree itself, as the panel system
    // does for version-800 headers, taking their bitmaps from each gauge's own
    // module. One panel serves all its modules at once. Throws ModuleError when a
    // bitmap is missing or malformed (a ModuleRefused naming the module), having
    // called no gauge.
    explicit Panel(std::vector<GaugeModule*> modules);
    // A panel serving one module.
    explicit Panel(GaugeModule& module) : Panel(std::vector<GaugeModule*>{&module}) {}
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // The first module, the one a command loads; and all of them, in the order given.
    GaugeModule& module() const { return *modules_.front(); }
    const std::vector<GaugeModule*>& modules() const { return modules_; }
    // Every gauge served, module by module, each module's in linkage order.
    const std::vector<ServedGauge>& gauges() const { return gauges_; }

    // The module of that file name (with or without its extension, in any case), or null.
    GaugeModule* findModule(const std::string& file) const;
    // A gauge named GAUGE or, where two modules share that name, FILE!GAUGE. `gauge`
    // is null when there is none such or the plain name is ambiguous; `problem` says
    // why, listing the candidates.
    struct GaugeLookup {
        GaugeHeader* gauge = nullptr;
        std::string problem;
    };
    GaugeLookup lookUpGauge(const std::string& name) const;
    GaugeHeader* findGauge(const std::string& name) const { return lookUpGauge(name).gauge; }

    // The gauges placed in the window being shown, which attachWindow() connects;
    // until set, every gauge served.
    void showWindow(std::vector<GaugeHeader*> gauges) { window_ = std::move(gauges); }

    // The simulator variables, by token; a token never set reads 0.
    void setVariable(uint32_t token, double value) { variables_[token] = value; }
    double variable(uint32_t token) const;

    // Service 14: the gauge is connected to its panel window.
    void attach(GaugeHeader* gauge);
    // Service 14 to every gauge of the window, in its order, as the panel system
    // connects a window's gauges when it opens.
    void attachWindow();
    // One gauge update: service 6 to every gauge, module by module in linkage order,
    // then each gauge's element callbacks.
    void update();
    // A left press at pixel (x, y) of the gauge: the first child area of its mouse
    // table that holds the point takes it. False when none does.
    bool click(GaugeHeader* gauge, int32_t x, int32_t y);
    // attach, attachWindow, update and click throw ModuleError when a gauge called a
    // service wrongly meanwhile: the element-list install service with a bitmap it
    // lacks or a handle it was not given, or any service with a null pointer or an
    // element none of the panel's gauges has. Such a call does nothing: the service
    // cannot throw through the module, so the panel says so once the module has
    // returned, and calls no other gauge before. The error is a ModuleRefused when the
    // module is known: the panel calls none of its gauges again, in updates, attaches,
    // clicks or as it closes.

    // The x87 precision (24, 53 or 64 bits) the panel leaves the module in while it
    // attaches, updates and clicks, as a Direct3D host leaves the unit; 0, the
    // default, keeps the host's own.
    void setModuleX87Precision(int bits) { moduleX87Precision_ = bits; }

    // What the element callbacks returned at the last update (0 before it).
    double elementValue(const ElementHeader* element) const;

    // The elements of the tree that starts at `first`, parents first, walked once at
    // install.
    const std::vector<ElementHeader*>& tree(ElementHeader* first) const;

    // An element's bitmap and, for a sprite, the mask that bounds it; null for an
    // element without a bitmap.
    struct ElementImages {
        Bitmap image;
        std::optional<Bitmap> mask;
    };
    const ElementImages* images(const ElementHeader* element) const;

    // The services the module calls, addressed to the panel being served.
    static void GAUGE_CALL lookupVar(ModuleVar* var);
    static void GAUGE_CALL elementListQuery(ElementHeader* first);
    static void GAUGE_CALL elementListInstall(ElementHeader* first, void* resources);
    static void GAUGE_CALL elementListInitialize(ElementHeader* first);
    static void GAUGE_CALL elementListUpdate(ElementHeader* first);
    static void GAUGE_CALL elementListGenerate(ElementHeader* first, uint32_t phase);
    static void GAUGE_CALL elementListPlot(ElementHeader* first);
    static void GAUGE_CALL elementListKill(ElementHeader* first);

    // The panel system's table: these services at their offsets, and in every other
    // slot a trap that ends the host with a message naming the slot.
    static const PanelServices kServices;

private:
    void release();
    void killTrees();
    bool isRefused(const GaugeModule* module) const;
    void install(ElementHeader* element, void* resources);
    void throwIfInstallFailed();
    // Whether a service the module called may act on what it was handed; when not,
    // the call is noted, naming the service and the calling gauge, for
    // throwIfInstallFailed to refuse the module with.
    bool acceptsVariable(const char* service, const ModuleVar* var);
    bool acceptsElement(const char* service, const ElementHeader* element);
    void refuseCall(const std::string& why);
    // The gauge whose routines run, while they do: the one a faulty call came from.
    struct Calling {
        Calling(Panel& panel, const ServedGauge* gauge) : panel_(panel), was_(panel.calling_) {
            panel.calling_ = gauge;
        }
        ~Calling() { panel_.calling_ = was_; }
        Panel& panel_;
        const ServedGauge* was_;
    };
    const ServedGauge* servedGauge(const GaugeHeader* gauge) const;
    const GaugeModule& moduleOf(const ElementHeader* element) const;
    Bitmap loadBitmap(const GaugeModule& module, uint32_t id) const;
    void initialize(ElementHeader* element);
    void updateElements(ElementHeader* element);
    void kill(ElementHeader* element);

    std::vector<GaugeModule*> modules_;
    std::vector<ServedGauge> gauges_;
    std::vector<GaugeHeader*> window_;
    std::unordered_map<uint32_t, double> variables_;
    std::unordered_map<const ElementHeader*, double> values_;
    std::map<const ElementHeader*, std::unique_ptr<char[]>> textBuffers_;
    std::unordered_map<const ElementHeader*, ElementImages> images_;
    mutable std::unordered_map<const ElementHeader*, std::vector<ElementHeader*>> trees_;
    std::string installError_;  // the first failure while installing, if any
    const ElementHeader* installFailedAt_ = nullptr;  // the tree it was installing
    std::string callError_;  // the first service called wrongly, if any, whole
    const ServedGauge* calling_ = nullptr;
    const GaugeModule* callErrorModule_ = nullptr;  // the module of callError_, if known
    std::vector<const GaugeModule*> refused_;       // called no more
    // Each gauge header and each element of the served trees, by the index in
    // gauges_ of the gauge that holds it: found at once, however many gauges there are.
    std::unordered_map<const GaugeHeader*, size_t> gaugeIndex_;
    std::unordered_map<const ElementHeader*, size_t> elementGauge_;
    int moduleX87Precision_ = 0;
};

// The panel service slot, as the panel system's table numbers it: its name and its
// byte offset in the 32-bit table.
std::string serviceSlotName(size_t slot);

// Every element of a tree, parents before their children.
std::vector<ElementHeader*> treeElements(ElementHeader* root);

// The first element of that kind in a gauge's element tree, or null.
ElementHeader* findElement(const GaugeHeader* gauge, ElementKind kind);

// The middle of the first click area of a gauge's mouse table with that cursor: where
// a pilot clicks that control.
std::optional<PixelPoint> clickPointWithCursor(const GaugeHeader* gauge, int32_t cursor);

// The area of a gauge's mouse table that a left press at (x, y), in the gauge's own
// pixels, goes to (the first that holds the point and takes a left press), or null.
const MouseRect* clickAreaAt(const GaugeHeader* gauge, int32_t x, int32_t y);
