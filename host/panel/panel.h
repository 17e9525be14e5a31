// The panel host: serves simulator variables and the element-list services to a
// loaded gauge module, drives its gauges' updates and element trees, and
// dispatches clicks through their mouse tables.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <set>
#include <optional>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/loader/bitmap.h"
#include "host/loader/gauge_module.h"
#include "host/loader/module_records.h"
#include "element_values.h"
#include "named_variables.h"
#include "platform_tables.h"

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
    GaugeHeader* gauge = nullptr;     // the module's header, as its linkage lists it
    // The panel's copy of it that the gauge's callback is handed where it is placed
    // first (or not placed at all); each further place has a copy of its own.
    GaugeHeader* instance = nullptr;
};

// A key event a gauge triggered (trigger_key_event or send_key_event).
struct TriggeredKeyEvent {
    uint32_t id = 0;
    uint32_t value = 0;
    const GaugeHeader* gauge = nullptr;  // the gauge whose code triggered it; null for none
};

// A window of the panel: its ident (the number a gauge names it by; 0 where its
// panel line gives none), its gauges, and whether it is open. A gauge is named by a
// copy of its header that place() gave (that place of it), or by the module's own
// header (its first place).
struct PanelWindow {
    uint32_t ident = 0;
    std::vector<GaugeHeader*> gauges;
    bool open = true;
};

class Panel {
public:
    // Writes the host's services table into every module's import table, then
    // installs and initializes every gauge's element tree itself, as the panel system
    // does for version-800 headers, taking their bitmaps from each gauge's own
    // module. One panel serves all its modules at once. Throws ModuleError when a
    // bitmap is missing or malformed (a ModuleRefused naming the module), having
    // called no code of any module.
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
    // until set, every gauge served, in one window of ident 0. It is the panel's one
    // window, open, until addWindow adds others.
    void showWindow(std::vector<GaugeHeader*> gauges, uint32_t ident = 0);
    // Where a gauge is placed: a copy of its header given its position, size and the
    // parameters of its panel line (empty when none), as the panel system gives each
    // gauge it places; returned, for a window to name that place by. The first place
    // takes the copy the gauge has had since load; each further one is a copy of its
    // own, which the panel loads as it loaded the first (services 0 to 5, then 16),
    // sharing the gauge's element tree. A gauge not placed keeps its header's own
    // place, parameters empty. Null for a gauge the panel does not serve.
    GaugeHeader* place(const GaugeHeader* gauge, PixelPoint position, PixelPoint size, const std::string& parameters);
    // Another window of the panel, open or closed, which the window services reach by
    // its ident.
    void addWindow(PanelWindow window);
    const std::vector<PanelWindow>& windows() const { return windows_; }

    // The simulator variables, by token; a token never set reads 0. Tokens past the
    // platform's list, and string tokens, are not stored.
    void setVariable(uint32_t token, double value) {
        if (token >= kTokenCount || (tokenUse_[token] & kTokenString) != 0) return;
        tokenValues_[token] = value;
        tokenUse_[token] |= kTokenGiven;
    }
    double variable(uint32_t token) const { return token < kTokenCount ? tokenValues_[token] : 0.0; }

    // Where the panel writes what its gauges did that a run should hear of once (a
    // service a panel host answers harmlessly, a token read that no flight gives, key
    // events counted), as it happens; by default the standard error.
    void setNotes(std::ostream& notes) { notes_ = &notes; }
    // The notes written so far, each once.
    const std::vector<std::string>& notes() const { return noteLines_; }

    // Service 14: the gauge (that place of it, or its first) is connected to its
    // panel window.
    void attach(GaugeHeader* gauge);
    // Service 14 to every gauge of the open windows, in their order, as the panel
    // system connects a window's gauges when it opens.
    void attachWindow();
    // One gauge update: services 6 to every gauge of the open windows (each place of
    // it), module by module in linkage order, then each gauge's element callbacks
    // once, then service 7.
    void update();
    // Each open gauge's element callbacks, as an update calls them after its services
    // 6, with no service sent: the values a picture drawn between updates shows, a
    // click's effect on them among them. Throws as update() does.
    void callElementCallbacks();
    // A frame drawn: services 8 and 9 (generate, phase 0), 10, then `picture`, then 11,
    // to every gauge of the open windows.
    void drawFrame(const std::function<void()>& picture);
    // One service to one gauge of the panel (that place of it, or its first), as the
    // panel system sends it, its extra data given.
    void send(const GaugeHeader* gauge, int32_t service, uint32_t extra = 0);
    // To its first place, found at once.
    void send(const ServedGauge& gauge, int32_t service, uint32_t extra = 0) {
        sendTo(static_cast<size_t>(&gauge - gauges_.data()), service, extra);
    }
    // The gauge as the panel serves it (named by its module's header or any copy the
    // panel made of it), or null for one it does not serve.
    const ServedGauge* servedGauge(const GaugeHeader* gauge) const;
    // The copies of its header that the gauge's callback is handed, one a place, the
    // first first.
    std::vector<const GaugeHeader*> placesOf(const GaugeHeader* gauge) const;

    // The key events the gauges triggered in the last update and in the calls into
    // them since the update before (a click, an attach), and how many of each over
    // the run, by id.
    const std::vector<TriggeredKeyEvent>& keyEventsOfUpdate() const { return updateKeyEvents_; }
    const std::map<uint32_t, long long>& keyEventCounts() const { return keyEventCounts_; }
    // The registry of named variables the panel's modules share.
    const NamedVariables& namedVariables() const { return named_; }
    // The colour a gauge asked an element be drawn in (element_use_color), if any.
    std::optional<uint32_t> elementColour(const ElementHeader* element) const;
    // A left press at pixel (x, y) of the gauge: the first child area of its mouse
    // table that holds the point takes it. False when none does.
    bool click(GaugeHeader* gauge, int32_t x, int32_t y);
    // attach, attachWindow, update and click throw ModuleError when a gauge called a
    // service wrongly meanwhile: the element-list install service with a bitmap it
    // lacks or a handle it was not given, or any service with a null pointer or an
    // element none of the panel's gauges has. Such a call does nothing: the service
    // cannot throw through the module, so the panel says so once the module has
    // returned, and calls no other gauge before. The error is a ModuleRefused when the
    // module is known: the panel calls none of its code again, in updates, attaches,
    // clicks, frames or as it closes.

    // The x87 precision (24, 53 or 64 bits) the panel leaves the module in while it
    // attaches, updates and clicks, as a Direct3D host leaves the unit; 0, the
    // default, keeps the host's own.
    void setModuleX87Precision(int bits) { moduleX87Precision_ = bits; }

    // What the element callbacks returned at the last update (0 before it), as the
    // element shows it: a needle's angle in degrees (its functions and scale applied),
    // a sprite's rotation in degrees (scaled), an icon's image (-1 none).
    double elementValue(const ElementHeader* element) const;
    // A sprite's, slider's or moving image's x and y at the last update (0 before it):
    // a sprite's and a slider's scaled, a moving image's as its sources gave them.
    struct ElementXY {
        double x = 0;
        double y = 0;
    };
    ElementXY elementXY(const ElementHeader* element) const;
    // A string element's text as its callback wrote it into the host's buffer, read
    // from the buffer itself, whatever the element's fields say now; empty for an
    // element without one.
    std::string_view text(const ElementHeader* element) const;

    // The elements of the tree that starts at `first`, parents first, walked once at
    // install and again only where its gauge's records changed.
    const std::vector<ElementHeader*>& tree(ElementHeader* first) const;

    // A gauge may rewrite its own records as it runs. Before the host follows a
    // gauge's records it compares the words it follows with what the checks found
    // and checks the gauge again where they changed (record_checks.cpp). A gauge whose
    // records no longer pass has its module refused at that moment: the first module
    // (the one a command loads) with ModuleError, any other set aside with a note on
    // standard error, its gauges called no more and drawn as outlines.
    //
    // Whether the host may follow the gauge's records now: false for a gauge of a
    // module set aside. Throws ModuleError for the first module's.
    bool followable(const GaugeHeader* gauge) const;
    // The first entry of the gauge's element list, as last checked.
    ElementHeader* root(const GaugeHeader* gauge) const;
    // Why the module was set aside while it ran, whole; empty while it is served.
    std::string refusal(const GaugeModule& module) const;

    // An element's bitmap; for a sprite or a moving image, the mask that bounds it;
    // for an icon whose images are consecutive resources, those after its first (its
    // image n is then the bitmap n ids above). Null for an element without a bitmap.
    struct ElementImages {
        Bitmap image;
        std::optional<Bitmap> mask;
        std::vector<Bitmap> nextImages;
    };
    const ElementImages* images(const ElementHeader* element) const;

    // The panel system's table: every service at its offset (service_table.cpp), and
    // in each reserved slot a trap that ends the host with a message naming the slot.
    static const PanelServices kServices;

    // What the services do, on the panel serving the call (services.cpp).
    void lookUp(ModuleVar* var);
    // lookup_var's usual case, inline: a token a flight gives; false for any other.
    bool lookUpGivenToken(ModuleVar* var) const {
        if (reinterpret_cast<uintptr_t>(var) < 0x10000) return false;  // null-ish: lookUp says so
        const uint32_t token = var->token;
        if (token >= kTokenCount || tokenUse_[token] != kTokenGiven) return false;
        var->value = tokenValues_[token];
        return true;
    }
    void initializeVar(ModuleVar* var);
    void initializeVarByName(ModuleVar* var, const char* name);
    void registerVarByName(void* storage, uint32_t type, const char* name);
    void unregisterVarByName(const char* name);
    void unregisterAllNamedVars();
    int32_t checkNamedVariable(const char* name);
    int32_t registerNamedVariable(const char* name);
    double namedVariableValue(int32_t id);
    void setNamedVariableValue(int32_t id, double value);
    const char* nameOfNamedVariable(int32_t id);
    uint32_t triggerKeyEvent(uint32_t id, uint32_t value);
    // The window services: what a window of that ident now is; false for an ident no
    // window has. Its gauges are connected or disconnected once the calling gauge
    // has returned.
    bool windowVisible(uint32_t ident);
    bool setWindowOpen(uint32_t ident, bool open);
    bool toggleWindow(uint32_t ident);
    void useColour(ElementHeader* element, int32_t override, uint32_t colour);
    // A service a panel host has nothing to do for: noted once for each gauge.
    void answerHarmlessly(size_t slot);
    // Whether the module-element-list services may act on what they were handed.
    bool acceptsVariable(const char* service, const ModuleVar* var);
    bool acceptsElement(const char* service, const ElementHeader* element);
    void install(ElementHeader* element, void* resources);
    void initialize(ElementHeader* element);
    void updateElements(ElementHeader* element);
    // The element callbacks of every open gauge, in order, stopping where one was refused.
    void callOpenElements();
    void kill(ElementHeader* element);

private:
    void release();
    void killTrees();
    bool isRefused(const GaugeModule* module) const;
    void throwIfInstallFailed();
    // A service called wrongly is noted, naming the service and the calling gauge,
    // for throwIfInstallFailed to refuse the module with.
    void refuseCall(const std::string& why);
    // The module's init or deinit routine, once each.
    void runModuleRoutine(GaugeModule& module, bool init);
    // One service to one place of a gauge (an index of instances_).
    void sendTo(size_t instance, int32_t service, uint32_t extra = 0);
    // The place a window's entry names (a copy's, or the gauge's first for its
    // module's header), or kNoInstance.
    static constexpr size_t kNoInstance = ~size_t{0};
    size_t instanceOf(const GaugeHeader* gauge) const;
    // The places of the open windows, each once, in the order served, and their gauges.
    void updateOpenGauges();
    // Connects or disconnects (14, 15) the gauges of windows opened or closed meanwhile.
    void applyWindowChanges();
    void connect(size_t instance, uint32_t ident, bool connected);
    // attach, to the window of that ident, or, without one, to the first that holds it.
    void attachIn(GaugeHeader* gauge, std::optional<uint32_t> window);
    void note(const std::string& line);
    void noteTokensNeverGiven();
    void noteKeyEventCounts();
    // A name a module handed a service, read up to kMaxVariableNameBytes; empty
    // (and noted) for a null pointer.
    std::string moduleText(const char* text, const char* service);
    const ServedGauge* callingGauge() const;
    const GaugeModule& moduleOf(const ElementHeader* element) const;
    Bitmap loadBitmap(const GaugeModule& module, uint32_t id) const;

    // What update calls for each element of a tree, taken when its records were
    // checked: a rewrite in between is never followed before it is checked.
    struct ElementCall {
        ElementHeader* element;
        ElementKind kind;
        ElementRoutines routines;
    };
    struct CheckedTree {
        std::vector<ElementHeader*> elements;
        std::vector<ElementCall> calls;
    };
    const CheckedTree& checkedTree(ElementHeader* first);
    // record_checks.cpp. What the host is about to follow: the gauge callback, what an
    // update follows (that and its tree), or everything (its mouse table and name too);
    // whether those words of the gauge's records hold what the checks found or, changed,
    // pass the checks again (its tree then walked afresh and what is new installed).
    enum class Following { Callback, Tree, All };
    bool recordsHold(size_t gauge, Following what);
    void takeRecords(size_t gauge, bool installNew);
    void refuseAtRun(size_t gauge, const std::string& why);
    bool setAside(const GaugeModule* module) const { return setAside_.count(module) != 0; }
    void throwIfRefusedAtRun();
    // A reader of the panel checks records as the host follows them: the panel
    // itself is never const, only the view a reader has of it.
    Panel& checking() const { return const_cast<Panel&>(*this); }
    // An element's bitmaps and text buffer; throws ModuleError for a bitmap.
    void installElement(ElementHeader* e, const GaugeModule& module);

    // What a token is to the panel, as bits.
    static constexpr uint8_t kTokenGiven = 0x1;   // a flight or a caller set it
    static constexpr uint8_t kTokenRead = 0x2;    // a gauge read it not given; noted
    static constexpr uint8_t kTokenString = 0x4;  // its value is text: served empty
    static constexpr uint8_t kTokenNoted = 0x8;   // named in the notes already

    // A place of a served gauge: the copy of its header its callback is handed there.
    struct Instance {
        size_t gauge;  // in gauges_
        GaugeHeader* header;
        bool placed;  // given a panel line's place
    };
    std::vector<GaugeModule*> modules_;
    std::vector<ServedGauge> gauges_;
    // The first gauges_.size() are each gauge's first place, in gauges_'s order.
    std::vector<Instance> instances_;
    std::deque<GaugeHeader> headerCopies_;  // where each copy lies stays
    std::deque<std::string> parameters_;    // what the copies' parameters point at
    std::unordered_map<const GaugeHeader*, size_t> instanceIndex_;  // copies and module headers
    std::vector<PanelWindow> windows_;
    std::vector<size_t> openInstances_;  // of the open windows, in served order
    std::vector<size_t> openGauges_;     // their gauges, each once
    std::vector<uint32_t> connectedTo_;  // by instance: its window's ident + 1, 0 when not
    bool windowsChanged_ = false;
    bool opened_ = false;  // every gauge installed and initialized, the panel open
    std::array<double, kTokenCount> tokenValues_{};
    std::array<uint8_t, kTokenCount> tokenUse_{};
    bool tokensReadNotGiven_ = false;  // a token read since the last note of them
    NamedVariables named_;
    alignas(8) unsigned char unknownStorage_[8]{};  // what a name no one registered points to
    std::vector<TriggeredKeyEvent> updateKeyEvents_;
    std::vector<TriggeredKeyEvent> pendingKeyEvents_;  // since the last update ended
    std::map<uint32_t, long long> keyEventCounts_;
    std::unordered_map<const ElementHeader*, uint32_t> colours_;
    std::set<std::string> noted_;
    std::vector<std::string> noteLines_;
    std::ostream* notes_ = nullptr;
    std::unordered_map<const ElementHeader*, double> values_;
    std::unordered_map<const ElementHeader*, ElementXY> xy_;
    std::map<const ElementHeader*, std::string> textBuffers_;  // maxChars + 1 bytes each
    std::unordered_map<const ElementHeader*, ElementImages> images_;
    std::unordered_map<const ElementHeader*, CheckedTree> trees_;
    // By gauges_ index: the words of its records the host follows, and its root.
    std::vector<FollowedWords> followed_;
    std::vector<ElementHeader*> roots_;
    std::map<const GaugeModule*, std::string> setAside_;  // why, by module
    std::string refusedAtRun_;                             // the first module's, until thrown
    int updates_ = 0;  // for notes: when a module was refused
    bool updating_ = false;
    std::vector<const char*> callLabels_;  // by gauges_ index, for the call watchdog
    std::string installError_;  // the first failure while installing, if any
    const ElementHeader* installFailedAt_ = nullptr;  // the tree it was installing
    std::string callError_;  // the first service called wrongly, if any, whole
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
