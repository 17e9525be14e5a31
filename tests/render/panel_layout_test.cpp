// Panel files: their gauge lines, the errors that name a bad line, the sizes the
// gauges take, and the picture they make together.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "drawn_panel.h"
#include "host/render/panel_picture.h"

namespace {

// Follows a panel file from text to picture: parsePanelFile turns text into gauge lines,
// placeGauges gives them boxes on a loaded panel, and drawPanel paints the layout. The first two
// suites need only text, while the Placing tests fly and draw a real panel. Errors travel as
// InputError, and their wording is checked because it is what the user sees.
struct GoodCase {
    const char* text;
    int x, y;
    // Empty when the line leaves the size out, which is not the same as zero: the parser passes
    // the gap on, and placeGauges fills it.
    std::optional<int> width, height;
};

class PanelLine : public testing::TestWithParam<GoodCase> {};

TEST_P(PanelLine, ReadsPositionAndSize) {
    const GoodCase c = GetParam();
    const PanelFile file = parsePanelFile(c.text, "my.cfg");
    // Ends the test on a wrong count, so that the index below stays within the list.
    ASSERT_EQ(file.gauges.size(), 1u);
    const PanelGaugeLine& g = file.gauges[0];
    EXPECT_EQ(g.file, "remote_compass");
    EXPECT_EQ(g.gauge, "DGMK");
    EXPECT_EQ(g.x, c.x);
    EXPECT_EQ(g.y, c.y);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
}

// The third line mixes a capital G, stray spaces and a carriage return left from a Windows line
// ending; the fourth puts a section header, a setting, both comment styles and a blank line before
// the gauge.
INSTANTIATE_TEST_SUITE_P(
    Lines, PanelLine,
    testing::Values(GoodCase{"gauge00=remote_compass!DGMK, 10, 20", 10, 20, {}, {}},
                    GoodCase{"gauge07=remote_compass!DGMK,10,20,150", 10, 20, 150, {}},
                    GoodCase{"  Gauge12 = remote_compass!DGMK , 0 , 5 , 90 , 80 \r", 0, 5, 90, 80},
                    GoodCase{"[Window00]\nsize_mm=800,400\n// a comment\n; another\n\n"
                             "gauge00=remote_compass!DGMK, 1, 2 // the gyro compass",
                             1, 2, {}, {}}));

struct BadCase {
    const char* text;
    const char* message;  // the whole "FILE:LINE:COLUMN: what"
};

class BadPanelLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadPanelLine, IsAnErrorNamingFileLineAndColumn) {
    try {
        parsePanelFile(GetParam().text, "my.cfg");
        // Reached only if the parser throws nothing. An exception of another type is not caught
        // below and fails the test too.
        FAIL() << "accepted: " << GetParam().text;
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Columns count from 1 and point at the field at fault. In the "1O" case the key and its equals
// sign take 8 columns, the gauge 9 to 26, the comma and space 27 and 28, so x starts at 29. An
// error of the whole file, such as having no gauge lines, carries no line or column.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadPanelLine,
    testing::Values(
        BadCase{"gauge00=remote_compass!DMK, 10", "my.cfg:1:9: 2 fields where the form is "
                                                  "gaugeNN=FILE!GAUGE, x, y[, w[, h]]"},
        BadCase{"[Window00]\ngauge00=remote_compass!DMK, 1, 2, 3, 4, 5",
                "my.cfg:2:9: 6 fields where the form is gaugeNN=FILE!GAUGE, x, y[, w[, h]]"},
        BadCase{"gauge00=DMK, 10, 20", "my.cfg:1:9: \"DMK\" is not FILE!GAUGE"},
        BadCase{"gauge00=remote_compass!, 10, 20",
                "my.cfg:1:9: \"remote_compass!\" is not FILE!GAUGE"},
        BadCase{"gauge00=remote_compass!DMK, 1O, 20",
                "my.cfg:1:29: x \"1O\" is not a whole number of pixels"},
        BadCase{"gauge00=remote_compass!DMK, 10, -2",
                "my.cfg:1:33: y -2 is outside 0 to 16384"},
        BadCase{"gauge00=remote_compass!DMK, 10, 20, 0",
                "my.cfg:1:37: width 0 is outside 1 to 16384"},
        BadCase{"gauge00=remote_compass!DMK, 10, 20, 30, 2.5",
                "my.cfg:1:41: height \"2.5\" is not a whole number of pixels"},
        BadCase{"gauge00=remote_compass!DMK, 0, 0\ngauge00=remote_compass!DGMK, 0, 0",
                "my.cfg:2:1: gauge00 is already given on line 1"},
        BadCase{"gaugeA=remote_compass!DMK, 0, 0",
                "my.cfg:1:1: \"gaugeA\" is not a gauge key; gauge lines are "
                "gaugeNN=FILE!GAUGE, x, y[, w[, h]]"},
        BadCase{"gauge00=remote_compass!DMK, 0, 0\n  remote_compass!DGMK, 0, 0",
                "my.cfg:2:3: \"remote_compass!DGMK, 0, 0\" is neither a setting (key=value) nor a "
                "section header"},
        BadCase{"[Window00\ngauge00=remote_compass!DMK, 0, 0",
                "my.cfg:1:1: section header without its ']'"},
        BadCase{"[Window00]\nsize_mm=800,400\n",
                "my.cfg: no gauge lines (gaugeNN=FILE!GAUGE, x, y[, w[, h]])"}));

struct Placing : DrawnPanel, testing::Test {
    // Taken from the loaded module's path, so the lines below name the right module whatever its
    // file is called. The DrawnPanel base is built before this member, so panel is ready to be
    // asked.
    std::string module = panel.module().path().stem().string();
    PanelLayout place(const std::string& lines) {
        return placeGauges(parsePanelFile(lines, "my.cfg"), panel);
    }
};

// Without a width a gauge is its header's millimetres at 2.5 pixels each; without a
// height it keeps its root bitmap's proportions.
TEST_F(Placing, SizesComeFromTheHeadersAndTheBitmaps) {
    // At 2.5 pixels a millimetre the DMK's 300 pixels stand for 120 mm. A width of 150 halves it,
    // and the height follows from 350 to 175, unless a height is given, as in the 150 by 100 case.
    // The lower-case lamp name shows that case does not matter in gauge names.
    const struct {
        const char* line;
        int width, height;
    } cases[] = {
        {"!DMK, 0, 0", 300, 350},           {"!DGMK, 0, 0", 300, 300},
        {"!DGMK_SoglKey, 0, 0", 63, 62},    {"!VykKorrLamp, 0, 0", 63, 67},
        {"!DMK, 0, 0, 150", 150, 175},      {"!DMK, 0, 0, 150, 100", 150, 100},
        {"!vykkorrlamp, 0, 0, 30", 30, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const PanelLayout layout = place("gauge00=" + module + c.line);
        ASSERT_EQ(layout.gauges.size(), 1u);
        EXPECT_EQ(layout.gauges[0].width, c.width);
        EXPECT_EQ(layout.gauges[0].height, c.height);
        // The gauge stands at 0, 0, so the layout's size is the gauge's own plus one margin at the
        // right and one at the bottom.
        EXPECT_EQ(layout.width, c.width + kPanelMargin);
        EXPECT_EQ(layout.height, c.height + kPanelMargin);
    }
}

TEST_F(Placing, GaugesOfAnotherModuleOrUnknownAreErrorsOfTheirLine) {
    try {
        // The first line is valid, so the error has to come from the second.
        place("gauge00=" + module + "!DMK, 0, 0\ngauge01=other!DMK, 0, 0");
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "my.cfg:2:9: module \"other\" is not the one loaded (" + module + ")");
    }
    try {
        place("\ngauge00=" + module + "!HSI, 0, 0");
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "my.cfg:2:" + std::to_string(10 + module.size()) + ": no gauge \"HSI\" in " +
                      module + " (it has: DMK DGMK DGMK_SoglKey VykKorrLamp)");
    }
}

TEST_F(Placing, DefaultLayoutHasTheFourGaugesApart) {
    const PanelLayout layout = defaultLayout(panel);
    ASSERT_EQ(layout.gauges.size(), 4u);
    for (size_t i = 0; i < layout.gauges.size(); ++i) {
        const PlacedGauge& a = layout.gauges[i];
        EXPECT_LE(a.x + a.width + kPanelMargin, layout.width);
        EXPECT_LE(a.y + a.height + kPanelMargin, layout.height);
        // Starting at i + 1 takes each pair once: six pairs for four gauges.
        for (size_t j = i + 1; j < layout.gauges.size(); ++j) {
            const PlacedGauge& b = layout.gauges[j];
            // Two boxes are apart if one ends where the other begins or earlier, across or down.
            // Touching edges pass.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                               a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << a.gauge->name << " and " << b.gauge->name;
        }
    }
}

// Each gauge stands in its box over the panel's paint: pixel for pixel at its own
// size, scaled into a box of another.
TEST_F(Placing, PanelPictureSetsEachGaugeInItsBox) {
    fly(0, 1);
    const PanelLayout layout =
        place("gauge00=" + module + "!DGMK, 30, 40\ngauge01=" + module + "!DGMK_SoglKey, 340, 40, 88");
    // The key reaches furthest right, to 428 against the DGMK's 330, and the DGMK furthest down,
    // to 340, so each sets one side of the picture.
    ASSERT_EQ(layout.width, 340 + 88 + kPanelMargin);
    ASSERT_EQ(layout.height, 40 + 300 + kPanelMargin);
    const Picture panelPicture(drawPanel(painter, layout));
    const Picture dgmkPicture = draw("DGMK");
    const Rgba paint = {0x3C, 0x42, 0x44, 255};
    for (const auto& [x, y] : {std::pair{150, 150}, {5, 200}, {290, 20}, {150, 260}}) {
        const Rgba own = dgmkPicture.at(x, y);
        // Only an opaque pixel can match exactly, as the paint would show through any other.
        ASSERT_EQ(own.a, 255);
        EXPECT_EQ(panelPicture.at(30 + x, 40 + y), own) << x << "," << y;
    }
    EXPECT_EQ(panelPicture.at(30 + 1, 40 + 1), paint);  // the face's transparent corner
    EXPECT_EQ(panelPicture.at(10, 10), paint);
    // The key, twice its size: its centre in the middle of its box, paint around.
    EXPECT_NE(panelPicture.at(340 + 44, 40 + 43), paint);
    // At 88 wide the key's 63 by 62 becomes about 87 tall and ends near row 127, so row 130 is
    // already paint.
    EXPECT_EQ(panelPicture.at(340 + 44, 40 + 90), paint);
    EXPECT_EQ(panelPicture.at(340 + 88 + 2, 40 + 43), paint);
    painter.setLighting(Lighting::Night);
    const Rgba night = Picture(drawPanel(painter, layout)).at(10, 10);
    // The day paint adds up to 60 + 66 + 68 = 194, so the night sum must stay below 48.
    EXPECT_LT(night.r + night.g + night.b, (paint.r + paint.g + paint.b) / 4);
}

TEST(PanelPicture, PicturesReadBackAsWritten) {
    // A gauge over a part-transparent wash: every degree of coverage.
    DrawnPanel f;
    f.setCourse("DMK", 33);
    f.fly(50, 10);
    const Surface gauge = f.painter.drawGauge(f.dmk());
    Surface washed(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 350));
    Context cr(cairo_create(washed.get()));
    // Runs from clear at the left edge to opaque at the right, so alpha changes along every row.
    Pattern wash(cairo_pattern_create_linear(0, 0, 300, 0));
    cairo_pattern_add_color_stop_rgba(wash.get(), 0, 0.9, 0.5, 0.1, 0.0);
    cairo_pattern_add_color_stop_rgba(wash.get(), 1, 0.1, 0.5, 0.9, 1.0);
    cairo_set_source(cr.get(), wash.get());
    cairo_paint(cr.get());
    cairo_set_source_surface(cr.get(), gauge.get(), 0, 0);
    // At 0.6 even the gauge's opaque pixels leave part of the wash's transparency standing;
    // painted in full they would all end at alpha 255.
    cairo_paint_with_alpha(cr.get(), 0.6);
    const Picture drawn(std::move(washed));
    // The process id keeps test runs going on at the same time from writing each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("dmk-" + std::to_string(getpid()) + ".png");
    writePng(drawn.surface(), file);
    const Picture read(Surface(cairo_image_surface_create_from_png(file.c_str())));
    // Removed before the first assertion, so a failure leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_EQ(read.width(), drawn.width());
    ASSERT_EQ(read.height(), drawn.height());
    int partial = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const Rgba a = drawn.at(x, y), b = read.at(x, y);
            partial += a.a > 0 && a.a < 255;
            ASSERT_EQ(a.a, b.a) << x << "," << y;
            // Colour of nearly transparent pixels is rounded away twice.
            const int slack = a.a == 255 ? 0 : 1 + 255 / std::max(a.a, 1);
            ASSERT_NEAR(a.r, b.r, slack) << x << "," << y;
            ASSERT_NEAR(a.g, b.g, slack) << x << "," << y;
            ASSERT_NEAR(a.b, b.b, slack) << x << "," << y;
        }
    }
    // Guards the test itself: were the picture all opaque or all clear, the loop would pass
    // without trying partial coverage.
    EXPECT_GT(partial, 100);
}

TEST_F(Placing, UnwritablePictureIsAnErrorNamingIt) {
    const Picture drawn = draw("VykKorrLamp");
    try {
        writePng(drawn.surface(), "/nonexistent/lamp.png");
        FAIL();
    } catch (const InputError& e) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message and leaves the rest free.
        EXPECT_EQ(std::string(e.what()).rfind("/nonexistent/lamp.png: cannot write the picture", 0), 0u)
            << e.what();
    }
}

}  // namespace
