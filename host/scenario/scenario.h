// Flight scenarios: a start, a list of legs the pilot flies and actions on the
// panel at given times, read from TOML.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flight_model.h"
#include "panels/gauge_records.h"

struct ScenarioLeg {
    enum class Kind { Straight, Turn, Accelerate, North } kind = Kind::Straight;
    int line = 0;
    double seconds = 0;                 // straight
    std::optional<double> through;      // turn: degrees, positive right
    std::optional<double> toHeading;    // turn: true heading to roll out on
    int direction = 0;                  // turn to a heading: +1 right, -1 left, 0 the shorter way
    std::optional<double> bank;         // turn: degrees
    std::optional<double> rate;         // turn: degrees per second; or km/h per second
    double toSpeed = 0;                 // accelerate, km/h
    double toLatitude = 0;              // north
};

struct ScenarioAction {
    enum class Kind { Attach, Click, Sync, Readout } kind = Kind::Attach;
    int line = 0;
    double at = 0;            // seconds from the start
    std::string gauge;        // click and readout
    std::string knob;         // click: "up" or "down", on the compass's dials
    int area = 0;             // click: or the gauge's nth area taking left clicks, from 1
    std::optional<PixelPoint> point;  // click: or a point of the window, no gauge named
    int times = 1;            // clicks on consecutive updates
    double holdSeconds = 0;   // or held for this long
};

struct Scenario {
    std::string source;  // file name for messages
    std::string name;
    std::string description;
    FlightStart start;
    double variationDeg = 0;  // east positive: magnetic = true - variation
    double updatesPerSecond = 18;
    int64_t startTick = 1;
    std::vector<ScenarioLeg> legs;
    std::vector<ScenarioAction> actions;
};

// The longest gauge an action may name, FILE!GAUGE, in bytes.
inline constexpr size_t kMaxActionGaugeBytes = 512;

// A scenario of 50 000 actions is some 3.5 MB.
inline constexpr std::uintmax_t kMaxScenarioBytes = std::uintmax_t{16} << 20;

// Throws InputError naming the file, line and key.
Scenario parseScenario(const std::string& text, const std::string& source);
Scenario readScenario(const std::filesystem::path& path);
// The scenario and its file's text, for a page that flies the text itself.
struct ScenarioFile {
    std::string text;
    Scenario scenario;
};
ScenarioFile readScenarioFile(const std::filesystem::path& path);
