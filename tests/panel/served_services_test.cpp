// What the host serves every module, through the tests' own modules built from the
// platform's facts: the lifecycle in the platform's order with each service's extra
// data, named variables shared between two modules, key events and windows by
// ident, and the services a panel host answers harmlessly.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "host/panel/module_call.h"
#include "host/panel/panel.h"
#include "support/command_fixture.h"
#include "support/fresh_module.h"

namespace {

std::string gaugesDir() { return TEST_GAUGES_DIR; }

std::unique_ptr<GaugeModule> testModule(const char* name) {
    return loadCopyOf(gaugesDir() + "/" + name + ".so", [](const std::filesystem::path&) {});
}

const char* text(const GaugeHeader* gauge) {
    const ElementHeader* e = findElement(gauge, ElementKind::String);
    return reinterpret_cast<const StringElement*>(e)->text;
}

TEST(ServedServices, TheLifecycleRunsInThePlatformsOrderWithEachServicesExtraData) {
    auto probe = testModule("service_probe");
    // The record lives in the module, which stays loaded while `probe` does.
    const GaugeHeader* gauge = probe->gauge(0);
    using Log = const char* (*)();
    Log log = nullptr;
    {
        Dl_info info{};
        ASSERT_NE(dladdr(reinterpret_cast<const void*>(gauge->callback), &info), 0);
        void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        log = reinterpret_cast<Log>(dlsym(handle, "ServiceProbeLog"));
        dlclose(handle);
    }
    ASSERT_NE(log, nullptr);
    {
        Panel panel(*probe);
        EXPECT_STREQ(log(), "init 0 1 2:1 3:1 4 5 16") << "loaded: the module's init, then each step";
        panel.attachWindow();
        panel.update();
        EXPECT_STREQ(text(gauge), "init 0 1 2:1 3:1 4 5 16 14 6") << "its element between 6 and 7";
        panel.update();
        EXPECT_STREQ(text(gauge), "7 6");
        panel.drawFrame([] {});
    }
    EXPECT_STREQ(log(), "init 0 1 2:1 3:1 4 5 16 14 6 7 6 7 8 9 10 11 17 15 12 13 deinit");
}

TEST(ServedServices, TwoModulesShareNamedVariablesByNameAndById) {
    auto owner = testModule("var_owner");
    auto reader = testModule("var_reader");
    Panel panel({reader.get(), owner.get()});
    for (int i = 0; i < 3; ++i) panel.update();
    EXPECT_STREQ(text(reader->gauge(0)),
                 "updates 3 mode 7 tenfold 30 id -1 name owner_tenfold unknown 0 0");
    const NamedVariables::Entry* updates = panel.namedVariables().find("owner_updates");
    ASSERT_NE(updates, nullptr);
    EXPECT_EQ(updates->owner, owner.get());
    EXPECT_EQ(panel.namedVariables().value(panel.namedVariables().check("owner_tenfold")), 30.0);
}

TEST(ServedServices, GaugesTriggerKeyEventsAndOpenAndCloseAWindowByItsIdent) {
    auto module = testModule("key_window");
    GaugeHeader* keys = module->findGauge("Keys");
    GaugeHeader* watcher = module->findGauge("Watcher");
    std::ostringstream notes;
    {
        Panel panel(*module);
        panel.setNotes(notes);
        panel.showWindow({keys}, 1);
        panel.addWindow({2, {watcher}, false});
        panel.attachWindow();
        panel.update();
        ASSERT_EQ(panel.keyEventsOfUpdate().size(), 1u);
        EXPECT_EQ(panel.keyEventsOfUpdate()[0].id, 0x10002u);
        EXPECT_EQ(panel.keyEventsOfUpdate()[0].value, 1u);
        EXPECT_EQ(panel.keyEventsOfUpdate()[0].gauge, keys);
        EXPECT_STREQ(text(keys), "window 2 closed");
        EXPECT_EQ(text(watcher)[0], '\0') << "a closed window's gauges are not updated";

        EXPECT_TRUE(panel.click(keys, 5, 5));  // opens window 2: its gauge connected
        panel.update();
        EXPECT_STREQ(text(keys), "window 2 open");
        EXPECT_STREQ(text(watcher), "connected 1 disconnected 0 window 2");
        EXPECT_TRUE(panel.click(keys, 5, 5));  // closes it
        panel.update();
        EXPECT_STREQ(text(keys), "window 2 closed");
        EXPECT_EQ(panel.keyEventsOfUpdate().size(), 2u) << "the third update triggers both";
        const std::map<uint32_t, long long> counts = {{0x10002, 3}, {0x10043, 1}};
        EXPECT_EQ(panel.keyEventCounts(), counts);
        EXPECT_STREQ(text(watcher), "connected 1 disconnected 0 window 2") << "not updated closed";
    }
    EXPECT_NE(notes.str().find("key events the gauges triggered: KEY_SELECT_1 3, KEY_FLAPS_4 1"),
              std::string::npos)
        << notes.str();
}

// A module registers storage of its own: a pointer to anywhere else is not followed.
TEST(ServedServices, StorageOutsideTheCallingModulesWritableDataIsNotRegistered) {
    auto module = testModule("service_probe");
    std::ostringstream notes;  // outlives the panel, which notes the key events' counts as it closes
    Panel panel(*module);
    panel.setNotes(notes);
    double hosts = 5;  // the test's own stack, no module's
    {
        const ModuleCall call(panel, module.get(), panel.servedGauge(module->gauge(0)), "a test gauge", "a test", 0);
        Panel::kServices.register_var_by_name(&hosts, kVarTypeFloat64, "elsewhere");
        Panel::kServices.register_var_by_name(nullptr, kVarTypeFloat64, "nowhere");
    }
    EXPECT_EQ(panel.namedVariables().find("elsewhere"), nullptr);
    EXPECT_EQ(panel.namedVariables().find("nowhere"), nullptr);
    EXPECT_NE(notes.str().find("\"elsewhere\" was not registered: its storage lies outside"), std::string::npos)
        << notes.str();
}

// A key event triggered between updates (a click's, say) is the next update's.
TEST(ServedServices, AKeyEventBetweenUpdatesIsTracedWithTheNextUpdate) {
    auto module = testModule("key_window");
    GaugeHeader* keys = module->findGauge("Keys");
    std::ostringstream notes;  // outlives the panel, which notes the key events' counts as it closes
    Panel panel(*module);
    panel.setNotes(notes);
    panel.update();
    {
        const ModuleCall call(panel, module.get(), panel.servedGauge(keys), "a test gauge", "a test", 0);
        Panel::kServices.trigger_key_event(0x10005, 9);
    }
    EXPECT_EQ(panel.keyEventsOfUpdate().size(), 1u) << "the update before's alone";
    panel.update();
    ASSERT_EQ(panel.keyEventsOfUpdate().size(), 2u);
    EXPECT_EQ(panel.keyEventsOfUpdate()[0].id, 0x10005u);
    EXPECT_EQ(panel.keyEventsOfUpdate()[1].id, 0x10002u);
}

// Called as a gauge would, inside the panel's call into it.
TEST(ServedServices, ServicesOutsideAPanelHostAnswerZeroOrEmptyAndAreNotedOnceWithTheGauge) {
    auto module = testModule("service_probe");
    std::ostringstream notes;
    Panel panel(*module);
    panel.setNotes(notes);
    const PanelServices& s = Panel::kServices;
    {
        const ModuleCall call(panel, module.get(), panel.servedGauge(module->gauge(0)), "a test gauge", "a test", 0);
        EXPECT_EQ(s.tooltip_units_getset(1, 2), 0);
        s.radio_stack_popup();
        s.radio_stack_popup();
        ASSERT_NE(s.panel_resource_string_get(0x3000), nullptr);
        EXPECT_STREQ(s.panel_resource_string_get(0x3000), "");
        EXPECT_STREQ(s.get_name_of_named_variable(12345), "");
        EXPECT_EQ(s.check_named_variable("nothing"), -1);
        EXPECT_EQ(s.aircraft_varget(1, 2, 0), 0.0);
        EXPECT_FALSE(s.is_master());
        EXPECT_EQ(s.get_gauge_flags("Probe"), 0u);
        EXPECT_EQ(s.panel_window_toggle_menu_id(7), 0);
        EXPECT_FALSE(s.is_panel_window_visible_ident(99)) << "no window of that ident";
    }
    const std::string said = notes.str();
    const std::string popup = "gauge Probe called radio_stack_popup, which a panel host answers harmlessly";
    EXPECT_NE(said.find(popup), std::string::npos) << said;
    EXPECT_EQ(said.find(popup), said.rfind(popup)) << "once";
    EXPECT_NE(said.find("get_gauge_flags"), std::string::npos) << said;
}

TEST(ServedServices, EveryTokenOfThePlatformsListIsServedByNumber) {
    auto module = testModule("service_probe");
    std::ostringstream notes;
    Panel panel(*module);
    panel.setNotes(notes);
    ASSERT_EQ(tokenByName("PLANE_HEADING_DEGREES_MAGNETIC"), 81u);
    ASSERT_EQ(tokenByName("GPS_WP_STRING"), 839u);
    EXPECT_EQ(tokenByName("NO_SUCH_TOKEN"), std::nullopt);
    panel.setVariable(*tokenByName("ENGINE1_TORQUE"), 512.5);
    const ModuleCall call(panel, module.get(), panel.servedGauge(module->gauge(0)), "a test gauge", "a test", 0);
    struct Case {
        const char* token;
        double value;
    } cases[] = {{"ENGINE1_TORQUE", 512.5}, {"PLANE_ALTITUDE", 0.0}, {"TICK18", 0.0}};
    for (const Case& c : cases) {
        ModuleVar var{.token = *tokenByName(c.token), .value = -1};
        Panel::kServices.lookup_var(&var);
        EXPECT_EQ(var.value, c.value) << c.token;
    }
    ModuleVar waypoint{.token = 839};
    Panel::kServices.initialize_var(&waypoint);
    const char* shown = nullptr;
    std::memcpy(&shown, &waypoint.value, sizeof shown);
    ASSERT_NE(shown, nullptr) << "a string token reads an empty text, never null";
    EXPECT_STREQ(shown, "");
    EXPECT_EQ(waypoint.hostVarType, kVarTypePvoid);
    panel.update();  // the notes of tokens read come once an update has ended
    EXPECT_NE(notes.str().find("no column of the flight gives (numbers read 0, text empty): TICK18, "
                               "PLANE_ALTITUDE"),
              std::string::npos)
        << notes.str();
}

TEST(ServedServices, AServiceCalledWhenNoPanelServesDoesNothing) {
    auto module = testModule("service_probe");
    Panel panel(*module);
    panel.setVariable(81, 42);
    ModuleVar var{.token = 81, .value = -1};
    Panel::kServices.lookup_var(&var);
    EXPECT_EQ(var.value, -1) << "no panel was serving the call";
    {
        const ModuleCall call(panel, module.get(), nullptr, "a test gauge", "a test", 0);
        Panel::kServices.lookup_var(&var);
    }
    EXPECT_EQ(var.value, 42);
    EXPECT_EQ(currentCall().panel, nullptr) << "put back";
}

}  // namespace

namespace {

namespace fs = std::filesystem;

struct ServedPanelCommands : CommandFixture {
    // `replay` of the flight through the panel, the tests' own modules in the gauges folder.
    CommandResult replay(const std::string& panelText, const std::string& flightText,
                         const std::string& more = "") {
        const fs::path panel = write("panel.cfg", panelText);
        const fs::path flight = write("flight.csv", flightText);
        return panelhost("replay " + flight.string() + " --panel " + panel.string() + more +
                         " --gauges " TEST_GAUGES_DIR);
    }
};

// The compass's trace stays as it is; the other modules' gauges add their elements'
// values and texts, and the key events the update's gauges triggered.
TEST_F(ServedPanelCommands, AReplayTracesTheOtherModulesElementsAndKeyEventsBesideTheCompass) {
    const CommandResult r = replay("[Window00]\n"
                                   "gauge00=remote_compass!DMK,  0, 0\n"
                                   "gauge01=remote_compass!DGMK, 310, 0\n"
                                   "gauge02=key_window!Keys,     620, 0, 200, 20\n"
                                   "gauge03=service_probe!Probe, 620, 40, 200, 20\n",
                                   "tick,mag_heading,events\n1,10,attach\n2,11,\n3,12,\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, first, second, third;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, third);
    EXPECT_EQ(header,
              "row,dmk_card,dmk_needle,dmk_readout,dmk_readout_visible,dgmk_card,dgmk_needle,"
              "dgmk_readout,dgmk_readout_visible,lamp_image,key_window!Keys.string1,"
              "key_window!Keys.string1.text,key_window!Watcher.string1,key_window!Watcher.string1.text,"
              "service_probe!Probe.string1,"
              "service_probe!Probe.string1.text,key_events");
    EXPECT_TRUE(first.ends_with(",0,\"window 2 closed\",0,\"\",0,\"init 0 1 2:1 3:1 4 5 16 14 6\",\"KEY_SELECT_1=1\""))
        << first;
    EXPECT_TRUE(third.ends_with(",0,\"7 6\",\"KEY_SELECT_1=3 KEY_FLAPS_4=0\"")) << third;
    EXPECT_NE(r.err.find("key events the gauges triggered: KEY_SELECT_1 3, KEY_FLAPS_4 1"), std::string::npos)
        << r.err;
}

// Each gauge is handed a header of its own: where its panel line places it, and the
// line's sixth field as its parameters; the module's own header is left as it was.
TEST_F(ServedPanelCommands, AGaugesHeaderCarriesItsPlaceAndTheParametersOfItsPanelLine) {
    const CommandResult r = replay("[Window00]\ngauge00=remote_compass!DMK, 0, 0\n"
                                   "gauge01=var_owner!Owner, 310, 40, 200, 20, PLANE_ALTITUDE TICK18\n",
                                   "tick,events\n1,attach\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"1 at 310 40 size 200 20 parameters 'PLANE_ALTITUDE TICK18'\""), std::string::npos)
        << r.out;
}

TEST(ServedServices, EachGaugeIsHandedAHeaderOfItsOwnNeverANullParameters) {
    auto owner = testModule("var_owner");
    Panel panel(*owner);
    GaugeHeader* original = owner->gauge(0);
    const ServedGauge* served = panel.servedGauge(original);
    ASSERT_NE(served->instance, original);
    ASSERT_NE(served->instance->parameters, nullptr);
    EXPECT_STREQ(served->instance->parameters, "");
    panel.place(original, {3, 4}, {50, 60}, "a b");
    EXPECT_STREQ(served->instance->parameters, "a b");
    EXPECT_EQ(served->instance->position.x, 3);
    EXPECT_EQ(served->instance->size.y, 60);
    const GaugeHeader* second = panel.place(original, {7, 8}, {9, 10}, "later");
    EXPECT_STREQ(served->instance->parameters, "a b") << "placed twice: the first keeps its place";
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, served->instance) << "the second place has a header of its own";
    EXPECT_STREQ(second->parameters, "later");
    EXPECT_EQ(second->position.x, 7);
    EXPECT_EQ(second->size.y, 10);
    EXPECT_EQ(panel.placesOf(original), (std::vector<const GaugeHeader*>{served->instance, second}));
    EXPECT_EQ(original->parameters, nullptr) << "the module's header untouched";
    EXPECT_EQ(panel.servedGauge(served->instance), served);
    EXPECT_EQ(panel.servedGauge(second), served);
}

// A gauge placed twice is two gauges to its module: each place is loaded, connected
// and updated with its own header, and the element tree they share is called once.
TEST_F(ServedPanelCommands, AGaugePlacedTwiceIsHandedTwoHeadersEachWithItsPlace) {
    const CommandResult r = replay("[Window00]\ngauge00=remote_compass!DMK, 0, 0\n"
                                   "gauge01=var_owner!Owner, 310, 40, 200, 20, first\n"
                                   "gauge02=var_owner!Owner, 320, 90, 210, 30, second place\n",
                                   "tick,events\n1,attach\n2,\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Connected in the window's order, the second place last: its header is its own.
    EXPECT_NE(r.out.find("\"2 at 320 90 size 210 30 parameters 'second place'\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"4 at 320 90 size 210 30 parameters 'second place'\""), std::string::npos)
        << "two updates a row: " << r.out;
}

// Every window of the panel file is served: the one drawn, those of visible=1 open
// beside it, the others closed until a gauge opens them by ident. A window opened is
// connected (14) and updated, closed it is disconnected (15) and updated no more.
TEST_F(ServedPanelCommands, EveryWindowOfThePanelFileIsServedOpenAsVisibleOrAGaugeSays) {
    const CommandResult r = replay("[Window00]\nident=1\n"
                                   "gauge00=remote_compass!DMK, 0, 0\n"
                                   "gauge01=key_window!Keys, 310, 0, 200, 20\n"
                                   "[Window01]\nident=2\nvisible=0\n"
                                   "gauge00=service_probe!Probe, 0, 0, 200, 20\n"
                                   "[Window02]\nident=3\nvisible=1\n"
                                   "gauge00=key_window!Watcher, 0, 0, 200, 20\n",
                                   "tick,events\n1,attach\n2,click:Keys:5:5\n3,\n4,click:Keys:5:5\n5,\n"
                                   "6,click:Keys:5:5\n", " --window Window00");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header;
    std::getline(lines, header);
    EXPECT_TRUE(header.ends_with("key_window!Keys.string1.text,key_window!Watcher.string1,"
                                 "key_window!Watcher.string1.text,service_probe!Probe.string1,"
                                 "service_probe!Probe.string1.text,key_events"))
        << header;
    struct Row {
        const char* keys;     // what the window service answers of window 2
        const char* watcher;  // in window 3, open from the start
        const char* probe;    // in window 2: the services since its text was last shown
    } rows[] = {
        {"window 2 closed", "connected 1 disconnected 0 window 3", ""},
        {"window 2 open", "connected 1 disconnected 0 window 3", "init 0 1 2:1 3:1 4 5 16 14:2 6"},
        {"window 2 open", "connected 1 disconnected 0 window 3", "7 6"},
        {"window 2 closed", "connected 1 disconnected 0 window 3", "7 6"},  // closed: not updated
        {"window 2 closed", "connected 1 disconnected 0 window 3", "7 6"},
        {"window 2 open", "connected 1 disconnected 0 window 3", "7 15:2 14:2 6"},
    };
    for (const Row& row : rows) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        const std::string shown = std::string("\"") + row.keys + "\",1,\"" + row.watcher + "\",0,\"" + row.probe + "\"";
        EXPECT_NE(line.find(shown), std::string::npos) << line << "\nlacks " << shown;
    }
    EXPECT_EQ(r.err.find("which the panel lacks"), std::string::npos) << r.err;
}

// Connected, a gauge is told its window's ident= (0 where the window has none).
TEST_F(ServedPanelCommands, AGaugeIsConnectedToItsWindowByTheWindowsIdent) {
    const CommandResult r = replay("[Window00]\nident=5\ngauge00=service_probe!Probe, 0, 0, 200, 20\n",
                                   "tick,events\n1,attach\n", " --window Window00");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"init 0 1 2:1 3:1 4 5 16 14:5 6\""), std::string::npos) << r.out;
}

}  // namespace
