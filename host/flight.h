// Recorded flights: one row of raw simulator values and panel events per update.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Bad input, with the place it was found ("FILE:LINE:COLUMN: what").
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The flight columns and the simulator tokens they feed.
struct FlightVariable {
    const char* column;
    uint32_t token;
};
inline constexpr std::array<FlightVariable, 9> kFlightVariables = {{
    {"tick", 1},
    {"time", 604},
    {"turn_rate", 70},
    {"bank", 79},
    {"speed_lon", 551},
    {"speed_lat", 552},
    {"heading", 86},
    {"latitude", 71},
    {"mag_heading", 81},
}};

struct FlightEvent {
    enum class Kind { Attach, Click } kind;
    std::string gauge;  // clicks only
    int32_t x = 0;
    int32_t y = 0;
    int column = 0;  // where it was written, for messages
};

struct FlightRow {
    int line = 0;
    std::array<double, kFlightVariables.size()> values{};  // missing columns are 0
    std::vector<FlightEvent> events;
};

struct Flight {
    std::string source;  // the file name used in messages
    std::vector<FlightRow> rows;
};

// Parses a flight from CSV text; `source` names it in error messages.
Flight parseFlight(const std::string& text, const std::string& source);
Flight readFlight(const std::filesystem::path& path);

// "FILE:LINE:COLUMN: message"
InputError inputError(const std::string& source, int line, int column, const std::string& what);

// A piece of the input as a message shows it: in quotes, with quotes and backslashes
// escaped, other bytes outside printable ASCII as \xNN, and cut short after 40.
std::string quotedInput(const std::string& text);
