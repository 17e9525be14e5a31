// The dials, the lamp and the element rules, checked pixel by pixel at positions
// computed from the course and heading. The artwork's marks used: the card's red
// north triangle (radius 109.5 to 126), its white ticks every 5 degrees (from radius
// 117.5 out), numerals every 30 degrees at radius 98; the needle's nose 112.5 from
// its hub; the lamp's lens 17 across its radius about (30, 32).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/drawn_panel.h"
#include "host/render/fonts.h"

namespace {

struct Drawing : DrawnPanel, testing::Test {};

// ---------------------------------------------------------------- card

struct NorthCase {
    int course;
};

class CardNorth : public DrawnPanel, public testing::TestWithParam<NorthCase> {};

// The card turns counterclockwise by the course: its north triangle stands at
// -course from the top (course 90: at the left).
TEST_P(CardNorth, TriangleTurnsCounterclockwiseByTheCourse) {
    const int course = GetParam().course;
    for (const char* dial : {"DMK", "DGMK"}) {
        SCOPED_TRACE(dial);
        setCourse(dial, course);
        fly(0, 73);  // the readout has gone from over the card
        const Picture p = draw(dial);
        EXPECT_TRUE(isRed(p.onDial(-course, 118)));
        for (int off : {90, 180, 270}) EXPECT_FALSE(isRed(p.onDial(-course + off, 118))) << off;
    }
}

INSTANTIATE_TEST_SUITE_P(Courses, CardNorth,
                         testing::Values(NorthCase{0}, NorthCase{30}, NorthCase{90},
                                         NorthCase{180}, NorthCase{270}, NorthCase{345}));

TEST_F(Drawing, CourseNinetyPutsNorthAtTheLeftAndNinetyUnderTheIndex) {
    setCourse("DMK", 90);
    fly(0, 1);
    const Picture p = draw("DMK");
    EXPECT_TRUE(isRed(p.at(150 - 118, 150)));
    EXPECT_FALSE(isRed(p.at(150 + 118, 150)));
    EXPECT_TRUE(isWhite(p.onDial(0, 121)));  // the 90 tick
}

struct IndexCase {
    int course;
    const char* under;  // what stands under the index: "north", "tick" or "gap"
};

class UnderTheIndex : public DrawnPanel, public testing::TestWithParam<IndexCase> {};

// The graduation equal to the course stands under the index: a tick where the
// course is a multiple of 5, the gap between ticks otherwise.
TEST_P(UnderTheIndex, IsTheGraduationOfTheCourse) {
    const IndexCase c = GetParam();
    setCourse("DGMK", c.course);
    fly(0, 1);
    const Rgba top = draw("DGMK").onDial(0, 121);
    const std::string under = c.under;
    const bool expected = under == "north" ? isRed(top) : under == "tick" ? isWhite(top) : isDark(top);
    EXPECT_TRUE(expected) << under << ": " << top.r << "," << top.g << "," << top.b;
}

INSTANTIATE_TEST_SUITE_P(
    Courses, UnderTheIndex,
    testing::Values(IndexCase{0, "north"}, IndexCase{3, "gap"}, IndexCase{5, "tick"},
                    IndexCase{7, "gap"}, IndexCase{10, "tick"}, IndexCase{185, "tick"},
                    IndexCase{272, "gap"}, IndexCase{355, "tick"}, IndexCase{357, "gap"},
                    IndexCase{360, "north"}));

// Drawn nearest-neighbour, a turned card has only the card bitmap's own colours;
// smoothly filtered, blends between them. (The ring from radius 116 lies beyond the
// needle's nose.)
TEST_F(Drawing, CardIsSmoothedOnlyWithTheSmoothFlag) {
    setCourse("DMK", 45);
    fly(0, 73);
    ElementHeader* card = findElement(dmk(), ElementKind::Sprite);
    std::set<uint32_t> palette;
    for (uint32_t c : panel.images(card)->image.pixels) palette.insert(c);
    auto foreign = [&palette](const Picture& p) {
        int count = 0;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 300; ++x) {
                const double r = std::hypot(x + 0.5 - 150.5, y + 0.5 - 150.5);
                if (r < 116 || r > 124 || (y < 32 && x > 138 && x < 166)) continue;  // index
                const Rgba c = p.at(x, y);
                count += palette.count(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b)) == 0;
            }
        }
        return count;
    };
    EXPECT_GT(foreign(draw("DMK")), 200);
    card->imageFlags &= ~kImageSmoothTurn;
    EXPECT_EQ(foreign(draw("DMK")), 0);
}

// ---------------------------------------------------------------- needle

struct HeadingCase {
    int course;
    int heading;  // 15 off a multiple of 30, between two numerals
};

class NeedleNose : public DrawnPanel, public testing::TestWithParam<HeadingCase> {};

// The nose points at the dial's heading on the turned card: the heading's
// graduation stands at heading - course clockwise from the top.
TEST_P(NeedleNose, PointsAtTheHeadingOnTheCard) {
    const HeadingCase c = GetParam();
    for (const char* dial : {"DMK", "DGMK"}) {
        SCOPED_TRACE(dial);
        setCourse(dial, c.course);
    }
    fly(c.heading, 160);  // the DMK's lag has closed on the heading
    for (const char* dial : {"DMK", "DGMK"}) {
        SCOPED_TRACE(dial);
        const Picture p = draw(dial);
        const double at = c.heading - c.course;
        for (double r : {60.0, 100.0, 108.0}) EXPECT_TRUE(isNeedle(p.onDial(at, r))) << r;
        EXPECT_FALSE(isNeedle(p.onDial(at, 115.5)));
        for (int off : {90, 180, 270}) EXPECT_FALSE(isNeedle(p.onDial(at + off, 60))) << off;
    }
}

INSTANTIATE_TEST_SUITE_P(CoursesAndHeadings, NeedleNose,
                         testing::Values(HeadingCase{0, 15}, HeadingCase{0, 105},
                                         HeadingCase{30, 75}, HeadingCase{90, 45},
                                         HeadingCase{200, 345}, HeadingCase{300, 135}));

TEST_F(Drawing, NeedleValueZeroDrawsTheSymbolAsDrawn) {
    // Before any update every value is 0: nose to the right, wings up and down.
    const Picture p = draw("DMK");
    EXPECT_TRUE(isNeedle(p.onDial(90, 100)));
    EXPECT_TRUE(isNeedle(p.onDial(0, 35)));
    EXPECT_TRUE(isNeedle(p.onDial(180, 35)));
    EXPECT_FALSE(isNeedle(p.onDial(270, 60)));
}

// ---------------------------------------------------------------- readout

constexpr int kBoxX = 99, kBoxY = 242, kBoxW = 105, kBoxH = 40;

struct Ink {
    int pixels = 0;
    double x = 0, y = 0;  // centre of the ink's bounds
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

// The light pixels in the readout's box, which shows its background colour
// everywhere else.
Ink inkInBox(const Picture& p) {
    Ink ink;
    for (int y = kBoxY; y < kBoxY + kBoxH; ++y) {
        for (int x = kBoxX; x < kBoxX + kBoxW; ++x) {
            if (p.at(x, y).r < 125) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    ink.x = (ink.left + ink.right + 1) / 2.0;
    ink.y = (ink.top + ink.bottom + 1) / 2.0;
    return ink;
}

// Pixels of the box in the readout's own colours: its background RGB(40, 40, 40)
// and its text RGB(210, 210, 210).
struct BoxColours {
    int background = 0;
    int text = 0;
};

BoxColours boxColours(const Picture& p) {
    BoxColours c;
    for (int y = kBoxY; y < kBoxY + kBoxH; ++y) {
        for (int x = kBoxX; x < kBoxX + kBoxW; ++x) {
            c.background += p.at(x, y) == Rgba{40, 40, 40, 255};
            c.text += p.at(x, y) == Rgba{210, 210, 210, 255};
        }
    }
    return c;
}

int differingOutsideTheBox(const Picture& a, const Picture& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool inBox = x >= kBoxX && x < kBoxX + kBoxW && y >= kBoxY && y < kBoxY + kBoxH;
            count += !inBox && !(a.at(x, y) == b.at(x, y));
        }
    }
    return count;
}

struct ReadoutCase {
    int course;
    double inkOffset;  // of the ink's centre from the box's, in character advances
};

class Readout : public DrawnPanel, public testing::TestWithParam<ReadoutCase> {};

// "%3d" centred on one line: three digits sit in the middle, a single digit after
// two spaces one advance right of it; the text stays inside its box.
TEST_P(Readout, ShowsTheCourseCentredInItsBox) {
    const ReadoutCase c = GetParam();
    setCourse("DMK", c.course);
    fly(0, 1);
    const Picture shown = draw("DMK");
    const Ink ink = inkInBox(shown);
    ASSERT_GT(ink.pixels, 40);
    const double advance = 0.6 * kBoxH / (0.833 + 0.300);  // Liberation Mono at the box's height
    EXPECT_NEAR(ink.x, kBoxX + kBoxW / 2.0 + c.inkOffset * advance, 2.0);
    EXPECT_NEAR(ink.y, kBoxY + kBoxH / 2.0, 4.0);
    EXPECT_GT(ink.bottom - ink.top, 18);  // the digits fill most of the box's height
    findElement(dmk(), ElementKind::String)->imageFlags |= kImageHidden;
    EXPECT_EQ(differingOutsideTheBox(shown, draw("DMK")), 0);
}

INSTANTIATE_TEST_SUITE_P(Courses, Readout,
                         testing::Values(ReadoutCase{123, 0}, ReadoutCase{360, 0},
                                         ReadoutCase{5, 1}, ReadoutCase{42, 0.5}));

TEST_F(Drawing, ReadoutGoesWhenHidden) {
    setCourse("DGMK", 250);
    fly(0, 72);
    ASSERT_TRUE(readoutVisible("DGMK"));
    const BoxColours shown = boxColours(draw("DGMK"));
    EXPECT_GT(shown.text, 40);
    EXPECT_GT(shown.background, kBoxW * kBoxH / 2);
    fly(0, 1);
    ASSERT_FALSE(readoutVisible("DGMK"));
    // The card and the face show through where the box was.
    const BoxColours hidden = boxColours(draw("DGMK"));
    EXPECT_EQ(hidden.text, 0);
    EXPECT_LT(hidden.background, kBoxW * kBoxH / 4);
    showReadout("DGMK");
    fly(0, 1);
    EXPECT_GT(boxColours(draw("DGMK")).text, 40);
}

// The readout is a child of the index, itself the needle's child: drawn over the
// needle, its box looks the same wherever the needle points.
TEST_F(Drawing, ReadoutLiesOverTheNeedle) {
    struct Seen {
        std::vector<Rgba> box;
        bool noseDown;  // running into the box
    };
    auto withNeedleAt = [this](double heading) {
        fly(heading, 160);
        showReadout("DMK");
        fly(heading, 1);
        const Picture p = draw("DMK");
        Seen seen{{}, isNeedle(p.onDial(180, 80))};
        for (int y = kBoxY; y < kBoxY + kBoxH; ++y) {
            for (int x = kBoxX; x < kBoxX + kBoxW; ++x) seen.box.push_back(p.at(x, y));
        }
        return seen;
    };
    const Seen down = withNeedleAt(180), up = withNeedleAt(0);
    EXPECT_TRUE(down.noseDown);
    EXPECT_FALSE(up.noseDown);
    EXPECT_TRUE(down.box == up.box);
}

// The readout's "Courier New" is matched to its metric twin, in the declared weight.
TEST(Fonts, CourierNewIsLiberationMonoInItsWeight) {
    const struct {
        const char* family;
        int weight;
        const char* matched;
    } cases[] = {{"Courier New", 700, "Liberation Mono Bold"},
                 {"Courier New", 400, "Liberation Mono Regular"},
                 {"Arial", 700, "Liberation Sans Bold"}};
    for (const auto& c : cases) EXPECT_EQ(matchedFont(c.family, c.weight), c.matched) << c.family;
}

// ---------------------------------------------------------------- lamp

TEST_F(Drawing, LitLensLiesExactlyOverTheUnlitOne) {
    const Picture lit = draw("VykKorrLamp");  // correction off at load: lit
    fly(0, 1);
    ASSERT_EQ(lampImage(), -1.0);
    const Picture dark = draw("VykKorrLamp");
    ASSERT_EQ(lit.width(), 60);
    int changed = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 60; ++x) {
            const double r = std::hypot(x + 0.5 - 30.0, y + 0.5 - 32.0);
            const bool differs = !(lit.at(x, y) == dark.at(x, y));
            changed += differs;
            if (r < 16) {
                EXPECT_TRUE(differs) << x << "," << y;
            } else if (r > 18) {
                EXPECT_FALSE(differs) << x << "," << y;
            }
        }
    }
    EXPECT_GT(changed, 700);
    const Rgba lens = lit.at(30, 32), unlit = dark.at(30, 32);
    EXPECT_GT(lens.g, 200);
    EXPECT_GT(lens.g, unlit.g + 100);
}

// ---------------------------------------------------------------- element rules

// Hiding an element hides its branch: the needle's children are the index and the
// readout.
TEST_F(Drawing, HiddenElementHidesItsChildren) {
    fly(0, 1);
    showReadout("DMK");
    fly(0, 1);
    const Picture shown = draw("DMK");
    const Rgba index = {246, 244, 236, 255};
    EXPECT_EQ(shown.at(152, 18), index);
    EXPECT_GT(boxColours(shown).text, 40);
    EXPECT_TRUE(isNeedle(shown.onDial(0, 100)));  // heading 0, course 0: nose up
    findElement(dmk(), ElementKind::Needle)->imageFlags |= kImageHidden;
    const Picture hidden = draw("DMK");
    EXPECT_NE(hidden.at(152, 18), index);
    EXPECT_EQ(boxColours(hidden).text, 0);
    EXPECT_FALSE(isNeedle(hidden.onDial(0, 100)));
    EXPECT_TRUE(isRed(hidden.onDial(0, 118)));  // the card, the needle's parent, stays
}

TEST_F(Drawing, PureBlackIsTransparentOnlyWithTheTransparentFlag) {
    const Picture drawn = draw("DMK");
    EXPECT_EQ(drawn.at(0, 0).a, 0);  // the face's rounded corner
    EXPECT_EQ(drawn.at(102, 104).a, 255);
    EXPECT_FALSE(drawn.at(102, 104) == (Rgba{0, 0, 0, 255}));  // the dial under the needle's box
    dmk()->elementList[0]->imageFlags &= ~kImageTransparent;
    findElement(dmk(), ElementKind::Needle)->imageFlags &= ~kImageTransparent;
    const Picture opaque = draw("DMK");
    EXPECT_EQ(opaque.at(0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(opaque.at(102, 104), (Rgba{0, 0, 0, 255}));  // the needle's bitmap corner
}

TEST_F(Drawing, GaugePicturesHaveTheirRootBitmapsSizes) {
    const struct {
        const char* gauge;
        int width, height;
    } sizes[] = {{"DMK", 300, 350}, {"DGMK", 300, 300}, {"DGMK_SoglKey", 44, 43},
                 {"VykKorrLamp", 60, 64}};
    for (const auto& s : sizes) {
        const Picture p = draw(s.gauge);
        EXPECT_EQ(p.width(), s.width) << s.gauge;
        EXPECT_EQ(p.height(), s.height) << s.gauge;
    }
}

// The host draws each gauge from its tree itself, as the panel system does for
// version-800 headers: with its generate and draw routines taken away, a gauge
// draws the same.
void GAUGE_CALL noDrawRoutine() { ADD_FAILURE() << "the host called a draw routine"; }
void GAUGE_CALL noGenerateRoutine(uint32_t) { ADD_FAILURE() << "the host called generate"; }

TEST_F(Drawing, GaugesAreDrawnFromTheirTreesNotThroughTheirRoutines) {
    const Picture before = draw("DGMK");
    dgmk()->generate = noGenerateRoutine;
    dgmk()->draw = noDrawRoutine;
    const Picture after = draw("DGMK");
    ASSERT_EQ(after.width(), before.width());
    ASSERT_EQ(after.height(), before.height());
    int differing = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) differing += after.at(x, y) == before.at(x, y) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
