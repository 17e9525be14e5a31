// The module allocates nothing on the heap: not in its updates, element callbacks,
// mouse handlers or element-list routines. This program replaces the allocator
// with glibc's own behind a counter that runs only while a module callback does.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "host/flight/flight.h"
#include "support/fresh_module.h"
#include "support/quiet_services.h"

extern "C" {
// Declared by hand so that the replacements below can reach the real allocator; if they called
// malloc by its usual name they would call themselves.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* p);
}

namespace {

// Both counters have constant initial values, so an allocation made before main already finds them
// set. They are plain variables, so the count is exact only while one thread allocates.
bool gCounting = false;
long gAllocations = 0;

// Called on entry, so a request that then fails is counted too.
void counted() {
    if (gCounting) ++gAllocations;
}

}  // namespace

extern "C" {
// Defined in the program under the C names, these take the place of the C library's, for calls
// from shared libraries and from within the library itself too.
void* malloc(size_t size) {
    counted();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    counted();
    return __libc_calloc(count, size);
}
// Each call counts, even one that shrinks the block or leaves it in place.
void* realloc(void* p, size_t size) {
    counted();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
// This and posix_memalign have no entry point of their own among those declared above, so both go
// through memalign's.
void* aligned_alloc(size_t alignment, size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    counted();
    void* p = __libc_memalign(alignment, size);
    // Failure is told by the return value, and *out is left as it was.
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size) {
    counted();
    return __libc_valloc(size);
}
void* pvalloc(size_t size) {
    counted();
    return __libc_pvalloc(size);
}
// Not counted: only requests for memory are.
void free(void* p) { __libc_free(p); }
}

// Calls __libc_malloc directly, since going through malloc would count one new twice. Zero bytes
// are asked for as one, because malloc(0) may return null, which here means failure.
void* operator new(size_t size) {
    counted();
    if (void* p = __libc_malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// Counted once, in the operator it forwards to.
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }

namespace {

// Runs f with the counter on and returns how many allocations it made.
template <typename F>
long allocationsIn(F&& f) {
    // Each call starts from zero, so results can be summed by the caller but calls must not nest.
    // f has to return normally, as the line after it is what stops the counting.
    gAllocations = 0;
    gCounting = true;
    f();
    gCounting = false;
    return gAllocations;
}

// Volatile, so the compiler must store the pointer and cannot drop the allocation behind it as
// unused.
void* volatile gKeep;

TEST(AllocationCounter, SeesAllocationsInThisProgramAndInsideTheCLibrary) {
    // Two: the vector object and its buffer of 100 ints.
    EXPECT_EQ(allocationsIn([] { gKeep = new std::vector<int>(100); }), 2);
    delete static_cast<std::vector<int>*>(gKeep);
    // The malloc here is called inside the C library. If it went unseen, the zeros expected by the
    // tests below would prove nothing.
    EXPECT_EQ(allocationsIn([] { gKeep = strdup("the C library allocates through malloc"); }), 1);
    free(gKeep);
    EXPECT_EQ(allocationsIn([] {}), 0);
}

// A host that allocates nothing itself: a table of values by token, and element-list
// services that do nothing.
double gValues[kFlightVariables.size()];

// Runs while the counter is on, so it must not allocate itself. A token outside kFlightVariables
// reads as 0.0.
void GAUGE_CALL lookupVar(ModuleVar* var) {
    var->value = 0.0;
    for (size_t i = 0; i < kFlightVariables.size(); ++i) {
        if (kFlightVariables[i].token == var->token) var->value = gValues[i];
    }
}
constexpr PanelServices kQuietHost = quietServices(lookupVar);

struct ElementCall {
    ElementCallback callback;
    ElementHeader* element;
};

struct MouseCall {
    MouseHandler handler;
    PixelPoint point;
};

// The four gauges of a fresh module, with everything the host would call on them
// gathered beforehand.
struct QuietPanel {
    // Declared first and so destroyed last: the lists below hold pointers into the module.
    std::unique_ptr<GaugeModule> module = loadFreshModule();
    std::vector<GaugeHeader*> gauges;
    std::vector<ElementCall> elements;
    std::vector<MouseCall> mouse;
    // One buffer for each of the two readouts, three characters and the terminator; a third String
    // element would need another.
    char text[2][4] = {};

    QuietPanel() {
        module->importTable()[0].table = &kQuietHost;
        // Runs on across the gauges, not from zero in each, so the second readout gets text[1]
        // instead of sharing text[0].
        int strings = 0;
        for (int i = 0; i < module->gaugeCount(); ++i) {
            GaugeHeader* g = module->gauge(i);
            gauges.push_back(g);
            for (ElementHeader* e : treeElements(g->elementList[0])) {
                // Each kind keeps its callback in its own structure, hence the casts. With no
                // default case, a compiler warning on switches can point out a kind added later.
                switch (e->kind) {
                    case ElementKind::Needle:
                        elements.push_back({reinterpret_cast<NeedleElement*>(e)->callback, e});
                        break;
                    case ElementKind::Sprite:
                        elements.push_back(
                            {reinterpret_cast<SpriteElement*>(e)->rotationCallback, e});
                        break;
                    case ElementKind::Icon:
                        elements.push_back({reinterpret_cast<IconElement*>(e)->callback, e});
                        break;
                    case ElementKind::String: {
                        auto* s = reinterpret_cast<StringElement*>(e);
                        s->text = text[strings++];
                        elements.push_back({s->callback, e});
                        break;
                    }
                    case ElementKind::StaticImage:
                    case ElementKind::Slider:
                    case ElementKind::MovingImage: break;
                }
            }
            // The table has no count and ends at its EndOfList entry. Each press lands on its
            // rectangle's top left corner.
            for (const MouseRect* r = g->mouseTable; r->kind != MouseRectKind::EndOfList; ++r) {
                if (r->handler != nullptr) mouse.push_back({r->handler, {r->left, r->top}});
            }
        }
        // Dropped here once, so that update can call every entry without a null check.
        std::erase_if(elements, [](const ElementCall& c) { return c.callback == nullptr; });
    }
    ~QuietPanel() { module->importTable()[0].table = nullptr; }

    // Must come before update, or the callbacks look up the previous row's values.
    void serve(const FlightRow& row) {
        for (size_t i = 0; i < kFlightVariables.size(); ++i) gValues[i] = row.values[i];
    }

    // What the host does for one row: its events, then service 6 to every gauge and
    // every element callback, the element-list routines and the other services.
    void update(const FlightRow& row, bool everything) {
        for (const FlightEvent& e : row.events) {
            if (e.kind == FlightEvent::Kind::Attach) {
                gauges[1]->callback(gauges[1], kServiceConnectToWindow, 0);
            }
        }
        if (everything) {
            // The presses and kill come before the ordinary update below, so the module is also
            // exercised when called after them.
            for (const MouseCall& m : mouse) m.handler(&m.point, kMouseLeftSingle);
            for (GaugeHeader* g : gauges) {
                for (int32_t service = -1; service <= 20; ++service) g->callback(g, service, 0);
                g->query();
                g->install(nullptr);
                g->initialize();
                g->update();
                g->generate(0);
                g->draw();
                g->kill();
            }
        }
        // Every gauge gets its pre-update before any element callback runs.
        for (GaugeHeader* g : gauges) g->callback(g, kServicePreUpdate, 0);
        for (const ElementCall& c : elements) c.callback(c.element);
    }
};

TEST(ModuleAllocations, AreNoneThroughTheSampleFlight) {
    const Flight flight = readFlight(SAMPLE_FLIGHT_PATH);
    QuietPanel panel;
    ASSERT_EQ(panel.gauges.size(), 4u);
    ASSERT_EQ(panel.elements.size(), 7u);  // card, needle, readout twice; the lamp
    long allocations = 0;
    int n = 0;
    for (const FlightRow& row : flight.rows) {
        panel.serve(row);
        // Rows 0, 100, 200 and so on: 17 of the sample's 1620.
        const bool everything = n++ % 100 == 0;
        allocations += allocationsIn([&] { panel.update(row, everything); });
    }
    EXPECT_EQ(allocations, 0);
    // Shows that the callbacks really ran; a module that did nothing would also allocate nothing.
    EXPECT_EQ(std::strlen(panel.text[0]), 3u) << "the readouts were written";
}

TEST(ModuleAllocations, AreNoneOnValuesOutOfEveryRange) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Among them the smallest positive double, and 3e9 either way, past what a 32-bit signed
    // integer holds.
    const double odd[] = {std::nan(""), kInf, -kInf, 1e308, -1e308, 0.0, -0.0, 4.9e-324, 3e9, -3e9};
    QuietPanel panel;
    long allocations = 0;
    FlightRow row;
    row.events.push_back({FlightEvent::Kind::Attach, "", 0, 0, 0});
    for (size_t field = 0; field < kFlightVariables.size(); ++field) {
        for (const double value : odd) {
            // Only one field is odd at a time, the others being back at 1.0.
            row.values.fill(1.0);
            row.values[field] = value;
            panel.serve(row);
            allocations += allocationsIn([&] { panel.update(row, true); });
        }
    }
    EXPECT_EQ(allocations, 0);
}

// The flight recorder recording: its updates format rows and write them out,
// with no allocation, whatever the values; so does the press that stops it.
TEST(RecorderAllocations, AreNoneInItsUpdatesWhileItRecordsNorWhenItStops) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("recorder-allocations-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Set before the module is loaded and cleared only after it is gone.
    setenv(kRecordingsFolderVariable, dir.c_str(), 1);
    {
        GaugeModule module(RECORDER_MODULE_PATH);
        module.importTable()[0].table = &kQuietHost;
        GaugeHeader* recorder = module.findGauge("FlightRecorder");
        ASSERT_NE(recorder, nullptr);
        auto* lamp = reinterpret_cast<IconElement*>(findElement(recorder, ElementKind::Icon));
        const MouseRect& button = recorder->mouseTable[1];
        const PixelPoint at = {button.left, button.top};
        button.handler(&at, kMouseLeftSingle);  // opens its files: not an update
        // The lamp gives 0.0 while recording and -1.0 when stopped; without this check the loop
        // could pass with nothing being recorded.
        ASSERT_EQ(lamp->callback(&lamp->header), 0.0) << "recording";

        constexpr double kInf = std::numeric_limits<double>::infinity();
        const double odd[] = {std::nan(""), kInf, -kInf, 1e308, -0.0, 4.9e-324, 0.1, -3e9};
        long allocations = 0;
        for (int n = 0; n < 3000; ++n) {  // some 600 KB of rows: the buffer written many times
            for (size_t i = 0; i < kFlightVariables.size(); ++i) {
                // Every tenth update takes odd values, shifted by one per variable and per turn:
                // at n = 10 the first variable gets odd[1], infinity, and the eighth wraps round
                // to odd[0], NaN. Otherwise n = 11 gives the third variable about 14.1.
                gValues[i] = n % 10 == 0 ? odd[(static_cast<size_t>(n / 10) + i) % std::size(odd)] : n * 1.1 + static_cast<double>(i);
            }
            allocations += allocationsIn([&] {
                if (n == 100) recorder->callback(recorder, kServiceConnectToWindow, 0);
                recorder->callback(recorder, kServicePreUpdate, 0);
                lamp->callback(&lamp->header);
            });
        }
        allocations += allocationsIn([&] { button.handler(&at, kMouseLeftSingle); });
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(lamp->callback(&lamp->header), -1.0) << "stopped";
        module.importTable()[0].table = nullptr;
    }
    unsetenv(kRecordingsFolderVariable);
    std::vector<fs::path> made;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".csv") made.push_back(e.path());
    }
    ASSERT_EQ(made.size(), 1u);
    // One row for each pre-update, so none was lost between the buffer's writes or at the stop.
    EXPECT_EQ(readFlight(made[0]).rows.size(), 3000u);
    fs::remove_all(dir);
}

}  // namespace
