// What a module asks of the host while it runs, through the services table the host
// wrote into its import table: a call with a null pointer, or with an element none of
// the panel's gauges holds, does nothing, and once the module has returned the panel
// refuses it naming the service and the gauge that called; a variable is served by
// its token whatever its other fields hold.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"

namespace {

// What the gauges do when called: the test's own, set for each case.
std::function<void(const PanelServices*)> gOnUpdate, gOnAttach, gOnClick;
int gSecondGaugeUpdates = 0;
const PanelServices* gServices = nullptr;

void GAUGE_CALL callerCallback(GaugeHeader*, int32_t service, uint32_t) {
    if (service == kServicePreUpdate && gOnUpdate) gOnUpdate(gServices);
    if (service == kServiceConnectToWindow && gOnAttach) gOnAttach(gServices);
}
void GAUGE_CALL secondCallback(GaugeHeader*, int32_t service, uint32_t) {
    gSecondGaugeUpdates += service == kServicePreUpdate;
}
int32_t GAUGE_CALL clickHandler(const PixelPoint*, uint32_t) {
    if (gOnClick) gOnClick(gServices);
    return 1;
}

// Two gauges: "Caller", a face and a needle, whose callback and click area do what
// the case says; then "Second", which counts its updates. A static image no gauge
// lists, its child list pointing nowhere.
struct Records {
    ImportEntry imports[2] = {{.id = kPanelsModuleId}, {}};
    char callerName[8] = "Caller";
    char secondName[8] = "Second";
    StaticImageElement face{};
    NeedleElement needle{};
    StaticImageElement bare{};
    StaticImageElement stranger{};
    ElementHeader* faceChildren[2]{};
    ElementHeader* callerElements[2]{};
    ElementHeader* secondElements[2]{};
    MouseRect mouse[4]{};
    GaugeHeader caller{};
    GaugeHeader second{};
    ModuleLinkage<2> linkage{};

    Records() {
        face.header = {.kind = ElementKind::StaticImage, .bitmapId = kNoBitmap, .children = faceChildren};
        needle.header = {.kind = ElementKind::Needle, .bitmapId = kNoBitmap};
        needle.source.token = 86;
        bare.header = {.kind = ElementKind::StaticImage, .bitmapId = kNoBitmap};
        stranger.header = {.kind = ElementKind::StaticImage, .bitmapId = kNoBitmap,
                           .children = reinterpret_cast<ElementHeader**>(uintptr_t{0x18})};
        faceChildren[0] = &needle.header;
        callerElements[0] = &face.header;
        secondElements[0] = &bare.header;
        mouse[0] = {.kind = MouseRectKind::Parent};
        mouse[1] = {.kind = MouseRectKind::Child, .width = 10, .height = 10,
                    .trigger = kMouseLeftSingle, .handler = clickHandler};
        mouse[2] = {.kind = MouseRectKind::EndParent};
        mouse[3] = {.kind = MouseRectKind::EndOfList};
        caller = {.version = kGaugeHeaderVersion, .name = callerName, .elementList = callerElements,
                  .mouseTable = mouse, .callback = callerCallback};
        second = {.version = kGaugeHeaderVersion, .name = secondName, .elementList = secondElements,
                  .mouseTable = mouse + 3, .callback = secondCallback};
        linkage.head = {.id = 0x7E, .version = kModuleLinkVersion};
        linkage.gauges[0] = &caller;
        linkage.gauges[1] = &second;
    }
};

// The records in the test's memory, loaded as a module whose image is them and the
// test's code.
struct Module {
    std::unique_ptr<Records> r = std::make_unique<Records>();
    GaugeModule module = load(*r);

    static GaugeModule load(Records& r) {
        const auto begin = reinterpret_cast<uintptr_t>(&r);
        std::vector<ImageRange> ranges = {{begin, begin + sizeof r, kImageRead | kImageWrite}};
        const ModuleImage program = loadedImageHolding(reinterpret_cast<const void*>(callerCallback));
        for (const ImageRange& code : program.ranges()) {
            if (code.access & kImageExecute) ranges.push_back(code);
        }
        return GaugeModule::linkedIn("in-memory", r.imports, &r.linkage.head, {},
                                     ModuleImage(std::move(ranges)));
    }
};

struct ServiceCalls : testing::Test {
    void SetUp() override { gServices = &Panel::kServices; }
    void TearDown() override {
        gOnUpdate = gOnAttach = gOnClick = nullptr;
        gSecondGaugeUpdates = 0;
    }
};

// What the panel says when `act` makes the caller's routine `call` the services; "ran"
// when it accepts.
std::string refusal(Module& m, const std::function<void(Panel&)>& act) {
    Panel panel(m.module);
    try {
        act(panel);
    } catch (const ModuleError& e) {
        return e.what();
    }
    return "ran";
}

TEST_F(ServiceCalls, EachCallWithANullOrStrangePointerIsRefusedNamingTheServiceAndTheGauge) {
    const auto null = [](uintptr_t at) { return reinterpret_cast<ElementHeader*>(at); };
    struct Case {
        const char* what;
        std::function<void(const PanelServices*, Records&)> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"lookup_var of null", [](const PanelServices* s, Records&) { s->lookup_var(nullptr); },
         "lookup_var with a null variable (0x0)"},
        {"lookup_var of a null record's field",
         [](const PanelServices* s, Records&) { s->lookup_var(reinterpret_cast<ModuleVar*>(uintptr_t{0x2C})); },
         "lookup_var with a null variable (0x2C)"},
        {"install of null", [&](const PanelServices* s, Records&) { s->element_list_install(null(0), nullptr); },
         "element_list_install with a null element list (0x0)"},
        {"initialize of null", [&](const PanelServices* s, Records&) { s->element_list_initialize(null(0)); },
         "element_list_initialize with a null element list (0x0)"},
        {"update of null", [&](const PanelServices* s, Records&) { s->element_list_update(null(0)); },
         "element_list_update with a null element list (0x0)"},
        {"kill of a null record's field", [&](const PanelServices* s, Records&) { s->element_list_kill(null(8)); },
         "element_list_kill with a null element list (0x8)"},
        {"query of null", [&](const PanelServices* s, Records&) { s->element_list_query(null(0)); },
         "element_list_query with a null element list (0x0)"},
        {"generate of null", [&](const PanelServices* s, Records&) { s->element_list_generate(null(0), 1); },
         "element_list_generate with a null element list (0x0)"},
        {"plot of null", [&](const PanelServices* s, Records&) { s->element_list_plot(null(0)); },
         "element_list_plot with a null element list (0x0)"},
        {"update of an element no gauge lists",
         [](const PanelServices* s, Records& r) { s->element_list_update(&r.stranger.header); },
         "element_list_update with an element that no gauge of the panel holds"},
        {"install of an element no gauge lists",
         [](const PanelServices* s, Records& r) { s->element_list_install(&r.stranger.header, nullptr); },
         "element_list_install with an element that no gauge of the panel holds"},
    };
    const std::string where = "in-memory: gauge 0 (Caller): it called ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Module m;
        gOnUpdate = [&](const PanelServices* s) { c.call(s, *m.r); };
        EXPECT_EQ(refusal(m, [](Panel& p) { p.update(); }), where + c.message);
        EXPECT_EQ(gSecondGaugeUpdates, 0) << "a gauge called after the refused call";
        gOnUpdate = nullptr;
    }
    // From a click and from the window's attach, as from an update.
    Module m;
    gOnClick = [](const PanelServices* s) { s->lookup_var(nullptr); };
    EXPECT_EQ(refusal(m, [&](Panel& p) { p.click(&m.r->caller, 5, 5); }),
              where + "lookup_var with a null variable (0x0)");
    gOnAttach = [](const PanelServices* s) { s->element_list_update(nullptr); };
    EXPECT_EQ(refusal(m, [](Panel& p) { p.attachWindow(); }),
              where + "element_list_update with a null element list (0x0)");
}

TEST_F(ServiceCalls, SoundCallsOnTheGaugesOwnElementsRun) {
    Module m;
    gOnUpdate = [&](const PanelServices* s) {
        s->element_list_update(&m.r->face.header);
        s->element_list_update(&m.r->needle.header);  // a subtree
        s->element_list_update(&m.r->bare.header);    // another gauge's
        s->element_list_query(&m.r->face.header);
    };
    EXPECT_EQ(refusal(m, [](Panel& p) { p.update(); }), "ran");
    EXPECT_EQ(gSecondGaugeUpdates, 1);
}

// The host owns every field of a variable but the token, and follows none of them.
TEST_F(ServiceCalls, AVariableIsServedByItsTokenWhateverItsOtherFieldsHold) {
    Module m;
    ModuleVar known{.token = 86, .hostVariable = reinterpret_cast<void*>(uintptr_t{0x18}),
                    .hostVarType = 0xFFFFFFFF, .value = NAN, .previousValue = NAN};
    ModuleVar unknown{.token = 0xDEADBEEF, .hostVariable = reinterpret_cast<void*>(~uintptr_t{0}),
                      .hostVarType = 7, .value = 5.0};
    gOnUpdate = [&](const PanelServices* s) {
        s->lookup_var(&known);
        s->lookup_var(&unknown);
    };
    Panel panel(m.module);
    panel.setVariable(86, 123.5);
    panel.update();
    EXPECT_EQ(known.value, 123.5);
    EXPECT_EQ(unknown.value, 0.0) << "a token the host does not serve reads 0";
}

}  // namespace
