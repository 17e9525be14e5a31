// The host's services table as a module sees it: the services at their slots, a trap
// in each reserved one; and the panel driving each gauge's element tree without the
// header's routines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "host/files/files.h"
#include "support/fresh_module.h"

namespace {

// The host's table as the panel system lays it out: a service in every slot the
// platform lists, and a trap in each reserved one that ends the host naming the slot.
TEST(PanelServices, ServeEverySlotThePlatformListsAndTrapEachReservedOne) {
    const PanelServices& t = Panel::kServices;
    EXPECT_EQ(t.head.id, 0x0Fu);

    ServiceSlot slots[kServiceSlotCount];
    std::memcpy(slots, reinterpret_cast<const unsigned char*>(&t) + kServiceSlotsOffset,
                sizeof slots);
    std::set<ServiceSlot> distinct(std::begin(slots), std::end(slots));
    EXPECT_EQ(distinct.size(), kServiceSlotCount) << "every slot has a function of its own";
    EXPECT_EQ(distinct.count(nullptr), 0u);
}

// What a gauge reaching the wrong offset would call.
ServiceSlot slotAt(uint32_t offset32) {
    ServiceSlot slot;
    std::memcpy(&slot,
                reinterpret_cast<const unsigned char*>(&Panel::kServices) + kServiceSlotsOffset +
                    (offset32 - 24) / 4 * sizeof(ServiceSlot),
                sizeof slot);
    return slot;
}

TEST(PanelServicesDeathTest, ACallThroughAnUnservedSlotEndsTheHostNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<uint32_t, const char*> trapped[] = {
        {24, "reserved1 \\(offset 24\\)"},
        {52, "reserved7 \\(offset 52\\)"},
        {176, "reserved19 \\(offset 176\\)"},
        {240, "reserved29 \\(offset 240\\)"},
        {288, "reserved33 \\(offset 288\\)"},
        {332, "reserved35 \\(offset 332\\)"},
    };
    for (const auto& [offset, name] : trapped) {
        EXPECT_EXIT(slotAt(offset)(), testing::ExitedWithCode(kTrappedServiceExit), name);
    }
}

// Ended through a trapped slot while it writes, the host leaves none of its
// temporaries: neither the file it was writing nor the folder in the making.
TEST(PanelServicesDeathTest, ACallThroughAnUnservedSlotLeavesNoTemporary) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this process's folder
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("trapped-slot-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto writeAndCall = [&] {
        OutputFolder folder(dir / "report", [](const std::filesystem::path&) { return false; });
        writeFileAtomically(folder.path() / "trace.csv", "the trace", [](std::ostream& out) {
            out << "half a trace";
            out.flush();
            slotAt(24)();
        });
    };
    EXPECT_EXIT(writeAndCall(), testing::ExitedWithCode(kTrappedServiceExit), "reserved1");
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "nothing left beside the folder";
    std::filesystem::remove_all(dir);
}

// The panel system drives a version-800 gauge's element tree itself: with every
// header routine taken away, the panel still installs, updates and kills each tree.
void GAUGE_CALL noRoutine() { ADD_FAILURE() << "the panel called a header routine"; }
void GAUGE_CALL noRoutineWith(void*) { ADD_FAILURE() << "the panel called install"; }
void GAUGE_CALL noRoutineWith(uint32_t) { ADD_FAILURE() << "the panel called generate"; }

TEST(Panel, DrivesEachGaugesElementTreeItself) {
    const auto module = loadFreshModule();
    for (int i = 0; i < module->gaugeCount(); ++i) {
        GaugeHeader* g = module->gauge(i);
        g->query = g->initialize = g->update = g->draw = g->kill = noRoutine;
        g->install = noRoutineWith;
        g->generate = noRoutineWith;
    }
    Panel panel(*module);
    GaugeHeader* dmk = module->findGauge("DMK");
    panel.click(dmk, 100, 300);  // course +1
    panel.update();
    EXPECT_EQ(panel.elementValue(findElement(dmk, ElementKind::Sprite)), 1.0);
    const auto* readout = reinterpret_cast<const StringElement*>(findElement(dmk, ElementKind::String));
    ASSERT_NE(readout->text, nullptr);
    EXPECT_STREQ(readout->text, "  1");
}

}  // namespace
