// Where the gauges stand on a panel picture: a default layout, or the gauge lines of
// a panel configuration, `gaugeNN=FILE!GAUGE, x, y[, w[, h]]` in pixels of the
// picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/flight.h"
#include "host/panel.h"

// A gauge without a width is as wide as its header's width in millimetres at this
// many pixels per millimetre; then the compass dials (120 mm) show their faces
// pixel for pixel. A gauge without a height keeps its root bitmap's proportions.
inline constexpr double kPixelsPerMm = 2.5;
// The largest panel picture, in pixels (some 100 MB as it is drawn, 4 bytes a pixel).
inline constexpr int64_t kMaxPicturePixels = 25'000'000;
// Room left beyond the right and bottom edges of the farthest gauges.
inline constexpr int kPanelMargin = 20;

// One gauge line as written.
struct PanelGaugeLine {
    int line = 0;
    std::string key;     // "gauge00"
    std::string file;    // the module, named without its extension
    std::string gauge;   // the gauge's name in the module
    int fileColumn = 0;   // where FILE and GAUGE start, for messages
    int gaugeColumn = 0;
    int x = 0;
    int y = 0;
    std::optional<int> width;
    std::optional<int> height;
};

struct PanelFile {
    std::string source;  // the file name used in messages
    std::vector<PanelGaugeLine> gauges;
};

// Reads the gauge lines among a panel configuration's lines. Blank lines, comments
// (`//` or `;`), section headers (`[Window00]`) and other `key=value` settings are
// passed over. Throws InputError naming the file, line and column of a bad line.
PanelFile parsePanelFile(const std::string& text, const std::string& source);
PanelFile readPanelFile(const std::filesystem::path& path);

struct PlacedGauge {
    GaugeHeader* gauge = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PanelLayout {
    int width = 0;  // of the whole picture
    int height = 0;
    std::vector<PlacedGauge> gauges;  // drawn in this order
};

// Places each line's gauge of the panel's module. Throws InputError naming the line
// when it names another module or a gauge the module lacks.
PanelLayout placeGauges(const PanelFile& file, const Panel& panel);

// The four compass gauges side by side: the DMK, the DGMK, and to their right the
// correction lamp above the sync key, each at its header's size.
PanelLayout defaultLayout(const Panel& panel);
