// Reference pictures of the gauges in chosen states, compared pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "support/golden_pictures.h"
#include "host/compass/default_layout.h"
#include "host/compass/level_flight.h"
#include "host/flight/replay.h"
#include "host/render/panel_picture.h"

namespace fs = std::filesystem;

namespace {

using golden::compare;
using golden::expectGolden;

struct GoldenCase {
    const char* name;
    const char* gauge;  // null: the whole default panel
    Lighting lighting;
    std::function<void(DrawnPanel&)> setUp;
};

void readoutAfterFlight(DrawnPanel& f, const char* dial, int course, double heading) {
    f.setCourse(dial, course);
    f.fly(heading, 160);
    f.showReadout(dial);
    f.fly(heading, 1);
}

const GoldenCase kCases[] = {
    {"dmk_course030_heading075_readout", "DMK", Lighting::Day,
     [](DrawnPanel& f) { readoutAfterFlight(f, "DMK", 30, 75); }},
    {"dgmk_course300_heading282", "DGMK", Lighting::Day,
     [](DrawnPanel& f) {
         f.setCourse("DGMK", 300);
         f.fly(282, 160);
     }},
    {"dgmk_course005_heading200_readout_night", "DGMK", Lighting::Night,
     [](DrawnPanel& f) { readoutAfterFlight(f, "DGMK", 5, 200); }},
    {"dmk_course135_heading010_night", "DMK", Lighting::Night,
     [](DrawnPanel& f) {
         f.setCourse("DMK", 135);
         f.fly(10, 160);
     }},
    {"lamp_lit", "VykKorrLamp", Lighting::Day, [](DrawnPanel&) {}},
    {"lamp_dark", "VykKorrLamp", Lighting::Day, [](DrawnPanel& f) { f.fly(0, 1); }},
    {"lamp_lit_night", "VykKorrLamp", Lighting::Night, [](DrawnPanel&) {}},
    // What `snapshot` writes: the panel after the built-in level flight.
    {"panel_after_level_flight", nullptr, Lighting::Day,
     [](DrawnPanel& f) { driveFlight(levelFlight(f.panel.module()), f.panel, [](const FlightRow&, const Panel&) {}); }},
    {"panel_after_level_flight_night", nullptr, Lighting::Night,
     [](DrawnPanel& f) { driveFlight(levelFlight(f.panel.module()), f.panel, [](const FlightRow&, const Panel&) {}); }},
    {"panel_course045_heading120", nullptr, Lighting::Day,
     [](DrawnPanel& f) {
         f.setCourse("DMK", 45);
         f.setCourse("DGMK", 45);
         f.fly(120, 160);
         f.showReadout("DMK");
         f.fly(120, 1);
     }},
};

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesItsReference) {
    const GoldenCase& c = GetParam();
    DrawnPanel f;
    c.setUp(f);
    f.painter.setLighting(c.lighting);
    expectGolden(Picture(c.gauge != nullptr ? f.painter.drawGauge(f.gauge(c.gauge))
                                            : drawPanel(f.painter, defaultLayout(f.panel))),
                 c.name);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Golden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& param) {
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
        const Picture shipped(Surface(cairo_image_surface_create_from_png(docs.c_str())));
        ASSERT_EQ(shipped.width(), actual.width()) << docs;
        ASSERT_EQ(shipped.height(), actual.height()) << docs;
        const fs::path diff = fs::path(GOLDEN_FAILURES_DIR) / (std::string(name) + ".docs.diff.png");
        fs::create_directories(diff.parent_path());
        EXPECT_EQ(compare(actual, shipped, diff).differing, 0)
            << docs << " is not the panel snapshot draws: bash tools/make_docs_pictures.sh";
    }
}

}  // namespace
