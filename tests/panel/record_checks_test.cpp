// A gauge that rewrites its records as it runs (tests/gauges/rewriter): a sound
// rewrite is followed, an unsafe one refuses its module at that moment. A module the
// panel names is then called no more and drawn as an outline, with a note; the one a
// command loads ends the run with the error.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/render/cairo_handles.h"
#include "panels/sim_variables.h"
#include "support/command_fixture.h"
#include "support/fresh_module.h"

namespace fs = std::filesystem;

namespace {

// The part of the message after the module's path, shared by the tests that meet the loop. The
// path in it reads: child 0 of the plate has itself as its child 0, so the walk comes back to
// where it was. It is compared word for word with what the host says.
const std::string kLoop =
    "gauge 0 (Rewriter): element list entry 0, child 0, child 0 leads back to element list entry 0, "
    "child 0: its child lists loop, after the gauge rewrote its records";

// Gives each test a rewriter of its own, with a callable that edits nothing, so rewritten records
// and the call count do not carry over. The caller owns the module and declares it before its
// panel, so that the panel ends first.
std::unique_ptr<GaugeModule> freshRewriter() {
    return loadCopyOf(REWRITER_PATH, [](const fs::path&) {});
}

// The tests read gauge 0's userData as a count of the calls into the rewriter's code: if it stands
// still, no service reached the module. It can be read after the panel has gone, as the module is
// owned apart from it.
uint32_t callsOf(const GaugeModule& module) { return module.gauge(0)->userData; }

// The tree lists the plate first and its lamp second. Both trees have two elements, so the size
// alone would not show the change; the second pointer must differ.
TEST(RecordChecks, AGaugeThatRewritesItsTreeSoundlyIsFollowedIntoTheNewTree) {
    const auto rewriter = freshRewriter();
    Panel panel(*rewriter);
    GaugeHeader* gauge = rewriter->gauge(0);
    const std::vector<ElementHeader*> atLoad = panel.tree(panel.root(gauge));
    ASSERT_EQ(atLoad.size(), 2u);
    panel.update();
    const std::vector<ElementHeader*> after = panel.tree(panel.root(gauge));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[1], atLoad[1]) << "the plate's new child list";
    EXPECT_EQ(panel.elementValue(after[1]), 1) << "the lit lamp's callback, from the new tree";
    EXPECT_TRUE(panel.followable(gauge));
}

// The dark lamp, cut out of the tree at the first update, made a loop of its own:
// a service naming it walks nothing, as nothing checked it since.
TEST(RecordChecks, AnElementCutOutOfItsTreeIsWalkedNoMore) {
    const auto rewriter = freshRewriter();
    Panel panel(*rewriter);
    // Taken before the update, while the lamp is still in the tree; afterwards the panel's tree no
    // longer leads to it.
    ElementHeader* dark = panel.tree(panel.root(rewriter->gauge(0)))[1];
    panel.update();
    // A child list ends at a null pointer; this one makes the lamp its own only child, so a walk
    // down it would never finish.
    ElementHeader* itself[2] = {dark, nullptr};
    dark->children = itself;
    // There is no result to check: coming back from the call at all shows that the loop was not
    // walked.
    panel.updateElements(dark);  // as element_list_update acts on it
    EXPECT_NO_THROW(panel.update()) << "nothing refused: the tree followed holds";
}

// Updates 1 to 9 pass and the tenth throws. The count taken right after the throw must then hold
// through another update and the end of the panel.
TEST(RecordChecks, TheLoadedModuleThatMakesItsRecordsUnsafeIsRefusedAtThatUpdateAndNotCalledAgain) {
    const auto rewriter = freshRewriter();
    uint32_t atRefusal = 0;
    {
        Panel panel(*rewriter);
        for (int i = 1; i < 10; ++i) ASSERT_NO_THROW(panel.update()) << "update " << i;
        try {
            panel.update();
            // FAIL returns from the test and throws no ModuleError, so the handler below cannot
            // mistake it for the refusal.
            FAIL() << "the loop was followed";
        } catch (const ModuleError& e) {
            EXPECT_EQ(e.what(), rewriter->path().string() + ": " + kLoop);
        }
        atRefusal = callsOf(*rewriter);
        // A lower bound only: it shows that the count really moves, without which the equal counts
        // below would prove nothing.
        EXPECT_GE(atRefusal, 10u) << "its ten updates' services, and the load's";
        EXPECT_NO_THROW(panel.update()) << "said once";
        EXPECT_FALSE(panel.followable(rewriter->gauge(0)));
        EXPECT_EQ(panel.refusal(*rewriter), rewriter->path().string() + ": " + kLoop);
    }
    // Compared outside the inner block, so that calls made while the panel is destroyed would be
    // counted as well.
    EXPECT_EQ(callsOf(*rewriter), atRefusal) << "no service, not even the kill, after the refusal";
}

// The compass stands first in the list and the rewriter second, and that makes the difference: the
// same loop that throws in the test above is here written to stderr, and update returns.
TEST(RecordChecks, AModuleThePanelNamesIsSetAsideWithANoteAndTheOthersRunOn) {
    const auto compass = loadFreshModule();
    const auto rewriter = freshRewriter();
    uint32_t atRefusal = 0;
    {
        Panel panel({compass.get(), rewriter.get()});
        for (int i = 1; i < 10; ++i) panel.update();
        // Capturing starts after the nine sound updates, so the text compared is that of the tenth
        // alone.
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(panel.update());
        atRefusal = callsOf(*rewriter);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  rewriter->path().string() + ": " + kLoop +
                      "; refused at update 10: its gauges are not called again and are drawn as "
                      "outlines\n");
        // Changed only after the refusal, so that the compass has a heading to follow in the five
        // updates left to it.
        panel.setVariable(kTokenMagHeading, 90);
        for (int i = 0; i < 5; ++i) panel.update();
        EXPECT_GE(atRefusal, 10u);
        EXPECT_EQ(callsOf(*rewriter), atRefusal);
        EXPECT_FALSE(panel.followable(rewriter->gauge(0)));
        EXPECT_TRUE(panel.followable(compass->findGauge("DMK")));
        EXPECT_NE(panel.elementValue(findElement(compass->findGauge("DMK"), ElementKind::Needle)), 0)
            << "the compass updated after";
        EXPECT_FALSE(panel.click(rewriter->gauge(0), 1, 1));
    }
    EXPECT_EQ(callsOf(*rewriter), atRefusal);
}

TEST(RecordChecks, ARefusalAClickComesUponSaysAfterWhichUpdate) {
    const auto compass = loadFreshModule();
    const auto rewriter = freshRewriter();
    Panel panel({compass.get(), rewriter.get()});
    panel.update();
    // Address 16 lies outside the module's image. No update follows, so the click is the first to
    // meet the pointer, and the note says "after update 1" where a refusal during an update says
    // "at".
    rewriter->gauge(0)->mouseTable = reinterpret_cast<MouseRect*>(uintptr_t{16});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(panel.click(rewriter->gauge(0), 1, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              rewriter->path().string() +
                  ": gauge 0 (Rewriter): its mouse table points outside the module's image, after the gauge "
                  "rewrote its records; refused after update 1: its gauges are not called again and are "
                  "drawn as outlines\n");
}

// Words of the compass's lamp's records rewritten from outside, as its own code could
// (the lamp's own code follows none of them, as the dials' code follows their trees): the
// host follows what passes its checks and refuses what does not, naming the record,
// when it comes to follow it: an update its tree, a click its mouse table, a drawing
// everything, its name too.
TEST(RecordChecks, EachRewriteOfAWordTheHostFollowsIsCheckedBeforeItIsFollowed) {
    // Static, so that the rewrites below can name it without a capture; a lambda that captures
    // does not convert to a plain function pointer. The list itself lies outside the module's
    // image, which is what the refusal names.
    static ElementHeader* outsideList[2] = {reinterpret_cast<ElementHeader*>(uintptr_t{16}), nullptr};
    enum class When { Update, Click, Drawing };
    // The refusals leave out the module's path and the closing words, which the comparison below
    // adds. The same bad name stands in two rows: an update lets it pass, a drawing refuses it,
    // and the message then gives the gauge's number alone.
    const struct {
        const char* what;
        void (*rewrite)(GaugeHeader* lamp);
        When when;
        const char* refusal;  // null: a sound rewrite
    } cases[] = {
        {"a flag", [](GaugeHeader* g) { g->elementList[0]->imageFlags |= kImageHidden; }, When::Update, nullptr},
        {"a child list pointed at the element list",
         [](GaugeHeader* g) { g->elementList[0]->children = g->elementList; }, When::Update,
         "gauge 3 (VykKorrLamp): element list entry 0, child 0 leads back to element list entry 0: its "
         "child lists loop"},
        {"the element list pointed at a list outside", [](GaugeHeader* g) { g->elementList = outsideList; },
         When::Update, "gauge 3 (VykKorrLamp): its element list points outside the module's image"},
        {"the name pointed outside, for an update",
         [](GaugeHeader* g) { g->name = reinterpret_cast<const char*>(uintptr_t{16}); }, When::Update, nullptr},
        {"the name pointed outside, for a drawing",
         [](GaugeHeader* g) { g->name = reinterpret_cast<const char*>(uintptr_t{16}); }, When::Drawing,
         "gauge 3: its name does not end inside the module's image"},
        {"the mouse table pointed outside",
         [](GaugeHeader* g) { g->mouseTable = reinterpret_cast<MouseRect*>(uintptr_t{16}); }, When::Click,
         "gauge 3 (VykKorrLamp): its mouse table points outside the module's image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded anew for each row, so that one row's rewrite cannot spoil the next.
        const auto compass = loadFreshModule();
        Panel panel(*compass);
        GaugeHeader* lamp = compass->findGauge("VykKorrLamp");
        c.rewrite(lamp);
        // Makes the one call that has to follow the rewritten word. The results of click and
        // followable are dropped, because the compass is the loaded module here and a refusal
        // comes as an exception.
        const auto follow = [&] {
            switch (c.when) {
                case When::Update: panel.update(); break;
                case When::Click: panel.click(lamp, 1, 1); break;
                case When::Drawing: panel.followable(lamp); break;
            }
        };
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW(follow());
            // This also covers the row whose name was pointed outside: the lookup must still find
            // the gauge.
            EXPECT_EQ(compass->findGauge("VykKorrLamp"), lamp) << "found by its name as loaded";
            continue;
        }
        try {
            follow();
            // Not FAIL, which would leave the test and skip the rows after this one.
            ADD_FAILURE() << "followed";
        } catch (const ModuleError& e) {
            EXPECT_EQ(e.what(), compass->path().string() + ": " + c.refusal +
                                    ", after the gauge rewrote its records");
        }
    }
}

struct RewrittenCommands : CommandFixture {
    fs::path scenario() {
        return write("s.toml",
                     "name = \"rewritten\"\n[start]\nlatitude = 50\nheading = 90\nspeed = 400\n"
                     "[[legs]]\nkind = \"straight\"\nseconds = 2\n");
    }
};

// A pixel of a picture, as 0xRRGGBB.
uint32_t pixel(const fs::path& png, int x, int y) {
    // Cairo returns a surface in an error state, not null, when the file cannot be read, so the
    // status is what has to be checked. The check that reports does not stop the function; the
    // return after it keeps the missing data from being read.
    const Surface surface(cairo_image_surface_create_from_png(png.c_str()));
    EXPECT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS) << png;
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return 0;
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // The stride is in bytes and may be more than four times the width, so the row is found in
    // bytes and the column in 32-bit pixels. The mask drops the top byte, which is not colour.
    return reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x] & 0xFFFFFF;
}

// Without --module the rewriter is only named by the panel, so its refusal is a note and the run
// still ends with status 0. The pixel at 650, 16 lies 30 across and 16 down in the gauge placed at
// 620, 0.
TEST_F(RewrittenCommands, FlyDrawsTheRewrittenTreeThenAnOutlineOnceTheModuleIsRefused) {
    const fs::path panel = write("panel.cfg",
                                 "[Window00]\n"
                                 "gauge00=remote_compass!DMK, 0, 0\n"
                                 "gauge01=rewriter!Rewriter, 620, 0, 64, 32\n");
    const fs::path out = dir / "flown";
    const CommandResult r = panelhost("fly " + scenario().string() + " --out " + out.string() + " --panel " +
                                      panel.string() + " --gauges " TEST_GAUGES_DIR " --frames");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("rewriter.so: " + kLoop + "; refused at update 10: its gauges are not called "
                         "again and are drawn as outlines\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(pixel(out / "frames/frame_000000.png", 650, 16), 0xFAFAFAu) << "the lit lamp of the new tree";
    // Frame 18 is taken as drawn after the refusal. The outline's own colour is not fixed here,
    // only that neither lamp's colour is left.
    const uint32_t later = pixel(out / "frames/frame_000018.png", 650, 16);
    EXPECT_NE(later, 0xFAFAFAu) << "an outline, not the lamp";
    EXPECT_NE(later, 0x3C3C3Cu) << "nor the dark lamp";
}

// Here --module loads the rewriter itself, so the same loop ends the run with status 1. The whole
// of stderr is compared: the error alone, without the note about outlines.
TEST_F(RewrittenCommands, TheLoadedModuleRefusedAsItRunsEndsTheRunAndLeavesNothing) {
    const fs::path panel = write("panel.cfg", "[Window00]\ngauge00=rewriter!Rewriter, 0, 0\n");
    const CommandResult r = panelhost("fly " + scenario().string() + " --out " + (dir / "flown").string() +
                                      " --module " REWRITER_PATH " --panel " + panel.string());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "panelhost: error: " REWRITER_PATH ": " + kLoop + "\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before comparing. Neither
    // "flown" nor a temporary may be among them.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"panel.cfg", "s.toml", "stderr", "stdout"}));
}

}  // namespace
