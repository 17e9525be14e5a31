// Modules crafted to lead the host astray (tests/support/crafted_modules), built as
// real libraries: each is refused with what fails and where, by the loader and by
// panelhost with exit status 1, before anything drives it; or, for what a module
// asks of the host while it runs, by the panel at its first update.
#include <gtest/gtest.h>

#include <fstream>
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
        const bool whenDriven = name.ends_with(driven);
        if (whenDriven) name.resize(name.size() - driven.size());
        out.push_back({name, line.substr(colon + 2), whenDriven});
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

}  // namespace
