// Reference pictures of the gauges in chosen states, compared pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "golden_cases.h"
#include "support/drawn_panel.h"
#include "support/golden_pictures.h"
#include "host/compass/default_layout.h"
#include "host/compass/level_flight.h"
#include "host/flight/replay.h"
#include "host/render/panel_picture.h"

namespace fs = std::filesystem;

namespace {

using golden::compare;
using golden::expectGolden;

// Puts gauges into chosen states, draws them through Cairo and compares the result with stored
// pictures. The shared cases run on a DrawnPanel, the module cases load a module and panel of
// their own, and the last test sets the package's pictures against a fresh drawing. Panels are
// built inside the tests, so no flown state passes from one case to the next.
class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesItsReference) {
    const GoldenCase& c = GetParam();
    DrawnPanel f;
    c.setUp(f);
    // Set after setUp, so a day and a night case with the same routine reach the drawing in the
    // same flown state.
    f.painter.setLighting(c.lighting);
    expectGolden(Picture(c.gauge != nullptr ? f.painter.drawGauge(f.gauge(c.gauge))
                                            : drawPanel(f.painter, defaultLayout(f.panel))),
                 c.name);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Golden, testing::ValuesIn(kGoldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants no name twice, which binds the names in kGoldenCases.
                             return std::string(param.param.name);
                         });

// A gauge of the tests' own modules after one update, by day and by night.
struct ModuleGoldenCase {
    const char* name;
    const char* module;  // its path
    const char* gauge;
    Lighting lighting;
};

const ModuleGoldenCase kModuleCases[] = {
    {"strings_day", STRING_STYLES_PATH, "Strings", Lighting::Day},
    {"strings_night", STRING_STYLES_PATH, "Strings", Lighting::Night},
};

class ModuleGolden : public testing::TestWithParam<ModuleGoldenCase> {};

TEST_P(ModuleGolden, MatchesItsReference) {
    const ModuleGoldenCase& c = GetParam();
    GaugeModule module(c.module);
    Panel panel(module);
    panel.update();
    ElementPainter painter(panel, c.lighting);
    GaugeHeader* gauge = module.findGauge(c.gauge);
    // An unknown gauge name ends the test here, before drawGauge would be handed a null pointer.
    ASSERT_NE(gauge, nullptr);
    expectGolden(Picture(painter.drawGauge(gauge)), c.name);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ModuleGolden, testing::ValuesIn(kModuleCases),
                         [](const testing::TestParamInfo<ModuleGoldenCase>& param) {
                             return std::string(param.param.name);
                         });

// The package's pictures (docs/, tools/make_docs_pictures.sh) are what `snapshot`
// draws: the panel after a moment of flight, the lamp dark, not the panel at load.
TEST(PackagePictures, ShowThePanelAfterAMomentOfFlight) {
    for (const auto& [name, lighting] : {std::pair{"panel_day", Lighting::Day}, {"panel_night", Lighting::Night}}) {
        SCOPED_TRACE(name);
        DrawnPanel f;
        driveFlight(levelFlight(f.panel.module()), f.panel, [](const FlightRow&, const Panel&) {});
        f.painter.setLighting(lighting);
        const Picture actual(drawPanel(f.painter, defaultLayout(f.panel)));
        const fs::path docs = fs::path(README_PATH).parent_path() / "docs" / (std::string(name) + ".png");
        // Cairo returns an error surface, not null, when the PNG is missing or unreadable.
        const Picture shipped(Surface(cairo_image_surface_create_from_png(docs.c_str())));
        // Unequal sizes end the whole test, so after a day picture of the wrong size the night one
        // is not tried; differing pixels further down only record a failure and let the loop go
        // on.
        ASSERT_EQ(shipped.width(), actual.width()) << docs;
        ASSERT_EQ(shipped.height(), actual.height()) << docs;
        const fs::path diff = fs::path(GOLDEN_FAILURES_DIR) / (std::string(name) + ".docs.diff.png");
        fs::create_directories(diff.parent_path());
        EXPECT_EQ(compare(actual, shipped, diff).differing, 0)
            << docs << " is not the panel snapshot draws: bash tools/make_docs_pictures.sh";
    }
}

}  // namespace
