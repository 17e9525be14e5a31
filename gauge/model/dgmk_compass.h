// The remote gyro-magnetic compass: a directional gyro that starts misaligned,
// wanders with the Earth's rotation, and is slaved to the magnetic sensor slowly,
// fast while the sync key is held, and not at all after a sustained turn.
#pragma once

#include "magnetic_sensor.h"

struct DgmkCompass {
    SimInputs inputs;
    SensorState sensor;
    double turnRate;       // filtered turnRateRaw, raw units
    int32_t cutoutCount;   // turn counter, 0 to 268
    int32_t correctionOn;  // 1 while magnetic slaving is allowed
    double drift;          // gyro offset added to the aircraft heading, degrees
    double driftRate;      // per-start drift, degrees per drift step
    double driftTime;      // timeSec of the last drift step
    int32_t timeRunning;   // 1 if timeSec differed from driftTime at the last update
    double correction;     // accumulated slaving correction, degrees, within +-360
    double heading;        // displayed gyro heading, degrees, within [0, 360]
    int32_t prevTick;
    int8_t syncCount;      // fast-slaving countdown, set by the sync key
    int32_t fastSlew;      // 1 while fast slaving
};

// Seeds the gyro's misalignment and per-start drift rate from the tick counter.
void dgmkStartup(DgmkCompass& c, int32_t tick);

// One update of the compass from a fresh snapshot of its inputs.
void dgmkUpdate(DgmkCompass& c, const SimInputs& in);

// The sync key pressed (or repeating while held): slaves the gyro fast.
void pressSyncKey(DgmkCompass& c);

// True while the magnetic correction is cut out after a sustained turn.
bool correctionCutOut(const DgmkCompass& c);
