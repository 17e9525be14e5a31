// The module's exported records, read the way the simulator reads them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fresh_module.h"
#include "support/sim_state.h"

namespace {

// Runs a shell command and returns what it wrote to standard output. When the pipe cannot be
// opened the result is an empty string, and the command's exit status is not looked at, so a
// caller sees a failed command only through the text it gets.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    // fgets stores at most 511 characters and a terminator, so a longer line arrives in pieces.
    // Appending each piece as it comes joins them again.
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
}

// Takes the text after the last space of each nm line as the symbol's name and cuts a version
// suffix at the '@': a line ending in "U sin@VERSION" gives "sin". The set merges names that
// differ only in their version.
std::set<std::string> dynamicSymbols(const char* which) {
    std::istringstream lines(run(std::string("nm -D ") + which + " " + GAUGE_MODULE_PATH));
    std::set<std::string> names;
    std::string line;
    while (std::getline(lines, line)) {
        // On a line without a space find_last_of gives npos, and npos + 1 wraps to 0, so the whole
        // line is taken.
        std::string name = line.substr(line.find_last_of(' ') + 1);
        const auto at = name.find('@');
        names.insert(at == std::string::npos ? name : name.substr(0, at));
    }
    return names;
}

TEST(Exports, AreOnlyTheImportTableAndTheLinkage) {
    // The whole sets are compared, so an additional export fails the test just as a missing one
    // does.
    EXPECT_EQ(dynamicSymbols("--defined-only"), (std::set<std::string>{"ImportTable", "Linkage"}));
}

// The host links the instrument for its reference sensor, not the module: the one
// copy of the exported tables is the one it loads.
TEST(Exports, TheHostCarriesNoCopyOfTheModulesTables) {
    const std::set<std::string> moduleNames = {
        "ImportTable", "Linkage",      "gDmkHeader",    "gDgmkHeader", "gSyncKeyHeader",
        "gLampHeader", "dmkMouse",     "dgmkMouse",     "syncKeyMouse", "lampMouse",
        "dmkElements", "dgmkElements", "syncKeyElements", "lampElements", "DialTree",
        "gModuleVars", "gDmk",         "gDgmk",         "gDmkCourse",  "gDgmkCourse"};
    // Without -D, nm reads the full symbol table, so names that are not exported are found too. -C
    // demangles them, which lets the words inside a C++ name be compared.
    std::istringstream lines(run(std::string("nm -C ") + PANELHOST_PATH));
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);) {
        // The symbol's words: identifiers between the punctuation of a demangled name.
        std::string word;
        // The added space ends the last identifier of the line. A symbol's name stands at the end
        // of its line, so without the space it would never reach the comparison below.
        for (const char c : line + " ") {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
                word += c;
            } else {
                // Whole words are compared, so a longer identifier that merely contains gDmk does
                // not count. The full line is kept, to show in the failure message where the name
                // stood.
                if (moduleNames.count(word)) found.push_back(line);
                word.clear();
            }
        }
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(found.empty()) << found.front();
}

TEST(Exports, ImportsNothingThatAllocatesThrowsOrLogs) {
    // Math and the readout's formatter; the rest is the loader's own.
    const std::set<std::string> allowed = {
        "asin", "atan", "cos", "pow", "sin", "sincos", "snprintf", "__cxa_finalize",
        "__gmon_start__", "_ITM_deregisterTMCloneTable", "_ITM_registerTMCloneTable",
        "__stack_chk_fail"};
    // This checks one direction only: each import must be on the list, but a listed name need not
    // be imported. A compiler may, for example, join sin and cos into sincos, and both forms pass.
    for (const std::string& name : dynamicSymbols("--undefined-only")) {
#if defined(GAUGE_SANITIZED)
        // A sanitized build also calls the sanitizers' runtime.
        if (name.rfind("__asan_", 0) == 0 || name.rfind("__ubsan_", 0) == 0) continue;
#endif
        EXPECT_TRUE(allowed.count(name)) << "the module imports " << name;
    }
}

TEST(Linkage, ListsTheFourGaugesAndEndsWithNull) {
    const auto module = loadFreshModule();
    const ModuleHead& head = *module->linkage();
    GaugeHeader* const* gauges = linkageGauges(&head);
    EXPECT_EQ(head.id, 0x13u);
    EXPECT_EQ(head.version, 0x0900u);
    EXPECT_EQ(head.flags, 0u);
    EXPECT_EQ(head.priority, 0u);
    ASSERT_NE(head.init, nullptr);
    // One routine serves as both init and deinit. The two calls below are made with no panel
    // present, so it has to return normally before any host services are there.
    EXPECT_EQ(head.init, head.deinit);
    head.init();
    head.deinit();
    const char* names[] = {"DMK", "DGMK", "DGMK_SoglKey", "VykKorrLamp"};
    for (int i = 0; i < 4; ++i) {
        // The assertion leaves the test before the next line would read a name through a null
        // pointer.
        ASSERT_NE(gauges[i], nullptr);
        EXPECT_STREQ(gauges[i]->name, names[i]);
    }
    // The null after the fourth gauge is what ends the list, so a gauge added to the module needs
    // it moved along, and the count below changed.
    EXPECT_EQ(gauges[4], nullptr);
    EXPECT_EQ(module->gaugeCount(), 4);
}

TEST(ImportTable, WaitsForTheHostsServices) {
    const auto module = loadFreshModule();
    const ImportEntry* t = module->importTable();
    EXPECT_EQ(t[0].id, 0x0Fu);
    EXPECT_EQ(t[0].table, nullptr);
    EXPECT_EQ(t[1].id, 0u);
    EXPECT_EQ(t[1].table, nullptr);
    {
        // Constructing the panel is what fills the first entry's table. The pointer t was taken
        // before that, so the test also shows that the entry is filled in place.
        Panel panel(*module);
        EXPECT_EQ(t[0].table, &Panel::kServices);
    }
}

TEST(GaugeHeaders, AreVersion800WithTheirSizesAndTables) {
    const auto module = loadFreshModule();
    const std::pair<const char*, uint32_t> widths[] = {
        {"DMK", 120}, {"DGMK", 120}, {"DGMK_SoglKey", 25}, {"VykKorrLamp", 25}};
    for (const auto& [name, width] : widths) {
        SCOPED_TRACE(name);
        const GaugeHeader* g = module->findGauge(name);
        // The checks below read through g, so a gauge that is not found ends the test here.
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->version, 800u);
        EXPECT_EQ(g->widthMm, width);
        EXPECT_EQ(g->heightMm, 0u);
        EXPECT_EQ(g->xAdjust, 0.0f);
        EXPECT_EQ(g->yAdjust, 0.0f);
        EXPECT_EQ(g->position.x, 0);
        EXPECT_EQ(g->position.y, 0);
        EXPECT_EQ(g->userData, 0u);
        EXPECT_EQ(g->parameters, nullptr);
        EXPECT_EQ(g->usage, nullptr);
        EXPECT_EQ(g->flags, 0u);
        EXPECT_EQ(g->size.x, 0);
        ASSERT_NE(g->elementList, nullptr);
        ASSERT_NE(g->elementList[0], nullptr);
        // Each gauge has a single root element, followed by the null that ends the list. The tree
        // walks further down rely on this when they start from elementList[0] alone.
        EXPECT_EQ(g->elementList[1], nullptr);
        EXPECT_NE(g->mouseTable, nullptr);
        EXPECT_NE(g->callback, nullptr);
        // The routines have different signatures; the casts give them one type, so that a single
        // list can hold them.
        for (const void* routine : {(const void*)g->query, (const void*)g->install,
                                    (const void*)g->initialize, (const void*)g->update,
                                    (const void*)g->generate, (const void*)g->draw,
                                    (const void*)g->kill}) {
            EXPECT_NE(routine, nullptr);
        }
    }
}

// A host that records which element each element-list service was handed.
std::vector<std::pair<std::string, const ElementHeader*>> gServiceCalls;

// Gives the variable a value but logs nothing, so a lookup made by one of the routines would not
// disturb the expected list of calls.
void GAUGE_CALL recordLookup(ModuleVar* var) { var->value = 0.0; }
void GAUGE_CALL recordQuery(ElementHeader* e) { gServiceCalls.emplace_back("query", e); }
// The handle is logged as a decimal number, which lets the test see that it was passed on
// unchanged: 0x1234 becomes "install 4660".
void GAUGE_CALL recordInstall(ElementHeader* e, void* handle) {
    gServiceCalls.emplace_back("install " + std::to_string(reinterpret_cast<uintptr_t>(handle)), e);
}
void GAUGE_CALL recordInitialize(ElementHeader* e) { gServiceCalls.emplace_back("initialize", e); }
void GAUGE_CALL recordUpdate(ElementHeader* e) { gServiceCalls.emplace_back("update", e); }
void GAUGE_CALL recordGenerate(ElementHeader* e, uint32_t phase) {
    gServiceCalls.emplace_back("generate " + std::to_string(phase), e);
}
void GAUGE_CALL recordPlot(ElementHeader* e) { gServiceCalls.emplace_back("plot", e); }
void GAUGE_CALL recordKill(ElementHeader* e) { gServiceCalls.emplace_back("kill", e); }

// Designated initializers have to follow the order in which the struct declares its members, so an
// entry added here must go in its declared place.
constexpr PanelServices kRecordingServices = {.element_list_query = recordQuery,
                                              .element_list_install = recordInstall,
                                              .element_list_initialize = recordInitialize,
                                              .element_list_update = recordUpdate,
                                              .element_list_generate = recordGenerate,
                                              .element_list_plot = recordPlot,
                                              .element_list_kill = recordKill,
                                              .lookup_var = recordLookup};

// The arguments are arbitrary but recognisable, and the recording host writes them into its log.
// The same calls are also made with an empty import table, where they must do nothing.
void callEveryRoutine(const GaugeHeader* g) {
    g->query();
    g->install(reinterpret_cast<void*>(uintptr_t{0x1234}));
    g->initialize();
    g->update();
    g->generate(7);
    g->draw();
    g->kill();
}

TEST(ElementListRoutines, EachGaugeHandsOverItsOwnFirstElement) {
    const auto module = loadFreshModule();
    // The table is put in directly, without a Panel, so the only calls recorded are those the
    // routines make themselves.
    module->importTable()[0].table = &kRecordingServices;
    for (int i = 0; i < module->gaugeCount(); ++i) {
        const GaugeHeader* g = module->gauge(i);
        SCOPED_TRACE(g->name);
        // The log is global and would otherwise still hold the previous gauge's calls.
        gServiceCalls.clear();
        callEveryRoutine(g);
        const std::vector<std::string> expected = {"query",  "install 4660", "initialize", "update",
                                                   "generate 7", "plot",     "kill"};
        ASSERT_EQ(gServiceCalls.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(gServiceCalls[k].first, expected[k]);
            // Pointers are compared, so a routine that handed over another gauge's root would fail
            // even if the two trees looked alike.
            EXPECT_EQ(gServiceCalls[k].second, g->elementList[0]);
        }
    }
    module->importTable()[0].table = nullptr;
}

TEST(BeforeTheHostsServices, CallbacksAndRoutinesDoNothing) {
    // A module called before its import table is filled: nothing happens, and once a
    // panel serves it the gauges behave exactly as a fresh module's.
    auto early = loadFreshModule();
    SimState sim;
    sim.tick = 1000;
    sim.time = 100;
    sim.latitude = 60 * SimState::kLatitudeUnitsPerDeg;
    sim.magHeading = 40;
    // At this point the import table is still empty. The callbacks and routines must neither call
    // through it nor leave state behind that shows up in the comparison at the end.
    for (int i = 0; i < early->gaugeCount(); ++i) {
        GaugeHeader* g = early->gauge(i);
        g->callback(g, kServiceConnectToWindow, 0);
        g->callback(g, kServicePreUpdate, 0);
        callEveryRoutine(g);
    }

    auto fresh = loadFreshModule();
    // Flies one module for 20 steps and collects two needle values a step, 40 in all. Tick and
    // time are set again at each step, so both runs start from tick 1000 and time 100.
    auto flyBoth = [&sim](GaugeModule& module) {
        Panel panel(module);
        std::vector<double> seen;
        for (int n = 0; n < 20; ++n) {
            sim.tick = 1000 + n;
            // Steps of 1/18 second: the last one, n = 19, is at about 101.06.
            sim.time = 100 + n / 18.0;
            sim.serve(panel);
            // DGMK is attached at the fourth step, before that step's update, so the comparison
            // covers a gauge that joins a running panel as well.
            if (n == 3) panel.attach(module.findGauge("DGMK"));
            panel.update();
            for (const char* name : {"DMK", "DGMK"}) {
                seen.push_back(panel.elementValue(findElement(module.findGauge(name),
                                                              ElementKind::Needle)));
            }
        }
        return seen;
    };
    // The values are compared exactly: the same inputs through the same code must give the same
    // doubles.
    EXPECT_EQ(flyBoth(*early), flyBoth(*fresh));
}

// Element trees, flattened: depth, kind, bitmap, position, image flags. Every
// element points back to its own gauge's header.
std::vector<std::string> describeTree(const GaugeHeader* g) {
    std::vector<std::string> rows;
    const ElementHeader* e = g->elementList[0];
    // Follows the first child at each level. The check for at most one child makes the rows
    // describe the whole tree; with siblings, all but the first would be left out.
    for (int depth = 0; e != nullptr; ++depth) {
        char row[128];
        std::snprintf(row, sizeof row, "%d kind%u 0x%X (%d,%d) 0x%X", depth,
                      static_cast<unsigned>(e->kind), e->bitmapId, e->position.x, e->position.y,
                      e->imageFlags);
        rows.emplace_back(row);
        EXPECT_EQ(e->gauge, g) << row;
        EXPECT_EQ(e->failures, nullptr) << row;
        EXPECT_EQ(e->instrumentationFlags, 0u) << row;
        if (e->children == nullptr) break;
        EXPECT_TRUE(e->children[0] == nullptr || e->children[1] == nullptr)
            << "each element has at most one child";
        e = e->children[0];
    }
    return rows;
}

TEST(ElementTrees, HoldEachGaugesLayersWithTheirBitmapsPlacesAndFlags) {
    const auto module = loadFreshModule();
    // Kinds as the panel system codes them: static image 0, needle 1, string 2,
    // icon 4, sprite 6; a string has no bitmap (-1).
    auto dial = [](const char* face) {
        // The two dials share this layout and differ only in the bitmap of their face, which is
        // why that is the one parameter.
        return std::vector<std::string>{
            std::string("0 kind0 ") + face + " (0,0) 0x3", "1 kind6 0x1020 (0,0) 0x4083",
            "2 kind1 0x1030 (150,150) 0x4083", "3 kind4 0x1040 (144,13) 0x4003",
            "4 kind2 0xFFFFFFFF (99,242) 0x6"};
    };
    EXPECT_EQ(describeTree(module->findGauge("DMK")), dial("0x1000"));
    EXPECT_EQ(describeTree(module->findGauge("DGMK")), dial("0x1010"));
    EXPECT_EQ(describeTree(module->findGauge("DGMK_SoglKey")),
              (std::vector<std::string>{"0 kind0 0x1060 (0,0) 0x3"}));
    EXPECT_EQ(describeTree(module->findGauge("VykKorrLamp")),
              (std::vector<std::string>{"0 kind0 0x1065 (0,0) 0x3", "1 kind4 0x1070 (0,0) 0x7"}));
}

// Mouse tables, flattened: kind, box, cursor, trigger, whether a handler is set.
std::vector<std::string> describeMouse(const GaugeHeader* g) {
    std::vector<std::string> rows;
    // The loop has no condition of its own: the end marker is written as a row first and then
    // stops it. A table without that marker would be read past its end.
    for (const MouseRect* r = g->mouseTable;; ++r) {
        char row[128];
        std::snprintf(row, sizeof row, "%u %d,%d,%d,%d %d 0x%X%s", static_cast<unsigned>(r->kind),
                      r->left, r->top, r->width, r->height, r->cursor, r->trigger,
                      r->handler ? " handler" : "");
        EXPECT_EQ(r->helpId, 0u);
        EXPECT_EQ(r->keyEventId, 0u);
        EXPECT_EQ(r->apiData, nullptr);
        rows.emplace_back(row);
        if (r->kind == MouseRectKind::EndOfList) break;
    }
    return rows;
}

TEST(MouseTables, HoldEachGaugesAreasBetweenTheParentAndEndMarkers) {
    const auto module = loadFreshModule();
    const std::string parent = "1 0,0,0,0 -1 0x0", endParent = "3 0,0,0,0 -1 0x0",
                      end = "0 0,0,0,0 -1 0x0";
    EXPECT_EQ(describeMouse(module->findGauge("DMK")),
              (std::vector<std::string>{parent, "2 95,288,50,60 1 0x20200000 handler",
                                        "2 152,288,50,60 2 0x20200000 handler",
                                        "2 90,235,121,54 5 0x20000000 handler", endParent, end}));
    EXPECT_EQ(describeMouse(module->findGauge("DGMK")),
              (std::vector<std::string>{parent, "2 0,238,28,60 1 0x20200000 handler",
                                        "2 30,238,28,60 2 0x20200000 handler",
                                        "2 90,235,121,54 5 0x20000000 handler", endParent, end}));
    EXPECT_EQ(describeMouse(module->findGauge("DGMK_SoglKey")),
              (std::vector<std::string>{parent, "2 0,0,44,43 5 0x20200000 handler", endParent,
                                        end}));
    // The lamp has nothing to click, so its parent marker is followed directly by the end of the
    // parent.
    EXPECT_EQ(describeMouse(module->findGauge("VykKorrLamp")),
              (std::vector<std::string>{parent, endParent, end}));
}

TEST(MouseTables, EveryHandlerReportsTheClickTaken) {
    const auto module = loadFreshModule();
    // The panel has to exist before the handlers run, so that the host's services are in place
    // when they are called.
    Panel panel(*module);
    for (int i = 0; i < module->gaugeCount(); ++i) {
        for (const MouseRect* r = module->gauge(i)->mouseTable; r->kind != MouseRectKind::EndOfList;
             ++r) {
            if (r->handler == nullptr) continue;
            // The handlers are called with a null first argument and no flags, so they must not
            // depend on either in order to report the click as taken, which is the 1.
            EXPECT_EQ(r->handler(nullptr, 0), 1) << module->gauge(i)->name;
        }
    }
}

}  // namespace
