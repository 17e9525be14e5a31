// Reference pictures of the gauges in chosen states, compared pixel by pixel.
// A picture that differs is written with a diff beside it under the build's
// golden-failures/ folder. UPDATE_GOLDEN=1 rewrites the references instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "golden_cases.h"
#include "support/drawn_panel.h"
#include "host/compass/default_layout.h"
#include "host/compass/level_flight.h"
#include "host/flight/replay.h"
#include "host/render/panel_picture.h"

namespace fs = std::filesystem;

namespace {

// Per channel, of 255: room for rounding in the filtering, none for a moved mark.
constexpr int kTolerance = 3;

struct Comparison {
    int differing = 0;
    int worst = 0;
};

Comparison compare(const Picture& actual, const Picture& reference, const fs::path& diffPath) {
    Comparison c;
    const int w = actual.width(), h = actual.height();
    Surface diff(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(diff.get()));
    const int stride = cairo_image_surface_get_stride(diff.get()) / 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba a = actual.at(x, y), r = reference.at(x, y);
            const int d = std::max({std::abs(a.r - r.r), std::abs(a.g - r.g), std::abs(a.b - r.b),
                                    std::abs(a.a - r.a)});
            c.worst = std::max(c.worst, d);
            // The reference faded to grey, differences in red.
            const uint32_t grey = uint32_t((r.r + r.g + r.b) * r.a / (3 * 255) / 3);
            uint32_t pixel = grey << 16 | grey << 8 | grey;
            if (d > kTolerance) {
                ++c.differing;
                pixel = uint32_t(std::min(255, 128 + d)) << 16;
            }
            out[y * stride + x] = pixel;
        }
    }
    cairo_surface_mark_dirty(diff.get());
    if (c.differing > 0) cairo_surface_write_to_png(diff.get(), diffPath.c_str());
    return c;
}

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesItsReference) {
    const GoldenCase& c = GetParam();
    DrawnPanel f;
    c.setUp(f);
    f.painter.setLighting(c.lighting);
    const Picture actual(c.gauge != nullptr ? f.painter.drawGauge(f.gauge(c.gauge))
                                            : drawPanel(f.painter, defaultLayout(f.panel)));
    const fs::path reference = fs::path(GOLDEN_DIR) / (std::string(c.name) + ".png");

    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        writePng(actual.surface(), reference);
        GTEST_SKIP() << "wrote " << reference;
    }
    const fs::path failures = GOLDEN_FAILURES_DIR;
    fs::create_directories(failures);
    const fs::path actualPath = failures / (std::string(c.name) + ".actual.png");
    const fs::path diffPath = failures / (std::string(c.name) + ".diff.png");
    fs::remove(actualPath);
    fs::remove(diffPath);

    Surface loaded(cairo_image_surface_create_from_png(reference.c_str()));
    if (cairo_surface_status(loaded.get()) != CAIRO_STATUS_SUCCESS) {
        writePng(actual.surface(), actualPath);
        FAIL() << reference << ": cannot read the reference; this run's picture is " << actualPath;
    }
    const Picture expected(std::move(loaded));
    if (expected.width() != actual.width() || expected.height() != actual.height()) {
        writePng(actual.surface(), actualPath);
        FAIL() << c.name << ": " << actual.width() << " x " << actual.height() << " where "
               << reference << " is " << expected.width() << " x " << expected.height();
    }
    const Comparison result = compare(actual, expected, diffPath);
    if (result.differing > 0) writePng(actual.surface(), actualPath);
    EXPECT_EQ(result.differing, 0) << c.name << ": pixels off by up to " << result.worst
                                   << "; see " << actualPath << " and " << diffPath;
}

INSTANTIATE_TEST_SUITE_P(Pictures, Golden, testing::ValuesIn(kGoldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& param) {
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
