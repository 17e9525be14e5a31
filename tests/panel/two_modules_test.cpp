// One panel serving two modules: the compass and the tests' tick counter, through
// their exported tables, and the drawing commands over a panel file naming both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/flight/replay.h"
#include "host/panel/module_call.h"
#include "host/render/cairo_handles.h"
#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

// Both modules copied afresh under their own file names into a folder of the test's
// own, so each test starts from modules as at load.
struct TwoModules : testing::Test {
    // The process id keeps test processes running at the same time out of each other's folders;
    // SetUp adds a serial number for the tests within one process.
    fs::path folder = fs::temp_directory_path() / ("two-modules-" + std::to_string(getpid()));
    std::unique_ptr<GaugeModule> compass;
    std::unique_ptr<GaugeModule> counter;
    // Built from raw pointers to the two modules and declared after them, so it is destroyed first
    // even without TearDown.
    std::unique_ptr<Panel> panel;

    void SetUp() override {
        // Static, so the count runs on across the tests of this process: the first folder ends in
        // "-1", the next in "-2".
        static int serial = 0;
        folder += "-" + std::to_string(++serial);
        fs::create_directories(folder);
        // The copies must keep their file names, because lookups and messages name a module by its
        // file, as in "tick_counter!DMK".
        for (const fs::path& source : {fs::path(GAUGE_MODULE_PATH), fs::path(TICK_COUNTER_PATH)}) {
            fs::copy_file(source, folder / source.filename());
        }
        compass = std::make_unique<GaugeModule>(folder / fs::path(GAUGE_MODULE_PATH).filename());
        counter = std::make_unique<GaugeModule>(folder / fs::path(TICK_COUNTER_PATH).filename());
        // The order matters to the tests: messages that list modules or gauges are expected to put
        // the compass before the counter.
        panel = std::make_unique<Panel>(std::vector<GaugeModule*>{compass.get(), counter.get()});
    }
    void TearDown() override {
        // The panel goes while both modules are still loaded, since its end clears the services
        // pointer in their import tables.
        panel.reset();
        fs::remove_all(folder);  // the loaded images stay mapped until the modules go
    }

    // Reads the panel's value for the nth icon, counted from 0, in the tree under the gauge's
    // first element. The count advances on icons alone, because && skips seen++ for other kinds:
    // with nth = 1 the first icon compares 0, the second compares 1 and is taken. A missing icon
    // records a failure and yields -1, which lets the test run on.
    double iconValue(const GaugeHeader* gauge, int nth) const {
        int seen = 0;
        for (ElementHeader* e : treeElements(gauge->elementList[0])) {
            if (e->kind == ElementKind::Icon && seen++ == nth) return panel->elementValue(e);
        }
        ADD_FAILURE() << gauge->name << " has no icon " << nth;
        return -1;
    }
    double updatesSeen() const { return iconValue(counter->findGauge("Counter"), 0); }
    double connected() const { return iconValue(counter->findGauge("Counter"), 1); }
    // Asks the counter module for its DMK directly, since a plain "DMK" looked up through the
    // panel would be ambiguous.
    double namesakeClicked() const { return iconValue(counter->findGauge("DMK"), 0); }

    // Parses the rows and drives the fixture's panel with them, ignoring the per-row callback. The
    // name "flight.csv" is no file on disk; it is what error messages give as the source. The
    // panel is not rebuilt between calls, so a second flight goes on from the state the first one
    // left.
    void fly(const std::string& csv) {
        driveFlight(parseFlight(csv, "flight.csv"), *panel, [](const FlightRow&, const Panel&) {});
    }
};

TEST_F(TwoModules, OnePanelWritesItsServicesIntoBothAndUpdatesEveryGaugeOfBoth) {
    EXPECT_EQ(compass->importTable()[0].table, &Panel::kServices);
    EXPECT_EQ(counter->importTable()[0].table, &Panel::kServices);
    // Four gauges from the compass and two from the counter.
    ASSERT_EQ(panel->gauges().size(), 6u);
    // A heading other than zero, so that the needle's value below can be told from one that was
    // never set.
    panel->setVariable(kTokenMagHeading, 90);
    for (int i = 0; i < 3; ++i) panel->update();
    EXPECT_EQ(updatesSeen(), 3);
    const ElementHeader* needle = findElement(compass->findGauge("DMK"), ElementKind::Needle);
    EXPECT_NE(panel->elementValue(needle), 0);
    // Dropped early to see what its end leaves in the modules; TearDown's own reset then finds
    // nothing to do.
    panel.reset();
    EXPECT_EQ(compass->importTable()[0].table, nullptr);
    EXPECT_EQ(counter->importTable()[0].table, nullptr);
}

TEST_F(TwoModules, GaugesAreNamedPlainlyOrAsFileAndGaugeWhereTheirNamesAreShared) {
    // Each case expects either a gauge and an empty problem, or no gauge and the full message.
    const struct {
        const char* name;
        const GaugeHeader* found;
        const char* problem;
    } cases[] = {
        {"Counter", counter->findGauge("Counter"), ""},
        {"DGMK", compass->findGauge("DGMK"), ""},
        {"remote_compass!DMK", compass->findGauge("DMK"), ""},
        {"tick_counter!DMK", counter->findGauge("DMK"), ""},
        {"Tick_Counter.so!DMK", counter->findGauge("DMK"), ""},
        {"DMK", nullptr,
         "gauge \"DMK\" is in more than one module (remote_compass!DMK, tick_counter!DMK): name "
         "it as FILE!GAUGE"},
        {"tick_counter!DGMK", nullptr, "unknown gauge \"tick_counter!DGMK\" (tick_counter has: "
                                       "Counter DMK)"},
        {"other!DMK", nullptr,
         "unknown gauge \"other!DMK\" (no module of that file; the panel's: remote_compass, "
         "tick_counter)"},
        {"Dial", nullptr,
         "unknown gauge \"Dial\" (the modules have: remote_compass!DMK remote_compass!DGMK "
         "remote_compass!DGMK_SoglKey remote_compass!VykKorrLamp tick_counter!Counter "
         "tick_counter!DMK)"},
    };
    for (const auto& c : cases) {
        const Panel::GaugeLookup found = panel->lookUpGauge(c.name);
        EXPECT_EQ(found.gauge, c.found) << c.name;
        EXPECT_EQ(found.problem, c.problem) << c.name;
    }
}

TEST_F(TwoModules, AFlightsClickGoesToTheGaugeItsFileAndNameGive) {
    // The event reads click:GAUGE:x:y, the point being in the gauge's own pixels.
    fly("tick,events\n1,click:tick_counter!DMK:10:10\n");
    EXPECT_EQ(namesakeClicked(), 1);
    try {
        fly("tick,events\n1,\n2,attach click:DMK:10:10\n");
        FAIL() << "an ambiguous gauge was taken";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "flight.csv:3:2: gauge \"DMK\" is in more than one module "
                               "(remote_compass!DMK, tick_counter!DMK): name it as FILE!GAUGE");
    }
}

TEST_F(TwoModules, AttachConnectsEveryGaugeOfTheWindowAndNoOther) {
    // The window holds one compass gauge, so the attach must leave the counter's lamp at 0; the
    // second window includes Counter, and the same event then sets it to 1.
    panel->showWindow({compass->findGauge("DGMK")});
    fly("tick,events\n1,attach\n");
    EXPECT_EQ(connected(), 0);
    panel->showWindow({compass->findGauge("DMK"), counter->findGauge("Counter")});
    fly("tick,events\n2,attach\n");
    EXPECT_EQ(connected(), 1);
}

// The gauge's element-list routine, called while the panel serves (as a host may call
// it), hands the service a resource handle that is not the panel's: the service cannot
// throw through the module, so the panel's next call says so. Called when no panel
// serves, it does nothing.
TEST_F(TwoModules, AnInstallErrorAfterThePanelIsBuiltReachesTheCaller) {
    GaugeHeader* dgmk = compass->findGauge("DGMK");
    {
        // While this object lives the panel counts as serving the gauge. The inner block ends that
        // before update() is called, so the error must outlast the call that caused it.
        const ModuleCall call(*panel, compass.get(), panel->servedGauge(dgmk), "a test gauge", "a test", 0);
        dgmk->install(reinterpret_cast<void*>(uintptr_t{7}));
    }
    try {
        panel->update();
        FAIL() << "the install error was kept to the panel";
    } catch (const ModuleError& e) {
        EXPECT_EQ(std::string(e.what()),
                  compass->path().string() + ": gauge DGMK: unknown resource handle 7");
    }
    // Throwing the kept error also clears it, otherwise each later call would fail for the same
    // old install.
    EXPECT_NO_THROW(panel->update()) << "said once";
    GaugeHeader* dmk = compass->findGauge("DMK");
    // No ModuleCall is alive here, so the bad handle leaves no error behind for attach to throw.
    dmk->install(reinterpret_cast<void*>(uintptr_t{9}));
    EXPECT_NO_THROW(panel->attach(counter->findGauge("Counter"))) << "no panel served that call";
    {
        const ModuleCall call(*panel, compass.get(), panel->servedGauge(dmk), "a test gauge", "a test", 0);
        dmk->install(reinterpret_cast<void*>(uintptr_t{9}));
    }
    // The kept error comes out of whichever panel call is next, here an attach to a gauge of the
    // other module.
    EXPECT_THROW(panel->attach(counter->findGauge("Counter")), ModuleError);
}

// A PNG's pixels, as 0xRRGGBB.
class Png {
public:
    // Cairo reports an unreadable file through the surface's status, not a null pointer. The check
    // does not stop the test, so reading a pixel has to look at the status again.
    explicit Png(const fs::path& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {
        EXPECT_EQ(cairo_surface_status(surface_.get()), CAIRO_STATUS_SUCCESS) << path;
    }
    // Gives 0, which is black, when the image could not be read. The caller keeps x and y inside
    // the image; they are not checked here.
    uint32_t operator()(int x, int y) const {
        if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) return 0;
        const unsigned char* data = cairo_image_surface_get_data(surface_.get());
        const int stride = cairo_image_surface_get_stride(surface_.get());
        // The stride is in bytes, so the row is found on the byte pointer before the cast to
        // 32-bit pixels. The mask drops the top byte, leaving 0xRRGGBB.
        return reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x] & 0xFFFFFF;
    }

private:
    Surface surface_;
};

// Decodes the whole file for a single pixel; where many are compared, keep one Png, as the
// snapshot test does.
uint32_t pixel(const fs::path& png, int x, int y) { return Png(png)(x, y); }

// The counter's first lamp is red before any update, green after update 1 and yellow after update
// 19. The other lamps turn white once connected or clicked, and the connected lamp is dark before
// that.
constexpr uint32_t kRed = 0xDC1E1E, kGreen = 0x1EC83C, kYellow = 0xE6D228, kDark = 0x3C3C3C,
                   kWhite = 0xFAFAFA;

struct TwoModuleCommands : CommandFixture {
    // The compass's dials and the counter's two gauges at their bitmaps' sizes: the
    // counter's updates at (636, 16), its connected lamp at (668, 16), the namesake's
    // lamp at (636, 56).
    fs::path panelFile() {
        // The last two numbers of a row are the size and may be left out. The lamp points follow
        // from the positions: 620 + 16 = 636 and 620 + 48 = 668 across, 40 + 16 = 56 down for the
        // namesake.
        return write("panel.cfg",
                     "[Window00]\n"
                     "gauge00=remote_compass!DMK,     0, 0\n"
                     "gauge01=remote_compass!DGMK,  310, 0\n"
                     "gauge02=tick_counter!Counter, 620, 0, 64, 32\n"
                     "gauge03=tick_counter!DMK,     620, 40, 64, 32\n");
    }
    // Starts with a space so that it can be appended straight to a command line.
    std::string gauges() { return " --gauges " TEST_GAUGES_DIR; }
};

TEST_F(TwoModuleCommands, SnapshotDrawsTheGaugesOfBothModulesAndFliesThem) {
    const fs::path png = dir / "snap.png", pair = dir / "pair.png";
    const CommandResult r =
        panelhost("snapshot --panel " + panelFile().string() + gauges() + " --out " + png.string());
    ASSERT_EQ(r.status, 0) << r.err;
    // The comparison picture also holds the panel as loaded, which the single snapshot cannot
    // show.
    ASSERT_EQ(panelhost("snapshot --compare --panel " + panelFile().string() + gauges() + " --out " +
                        pair.string())
                  .status,
              0);
    // The panel after the flight; at load, under a 30-pixel caption, in the comparison.
    const Png after(png), atLoad(pair);
    EXPECT_EQ(atLoad(668, 30 + 16), kDark) << "not yet connected";
    EXPECT_EQ(after(668, 16), kWhite) << "connected by the flight's attach";
    EXPECT_EQ(atLoad(636, 30 + 16), kRed) << "no update seen";
    // The DMK's card turned by the course set: the dial at load and after differ.
    int differing = 0;
    // Samples every fifth pixel each way, 60 x 60 = 3600 points, and adds 1 for each that differs.
    // The load picture is read 30 rows lower because of its caption.
    for (int y = 0; y < 300; y += 5) {
        for (int x = 0; x < 300; x += 5) differing += atLoad(x, 30 + y) != after(x, y);
    }
    EXPECT_GT(differing, 100);
    // Without the gauges folder the counter's file is no module: an outline.
    const fs::path bare = dir / "bare.png";
    // The folder passed here exists but holds no counter module, so the command still succeeds,
    // unlike the absent folder below.
    ASSERT_EQ(panelhost("snapshot --panel " + panelFile().string() + " --gauges " + dir.string() +
                        " --out " + bare.string())
                  .status,
              0);
    EXPECT_NE(pixel(bare, 668, 16), kWhite);
    // A gauges folder that is not there is a mistake, not a panel of outlines.
    const fs::path none = dir / "none.png";
    const CommandResult missing = panelhost("snapshot --panel " + panelFile().string() +
                                            " --gauges " + (dir / "Gauges").string() + " --out " +
                                            none.string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "panelhost: error: " + (dir / "Gauges").string() +
                               ": no such gauges folder\n");
    EXPECT_FALSE(fs::exists(none));
}

TEST_F(TwoModuleCommands, FlyRunsTheGaugesOfBothModulesAndClicksEitherByFileAndName) {
    // All three actions fall at time 0, so they end up in one row of inputs.csv, in the order
    // written here.
    const fs::path scenario = write("two.toml",
                                    "name = \"two modules\"\n"
                                    "[start]\nlatitude = 50\nheading = 90\nspeed = 400\n"
                                    "[[legs]]\nkind = \"straight\"\nseconds = 2\n"
                                    "[[actions]]\nat = 0\ndo = \"attach\"\n"
                                    "[[actions]]\nat = 0\ndo = \"readout\"\n"
                                    "gauge = \"tick_counter!DMK\"\n"
                                    "[[actions]]\nat = 0\ndo = \"click\"\n"
                                    "gauge = \"remote_compass!DMK\"\nknob = \"up\"\n");
    const fs::path out = dir / "flown";
    const CommandResult r = panelhost("fly " + scenario.string() + " --out " + out.string() +
                                      " --panel " + panelFile().string() + gauges() + " --frames");
    ASSERT_EQ(r.status, 0) << r.err;
    // Frames after updates 1, 19 and 37: the counter saw each.
    EXPECT_EQ(pixel(out / "frames/frame_000000.png", 636, 16), kGreen);
    // Frame files are numbered from 0, so frame 18 is the one drawn after update 19.
    EXPECT_EQ(pixel(out / "frames/frame_000018.png", 636, 16), kYellow);
    EXPECT_EQ(pixel(out / "frames/frame_000018.png", 668, 16), kWhite);
    EXPECT_EQ(pixel(out / "frames/frame_000018.png", 636, 56), kWhite);
    const std::string inputs = slurp(out / "inputs.csv");
    // The readout action became a click at 32:16, the middle of the 64 x 32 gauge. The text stops
    // before the compass click's point, which depends on where that gauge has its "up" knob.
    EXPECT_NE(inputs.find("attach click:tick_counter!DMK:32:16 click:remote_compass!DMK:"),
              std::string::npos);
    // The leading newline ties the match to the start of a row, so tick 11 cannot pass for tick 1.
    EXPECT_NE(slurp(out / "trace.csv").find("\n1,1,"), std::string::npos) << "the DMK's course set";

    // A plain name the two modules share names no one gauge.
    const fs::path plain = write("plain.toml", slurp(scenario).replace(
                                                   slurp(scenario).find("\"tick_counter!DMK\""),
                                                   18, "\"DMK\""));
    const CommandResult ambiguous = panelhost("fly " + plain.string() + " --out " +
                                              (dir / "no").string() + " --panel " +
                                              panelFile().string() + gauges());
    EXPECT_EQ(ambiguous.status, 1);
    EXPECT_EQ(ambiguous.err, "panelhost: error: " + plain.string() +
                                 ":12: gauge \"DMK\" is in more than one module "
                                 "(remote_compass!DMK, tick_counter!DMK): name it as FILE!GAUGE\n");
    // The name is refused before the output folder is made.
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// Any gauge's areas: by its name and the area's number, or by a point of the window,
// taken by the gauge drawn there in its own pixels.
TEST_F(TwoModuleCommands, ScenariosPressAnyGaugesAreasByNameAndNumberOrByAPointOfTheWindow) {
    const std::string start = "name = \"areas\"\n[start]\nlatitude = 50\nheading = 90\nspeed = 400\n"
                              "[[legs]]\nkind = \"straight\"\nseconds = 1\n";
    const struct {
        const char* what;
        std::string click;
        std::string event;
    } cases[] = {
        {"area 1 of the namesake", "gauge = \"tick_counter!DMK\"\narea = 1\n", "click:tick_counter!DMK:32:16"},
        {"a point on the namesake", "x = 650\ny = 55\n", "click:tick_counter!DMK:30:15"},
        {"a point on the compass's DMK", "x = 150\ny = 20\n", "click:remote_compass!DMK:150:20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path scenario =
            write("areas.toml", start + "[[actions]]\nat = 0\ndo = \"click\"\n" + c.click);
        // Each case flies into the same folder, so fly has to accept one that an earlier run has
        // filled.
        const fs::path out = dir / "areas";
        const CommandResult r = panelhost("fly " + scenario.string() + " --out " + out.string() +
                                          " --panel " + panelFile().string() + gauges());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(slurp(out / "inputs.csv").find(c.event), std::string::npos) << slurp(out / "inputs.csv");
    }
    // To the right of the counter's gauges, which end at 620 + 64 = 684.
    const fs::path nowhere =
        write("nowhere.toml", start + "[[actions]]\nat = 0\ndo = \"click\"\nx = 900\ny = 300\n");
    const CommandResult r = panelhost("fly " + nowhere.string() + " --out " + (dir / "no").string() +
                                      " --panel " + panelFile().string() + gauges());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "panelhost: error: " + nowhere.string() +
                         ":9: no gauge of a served module at 900, 300 of the window\n");
    // The plain name is enough here, since one module alone has a Counter; it is the area that is
    // refused.
    const fs::path noArea =
        write("no_area.toml", start + "[[actions]]\nat = 0\ndo = \"click\"\ngauge = \"Counter\"\narea = 1\n");
    const CommandResult none = panelhost("fly " + noArea.string() + " --out " + (dir / "no").string() +
                                         " --panel " + panelFile().string() + gauges());
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("the module's Counter has no area 1 taking clicks"), std::string::npos) << none.err;
}

TEST_F(TwoModuleCommands, PanelListsTheOtherModulesGaugesAsDrawnFromTheGaugesFolder) {
    const CommandResult r = panelhost("panel " + panelFile().string() + gauges());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("gauge02 tick_counter!Counter at 620, 0, 64 x 32: from " TEST_GAUGES_DIR
                         "/tick_counter.so, drawn\n"),
              std::string::npos)
        << r.out;
    // The panel file gives no size for this gauge, so the 300 x 350 listed does not come from its
    // row.
    EXPECT_NE(r.out.find("gauge00 remote_compass!DMK at 0, 0, 300 x 350: ours, drawn\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
