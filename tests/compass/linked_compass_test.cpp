// The module's objects linked into the program itself, as a build without a dynamic
// loader has them: the value made from the linked-in import table, linkage and a
// bitmap table in memory serves a panel just as the loaded library does, and is
// checked against the program's own image as a loaded one is against its library.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>


#include "gauge/module/exports.h"
#include "host/compass/linked_compass.h"
#include "host/loader/elf_image.h"
#include "support/fresh_module.h"
#include "support/sim_state.h"

namespace {

// The bitmap table the built module carries, read from its file into memory.
const std::vector<uint8_t>& bitmapTable() {
    static const std::vector<uint8_t> table = [] {
        std::ifstream in(GAUGE_MODULE_PATH, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        const std::span<const uint8_t> section = elfResourceSection(file);
        return std::vector<uint8_t>(section.begin(), section.end());
    }();
    return table;
}

GaugeModule linkedModule() {
    return GaugeModule::linkedIn("remote_compass (linked in)", ImportTable, &Linkage.head,
                                 bitmapTable());
}

constexpr int kMinuteUpdates = 18 * 60;

// Update n of a minute of a turn, with the DGMK attached at the second and the sync
// key pressed through the fourth second; the dials' needle and card values after it.
void flyUpdate(GaugeModule& module, Panel& panel, int n, std::vector<double>& values) {
    SimState sim;
    sim.latitude = 55 * SimState::kLatitudeUnitsPerDeg;
    sim.speedLon = 300 / 0.911;
    sim.tick = n;
    sim.time = n / 18.0;
    sim.turnRate = 3 * 128;
    sim.bank = 20;
    sim.magHeading = std::fmod(3.0 * n / 18.0, 360.0);
    sim.serve(panel);
    if (n == 1) panel.attach(module.findGauge("DGMK"));
    if (n >= 54 && n < 72) panel.click(module.findGauge("DGMK_SoglKey"), 10, 10);
    panel.update();
    for (const char* name : {"DMK", "DGMK"}) {
        for (const ElementKind kind : {ElementKind::Needle, ElementKind::Sprite}) {
            values.push_back(panel.elementValue(findElement(module.findGauge(name), kind)));
        }
    }
}

std::vector<double> flown(GaugeModule& module) {
    Panel panel(module);
    std::vector<double> values;
    for (int n = 0; n < kMinuteUpdates; ++n) flyUpdate(module, panel, n, values);
    return values;
}

TEST(LinkedInModule, ServesAPanelAsTheLoadedLibraryDoes) {
    ASSERT_FALSE(bitmapTable().empty());
    GaugeModule linked = linkedModule();
    EXPECT_EQ(linked.path(), "remote_compass (linked in)");
    EXPECT_EQ(linked.gaugeNames(), "DMK DGMK DGMK_SoglKey VykKorrLamp");
    EXPECT_EQ(linked.importTable(), ImportTable);
    const auto loaded = loadFreshModule();
    for (const uint32_t id : {0x1000u, 0x1070u}) {
        const auto a = linked.resource(id), b = loaded->resource(id);
        EXPECT_TRUE(!a.empty() && std::equal(a.begin(), a.end(), b.begin(), b.end())) << id;
    }
    EXPECT_EQ(flown(linked), flown(*loaded));
}

// A seek through a flight: the state kept before updates of the key's presses and of
// the turn, put back after the minute, flies the rest of it as it went.
TEST(LinkedInModule, ItsStatePutBackGoesOnFromThereAsItWent) {
    GaugeModule linked = linkedModule();
    Panel panel(linked);
    std::vector<double> values;
    std::vector<std::pair<int, CompassState>> kept;
    for (int n = 0; n < kMinuteUpdates; ++n) {
        if (n == 60 || n == 500) kept.emplace_back(n, saveCompassState());
        flyUpdate(linked, panel, n, values);
    }
    for (const auto& [from, state] : kept) {
        restoreCompassState(state);
        std::vector<double> again(values.begin(), values.begin() + 4 * from);
        for (int n = from; n < kMinuteUpdates; ++n) flyUpdate(linked, panel, n, again);
        EXPECT_EQ(again, values) << "from update " << from;
    }
}

TEST(LinkedInModule, ItsImageIsTheProgramsOwnLoadedSegments) {
    const GaugeModule linked = linkedModule();
    // Data, code and the writable import table all inside; the stack outside.
    EXPECT_TRUE(linked.image().holds(&Linkage, sizeof Linkage));
    EXPECT_TRUE(linked.image().holds(ImportTable, sizeof ImportTable, kImageRead | kImageWrite));
    EXPECT_TRUE(linked.image().holds(reinterpret_cast<const void*>(gDmkHeader.callback), 1,
                                     kImageExecute));
    const int onTheStack = 0;
    EXPECT_FALSE(linked.image().holds(&onTheStack, sizeof onTheStack));

    // A record spoiled in the program's own copy is refused as in a loaded one.
    ElementHeader* root = gDmkHeader.elementList[0];
    const ElementKind kind = root->kind;
    root->kind = static_cast<ElementKind>(9);
    try {
        (void)linkedModule();
        ADD_FAILURE() << "a root of kind 9 was accepted";
    } catch (const ModuleError& e) {
        EXPECT_STREQ(e.what(), "remote_compass (linked in): gauge 0 (DMK): element list entry 0: "
                               "kind 9 is not one of the platform's element kinds (0 to 6)");
    }
    root->kind = kind;
}

}  // namespace
