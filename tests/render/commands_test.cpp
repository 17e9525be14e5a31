// The render and snapshot commands as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/render/cairo_handles.h"
#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

// Drives the panelhost commands through their command lines and judges them by exit status,
// printed text and the files they leave. Inputs come from the sample flight, the designer's panel
// folder or small files a test writes itself; outputs go under the fixture's `dir`. Pictures are
// mostly checked by the size read back from the PNG, the trace by comparing it with the one replay
// writes. Tests of refused commands also check that the output path was never created.
struct PngSize {
    int width = 0, height = 0;
    bool operator==(const PngSize&) const = default;
};

// A missing or unreadable file gives a cairo surface in an error state, not a null one, so the
// status is asked first. The result is then 0 x 0, which fails a comparison with a real size.
PngSize pngSize(const fs::path& p) {
    Surface s(cairo_image_surface_create_from_png(p.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return {};
    return {cairo_image_surface_get_width(s.get()), cairo_image_surface_get_height(s.get())};
}

struct Commands : CommandFixture {
    CommandResult run(const std::string& args) { return panelhost(args); }

    // Bare names of the folder's direct entries. Directory order is unspecified, so the set's
    // sorting is what makes the result comparable; a missing folder throws.
    std::set<std::string> files(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(Commands, RenderWritesAPictureEveryNUpdatesAndTheReplaysTrace) {
    const fs::path out = dir / "pictures";
    // 1620 updates hold four whole steps of 400, ending at 1600; the last 20 updates give no
    // picture but are still in the trace.
    const CommandResult r = run("render " SAMPLE_FLIGHT_PATH " --out " + out.string() + " --every 400");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "4 pictures and the trace of 1620 updates written to " + out.string() + "\n");
    EXPECT_EQ(files(out), (std::set<std::string>{"panel_000400.png", "panel_000800.png",
                                                 "panel_001200.png", "panel_001600.png",
                                                 "trace.csv"}));
    EXPECT_EQ(pngSize(out / "panel_000800.png"), (PngSize{743, 390}));
    ASSERT_EQ(run("replay " SAMPLE_FLIGHT_PATH " --trace " + (dir / "replayed.csv").string()).status, 0);
    // Both commands run the same flight, so equal traces show that drawing pictures leaves the
    // gauges' values alone.
    EXPECT_EQ(slurp(out / "trace.csv"), slurp(dir / "replayed.csv"));
}

TEST_F(Commands, RenderTakesThePanelFilesLayout) {
    // Only a width is given. The DGMK is square, so 200 wide makes it 200 high, and the panel
    // comes out 20 larger each way: 220 x 220.
    const fs::path panel = write("panel.cfg", "[Window00]\ngauge00=remote_compass!DGMK, 0, 0, 200\n");
    const fs::path flight = write("short.csv", "tick,mag_heading\n1,90\n2,90\n3,90\n");
    const CommandResult r = run("render " + flight.string() + " --out " + dir.string() + " --every 2 --panel " +
                         panel.string() + " --lighting night");
    ASSERT_EQ(r.status, 0) << r.err;
    // The output folder is `dir` itself, which already holds the two input files, so single names
    // are counted instead of comparing the whole folder. Of updates 1 to 3 only 2 is a multiple of
    // 2.
    EXPECT_EQ(files(dir).count("panel_000002.png"), 1u);
    EXPECT_EQ(files(dir).count("panel_000001.png"), 0u);
    EXPECT_EQ(pngSize(dir / "panel_000002.png"), (PngSize{220, 220}));
}

TEST_F(Commands, BadPanelLineStopsTheRenderBeforeAnyOutput) {
    // The first line is good and the second bad, so the message must carry the right line. Its
    // column counts from 1: `gauge01=remote_compass!DGMK, ` is 29 characters, which puts the x at
    // 30.
    const fs::path panel = write("panel.cfg", "gauge00=remote_compass!DMK, 0, 0\ngauge01=remote_compass!DGMK, x, 0\n");
    const fs::path out = dir / "pictures";
    const CommandResult r = run("render " SAMPLE_FLIGHT_PATH " --out " + out.string() + " --panel " +
                         panel.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "panelhost: error: " + panel.string() +
                         ":2:30: x \"x\" is not a whole number of pixels\n");
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Commands, OptionsOutOfRangeAreRefused) {
    const std::string render = "render " SAMPLE_FLIGHT_PATH " --out " + (dir / "o").string();
    for (const std::string& args : {render + " --every 0", render + " --lighting dusk",
                                    "snapshot --out " + (dir / "s.png").string() + " --lighting noon"}) {
        SCOPED_TRACE(args);
        const CommandResult r = run(args);
        EXPECT_NE(r.status, 0);
        // The message has to name the option at fault, picked here from the arguments: --every for
        // the first case, --lighting for the other two.
        EXPECT_NE(r.err.find(args.find("every") != std::string::npos ? "--every" : "--lighting"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "o"));
    EXPECT_FALSE(fs::exists(dir / "s.png"));
}

TEST_F(Commands, SnapshotDrawsThePanelTwiceByDayOrNight) {
    const fs::path day = dir / "day.png", night = dir / "night.png";
    ASSERT_EQ(run("snapshot --out " + day.string()).status, 0);
    ASSERT_EQ(run("snapshot --out " + night.string() + " --lighting night").status, 0);
    // A caption strip of 30 stands above each picture of 390, so the sheet is 840 high.
    EXPECT_EQ(pngSize(day), (PngSize{743, 2 * (30 + 390)}));
    EXPECT_EQ(pngSize(night), pngSize(day));
    // With the sizes equal, differing files show that the night lighting reached the pixels.
    EXPECT_NE(slurp(day), slurp(night));
}

// The designer's panel folder through the commands, as a designer runs them.
TEST_F(Commands, PanelListsEachSectionAndWhoseGaugesItHolds) {
    const std::string cfg = DESIGNER_PANEL_DIR "/panel.cfg";
    const CommandResult r = run("panel " + cfg);
    ASSERT_EQ(r.status, 0) << r.err;
    // Each text is searched for separately, so the order of the sections is not checked. The
    // newlines at the ends pin whole lines, and a gauge's line is tied to the section heading
    // before it.
    for (const char* line :
         {": 4 sections; drawn without --window: Window01\n",
          "\nWindow00 \"GPS\" ident GPS_PANEL: 220 x 170 pixels from the gauges\n"
          "  gauge00 other_maker!GPS_500 at 0, 0, 200 x 150: another file's (other_maker), an outline\n",
          "\nWindow01 \"Main Panel\" ident MAIN_PANEL: 400 x 220 pixels from the background bitmap; "
          "background Panel_Main.bmp\n  gauge00 remote_compass!DMK at 10, 40, 150 x 175: ours, drawn\n",
          "\nWindow02 \"Compass Keys\" ident COMPASS_KEYS: 200 x 100 pixels from size_mm; background "
          "colour 20, 30, 40\n",
          "\nVCockpit00: 512 x 512 pixels from size_mm; background VC_Back.bmp\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
    }
    // Passed-over entries are reported on the error stream while the status stays 0. The exact
    // comparison also rules out further warnings.
    EXPECT_EQ(r.err, cfg + ": passed over a sixth field (line 25), unknown key pixel_size (line 40)\n");
}

TEST_F(Commands, SnapshotAndFlyDrawTheChosenWindow) {
    const std::string cfg = DESIGNER_PANEL_DIR "/panel.cfg";
    const struct {
        const char* window;
        // An empty name leaves the option out and gets Window01, the panel listing's default. The
        // others choose by title, quoted to keep its space in one argument, and by section name in
        // another case; the fly run below chooses by ident.
        PngSize panel;
    } cases[] = {{"", {400, 220}}, {"\"Compass Keys\"", {200, 100}}, {"vcockpit00", {512, 512}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const std::string window = *c.window ? std::string(" --window ") + c.window : "";
        const fs::path png = dir / "snapshot.png";
        const CommandResult r = run("snapshot --out " + png.string() + " --panel " + cfg + window);
        // The three rounds write the same file, so a failed run must end the test here, before an
        // earlier round's picture is measured.
        ASSERT_EQ(r.status, 0) << r.err;
        // Two pictures of the panel, each under its caption, on a sheet at least as wide.
        EXPECT_EQ(pngSize(png).height, 2 * (30 + c.panel.height));
    }
    const fs::path scenario = write("short.toml", "[[legs]]\nkind = \"straight\"\nseconds = 2\n"
                                                 "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n");
    const CommandResult r = run("fly " + scenario.string() + " --out " + (dir / "flown").string() +
                                " --panel " + cfg + " --window COMPASS_KEYS");
    ASSERT_EQ(r.status, 0) << r.err;
    // A frame is the bare panel without captions, so both its sides can be compared exactly.
    EXPECT_EQ(pngSize(dir / "flown" / "frames" / "frame_000000.png"), (PngSize{200, 100}));
}

TEST_F(Commands, AWindowThatIsNotThereStopsTheCommandBeforeAnyOutput) {
    const std::string cfg = DESIGNER_PANEL_DIR "/panel.cfg";
    const fs::path out = dir / "pictures";
    // The first run names a section the panel file lacks; the second names a window with no panel
    // file to look in.
    for (const std::string& args :
         {"render " SAMPLE_FLIGHT_PATH " --out " + out.string() + " --panel " + cfg + " --window Window07",
          "render " SAMPLE_FLIGHT_PATH " --out " + out.string() + " --window Window01"}) {
        const CommandResult r = run(args);
        EXPECT_EQ(r.status, 1);
        // `Window0` begins both names, so one search serves both messages.
        EXPECT_NE(r.err.find("Window0"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
