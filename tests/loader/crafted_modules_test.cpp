// Modules crafted to lead the host astray (tests/support/crafted_modules), built as
// real libraries: each is refused with what fails and where, by the loader and by
// panelhost with exit status 1, before anything drives it; or, for what a module
// asks of the host while it runs, by the panel as it installs or first updates it,
// and then called no more. Those holding what the platform takes as "none" are
// served.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"
#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

struct Refusal {
    std::string module;
    std::string message;
    bool whenDriven = false;
    bool served = false;
};

// refusals.txt: "name: message" or "name (when driven): message" a line, '#' for
// comments.
std::vector<Refusal> refusals() {
    std::ifstream in(CRAFTED_REFUSALS_PATH);
    std::vector<Refusal> out;
    for (std::string line; std::getline(in, line);) {
        const auto colon = line.find(": ");
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        const std::string driven = " (when driven)";
        const std::string served = " (served)";
        const bool whenDriven = name.ends_with(driven);
        const bool isServed = name.ends_with(served);
        if (whenDriven) name.resize(name.size() - driven.size());
        if (isServed) name.resize(name.size() - served.size());
        out.push_back({name, line.substr(colon + 2), whenDriven, isServed});
    }
    return out;
}

fs::path craftedModule(const std::string& name) {
    return fs::path(CRAFTED_MODULES_DIR) / (name + ".so");
}

struct CraftedModules : CommandFixture {};

TEST_F(CraftedModules, EachIsRefusedByTheLoaderAndByTheHostNamingWhatAndWhere) {
    const std::vector<Refusal> cases = refusals();
    ASSERT_GE(cases.size(), 6u) << "the table of " << CRAFTED_REFUSALS_PATH;
    const fs::path flight = write("f.csv", "tick\n1\n");
    for (const Refusal& c : cases) {
        if (c.served) continue;
        SCOPED_TRACE(c.module);
        const fs::path module = craftedModule(c.module);
        const std::string expected = module.string() + ": " + c.message;
        try {
            GaugeModule loaded(module);
            if (!c.whenDriven) ADD_FAILURE() << "loaded";
            Panel panel(loaded);
            panel.update();
            ADD_FAILURE() << "driven";
        } catch (const ModuleError& e) {
            EXPECT_EQ(e.what(), expected);
        }
        // The compass's flights drive only what has the compass's gauges.
        if (c.whenDriven) continue;
        const CommandResult r = panelhost("replay " + flight.string() + " --module " + module.string());
        EXPECT_EQ(r.status, 1) << "exit status (a crash is not 1)";
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << "no trace of a module refused";
    }
}

TEST_F(CraftedModules, ARefusedModuleIsCalledNoMoreNotEvenToBeToldOfTheClose) {
    size_t counted = 0;
    for (const Refusal& c : refusals()) {
        if (!c.whenDriven) continue;
        SCOPED_TRACE(c.module);
        GaugeModule loaded(craftedModule(c.module));
        std::optional<Panel> panel;
        std::vector<uint32_t> calls;  // each gauge's count of calls when refused
        try {
            panel.emplace(loaded);
            panel->attachWindow();
            panel->update();
            ADD_FAILURE() << "not refused";
        } catch (const ModuleRefused& e) {
            EXPECT_EQ(e.module, &loaded);
            for (int i = 0; i < loaded.gaugeCount(); ++i) calls.push_back(loaded.gauge(i)->userData);
        }
        if (panel) {  // a panel that goes on after the refusal calls the module no more
            panel->update();
            panel->attachWindow();
            EXPECT_FALSE(panel->click(loaded.gauge(0), 0, 0));
        }
        panel.reset();
        for (int i = 0; i < loaded.gaugeCount(); ++i) {
            EXPECT_EQ(loaded.gauge(i)->userData, calls.at(size_t(i))) << "gauge " << i;
            counted += calls.at(size_t(i)) > 0;
        }
    }
    EXPECT_GE(counted, 1u) << "a module that counts its calls, called before its refusal";
}

TEST_F(CraftedModules, ThoseHoldingWhatThePlatformTakesAsNoneAreServed) {
    size_t served = 0;
    for (const Refusal& c : refusals()) {
        if (!c.served) continue;
        SCOPED_TRACE(c.module);
        ++served;
        GaugeModule loaded(craftedModule(c.module));
        Panel panel(loaded);
        panel.attachWindow();
        panel.update();
        for (int i = 0; i < loaded.gaugeCount(); ++i) {
            EXPECT_FALSE(panel.click(loaded.gauge(i), 0, 0)) << "no area to click";
        }
    }
    EXPECT_EQ(served, 2u);
}

}  // namespace
