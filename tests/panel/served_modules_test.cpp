// What the platform accepts is served beside the compass: gauges without callbacks
// or mouse tables, bitmaps in every form a Windows bitmap takes; and a module a
// panel names that is missing, no gauge module or refused costs only its own gauges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/compass/default_layout.h"
#include "host/flight/replay.h"
#include "host/shown/shown_panel.h"
#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

// Two modules side by side: the compass, and one whose gauge Plain has a null callback and whose
// gauge Quiet has a null mouse table. After one update the test clicks both gauges, reads an
// element of each kind and looks up a bitmap, so each null is met where the panel would otherwise
// follow it.
TEST(ServedModules, GaugesWithoutCallbacksOrMouseTablesAreServedAsHavingNone) {
    GaugeModule compass(GAUGE_MODULE_PATH);
    GaugeModule quiet(WITHOUT_CALLBACKS_PATH);
    // The panel is handed pointers, so the modules are declared first: locals are destroyed in
    // reverse order, and the panel goes before either module does.
    Panel panel({&compass, &quiet});
    // Set before the update and chosen to differ from 0, so the needle's reading below can be told
    // from that of an element with no value.
    panel.setVariable(kTokenMagHeading, 123);
    panel.attachWindow();
    panel.update();
    GaugeHeader* plain = quiet.findGauge("Plain");
    GaugeHeader* gauge = quiet.findGauge("Quiet");
    // Fatal checks, since both pointers are dereferenced from here on.
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(plain->callback, nullptr);
    EXPECT_EQ(gauge->mouseTable, nullptr);
    EXPECT_FALSE(panel.click(plain, 1, 1));
    EXPECT_FALSE(panel.click(gauge, 1, 1));
    // A needle without a callback shows its variable as read; the rest read 0.
    EXPECT_EQ(panel.elementValue(findElement(gauge, ElementKind::Needle)), 123.0);
    // The kinds that have no variable to fall back on without a callback: the 123 set above must
    // not reach them.
    for (const ElementKind kind : {ElementKind::String, ElementKind::Icon, ElementKind::Sprite}) {
        EXPECT_EQ(panel.elementValue(findElement(gauge, kind)), 0.0);
    }
    EXPECT_NE(panel.images(plain->elementList[0]), nullptr) << "its bitmap installed";
}

// One gauge holds the same picture once per bitmap form. The first form's size and a few pixels
// are checked by hand, then every form is compared with it pixel for pixel. A fault in one form
// fails the comparison; one common to all of them has to get past the checks by hand.
TEST(ServedModules, BitmapResourcesInEveryFormGiveOnePicture) {
    GaugeModule depths(BITMAP_DEPTHS_PATH);
    Panel panel(depths);
    // The forms hang in one element tree, flattened here into a list. The count of 11 is asserted
    // so that a form dropped from the tree cannot go unnoticed in the loop.
    const std::vector<ElementHeader*> forms = treeElements(depths.findGauge("Depths")->elementList[0]);
    ASSERT_EQ(forms.size(), 11u);
    const Panel::ElementImages* first = panel.images(forms[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->image.width, 8);
    // Pixels read as 0xRRGGBB. Windows bitmaps store blue first, so a reader that kept the file's
    // byte order would give 0x0000FF here.
    EXPECT_EQ(first->image.at(0, 0), 0xFF0000u) << "red frame";
    EXPECT_EQ(first->image.at(1, 1), 0u) << "black inside";
    // This pixel stands off the centre to catch a mirrored picture: in a width of 8, column 3
    // flipped left to right would be column 4. Its row counts from the top, while Windows bitmaps
    // usually store the bottom row first.
    EXPECT_EQ(first->image.at(3, 1), 0xFF0000u) << "the red pixel, second row from the top";
    for (const ElementHeader* e : forms) {
        SCOPED_TRACE(e->bitmapId);
        ASSERT_NE(panel.images(e), nullptr);
        // Whole pixel arrays are compared, so one differing pixel anywhere fails; the trace above
        // names the bitmap it belongs to.
        EXPECT_EQ(panel.images(e)->image.pixels, first->image.pixels);
    }
}

// A gauges folder holding a module the host serves, a file that is no gauge module,
// a module refused for its records and one refused as the panel installs it; the
// panel names those and one more that is not there at all.
struct UnservedModules : CommandFixture {
    // Worked out as the fixture is constructed, so `dir` must have its value by then; the folder
    // itself is made in SetUp.
    fs::path gauges = dir / "Gauges";

    void SetUp() override {
        CommandFixture::SetUp();
        // The folder has to exist before the copies below: copy_file does not create missing
        // parents.
        fs::create_directories(gauges);
        fs::copy_file(TICK_COUNTER_PATH, gauges / "tick_counter.so");
        for (const char* crafted : {"child_list_loop", "missing_bitmap"}) {
            fs::copy_file(fs::path(CRAFTED_MODULES_DIR) / (std::string(crafted) + ".so"),
                          gauges / (std::string(crafted) + ".so"));
        }
        // The name is that of a module but the content is not, so the file is found and then fails
        // to load. That is a different case from `nowhere`, which has no file at all.
        write("Gauges/not_a_module.so", "text, not a gauge module");
    }
    fs::path panelFile() {
        return write("panel.cfg",
                     "[Window00]\n"
                     "gauge00=remote_compass!DMK,        0, 0\n"
                     "gauge01=tick_counter!Counter,    320, 0, 64, 32\n"
                     "gauge02=not_a_module!Gauge,      320, 40\n"
                     "gauge03=child_list_loop!Loop,    400, 40\n"
                     "gauge04=missing_bitmap!Counted,  480, 40\n"
                     "gauge05=nowhere!Else,            560, 40\n"
                     "gauge06=missing_bitmap!Counted,  560, 120\n");
    }
};

TEST_F(UnservedModules, CostOnlyTheirOwnGaugesWhichAreOutlinesSayingWhy) {
    GaugeModule compass(GAUGE_MODULE_PATH);
    std::ostringstream notes;
    // The constructor loads the modules and writes the notes, which are read below before any
    // update has run. `notes` is declared first so that it outlives the panel writing to it.
    ShownPanel shown(compass, {panelFile(), "", gauges}, defaultLayout, notes);
    // A reference and not a copy: the same entries are read again after dropModule, to see the
    // counter's gauge gone.
    const std::vector<PlacedGauge>& placed = shown.layout().gauges;
    // Gauges that are not served keep their place in the list, so an index here is the number in
    // the panel file's gaugeNN.
    ASSERT_EQ(placed.size(), 7u);
    EXPECT_NE(placed[0].gauge, nullptr);
    EXPECT_NE(placed[1].gauge, nullptr) << "the tick counter served";
    const std::string folder = gauges.string();
    const struct {
        // Index into `placed`: 4 and 6 are the two places of missing_bitmap, and both must carry
        // the reason.
        size_t at;
        std::string why;
    } outlines[] = {
        {2, folder + "/not_a_module.so: not a gauge module"},
        {3, folder + "/child_list_loop.so: gauge 0 (Loop): element list entry 0, child 0, child 0 "
                     "leads back to element list entry 0: its child lists loop"},
        {4, folder + "/missing_bitmap.so: gauge Counted: bitmap 0x0001: not among the module's resources"},
        {5, "not in the gauges folder " + folder},
        {6, folder + "/missing_bitmap.so: gauge Counted: bitmap 0x0001: not among the module's resources"},
    };
    for (const auto& o : outlines) {
        SCOPED_TRACE(placed[o.at].name);
        EXPECT_EQ(placed[o.at].gauge, nullptr);
        // Only the start is compared, as the reason may go on after it. A reason shorter than
        // `why` compares unequal, since substr from 0 merely stops at the end.
        EXPECT_EQ(placed[o.at].unserved.substr(0, o.why.size()), o.why);
    }
    // One note for two gauges: it bears the line of the first, 6 and not 8, and joins the names in
    // the plural. The note for `nowhere` has the singular.
    EXPECT_NE(notes.str().find("panel.cfg:6: missing_bitmap is not served (" + folder +
                               "/missing_bitmap.so: gauge Counted: bitmap 0x0001: not among the "
                               "module's resources): Counted and Counted are drawn as outlines\n"),
              std::string::npos)
        << notes.str();
    EXPECT_NE(notes.str().find("panel.cfg:7: nowhere is not served (not in the gauges folder " + folder +
                               "): Else is drawn as an outline\n"),
              std::string::npos)
        << notes.str();
    // The rest flies: the counter sees the updates, the compass turns.
    shown.panel().attachWindow();
    for (int i = 0; i < 3; ++i) shown.panel().update();
    EXPECT_EQ(shown.panel().modules().size(), 2u) << "the compass and the counter alone";
    // A module found unsafe later leaves by the same way: an outline from then on.
    GaugeModule* counter = shown.panel().modules()[1];
    EXPECT_EQ(shown.dropModule(*counter, "its records rewritten"),
              (dir / "panel.cfg").string() + ":3: tick_counter is not served (its records rewritten): Counter is drawn as an outline");
    EXPECT_EQ(placed[1].gauge, nullptr);
    EXPECT_EQ(placed[1].unserved, "its records rewritten");
    // The overload taking a name: with no gauge to turn into an outline there is nothing to say,
    // so the note is empty.
    EXPECT_EQ(shown.dropModule("remote_compass_not_placed", "why"), "") << "no gauge of it placed";
}

// A module whose gauges stand only in windows beside the one drawn costs them alone
// too, and its note names those windows; so does a refusal while the panel runs.
TEST_F(UnservedModules, InWindowsBesideTheOneDrawnTheNotesNameTheWindow) {
    // Copied for this test alone: unlike the others it loads and is served, and is refused only
    // once it has changed its records while running.
    fs::copy_file(REWRITER_PATH, gauges / "rewriter.so");
    const fs::path file = write("two.cfg",
                                "[Window00]\n"
                                "gauge00=remote_compass!DMK,        0, 0\n"
                                "gauge01=missing_bitmap!Counted,  320, 0\n"
                                "[Window01]\n"
                                "ident=20\n"
                                "visible=1\n"
                                "gauge00=tick_counter!Counter,      0, 0, 64, 32\n"
                                "gauge01=not_a_module!Gauge,       80, 0\n"
                                "gauge02=child_list_loop!Loop,    160, 0\n"
                                "gauge03=missing_bitmap!Counted,  240, 0\n"
                                "gauge04=nowhere!Else,            320, 0\n"
                                "gauge05=nowhere!More,            400, 0\n"
                                "gauge06=rewriter!Rewriter,       480, 0\n"
                                "[Window02]\n"
                                "ident=Named\n"
                                "gauge00=nowhere!Third,             0, 0\n");
    GaugeModule compass(GAUGE_MODULE_PATH);
    std::ostringstream notes;
    ShownPanel shown(compass, {file, "Window00", gauges}, defaultLayout, notes);
    const std::string folder = gauges.string();
    // Each note whole, on a line of its own: where, which module, why, and what it costs.
    const struct {
        std::string head;
        std::string why;  // its start
        std::string costs;
    } said[] = {
        {":8: not_a_module", folder + "/not_a_module.so: not a gauge module", "Gauge in [Window01] (ident=20) is left out"},
        {":9: child_list_loop", folder + "/child_list_loop.so: gauge 0 (Loop): element list entry 0, child 0, child 0 "
                                "leads back to element list entry 0: its child lists loop",
         "Loop in [Window01] (ident=20) is left out"},
        {":3: missing_bitmap", folder + "/missing_bitmap.so: gauge Counted: bitmap 0x0001: not among the module's resources",
         "Counted is drawn as an outline; Counted in [Window01] (ident=20) is left out"},
        {":11: nowhere", "not in the gauges folder " + folder,
         "Else and More in [Window01] (ident=20) are left out; Third in [Window02] (ident=Named) is left out"},
    };
    const std::vector<std::string>& page = shown.unservedNotes();
    // With four notes in all and each of the four found below, no module can have been noted
    // twice, once per window for example.
    ASSERT_EQ(page.size(), std::size(said)) << notes.str();
    for (const auto& s : said) {
        SCOPED_TRACE(s.head);
        // A note is matched by both ends: where, which module and the start of the reason, then
        // the closing bracket and the cost. Whatever more the reason says in between is left open.
        const auto note = std::find_if(page.begin(), page.end(), [&](const std::string& n) {
            return n.starts_with(file.string() + s.head + " is not served (" + s.why) && n.ends_with("): " + s.costs);
        });
        ASSERT_NE(note, page.end()) << notes.str();
        EXPECT_NE(notes.str().find(*note + "\n"), std::string::npos) << "said on the run's notes too";
    }
    // The rest of the open window runs; the rewriter, refused at its tenth update,
    // is named with the window it stands in.
    shown.panel().attachWindow();
    // Kept across the refusal: its path is read after the updates, so the module object must still
    // exist once its gauges are no longer called.
    GaugeModule* rewriter = shown.panel().findModule("rewriter");
    ASSERT_NE(rewriter, nullptr);
    // The refusal during an update is looked for on stderr, not in `notes`, so the capture has to
    // begin before the updates.
    testing::internal::CaptureStderr();
    // Two updates more than the ten it takes to be refused, so the panel also runs on with the
    // module out of use.
    for (int i = 0; i < 12; ++i) shown.panel().update();
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::HasSubstr(rewriter->path().string() + ": " +
                  "gauge 0 (Rewriter): element list entry 0, child 0, child 0 leads back to element list entry "
                  "0, child 0: its child lists loop, after the gauge rewrote its records; refused at update 10: "
                  "its gauges, in the window of ident 20, are not called again and are drawn as outlines\n"));
}

// The same panel file through the command line: each command has to end with status 0, its own
// output made and the reasons on stderr.
TEST_F(UnservedModules, ReplaySnapshotAndPanelRunWithTheRestAndSayWhy) {
    const fs::path flight = write("f.csv", "tick,heading\n1,90\n2,91\n");
    const std::string panel = " --panel " + panelFile().string() + " --gauges " + gauges.string();
    const CommandResult replay = panelhost("replay " + flight.string() + panel);
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(replay.err.find("child_list_loop is not served ("), std::string::npos) << replay.err;
    EXPECT_NE(replay.err.find("not_a_module is not served ("), std::string::npos) << replay.err;
    const fs::path png = dir / "snap.png";
    const CommandResult snapshot = panelhost("snapshot" + panel + " --out " + png.string());
    EXPECT_EQ(snapshot.status, 0) << snapshot.err;
    EXPECT_TRUE(fs::exists(png));
    EXPECT_NE(snapshot.err.find("missing_bitmap is not served ("), std::string::npos) << snapshot.err;
    const CommandResult listed = panelhost("panel " + panelFile().string() + " --gauges " + gauges.string());
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("gauge01 tick_counter!Counter at 320, 0, 64 x 32: from "), std::string::npos)
        << listed.out;
    // This command words its note in its own way: the file without a line number, and "its gauges"
    // in place of their names.
    EXPECT_NE(listed.err.find("panel.cfg: missing_bitmap is not served (" + gauges.string() +
                              "/missing_bitmap.so: gauge Counted: bitmap 0x0001: not among the "
                              "module's resources): its gauges are outlines\n"),
              std::string::npos)
        << listed.err;
    // The live page says it beside its own notes: its panel serves no other module. It
    // is written with the WebAssembly build's module, which a build may lack.
    if (REPORT_HAS_PLAYER) {
        const CommandResult live = panelhost("live" + panel + " --out " + (dir / "live").string());
        ASSERT_EQ(live.status, 0) << live.err;
        // The first line of the command's output is the path of the page it wrote; the status is
        // asserted first because without success there may be no such line.
        const std::string page = slurp(live.out.substr(0, live.out.find('\n')));
        EXPECT_NE(page.find("notes: [\""), std::string::npos);
        EXPECT_NE(page.find("child_list_loop is not served ("), std::string::npos);
        EXPECT_NE(page.find("hostNotes: LIVE.notes"), std::string::npos) << "shown by the page";
    }
    // Named with --module, a refused module still stops the run.
    const CommandResult alone = panelhost("replay " + flight.string() + " --module " +
                                          (gauges / "child_list_loop.so").string());
    EXPECT_EQ(alone.status, 1);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, without the gauges
// folder set up above.
struct AnyModuleCommands : CommandFixture {};

// Every command over modules that are not the compass, with no panel file (their
// gauges side by side) and with one: the trace has its row numbers alone.
TEST_F(AnyModuleCommands, EveryCommandRunsWithAModuleThatIsNotTheCompass) {
    const fs::path flight = write("f.csv", "tick,heading\n1,90\n2,91\n3,92\n");
    // The shortest flight that serves: one straight leg of one second, with the window attached at
    // the start so that there is something to draw.
    const fs::path scenario = write("plain.toml",
                                    "name = \"plain\"\n[start]\nlatitude = 50\nheading = 90\nspeed = 400\n"
                                    "[[legs]]\nkind = \"straight\"\nseconds = 1\n"
                                    "[[actions]]\nat = 0\ndo = \"attach\"\n");
    for (const fs::path& module : {fs::path(TICK_COUNTER_PATH), fs::path(WITHOUT_CALLBACKS_PATH),
                                  fs::path(BITMAP_DEPTHS_PATH)}) {
        SCOPED_TRACE(module.filename().string());
        const std::string stem = module.stem().string();
        const std::string m = " --module " + module.string();
        // The module is loaded just to learn its first gauge's name. The temporary lives until the
        // end of this statement, by which time the name has been copied into the file's text.
        const fs::path panel = write(stem + ".cfg", "[Window00]\ngauge00=" + stem + "!" +
                                                        GaugeModule(module).gauge(0)->name + ", 10, 10\n");
        const CommandResult replay = panelhost("replay " + flight.string() + m);
        EXPECT_EQ(replay.status, 0) << replay.err;
        // The whole output is compared, so a column beyond the row number, such as one of the
        // compass's, would fail here.
        EXPECT_EQ(replay.out, "row\n1\n2\n3\n");
        // A prefix for each module, since all three write into the same folder and would otherwise
        // find one another's files.
        const std::string out = (dir / stem).string();
        const struct {
            const char* what;
            std::string args;
        } commands[] = {
            {"replay in a panel", "replay " + flight.string() + " --panel " + panel.string() + m},
            {"snapshot", "snapshot --compare --out " + out + "-snap.png" + m},
            {"snapshot of a panel", "snapshot --out " + out + "-window.png --panel " + panel.string() + m},
            {"render", "render " + flight.string() + " --out " + out + "-render" + m},
            {"fly", "fly " + scenario.string() + " --frames --out " + out + "-fly" + m},
            {"panel", "panel " + panel.string() + m},
        };
        // Checked without stopping, so one failing command does not hide the result of those after
        // it.
        for (const auto& c : commands) {
            const CommandResult r = panelhost(c.args);
            EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        }
        EXPECT_TRUE(fs::exists(out + "-snap.png"));
        // The 8 characters are the header and two rows: 4 for "row" and its newline, then 2 for
        // each row. How many rows the flight gives beyond those is left open.
        EXPECT_EQ(slurp(fs::path(out + "-fly") / "trace.csv").substr(0, 8), "row\n1\n2\n");
    }
}

}  // namespace
