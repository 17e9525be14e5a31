// Panel files: their gauge lines, the errors that name a bad line, the sizes the
// gauges take, and the picture they make together.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/command_fixture.h"
#include "support/drawn_panel.h"
#include "host/compass/default_layout.h"
#include "host/files/files.h"
#include "host/layout/panel_layout.h"
#include "host/paint/panel_painting.h"
#include "host/shown/shown_panel.h"
#include "host/text.h"
#include "host/render/panel_picture.h"

namespace {

struct GoodCase {
    const char* text;
    int x, y;
    std::optional<int> width, height;
};

class PanelLine : public testing::TestWithParam<GoodCase> {};

TEST_P(PanelLine, ReadsPositionAndSize) {
    const GoodCase c = GetParam();
    const PanelFile file = parsePanelFile(c.text, "my.cfg");
    ASSERT_EQ(file.sections.size(), 1u);
    ASSERT_EQ(file.sections[0].gauges.size(), 1u);
    const PanelGaugeLine& g = file.sections[0].gauges[0];
    EXPECT_EQ(g.file, "remote_compass");
    EXPECT_EQ(g.gauge, "DGMK");
    EXPECT_EQ(g.x, c.x);
    EXPECT_EQ(g.y, c.y);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PanelLine,
    testing::Values(GoodCase{"gauge00=remote_compass!DGMK, 10, 20", 10, 20, {}, {}},
                    GoodCase{"gauge07=remote_compass!DGMK,10,20,150", 10, 20, 150, {}},
                    GoodCase{"  Gauge12 = remote_compass!DGMK , 0 , 5 , 90 , 80 \r", 0, 5, 90, 80},
                    GoodCase{"[Window00]\nsize_mm=800,400\n// a comment\n; another\n\n"
                             "gauge00=remote_compass!DGMK, 1, 2 // the gyro compass",
                             1, 2, {}, {}},
                    GoodCase{"\xEF\xBB\xBFgauge00=remote_compass!DGMK, 3, 4\r\n", 3, 4, {}, {}},
                    GoodCase{"gauge00=remote_compass!DGMK, 5, 6, 70, 80, 1", 5, 6, 70, 80},
                    GoodCase{"[Window00]\nfile=none.bmp\nzorder=2\nfoo=bar\n"
                             "gauge00=remote_compass!DGMK, 7, 8",
                             7, 8, {}, {}},
                    // A trailing ';' comment, as real panels have them, commas and all.
                    GoodCase{"gauge00=remote_compass!DGMK, 10, 20 ; the gyro compass", 10, 20, {}, {}},
                    GoodCase{"gauge00=remote_compass!DGMK, 1, 2, 90;left, of, the ADI\r", 1, 2, 90, {}},
                    GoodCase{"[Window00];main\nsize_mm=800,400 ; wide\n"
                             "gauge00=remote_compass!DGMK, 3, 4",
                             3, 4, {}, {}},
                    // Partly off the window's left or top edge.
                    GoodCase{"gauge00=remote_compass!DGMK, -40, -5, 100", -40, -5, 100, {}},
                    GoodCase{"gauge00=remote_compass!DGMK, 0, -16384", 0, -16384, {}, {}}));

// A sixth field and all after it, commas too, are the gauge's parameters.
TEST(PanelLine, TheRestOfTheLineFromASixthFieldIsTheGaugesParameters) {
    const PanelFile file = parsePanelFile(
        "[Window00]\ngauge00=remote_compass!DMK, 1, 2, 3, 4,  PLANE_ALTITUDE, TICK18 ,x  ; a comment\n"
        "gauge01=remote_compass!DGMK, 1, 2\n", "my.cfg");
    ASSERT_EQ(file.sections.at(0).gauges.size(), 2u);
    EXPECT_EQ(file.sections[0].gauges[0].parameters, "PLANE_ALTITUDE, TICK18 ,x");
    EXPECT_EQ(file.sections[0].gauges[1].parameters, "");
}

struct BadCase {
    const char* text;
    const char* message;  // the whole "FILE:LINE:COLUMN: what"
};

class BadPanelLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadPanelLine, IsAnErrorNamingFileLineAndColumn) {
    try {
        parsePanelFile(GetParam().text, "my.cfg");
        FAIL() << "accepted: " << GetParam().text;
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadPanelLine,
    testing::Values(
        BadCase{"gauge00=remote_compass!DMK, 10", "my.cfg:1:9: 2 fields where the form is "
                                                  "gaugeNN=FILE!GAUGE, x, y[, w[, h]]"},
        BadCase{"gauge00=DMK, 10, 20", "my.cfg:1:9: \"DMK\" is not FILE!GAUGE"},
        BadCase{"gauge00=remote_compass!, 10, 20",
                "my.cfg:1:9: \"remote_compass!\" is not FILE!GAUGE"},
        BadCase{"gauge00=remote_compass!DMK, 1O, 20",
                "my.cfg:1:29: x \"1O\" is not a whole number of pixels"},
        BadCase{"gauge00=remote_compass!DMK, 10, -20000",
                "my.cfg:1:33: y -20000 is outside -16384 to 16384"},
        BadCase{"gauge00=remote_compass!DMK, - 5, 0",
                "my.cfg:1:29: x \"- 5\" is not a whole number of pixels"},
        BadCase{"gauge00=remote_compass!DMK ; 10, 20", "my.cfg:1:9: 1 fields where the form is "
                                                       "gaugeNN=FILE!GAUGE, x, y[, w[, h]]"},
        BadCase{"[VCockpit00]\npixel_size=512, 0\ngauge00=remote_compass!DMK, 0, 0",
                "my.cfg:2:17: height 0 is outside 1 to 16384"},
        BadCase{"gauge00=remote_compass!DMK, 10, 20, 0",
                "my.cfg:1:37: width 0 is outside 1 to 16384"},
        BadCase{"gauge00=remote_compass!DMK, 10, 20, 30, 2.5",
                "my.cfg:1:41: height \"2.5\" is not a whole number of pixels"},
        BadCase{"gaugeA=remote_compass!DMK, 0, 0",
                "my.cfg:1:1: \"gaugeA\" is not a gauge key; gauge lines are "
                "gaugeNN=FILE!GAUGE, x, y[, w[, h]]"},
        BadCase{"[Window00\ngauge00=remote_compass!DMK, 0, 0",
                "my.cfg:1:1: section header without its ']'"},
        BadCase{"[Window00]\nbackground_color=20, 300, 40\ngauge00=remote_compass!DMK, 0, 0",
                "my.cfg:2:22: green 300 is outside 0 to 255"},
        BadCase{"[Window00]\nsize_mm=800, 400, 3\ngauge00=remote_compass!DMK, 0, 0",
                "my.cfg:2:9: 3 fields where the form is size_mm=W[, H]"},
        // The only gauge line unread: its error, not "no gauge lines".
        BadCase{"[Window00]\ngauge00=remote_compass!DMK, 0\n[Window01]\nsize_mm=10\n",
                "my.cfg:2:9: 2 fields where the form is gaugeNN=FILE!GAUGE, x, y[, w[, h]]"},
        BadCase{"[Views]\ngauge00=remote_compass!DMK, 0, 0\n",
                "my.cfg: no gauge lines (gaugeNN=FILE!GAUGE, x, y[, w[, h]])"},
        BadCase{"[Window00]\nsize_mm=800,400\n",
                "my.cfg: no gauge lines (gaugeNN=FILE!GAUGE, x, y[, w[, h]])"}));

// A line the host cannot read costs what it describes, a key or section given again
// the later one; each is a note naming the file and line, and the rest is read.
struct LeftOutCase {
    std::string text;
    std::vector<std::string> notes;
    std::string sections;  // each section's key and its gauge lines' keys
};

class LeftOut : public testing::TestWithParam<LeftOutCase> {};

// However many lines are left out, the notes are a few: the rest counted.
TEST(LeftOutLines, AreNotedUpToTwentyAndTheRestCounted) {
    std::string text = "[Window00]\r\ngauge00=remote_compass!DMK, 0, 0\r\n";
    for (int i = 0; i < 25000; ++i) text += "[Window01\r\n";
    const PanelFile file = parsePanelFile(text, "my.cfg");
    const std::vector<std::string> notes = panelFileNotes(file);
    ASSERT_EQ(notes.size(), kNotedLeftOut + 1);
    EXPECT_EQ(notes.back(), "my.cfg: and 24980 more lines left out or given again");
    EXPECT_LE(file.leftOutSections.size(), 256u);
}

TEST_P(LeftOut, CostsOnlyWhatItDescribesWithANote) {
    const PanelFile file = parsePanelFile(GetParam().text, "my.cfg");
    EXPECT_EQ(file.leftOut, GetParam().notes);
    std::string sections;
    for (const PanelSection& s : file.sections) {
        sections += "[" + s.key + "]";
        for (const PanelGaugeLine& g : s.gauges) sections += " " + g.key;
        sections += ";";
    }
    EXPECT_EQ(sections, GetParam().sections);
}

// As a panel editor writes them: CRLF, spaces around the signs, tabs.
const std::string kGoodWindow = "[Window00]\r\nsize_mm = 640, 480\r\ngauge00 = remote_compass!DMK,\t0, 0\r\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, LeftOut,
    testing::Values(
        LeftOutCase{kGoodWindow + "gauge01=remote_compass!DGMK, x, 0\r\ngauge02=remote_compass!VykKorrLamp, 5, 5\r\n",
                    {"my.cfg:4:30: x \"x\" is not a whole number of pixels: the gauge line is left out"},
                    "[Window00] gauge00 gauge02;"},
        LeftOutCase{kGoodWindow + "gauge01=DGMK, 0, 0\r\ngaugeA=remote_compass!DGMK, 0, 0\r\n",
                    {"my.cfg:4:9: \"DGMK\" is not FILE!GAUGE: the gauge line is left out",
                     "my.cfg:5:1: \"gaugeA\" is not a gauge key; gauge lines are gaugeNN=FILE!GAUGE, x, y[, w[, h]]: "
                     "the gauge line is left out"},
                    "[Window00] gauge00;"},
        LeftOutCase{kGoodWindow + "  remote_compass!DGMK, 0, 0\r\n",
                    {"my.cfg:4:3: \"remote_compass!DGMK, 0, 0\" is neither a setting (key=value) nor a section "
                     "header: the line is left out"},
                    "[Window00] gauge00;"},
        // A section whose own size or colour cannot be read is left out whole.
        LeftOutCase{kGoodWindow + "[Window01]\r\nbackground_color=20, 300, 40\r\ngauge00=remote_compass!DGMK, 0, 0\r\n"
                                  "[Window02]\r\ngauge00=remote_compass!DGMK, 0, 0\r\n",
                    {"my.cfg:5:22: green 300 is outside 0 to 255: [Window01] is left out"},
                    "[Window00] gauge00;[Window02] gauge00;"},
        LeftOutCase{kGoodWindow + "[Window01\r\ngauge00=remote_compass!DGMK, 0, 0\r\n[Window02]\r\n"
                                  "gauge00=remote_compass!DGMK, 0, 0\r\n",
                    {"my.cfg:4:1: section header without its ']': its lines are left out, up to the next section"},
                    "[Window00] gauge00;[Window02] gauge00;"},
        // Given twice: the first holds, as Windows reads such files.
        LeftOutCase{kGoodWindow + "gauge00=remote_compass!DGMK, 0, 0\r\nSIZE_MM=10, 10\r\n",
                    {"my.cfg:4:1: gauge00 is already given on line 3: this line is left out, the first holds",
                     "my.cfg:5:1: SIZE_MM is already given on line 2: this line is left out, the first holds"},
                    "[Window00] gauge00;"},
        LeftOutCase{"\xEF\xBB\xBF" + kGoodWindow + "[Window01]\r\ngauge00=remote_compass!DMK, 0, 0\r\n[window00]\r\n"
                    "gauge05=remote_compass!DGMK, 0, 0\r\n",
                    {"my.cfg:6:1: [window00] is already given on line 1: this one is left out, the first holds"},
                    "[Window00] gauge00;[Window01] gauge00;"}));

// Real panels give a section's size as one number: a virtual cockpit's texture is then
// square, a window's height follows its background bitmap.
TEST(PanelFileSizes, OneNumberIsAWidth) {
    const PanelFile file = parsePanelFile("[VCockpit01]\r\npixel_size=1024\r\nsize_mm=512\r\n"
                                          "gauge00=remote_compass!DMK, 0, 0\r\n"
                                          "[Window00]\r\nsize_mm=1280\r\ngauge00=remote_compass!DMK, 0, 0\r\n",
                                          "my.cfg");
    EXPECT_TRUE(file.leftOut.empty());
    ASSERT_EQ(file.sections.size(), 2u);
    EXPECT_EQ(file.sections[0].pixelSize[0], 1024);
    EXPECT_EQ(file.sections[0].pixelSize[1], 1024);
    EXPECT_EQ(file.sections[0].sizeMm[1], 512);
    EXPECT_EQ(file.sections[1].sizeMm[0], 1280);
    EXPECT_EQ(file.sections[1].sizeMm[1], std::nullopt) << "placed by the background bitmap";
}

struct Placing : DrawnPanel, testing::Test {
    std::string module = panel.module().path().stem().string();
    PanelLayout place(const std::string& lines, const std::string& window = {}) {
        return placeGauges(parsePanelFile(lines, "my.cfg"), panel, window);
    }
};

// Without a width a gauge is its header's millimetres at 2.5 pixels each; without a
// height it keeps its root bitmap's proportions.
TEST_F(Placing, SizesComeFromTheHeadersAndTheBitmaps) {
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
        EXPECT_EQ(layout.width, c.width + kPanelMargin);
        EXPECT_EQ(layout.height, c.height + kPanelMargin);
    }
}

// A virtual cockpit's texture is pixel_size's pixels: the gauges are placed in
// size_mm's space and scaled onto it. A 2D window has no pixel_size.
TEST_F(Placing, VirtualCockpitPixelSizeIsItsPicturesPixels) {
    const std::string dgmk = "\ngauge00=" + module + "!DGMK, 512, 100, 300, 200";
    const struct {
        std::string section;
        int width, height;
        const char* from;
        int x, y, gaugeWidth, gaugeHeight;
        const char* passedOver;
    } cases[] = {
        {"[VCockpit01]\nsize_mm=1024,1024\npixel_size=512,256", 512, 256, "pixel_size", 256, 25, 150, 50, ""},
        // Each axis by its own scale: here x is halved, y kept.
        {"[VCockpit01]\nsize_mm=1024,512\npixel_size=512,512", 512, 512, "pixel_size", 256, 100, 150, 200, ""},
        {"[VCockpit01]\npixel_size=1024,512", 1024, 512, "pixel_size", 512, 100, 300, 200, ""},
        {"[VCockpit01]\nsize_mm=1024,512", 1024, 512, "size_mm", 512, 100, 300, 200, ""},
        {"[Window01]\nsize_mm=1024,512\npixel_size=512,256", 1024, 512, "size_mm", 512, 100, 300, 200,
         "my.cfg: passed over unknown key pixel_size (line 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const PanelFile file = parsePanelFile(c.section + dgmk, "my.cfg");
        const PanelLayout layout = placeGauges(file, panel);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.sizeFrom, c.from);
        const PlacedGauge& g = layout.gauges.at(0);
        EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}),
                  (std::array{c.x, c.y, c.gaugeWidth, c.gaugeHeight}));
        EXPECT_EQ(passedOverNote(file), c.passedOver);
        EXPECT_EQ(Picture(drawPanel(painter, layout)).width(), c.width);
    }
}

// What a designer would not see coming is said, one line each: a background bitmap
// that is not there, a gauge cut by the window's edges or outside it altogether, a
// window chosen that holds none of the module's gauges.
TEST_F(Placing, NotesSayWhatTheWindowCutsOrLacks) {
    const std::string m = "gauge00=" + module;
    const struct {
        std::string lines;
        std::vector<std::string> notes;
        std::string window = {};
    } cases[] = {
        {"[Window00]\nsize_mm=400,300\n" + m + "!DGMK, 50, 0", {}},
        {m + "!DGMK, 500, 400", {}},  // the picture grows to hold it
        {"[Window00]\nsize_mm=400,300\n" + m + "!DGMK, 150, 0",
         {"my.cfg:3: gauge00 " + module + "!DGMK at 150, 0, 300 x 300 reaches past the window's right "
          "edge (400 x 300 pixels from size_mm): drawn clipped"}},
        {"[Window00]\nsize_mm=400,300\n" + m + "!DGMK, -20, -10, 100",
         {"my.cfg:3: gauge00 " + module + "!DGMK at -20, -10, 100 x 100 reaches past the window's left "
          "and top edges (400 x 300 pixels from size_mm): drawn clipped"}},
        {"[Window00]\nsize_mm=200,100\n" + m + "!DGMK, -20, -10",
         {"my.cfg:3: gauge00 " + module + "!DGMK at -20, -10, 300 x 300 reaches past the window's left, "
          "top, right and bottom edges (200 x 100 pixels from size_mm): drawn clipped"}},
        {"[Window00]\nsize_mm=200,100\n" + m + "!DGMK, 200, 0\ngauge01=other!ASI, 0, -64, 64",
         {"my.cfg:3: gauge00 " + module + "!DGMK at 200, 0, 300 x 300 lies outside the window (200 x "
          "100 pixels from size_mm): not seen",
          "my.cfg:4: gauge01 other!ASI at 0, -64, 64 x 64 lies outside the window (200 x 100 pixels "
          "from size_mm): not seen"}},
        // Another maker's gauge of no size given: its size is not guessed, only its corner told.
        {"[Window00]\nsize_mm=200,100\n" + m + "!DGMK, 0, 0, 50\ngauge01=other!ASI, 180, 90", {}},
        {"[Window00]\nsize_mm=200,100\n" + m + "!DGMK, 0, 0, 50\ngauge01=other!ASI, 60, -5\n"
         "gauge02=other!ALT, 200, 0",
         {"my.cfg:4: gauge01 other!ASI at 60, -5 (its size unknown until its module is loaded) reaches past "
          "the window's top edge (200 x 100 pixels from size_mm): drawn clipped",
          "my.cfg:5: gauge02 other!ALT at 200, 0 (its size unknown until its module is loaded) lies outside "
          "the window (200 x 100 pixels from size_mm): not seen"}},
        // One of ours and another gauge overlapping, either drawn over the other: said once, at
        // the later line; boxes that only touch, or two of another maker's, are not.
        {"[Window00]\nsize_mm=400,300\ngauge00=other!ASI, 40, 40, 80\ngauge01=" + module + "!DGMK, 0, 0, 100\n"
         "gauge02=other!ALT, 100, 0, 50\ngauge03=other!VSI, 45, 45, 10",
         {"my.cfg:4: gauge01 " + module + "!DGMK at 0, 0, 100 x 100 covers gauge00 other!ASI at 40, 40, "
          "80 x 80 (line 3) where they overlap: drawn over it, as the simulator draws a later line",
          "my.cfg:6: gauge03 other!VSI at 45, 45, 10 x 10 covers gauge01 " + module + "!DGMK at 0, 0, 100 x "
          "100 (line 4) where they overlap: drawn over it, as the simulator draws a later line"}},
        // An outline of no known size covers nothing that can be told.
        {"[Window00]\nsize_mm=400,300\n" + m + "!DGMK, 0, 0, 100\ngauge01=other!ASI, 10, 10", {}},
        // A dial placed twice: one state for both, and what follows it follows the first.
        {"[Window00]\nsize_mm=400,300\n" + m + "!DMK, 0, 0, 100\ngauge01=" + module + "!DMK, 200, 0, 100\n"
         "gauge02=" + module + "!DMK, 300, 0, 100",
         {"my.cfg:3: DMK is placed 3 times in [Window00] (again at lines 4 and 5): " + module +
          " keeps one state for every instance, so each shows the same; the numbers, the plots and a "
          "scenario's clicks follow the first, this line's"}},
        {"[VCockpit00]\nsize_mm=1024,1024\npixel_size=512,512\n" + m + "!DGMK, 900, 0, 200, 200",
         {"my.cfg:4: gauge00 " + module + "!DGMK at 450, 0, 100 x 100 reaches past the window's right "
          "edge (512 x 512 pixels from pixel_size): drawn clipped"}},
        {"[Window00]\nfile=missing.bmp\n" + m + "!DGMK, 0, 0",
         {"my.cfg:2: background bitmap missing.bmp not found beside the panel file: [Window00] is "
          "painted in the panel's paint, 320 x 320 pixels from the gauges"}},
        {"[Window00]\nbackground_color=1,2,3\nfile=missing.bmp\nsize_mm=100,100\n" + m + "!DGMK, 0, 0, 100",
         {"my.cfg:3: background bitmap missing.bmp not found beside the panel file: [Window00] is "
          "painted in its background_color, 100 x 100 pixels from size_mm"}},
        {"[Window00]\nsize_mm=100,100\ngauge00=other!GPS, 0, 0\n[Window01]\n" + m + "!DMK, 0, 0\n"
         "[Window02]\n" + m + "!DGMK, 0, 0",
         {"my.cfg:1: [Window00] holds no gauge of " + module + "; [Window01] and [Window02] hold some"},
         "Window00"},
        {"[Window00]\nsize_mm=100,100\ngauge00=other!GPS, 0, 0\n[Window01]\n" + m + "!DMK, 0, 0",
         {"my.cfg:1: [Window00] holds no gauge of " + module + "; [Window01] holds some"}, "Window00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(place(c.lines, c.window).notes, c.notes);
    }
}

// Another file's gauge is an outline at its box; a gauge of the module's own file
// that the module lacks is an error of its line.
TEST_F(Placing, GaugesOfAnotherFileAndUnknownOnesAreOutlines) {
    const PanelLayout layout =
        place("gauge00=" + module + "!DMK, 0, 0\ngauge01=other!ASI, 310, 5, 80\ngauge02=other!ALT, 400, 0");
    ASSERT_EQ(layout.gauges.size(), 3u);
    EXPECT_EQ(layout.gauges[1].gauge, nullptr);
    EXPECT_EQ(layout.gauges[1].file + "!" + layout.gauges[1].name, "other!ASI");
    EXPECT_EQ(layout.gauges[1].width, 80);
    EXPECT_EQ(layout.gauges[1].height, 80);
    EXPECT_EQ(layout.gauges[2].width, kOtherGaugePixels);
    // A gauge the module lacks is an outline too, and said.
    const PanelLayout unknown = place("gauge00=" + module + "!DMK, 0, 0\ngauge01=" + module + "!HSI, 310, 0");
    ASSERT_EQ(unknown.gauges.size(), 2u);
    EXPECT_EQ(unknown.gauges[1].gauge, nullptr);
    EXPECT_EQ(unknown.gauges[1].width, kOtherGaugePixels);
    EXPECT_EQ(unknown.notes, (std::vector<std::string>{
                                 "my.cfg:2:" + std::to_string(10 + module.size()) + ": no gauge \"HSI\" in " +
                                 module + " (it has: DMK DGMK DGMK_SoglKey VykKorrLamp): drawn as an outline"}));
}

// A size given as one number: a window's height from its background bitmap's
// proportions, else as far as its gauges reach (and said); a virtual cockpit's square.
TEST_F(Placing, SizeAsOneNumberTakesItsHeightFromTheBitmapOrTheGauges) {
    const std::string gauge = "gauge00=" + module + "!DMK, 0, 0, 100, 100\r\n";
    const struct {
        std::string section;
        int width, height;
        std::string from;
        std::vector<std::string> notes;
    } cases[] = {
        {"[Window00]\r\nsize_mm=1280\r\nfile=panel_main.bmp\r\n", 1280, 704,
         "size_mm's width and the background bitmap's proportions", {}},
        {"[Window00]\r\nsize_mm=1280\r\n", 1280, 100 + kPanelMargin, "size_mm's width and the gauges' height",
         {"my.cfg:2: size_mm gives [Window00] a width alone and no background bitmap gives its proportions: 120 "
          "pixels high, as far as its gauges reach"}},
        {"[VCockpit00]\r\nsize_mm=512\r\npixel_size=1024\r\n", 1024, 1024, "pixel_size", {}},
        {"[VCockpit00]\r\npixel_size=256\r\n", 256, 256, "pixel_size", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const PanelLayout l = placeGauges(parsePanelFile(c.section + gauge, "my.cfg", DESIGNER_PANEL_DIR), panel);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.sizeFrom, c.from);
        EXPECT_EQ(l.notes, c.notes);
    }
}

// Most real panels keep other makers' gauges in cabinets of XML gauges beside .gau
// files: an outline of one names the cabinet as it is, and one note says so; an
// outline of a file not there keeps its name.
TEST(ShownPanelOutlines, NameTheCabinetOfXmlGaugesTheirFileIs) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("panelhost-cab-" + std::to_string(getpid()));
    fs::create_directories(dir / "Gauges");
    std::ofstream(dir / "Gauges" / "172Things.CAB") << "MSCF";
    const std::unique_ptr<GaugeModule> module = loadFreshModule();
    std::ofstream(dir / "panel.cfg") << "[Window00]\r\ngauge00=" + module->fileName() + "!DMK, 0, 0\r\n"
                                        "gauge01=172things!Airspeed, 310, 0, 60, 60\r\n"
                                        "gauge02=172Things!Altimeter, 380, 0, 60, 60\r\n"
                                        "gauge03=other_maker!Clock, 450, 0, 60, 60\r\n";
    std::ostringstream notes;
    ShownPanel shown(*module, {dir / "panel.cfg", "", dir / "Gauges"}, defaultLayout, notes);
    std::vector<std::string> labels;
    for (const DrawOp& op : paintPanel(shown.panel(), shown.layout(), Lighting::Day).ops) {
        if (const auto* label = std::get_if<LabelOp>(&op)) labels.push_back(label->text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Airspeed", "XML gauges in 172Things.CAB, not run here", "Altimeter",
                                                "XML gauges in 172Things.CAB, not run here", "Clock",
                                                "other_maker.gau"}));
    // The cabinet's note instead of "not served"; a file not there at all has its own.
    EXPECT_EQ(notes.str(), shownName((dir / "panel.cfg").string()) + ":3: 172things is a cabinet of XML gauges, " +
                               shownName((dir / "Gauges" / "172Things.CAB").string()) +
                               ", which the host does not run: its gauges are drawn as outlines\n" +
                               shownName((dir / "panel.cfg").string()) +
                               ":5: other_maker is not served (not in the gauges folder " +
                               shownName((dir / "Gauges").string()) + "): Clock is drawn as an outline\n");
    fs::remove_all(dir);
}

// A window asked for that was left out for a line the host cannot read ends with that
// line's error; without one asked, the others are drawn.
TEST_F(Placing, SectionLeftOutIsAnErrorOnlyWhenAskedFor) {
    const PanelFile file = parsePanelFile("[Window Titles]\r\nWindow00=Main Panel\r\n"
                                          "[Window00]\r\nsize_mm=10, x\r\ngauge00=" + module +
                                              "!DMK, 0, 0\r\n[Window01]\r\ngauge00=" + module + "!DMK, 0, 0\r\n",
                                          "my.cfg");
    EXPECT_EQ(placeGauges(file, panel).gauges.size(), 1u);
    EXPECT_EQ(chooseSection(file, "", panel.module()).key, "Window01");
    for (const char* asked : {"window00", "main panel"}) {
        SCOPED_TRACE(asked);
        try {
            placeGauges(file, panel, asked);
            FAIL();
        } catch (const InputError& e) {
            EXPECT_STREQ(e.what(), "my.cfg:4:13: height \"x\" is not a whole number of pixels");
        }
    }
}

TEST_F(Placing, DefaultLayoutHasTheFourGaugesApart) {
    const PanelLayout layout = defaultLayout(panel);
    ASSERT_EQ(layout.gauges.size(), 4u);
    for (size_t i = 0; i < layout.gauges.size(); ++i) {
        const PlacedGauge& a = layout.gauges[i];
        EXPECT_LE(a.x + a.width + kPanelMargin, layout.width);
        EXPECT_LE(a.y + a.height + kPanelMargin, layout.height);
        for (size_t j = i + 1; j < layout.gauges.size(); ++j) {
            const PlacedGauge& b = layout.gauges[j];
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
    ASSERT_EQ(layout.width, 340 + 88 + kPanelMargin);
    ASSERT_EQ(layout.height, 40 + 300 + kPanelMargin);
    const Picture panelPicture(drawPanel(painter, layout));
    const Picture dgmkPicture = draw("DGMK");
    const Rgba paint = {0x3C, 0x42, 0x44, 255};
    for (const auto& [x, y] : {std::pair{150, 150}, {5, 200}, {290, 20}, {150, 260}}) {
        const Rgba own = dgmkPicture.at(x, y);
        ASSERT_EQ(own.a, 255);
        EXPECT_EQ(panelPicture.at(30 + x, 40 + y), own) << x << "," << y;
    }
    EXPECT_EQ(panelPicture.at(30 + 1, 40 + 1), paint);  // the face's transparent corner
    EXPECT_EQ(panelPicture.at(10, 10), paint);
    // The key, twice its size: its centre in the middle of its box, paint around.
    EXPECT_NE(panelPicture.at(340 + 44, 40 + 43), paint);
    EXPECT_EQ(panelPicture.at(340 + 44, 40 + 90), paint);
    EXPECT_EQ(panelPicture.at(340 + 88 + 2, 40 + 43), paint);
    painter.setLighting(Lighting::Night);
    const Rgba night = Picture(drawPanel(painter, layout)).at(10, 10);
    EXPECT_LT(night.r + night.g + night.b, (paint.r + paint.g + paint.b) / 4);
}

// A painter keeps a background prepared between frames, but draws the one it is
// given: another bitmap, even one made where the last one stood, is drawn anew, by
// day and by night.
TEST_F(Placing, EachFrameShowsTheBackgroundItIsGiven) {
    for (const Lighting lighting : {Lighting::Day, Lighting::Night}) {
        painter.setLighting(lighting);
        std::vector<Rgba> corners;
        for (const uint32_t rgb : {0x808080u, 0x804020u, 0x808080u, 0x204080u}) {
            PanelLayout layout = place("gauge00=" + module + "!DGMK, 0, 0");
            layout.background = std::make_shared<const Bitmap>(
                Bitmap{4, 4, std::vector<uint32_t>(16, rgb), {}});
            const Picture first(drawPanel(painter, layout));
            const Picture again(drawPanel(painter, layout));
            const Rgba corner = first.at(first.width() - 2, first.height() - 2);
            EXPECT_EQ(again.at(again.width() - 2, again.height() - 2), corner);
            corners.push_back(corner);
        }
        EXPECT_EQ(corners[0], corners[2]);
        EXPECT_NE(corners[0], corners[1]);
        EXPECT_NE(corners[1], corners[3]);
        EXPECT_NE(corners[0], corners[3]);
    }
}

TEST(PanelPicture, PicturesReadBackAsWritten) {
    // A gauge over a part-transparent wash: every degree of coverage.
    DrawnPanel f;
    f.setCourse("DMK", 33);
    f.fly(50, 10);
    const Surface gauge = f.painter.drawGauge(f.dmk());
    Surface washed(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 350));
    Context cr(cairo_create(washed.get()));
    Pattern wash(cairo_pattern_create_linear(0, 0, 300, 0));
    cairo_pattern_add_color_stop_rgba(wash.get(), 0, 0.9, 0.5, 0.1, 0.0);
    cairo_pattern_add_color_stop_rgba(wash.get(), 1, 0.1, 0.5, 0.9, 1.0);
    cairo_set_source(cr.get(), wash.get());
    cairo_paint(cr.get());
    cairo_set_source_surface(cr.get(), gauge.get(), 0, 0);
    cairo_paint_with_alpha(cr.get(), 0.6);
    const Picture drawn(std::move(washed));
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("dmk-" + std::to_string(getpid()) + ".png");
    writePng(drawn.surface(), file);
    const Picture read(Surface(cairo_image_surface_create_from_png(file.c_str())));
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
    EXPECT_GT(partial, 100);
}

TEST_F(Placing, UnwritablePictureIsAnErrorNamingIt) {
    const Picture drawn = draw("VykKorrLamp");
    try {
        writePng(drawn.surface(), "/nonexistent/lamp.png");
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("/nonexistent/lamp.png: cannot write the picture", 0), 0u)
            << e.what();
    }
}

}  // namespace

namespace {

// The designer's panel folder: a window of another maker's gauges only, the main
// window over an 8-bit background bitmap, a window of keys on a background colour,
// a virtual cockpit over a 24-bit texture; a byte-order mark and CRLF line ends.
// The test's module is a private copy under a name of its own, which the gauge
// lines are given.
struct DesignerPanel : DrawnPanel, testing::Test {
    PanelFile file = readAs(panel.module().path().stem().string());

    static PanelFile readAs(const std::string& module) {
        const std::filesystem::path cfg = DESIGNER_PANEL_DIR "/panel.cfg";
        std::string text = readTextFile(cfg, "panel file", {1 << 20, ""});
        for (size_t at = 0; (at = text.find("remote_compass!", at)) != std::string::npos;
             at += module.size()) {
            text.replace(at, 14, module);
        }
        return parsePanelFile(text, cfg.string(), cfg.parent_path());
    }

    PanelLayout layout(const std::string& window) { return placeGauges(file, panel, window); }
    Picture picture(const std::string& window) { return Picture(drawPanel(painter, layout(window))); }
};

TEST_F(DesignerPanel, SectionIsChosenByKeyTitleOrIdentElseTheFirstWithOurGauges) {
    const struct {
        const char* window;
        const char* key;
        size_t gauges;
    } cases[] = {
        {"", "Window01", 4},         {"window02", "Window02", 3},   {"Compass Keys", "Window02", 3},
        {"main_panel", "Window01", 4}, {"VCOCKPIT00", "VCockpit00", 2}, {"GPS", "Window00", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const PanelSection& s = chooseSection(file, c.window, panel.module());
        EXPECT_EQ(s.key, c.key);
        EXPECT_EQ(s.gauges.size(), c.gauges);
        EXPECT_EQ(layout(c.window).gauges.size(), c.gauges);
    }
    try {
        chooseSection(file, "Window09", panel.module());
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), file.source + ": no section \"Window09\" (sections: Window00 "
                                         "\"GPS\", Window01 \"Main Panel\", Window02 \"Compass Keys\", "
                                         "VCockpit00)");
    }
    // A sixth field is the gauge's parameters, not passed over; window_size_ratio is.
    EXPECT_EQ(passedOverNote(file), file.source + ": passed over window_size_ratio (line 9): the window is drawn "
                                    "at its own size");
}

TEST_F(DesignerPanel, CoordinateSpaceIsSizeMmElseTheBitmapElseTheGauges) {
    const struct {
        const char* window;
        int width, height;
        const char* from;
        int bitmapWidth;  // 0: no background bitmap
    } cases[] = {
        {"Window00", 200 + kPanelMargin, 150 + kPanelMargin, "the gauges", 0},
        {"Window01", 400, 220, "the background bitmap", 400},  // found as Panel_Main.bmp
        {"Window02", 200, 100, "size_mm", 0},
        {"VCockpit00", 512, 512, "pixel_size", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const PanelLayout l = layout(c.window);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.sizeFrom, c.from);
        EXPECT_EQ(l.background ? l.background->width : 0, c.bitmapWidth);
        const Picture p(drawPanel(painter, l));
        EXPECT_EQ(p.width(), c.width);
        EXPECT_EQ(p.height(), c.height);
    }
}

TEST_F(DesignerPanel, BackgroundLiesUnderTheGaugesWithPureBlackTransparent) {
    const Picture main = picture("Window01");
    EXPECT_EQ(main.at(200, 10).a, 0);                             // the windscreen
    EXPECT_EQ(main.at(395, 200), (Rgba{96, 104, 96, 255}));       // the plate
    EXPECT_EQ(main.at(1, 100), (Rgba{48, 52, 48, 255}));          // its rim
    EXPECT_NE(main.at(10 + 75, 40 + 75), (Rgba{96, 104, 96, 255}));  // the DMK over it
    // The 64-pixel texture stretched over 512: a dark square of the checker.
    const Rgba vc = picture("VCockpit00").at(300, 400);
    EXPECT_NEAR(vc.r, 90, 2);
    EXPECT_EQ(vc.a, 255);
    EXPECT_EQ(picture("Window02").at(195, 95), (Rgba{20, 30, 40, 255}));
    painter.setLighting(Lighting::Night);
    const Rgba plate = picture("Window01").at(395, 200);
    EXPECT_LT(plate.r + plate.g + plate.b, (96 + 104 + 96) / 4);
}

TEST_F(DesignerPanel, OtherMakersGaugesAreLabelledOutlines) {
    const Picture main = picture("Window01");
    // gauge02=other_maker!Airspeed, 330, 40, 60, 60 over the plate.
    auto outline = [](Rgba c) { return c.r > 200 && c.g > 160 && c.b < 120; };
    EXPECT_TRUE(outline(main.at(331, 40)));
    const Rgba inside = main.at(360, 92);
    EXPECT_LT(inside.g, 104 - 20);  // shaded
    int label = 0;
    for (int y = 42; y < 70; ++y) {
        for (int x = 332; x < 388; ++x) label += outline(main.at(x, y));
    }
    EXPECT_GT(label, 30);  // the name and the file written in it
    EXPECT_EQ(main.at(329, 70), (Rgba{96, 104, 96, 255}));  // nothing outside it
}

}  // namespace

namespace {

// The simmer's guide's install lines give each gauge the size a line without one gives it.
TEST_F(Placing, InstallLinesOfTheSimmersGuideGiveTheDefaultSizes) {
    const std::string guide = readTextFile(SIMMER_GUIDE_PATH, "simmer's guide", {1 << 20, ""});
    const size_t intro = guide.find("At their default sizes:");
    ASSERT_NE(intro, std::string::npos);
    const size_t begin = guide.find("```ini\n", intro) + 7;
    std::string lines = guide.substr(begin, guide.find("```", begin) - begin);
    for (size_t at = 0; (at = lines.find("remote_compass!", at)) != std::string::npos; at += module.size()) {
        lines.replace(at, 14, module);
    }
    const PanelLayout given = place(lines);
    ASSERT_EQ(given.gauges.size(), 4u);
    for (const PlacedGauge& g : given.gauges) {
        SCOPED_TRACE(g.name);
        const PlacedGauge byDefault = place("gauge00=" + module + "!" + g.name + ", 0, 0").gauges.at(0);
        EXPECT_EQ(g.width, byDefault.width);
        EXPECT_EQ(g.height, byDefault.height);
    }
}

}  // namespace

namespace {

// The install note's pop-up window, with the simmer's guide's gauge lines in it, holds the
// four gauges whole: nothing reaches past its edges.
TEST_F(Placing, InstallNotesPopUpWindowHoldsTheFourGauges) {
    const std::string note = readTextFile(std::filesystem::path(README_PATH).parent_path() /
                                              "scripts" / "install_note.txt",
                                          "install note", {1 << 20, ""});
    const size_t begin = note.find("  [Window Titles]");
    ASSERT_NE(begin, std::string::npos);
    std::string window = note.substr(begin, note.find("\n\n", note.find("[WindowNN]", begin)) - begin);
    for (size_t at = 0; (at = window.find("NN")) != std::string::npos;) window.replace(at, 2, "07");
    const std::string guide = readTextFile(SIMMER_GUIDE_PATH, "simmer's guide", {1 << 20, ""});
    const size_t lines = guide.find("```ini\n", guide.find("At their default sizes:")) + 7;
    std::string gauges = guide.substr(lines, guide.find("```", lines) - lines);
    for (size_t at = 0; (at = gauges.find("remote_compass!", at)) != std::string::npos; at += module.size()) {
        gauges.replace(at, 14, module);
    }
    const PanelFile file = parsePanelFile(window + "\n" + gauges, "install.txt");
    const PanelLayout layout = placeGauges(file, panel, "Compass");
    EXPECT_EQ(layout.gauges.size(), 4u);
    EXPECT_EQ(layout.sizeFrom, "size_mm");
    EXPECT_EQ(layout.notes, std::vector<std::string>{});
    EXPECT_EQ(passedOverNote(file), "");
}

// The simmer's guide's table of where to click is the module's mouse tables at the
// gauges' default sizes.
TEST_F(Placing, ClickAreasOfTheSimmersGuideAreTheMouseTablesAtTheDefaultSizes) {
    const std::string guide = readTextFile(SIMMER_GUIDE_PATH, "simmer's guide", {1 << 20, ""});
    const size_t table = guide.find("| Gauge | Area | Rectangle | Cursor | Click |");
    ASSERT_NE(table, std::string::npos);
    std::map<std::string, std::vector<std::array<int, 4>>> written;
    std::istringstream rows(guide.substr(table, guide.find("\n\n", table) - table));
    for (std::string row; std::getline(rows, row);) {
        std::array<int, 4> r{};
        char gauge[32];
        if (std::sscanf(row.c_str(), "| `%31[^`]` | %*[^|] | %d, %d, %d, %d |", gauge, &r[0], &r[1],
                        &r[2], &r[3]) == 5) {
            written[gauge].push_back(r);
        }
    }
    for (const char* name : {"DMK", "DGMK", "DGMK_SoglKey", "VykKorrLamp"}) {
        SCOPED_TRACE(name);
        const PlacedGauge placed = place("gauge00=" + module + "!" + name + ", 0, 0").gauges.at(0);
        const Panel::ElementImages* face = panel.images(placed.gauge->elementList[0]);
        const double sx = double(placed.width) / face->image.width;
        const double sy = double(placed.height) / face->image.height;
        std::vector<std::array<int, 4>> areas;
        for (const MouseRect* r = placed.gauge->mouseTable; r->kind != MouseRectKind::EndOfList; ++r) {
            if (r->kind != MouseRectKind::Child) continue;
            areas.push_back({int(std::lround(r->left * sx)), int(std::lround(r->top * sy)),
                             int(std::lround(r->width * sx)), int(std::lround(r->height * sy))});
        }
        EXPECT_EQ(written[name], areas);
    }
}

}  // namespace

namespace {

struct BesideCase {
    const char* name;
    const char* found;  // relative to the panel's folder, or "" when none is
};

class FileBesidePanel : public CommandFixture, public testing::WithParamInterface<BesideCase> {};

}  // namespace

// A panel folder of mixed case, as real ones are: Panel/Bitmaps/Main.BMP and a file
// one level above it, which no name may reach.
TEST_P(FileBesidePanel, IsFoundWithEveryPartInAnyCaseAndNeverAboveThePanelsFolder) {
    std::filesystem::create_directories(dir / "Panel" / "Bitmaps");
    write("Panel/Bitmaps/Main.BMP", "bitmap");
    write("Panel/panel.cfg", "[Window00]");
    write("Outside.bmp", "not the panel's");
    const auto found = findBeside(dir / "Panel", GetParam().name);
    if (std::string(GetParam().found).empty()) {
        EXPECT_FALSE(found) << *found;
    } else {
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, dir / "Panel" / GetParam().found);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileBesidePanel,
    testing::Values(BesideCase{"Bitmaps\\Main.BMP", "Bitmaps/Main.BMP"},
                    BesideCase{"bitmaps\\main.bmp", "Bitmaps/Main.BMP"},
                    BesideCase{"BITMAPS/MAIN.bmp", "Bitmaps/Main.BMP"},
                    BesideCase{".\\bitmaps\\.\\Main.bmp", "Bitmaps/Main.BMP"},
                    BesideCase{"bitmaps\\..\\Bitmaps\\main.bmp", "Bitmaps/Main.BMP"},
                    BesideCase{"PANEL.CFG", "panel.cfg"},
                    BesideCase{"..\\Outside.bmp", ""},
                    BesideCase{"bitmaps\\..\\..\\outside.bmp", ""},
                    BesideCase{"/Outside.bmp", ""},
                    BesideCase{"Bitmaps", ""},
                    BesideCase{"Bitmaps\\Main.BMP\\x", ""},
                    BesideCase{"", ""}));
