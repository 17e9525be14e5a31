// The course knobs, readouts, sync key and lamp, clicked and read through the
// gauges' mouse tables and element trees.
#include <gtest/gtest.h>

#include <string>

#include "support/fresh_module.h"
#include "support/sim_state.h"

namespace {

struct Controls : PanelFixture, testing::Test {
    SimState sim;

    void update() {
        sim.serve(panel);
        panel.update();
    }
    void tick() {
        sim.tick += 1;
        sim.time += 1.0 / 18;
        update();
    }
    std::string readoutText(const char* name) const { return readout(name)->text; }
};

struct ClickCase {
    const char* gauge;
    int x, y;
    double course;  // after the click
    bool readoutShown;
};

class DialClicks : public Controls, public testing::WithParamInterface<ClickCase> {};

TEST_P(DialClicks, TheFirstAreaHoldingThePointTakesIt) {
    const ClickCase c = GetParam();
    const bool taken = panel.click(gauge(c.gauge), c.x, c.y);
    update();
    EXPECT_EQ(taken, c.readoutShown);
    EXPECT_EQ(card(c.gauge), c.course);
    EXPECT_EQ(readoutVisible(c.gauge), c.readoutShown);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, DialClicks,
    testing::Values(ClickCase{"DMK", 100, 300, 1, true}, ClickCase{"DMK", 160, 300, 359, true},
                    ClickCase{"DMK", 200, 280, 0, true}, ClickCase{"DMK", 147, 300, 0, false},
                    // Row 288 lies in a knob half and the readout area: the knob comes first.
                    ClickCase{"DMK", 100, 288, 1, true}, ClickCase{"DMK", 95, 347, 1, true},
                    ClickCase{"DMK", 95, 348, 0, false}, ClickCase{"DMK", 94, 300, 0, false},
                    ClickCase{"DGMK", 0, 238, 1, true}, ClickCase{"DGMK", 27, 297, 1, true},
                    ClickCase{"DGMK", 28, 250, 0, false}, ClickCase{"DGMK", 29, 250, 0, false},
                    ClickCase{"DGMK", 30, 250, 359, true}, ClickCase{"DGMK", 57, 250, 359, true},
                    ClickCase{"DGMK", 150, 260, 0, true}, ClickCase{"DGMK", 150, 150, 0, false}));

TEST_F(Controls, CourseStepsAcrossNorthAndShowsInThreeCharacters) {
    // Down from 0 skips 360; up from 360 skips 0.
    const std::pair<const char*, const char*> steps[] = {
        {"down", "359"}, {"up", "360"}, {"up", "  1"}, {"down", "  0"}, {"down", "359"}};
    for (const auto& [way, shown] : steps) {
        panel.click(dmk(), std::string(way) == "up" ? 100 : 160, 300);
        update();
        EXPECT_EQ(readoutText("DMK"), shown) << way;
        EXPECT_EQ(card("DMK"), std::stod(shown));
    }
    for (int i = 0; i < 6; ++i) panel.click(dmk(), 100, 300);
    update();
    EXPECT_EQ(readoutText("DMK"), "  5");
    EXPECT_EQ(readoutText("DGMK"), "  0") << "each dial has its own course";
}

TEST_F(Controls, NeedleShowsTheHeadingAgainstTheCourse) {
    // At load both headings are 0: with course 0 the nose-right symbol reads 270;
    // with course 360 the single wrap step leaves -90.
    update();
    EXPECT_EQ(needle("DMK"), 270.0);
    EXPECT_EQ(needle("DGMK"), 270.0);
    panel.click(dmk(), 160, 300);
    panel.click(dmk(), 100, 300);
    update();
    EXPECT_EQ(card("DMK"), 360.0);
    EXPECT_EQ(needle("DMK"), -90.0);
}

TEST_F(Controls, ReadoutShowsFor72UpdatesAfterAClick) {
    update();
    EXPECT_FALSE(readoutVisible("DMK")) << "hidden from the first update on";
    panel.click(dmk(), 200, 280);
    for (int n = 1; n <= 72; ++n) {
        update();
        ASSERT_TRUE(readoutVisible("DMK")) << "update " << n;
    }
    update();
    EXPECT_FALSE(readoutVisible("DMK")) << "the 73rd hides it";

    panel.click(dgmk(), 150, 260);
    for (int n = 1; n <= 50; ++n) update();
    panel.click(dgmk(), 150, 260);  // a click on the way restarts the 72
    for (int n = 1; n <= 72; ++n) {
        update();
        ASSERT_TRUE(readoutVisible("DGMK")) << "update " << n;
    }
    update();
    EXPECT_FALSE(readoutVisible("DGMK"));
    // Hidden or not, the readout callback writes the current course.
    panel.click(dgmk(), 30, 250);
    panel.click(dgmk(), 150, 150);
    EXPECT_EQ(readout("DGMK")->callback(&readout("DGMK")->header), 359.0);
    EXPECT_EQ(readoutText("DGMK"), "359");
}

TEST_F(Controls, LampShowsCorrectionCutOutAfterASustainedTurn) {
    const auto* lens = reinterpret_cast<const IconElement*>(findElement(lamp(), ElementKind::Icon));
    EXPECT_EQ(lens->callback(nullptr), 0.0) << "lit at load";
    tick();
    EXPECT_EQ(lampImage(), -1.0) << "dark after the first update in straight flight";

    sim.turnRate = 384;  // 3 degrees per second: the filtered rate soon passes sqrt(450)
    int turningTicks = 0;
    while (lampImage() != 0.0 && turningTicks < 1000) {
        tick();
        ++turningTicks;
    }
    // The filter needs a few ticks to pass the threshold, then 181 more light it.
    EXPECT_GT(turningTicks, 181);
    EXPECT_LT(turningTicks, 200);
    for (int n = 0; n < 200; ++n) tick();  // the count tops out at 268

    sim.turnRate = 0;
    int quietTicks = 0;
    while (lampImage() != -1.0 && quietTicks < 1000) {
        tick();
        ++quietTicks;
    }
    // The filtered rate takes its time to fall below the threshold; 30 ticks after
    // that the lamp goes out.
    const int stillTurning = quietTicks - 30;
    EXPECT_GT(stillTurning, 100);
    EXPECT_LT(stillTurning, 250);
}

TEST_F(Controls, SyncKeyPressSlewsEightTimesThenClears) {
    // Attached at tick 1000: the gyro reads 282 with the aircraft on magnetic north.
    sim.tick = 1000;
    sim.latitude = 60 * SimState::kLatitudeUnitsPerDeg;
    sim.serve(panel);
    panel.attach(dgmk());
    update();
    tick();  // from here on every update has a running clock
    ASSERT_NEAR(headingFromNeedle(needle("DGMK")), 282.0, 0.01);

    EXPECT_TRUE(panel.click(syncKey(), 20, 20));
    double before = needle("DGMK");
    for (int n = 1; n <= 9; ++n) {
        tick();
        const double step = needle("DGMK") - before;
        before = needle("DGMK");
        // Slow slaving adds 0.0028 each new tick; the fast term 0.83 on eight of them.
        EXPECT_NEAR(step, n <= 8 ? 0.8328 : 0.0028, 1e-9) << "update " << n;
    }
}

TEST_F(Controls, HeldSyncKeyAlignsTheGyro) {
    sim.tick = 1000;
    sim.latitude = 60 * SimState::kLatitudeUnitsPerDeg;
    sim.magHeading = 100;
    sim.heading = 100;
    sim.serve(panel);
    panel.attach(dgmk());
    for (int n = 0; n < 200; ++n) {
        panel.click(syncKey(), 20, 20);  // a held button repeats
        tick();
    }
    EXPECT_NEAR(angleBetween(headingFromNeedle(needle("DGMK")), 100.0), 0.0, 1.0);
}

TEST_F(Controls, SyncKeyWithinOneDegreeChangesNothingVisible) {
    auto fly = [](bool press) {
        PanelFixture f;
        SimState state;
        state.latitude = 50 * SimState::kLatitudeUnitsPerDeg;
        state.magHeading = 0.5;  // the gyro reads 0 at load: within a degree
        std::vector<double> needles;
        for (int n = 1; n < 40; ++n) {
            state.tick = n;
            state.time = n / 18.0;
            state.serve(f.panel);
            if (press && n == 5) f.panel.click(f.syncKey(), 1, 1);
            f.panel.update();
            needles.push_back(f.needle("DGMK"));
        }
        return needles;
    };
    EXPECT_EQ(fly(true), fly(false));
}

}  // namespace
