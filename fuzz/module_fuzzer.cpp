// Drives the gauge module through its exported import table and linkage with
// whatever the input says: variable values of any bit pattern (NaN, infinities,
// huge, negative), time running backwards, frozen ticks, any service id to any
// gauge, clicks anywhere, the gyro attached at any time. Then it flies a stretch of
// straight and level flight and checks that everything the host reads is finite and
// in range, that the remote compass has come to the magnetic heading, and that no
// filter of either dial has been left undefined.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "gauge/module/instances.h"
#include "gauge/inputs/sim_inputs.h"
#include "gauge/module/exports.h"
#include "tests/support/quiet_services.h"

namespace {

// The raw simulator values served, by variable slot.
double gServed[kVarCount];

uint32_t slotToken(int slot) { return gModuleVars.vars[slot].token; }

void GAUGE_CALL lookupVar(ModuleVar* var) {
    var->value = 0.0;
    for (int slot = 0; slot < kVarCount; ++slot) {
        if (slotToken(slot) == var->token) var->value = gServed[slot];
    }
}
constexpr PanelServices kHost = quietServices(lookupVar);

// The readouts' text buffers, as the host allocates them: three characters and the
// terminator, each on its own so an overrun is caught.
char gDmkText[4];
char gDgmkText[4];

GaugeHeader* gauge(size_t index) { return Linkage.gauges[index]; }
constexpr int kDmk = 0, kDgmk = 1, kLamp = 3;

ElementHeader* element(int gaugeIndex, int depth) {
    ElementHeader* e = gauge(gaugeIndex)->elementList[0];
    for (int d = 0; d < depth; ++d) e = e->children[0];
    return e;
}

struct DialElements {
    SpriteElement* card;
    NeedleElement* needle;
    StringElement* readout;
};

DialElements dial(int gaugeIndex) {
    return {reinterpret_cast<SpriteElement*>(element(gaugeIndex, 1)),
            reinterpret_cast<NeedleElement*>(element(gaugeIndex, 2)),
            reinterpret_cast<StringElement*>(element(gaugeIndex, 4))};
}

IconElement* lampIcon() { return reinterpret_cast<IconElement*>(element(kLamp, 1)); }

// What the host last read from the elements.
struct Reading {
    double card;
    double needle;
};
Reading gRead[2];
double gLamp;

void callElements() {
    for (int d = 0; d < 2; ++d) {
        const DialElements e = dial(d);
        gRead[d].card = e.card->rotationCallback(&e.card->header) * e.card->rotationScale;
        gRead[d].needle = e.needle->callback(&e.needle->header);
        e.readout->callback(&e.readout->header);
    }
    gLamp = lampIcon()->callback(&lampIcon()->header);
}

void update() {
    for (int i = 0; Linkage.gauges[i] != nullptr; ++i) {
        gauge(i)->callback(gauge(i), kServicePreUpdate, 0);
    }
    callElements();
}

// A left press at (x, y): the first child area of the gauge's mouse table that holds it.
void click(int gaugeIndex, int32_t x, int32_t y) {
    for (const MouseRect* r = gauge(gaugeIndex)->mouseTable; r->kind != MouseRectKind::EndOfList;
         ++r) {
        if (r->kind != MouseRectKind::Child) continue;
        if (x >= r->left && x - r->left < r->width && y >= r->top && y - r->top < r->height) {
            const PixelPoint point = {x, y};
            r->handler(&point, kMouseLeftSingle);
            return;
        }
    }
}

// Back to the state at load: the module keeps all its state in these records.
void loadAfresh() {
    gDmk = {};
    gDgmk = {};
    gDmkCourse.course = 0.0;
    gDmkCourse.readoutCount = 0;
    gDgmkCourse.course = 0.0;
    gDgmkCourse.readoutCount = 0;
    for (ModuleVar& v : gModuleVars.vars) {
        v = {.token = v.token};
    }
    for (int d = 0; d < 2; ++d) dial(d).readout->header.imageFlags &= ~kImageHidden;
    std::memset(gServed, 0, sizeof gServed);
    std::memset(gDmkText, 0, sizeof gDmkText);
    std::memset(gDgmkText, 0, sizeof gDgmkText);
}

struct Input {
    const uint8_t* data;
    size_t size;

    bool empty() const { return size == 0; }
    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    template <typename T>
    T raw() {
        T v{};
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& b : bytes) b = byte();
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }
};

// A value for a simulator variable: the awkward ones often, any bit pattern sometimes.
double anyValue(Input& in) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kMax = std::numeric_limits<double>::max();
    static constexpr double kAwkward[] = {
        std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, kMax, -kMax, 1e308, -1e308,
        1e200, -1e200, 1e154, -1e154, 4.9e-324, -4.9e-324, 0.0, -0.0, 2147483648.0,
        -2147483649.0, 2147483647.5, -2147483648.5, 360.0, 180.0, -180.0, 10001750.0,
        -10001750.0, 1e-300};
    const uint8_t how = in.byte();
    switch (how % 4) {
        case 0: return kAwkward[(how / 4) % (sizeof kAwkward / sizeof kAwkward[0])];
        case 1: return in.raw<double>();
        case 2: return static_cast<double>(in.raw<int16_t>());
        default: return static_cast<double>(in.raw<int32_t>()) * 0.01;
    }
}

constexpr double kRecoveryMagHeading = 123.4;
constexpr int kRecoveryUpdates = 300;

// Straight and level at 50N, 400 km/h, every update a new tick 1/18 s on.
void serveLevelFlight(int n) {
    gServed[kVarTick] = 1000000.0 + n;
    gServed[kVarTimeSec] = 5000.0 + n / 18.0;
    gServed[kVarTurnRate] = 0.0;
    gServed[kVarBank] = 0.0;
    gServed[kVarSpeedLon] = 400.0 / 0.911;
    gServed[kVarSpeedLat] = 0.0;
    gServed[kVarHeading] = 130.0;
    gServed[kVarLatitude] = 50.0 / (90.0 / 10001750.0);
    gServed[kVarMagHeading] = kRecoveryMagHeading;
}

[[noreturn]] void fail(const char* what, double value) {
    std::fprintf(stderr, "property broken: %s (%.17g)\n", what, value);
    std::abort();
}

void require(bool ok, const char* what, double value) {
    if (!ok) fail(what, value);
}

bool within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

void checkSensor(const SensorState& s) {
    require(within(s.pendulum, -20, 20), "sensor pendulum", s.pendulum);
    require(within(s.accelFiltered, -10, 10), "sensor acceleration filter", s.accelFiltered);
    require(std::isfinite(s.accelAngle), "sensor acceleration angle", s.accelAngle);
    require(std::isfinite(s.prevSpeed), "sensor previous speed", s.prevSpeed);
    require(std::isfinite(s.prevTime), "sensor previous time", s.prevTime);
    require(within(s.lastSensed, 0, 360), "sensed heading", s.lastSensed);
}

void checkReadings() {
    const char* texts[2] = {gDmkText, gDgmkText};
    for (int d = 0; d < 2; ++d) {
        const double card = gRead[d].card;
        require(within(card, 0, 360) && card == std::floor(card), "card", card);
        require(within(gRead[d].needle, -90, 360), "needle", gRead[d].needle);
        char expected[8];
        std::snprintf(expected, sizeof expected, "%3d", static_cast<int>(card));
        require(std::strlen(texts[d]) == 3 && std::strcmp(texts[d], expected) == 0,
                "readout text", card);
    }
    require(gLamp == 0.0 || gLamp == -1.0, "lamp image", gLamp);

    require(within(gDmk.heading, 0, 360), "DMK heading", gDmk.heading);
    const double off = std::fabs(gDmk.heading - kRecoveryMagHeading);
    require(off < 0.01, "DMK heading settles on the magnetic heading", gDmk.heading);
    checkSensor(gDmk.sensor);

    require(within(gDgmk.heading, 0, 360), "DGMK heading", gDgmk.heading);
    require(std::isfinite(gDgmk.turnRate), "DGMK turn-rate filter", gDgmk.turnRate);
    require(within(gDgmk.drift, 0, 360), "DGMK drift", gDgmk.drift);
    require(std::isfinite(gDgmk.driftTime), "DGMK drift time", gDgmk.driftTime);
    require(within(gDgmk.correction, -360, 360), "DGMK correction", gDgmk.correction);
    require(gDgmk.cutoutCount >= 0 && gDgmk.cutoutCount <= 268, "DGMK cut-out count",
            gDgmk.cutoutCount);
    checkSensor(gDgmk.sensor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    loadAfresh();
    // Before the host has written its table, as the simulator may call.
    ImportTable[0].table = nullptr;
    Input in{data, size};
    if (in.byte() & 1) {
        for (size_t i = 0; i < kCompassGaugeCount; ++i) gauge(i)->callback(gauge(i), in.byte() % 20, 0);
    }
    ImportTable[0].table = &kHost;
    dial(kDmk).readout->text = gDmkText;
    dial(kDgmk).readout->text = gDgmkText;

    while (!in.empty()) {
        const uint8_t op = in.byte();
        switch (op % 10) {
            case 0: {  // one variable, any value
                const int slot = in.byte() % kVarCount;
                gServed[slot] = anyValue(in);
                break;
            }
            case 1: update(); break;
            case 2: gauge(kDgmk)->callback(gauge(kDgmk), kServiceConnectToWindow, 0); break;
            case 3: {  // any service to any gauge
                const int g = static_cast<int>(in.byte() % kCompassGaugeCount);
                const int32_t service = in.raw<int32_t>();
                gauge(g)->callback(gauge(g), service, in.raw<uint32_t>());
                break;
            }
            case 4: {  // a click anywhere
                const int g = static_cast<int>(in.byte() % kCompassGaugeCount);
                const int32_t x = in.raw<int16_t>();
                click(g, x, in.raw<int16_t>());
                break;
            }
            case 5: {  // time and tick run on, by any amount
                gServed[kVarTick] += in.byte();
                gServed[kVarTimeSec] += in.byte() / 18.0;
                update();
                break;
            }
            case 6: {  // time runs backwards
                gServed[kVarTimeSec] -= in.raw<uint16_t>() / 18.0;
                update();
                break;
            }
            case 7: {  // several updates on frozen values
                for (int n = in.byte() % 64; n > 0; --n) update();
                break;
            }
            case 8: {  // the element-list routines
                GaugeHeader* g = gauge(in.byte() % kCompassGaugeCount);
                g->query();
                g->install(reinterpret_cast<void*>(uintptr_t{in.raw<uint32_t>()}));
                g->initialize();
                g->update();
                g->generate(in.raw<uint32_t>());
                g->draw();
                g->kill();
                break;
            }
            default: callElements(); break;
        }
    }

    for (int n = 0; n < kRecoveryUpdates; ++n) {
        serveLevelFlight(n);
        update();
    }
    checkReadings();
    return 0;
}
