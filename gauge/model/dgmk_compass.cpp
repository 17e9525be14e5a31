#include "dgmk_compass.h"

#include <cmath>


namespace {

constexpr double kTurnFilterGain = 0.008;
constexpr double kPendulumLimit = 80.0;
constexpr double kTurningRateSquared = 450.0;
constexpr int32_t kCutoutMax = 268;
constexpr int32_t kCutoutOnAtMost = 180;
constexpr double kDriftPeriodSec = 6.0;
constexpr double kEarthRatePerStep = 0.025;  // 15 degrees per hour over 6 seconds
constexpr double kSlowSlew = 0.0028;
constexpr double kFastSlew = 0.83;
constexpr double kFastSlewDeadband = 1.0;
constexpr int8_t kSyncCountOnPress = 18;

void filterTurnRate(DgmkCompass& c, const SimInputs& in) {
    const double d = in.turnRateRaw - c.turnRate;
    const bool growing = (c.turnRate > 0.0 && d > 0.0) || (c.turnRate < 0.0 && d < 0.0);
    // Grows slowly; falls, reverses or starts from rest twice as fast.
    const double turnRate = c.turnRate + (growing ? kTurnFilterGain * d : 2 * kTurnFilterGain * d);
    // A step past the largest double leaves the filter as it was: an infinite rate
    // would turn undefined at the next step and stay so.
    if (std::isfinite(turnRate)) c.turnRate = turnRate;
}

// The pendulum leans toward the apparent vertical of a turn.
double pendulumTarget(const DgmkCompass& c, const SimInputs& in) {
    const double v = std::pow(in.speedLat * in.speedLat + in.speedLon * in.speedLon, 0.5);
    const double turnAngle =
        std::atan(v * (c.turnRate * kRawTurnToDegPerSec * kDegToRadTilt) * (1 / (3.6 * 9.81))) *
        kRadToDegTilt;
    double target = turnAngle + in.bankDeg;
    if (target > 180.0) target -= 360.0;
    if (target > kPendulumLimit) return kPendulumLimit;
    if (target < -kPendulumLimit) return -kPendulumLimit;
    return target;
}

void correctionCutout(DgmkCompass& c, bool newTick) {
    if (newTick) {
        c.cutoutCount += c.turnRate * c.turnRate > kTurningRateSquared ? 1 : -3;
        if (c.cutoutCount > kCutoutMax) c.cutoutCount = kCutoutMax;
        if (c.cutoutCount < 0) c.cutoutCount = 0;
    }
    c.correctionOn = c.cutoutCount <= kCutoutOnAtMost ? 1 : 0;
}

void driftStep(DgmkCompass& c, const SimInputs& in) {
    if (in.timeSec - c.driftTime > kDriftPeriodSec) {
        c.driftTime = in.timeSec;
        c.drift += (-std::sin(in.latDeg * kDegToRadDrift) * kEarthRatePerStep + c.driftRate) *
                   c.timeRunning;
    }
    if (c.drift < 0.0) c.drift += 360.0;
    if (c.drift > 360.0) c.drift -= 360.0;
}

void syncCountdown(DgmkCompass& c) {
    if (c.syncCount > 0) {
        --c.syncCount;
        if (c.syncCount == 0) c.fastSlew = 0;
    }
}

void slave(DgmkCompass& c, double sensed) {
    syncCountdown(c);  // a new tick takes a second step off the count
    const double err = wrapSigned180(c.heading - sensed);
    const int s = err > 0.0 ? -1 : 1;
    c.correction += s * c.timeRunning * c.correctionOn * kSlowSlew;
    const int f = err > kFastSlewDeadband ? -1 : (err < -kFastSlewDeadband ? 1 : 0);
    c.correction += f * c.fastSlew * kFastSlew;
}

}  // namespace

void dgmkStartup(DgmkCompass& c, int32_t tick) {
    c.drift = tick % 359;
    c.driftRate = ((tick % 37) - 18) / 1000.0;
}

void dgmkUpdate(DgmkCompass& c, const SimInputs& in) {
    const bool newTick = in.tick != c.prevTick;
    filterTurnRate(c, in);
    const double target = pendulumTarget(c, in);
    correctionCutout(c, newTick);
    const double sensed = sense(c.sensor, in, target);
    const double base = wrap360(in.headingDeg + c.drift);
    driftStep(c, in);
    syncCountdown(c);
    if (newTick) slave(c, sensed);
    // The correction grows with the drift it cancels; whole turns of it change
    // nothing shown, and keeping it within one turn keeps the heading's single
    // wrap step sufficient on long flights.
    if (c.correction > 360.0) c.correction -= 360.0;
    if (c.correction < -360.0) c.correction += 360.0;
    c.heading = wrap360(c.correction + base);
    c.timeRunning = in.timeSec != c.driftTime ? 1 : 0;
    c.prevTick = in.tick;
}

void pressSyncKey(DgmkCompass& c) {
    c.syncCount = kSyncCountOnPress;
    c.fastSlew = 1;
}

bool correctionCutOut(const DgmkCompass& c) { return c.correctionOn == 0; }
