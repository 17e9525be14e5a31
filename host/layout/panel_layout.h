// Where the gauges stand on a panel picture: a default layout, or one window of a
// panel file (panel_file.h) as the simulator places it: each gauge's box in the
// section's coordinate space, the window's size and background, and the notes on what
// the simulator would show that a designer may not expect.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "host/loader/bitmap.h"
#include "host/errors.h"
#include "host/panel/panel.h"
#include "panel_file.h"

// A gauge without a width is as wide as its header's width in millimetres at this
// many pixels per millimetre; then the compass dials (120 mm) show their faces
// pixel for pixel. A gauge without a height keeps its root bitmap's proportions.
inline constexpr double kPixelsPerMm = 2.5;
// The largest panel picture, in pixels (some 100 MB as it is drawn, 4 bytes a pixel).
inline constexpr int64_t kMaxPicturePixels = 25'000'000;
// A background bitmap is a few megabytes.
inline constexpr std::uintmax_t kMaxBackgroundBitmapBytes = 64u << 20;

// Room left beyond the right and bottom edges of the farthest gauges, when the
// section gives no size of its own.
inline constexpr int kPanelMargin = 20;
// Another maker's gauge given without a width: its outline is this many pixels
// wide, and as tall when no height is given either.
inline constexpr int kOtherGaugePixels = 64;

// The file `name` (a path relative to `folder`, `\\` or `/` between its parts) names,
// as the simulator's file system finds it: every part in any case, `..` taken back
// but never above `folder`; nullopt when there is none.
std::optional<std::filesystem::path> findBeside(const std::filesystem::path& folder,
                                                const std::string& name);

// A background bitmap file's bytes decoded, refused with a message naming `name` when
// it is larger than kMaxBackgroundBitmapBytes or its picture than kMaxPicturePixels.
Bitmap decodeBackground(std::span<const uint8_t> bytes, const std::string& name);

struct PlacedGauge {
    GaugeHeader* gauge = nullptr;  // null: a gauge of no module served, drawn as an outline
    std::string file;              // of an outline: the gauge's file and name
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // What an outline names as its gauge's file, when not FILE.gau: what the gauges
    // folder holds instead ("XML gauges in 172Things.CAB, not run here").
    std::string fileShown = {};
    int line = 0;  // of the panel file, 0 for the default layout
    // Of an outline whose module is missing, no gauge module or refused: why.
    std::string unserved = {};
    std::string parameters = {};  // its gauge line's sixth field, which the gauge's header is given
};

struct PanelLayout {
    int width = 0;  // of the whole picture: the section's coordinate space
    int height = 0;
    std::vector<PlacedGauge> gauges;  // drawn in this order
    // Drawn stretched over the picture under the gauges, pure black transparent;
    // without it the picture is painted in the background colour, or the panel's.
    // Shared, so that a painter can keep it prepared for as long as it is drawn.
    std::shared_ptr<const Bitmap> background;
    std::filesystem::path backgroundFile;  // where it was read from
    std::optional<uint32_t> backgroundColor;
    std::string sizeFrom;  // "size_mm", "pixel_size", "the background bitmap" or "the gauges"
    // One line each for standard error: a gauge reaching past the window's area, a
    // background bitmap not found, a window drawn that holds none of the loaded
    // module's gauges.
    std::vector<std::string> notes;
};

// Where a point of the window falls: the topmost served gauge drawn there, and the
// point in that gauge's own pixels (its mouse table's, its root bitmap's), the
// gauge's box being drawn stretched to its placed size. nullopt on no served gauge.
struct WindowHit {
    const PlacedGauge* placed;
    PixelPoint at;
};
std::optional<WindowHit> gaugeAt(const PanelLayout& layout, const Panel& panel, double x, double y);

// The gauge line names the module's file, with or without its extension, in any case.
bool isOurs(const PanelGaugeLine& line, const GaugeModule& module);

// The section `window` names (its key, its title or its ident, in any case), or,
// when `window` is empty, the first holding a gauge of the loaded module. Throws
// InputError listing the sections when there is none such.
const PanelSection& chooseSection(const PanelFile& file, const std::string& window,
                                  const GaugeModule& module);

// Places the chosen section's gauges: those of the panel's modules at their sizes,
// the others as outlines. Throws InputError naming the line when a gauge of a
// served module's file is one the module lacks.
PanelLayout placeGauges(const PanelFile& file, const Panel& panel, const std::string& window = {});

// The served gauges of a section, each in its box as its line gives it (in the section's
// coordinate space, before a virtual cockpit's scaling): a window served beside the one
// drawn. Throws ModuleError for a gauge whose root element has no bitmap.
std::vector<PlacedGauge> sectionGauges(const PanelSection& section, const Panel& panel);

// The `panel` command's listing: each section, its coordinate space and
// background, and its gauges, which are the loaded module's, which another served
// module's and which of no module served. The sections' notes go to `notes`.
void describePanel(const PanelFile& file, const Panel& panel, std::ostream& out,
                   std::ostream& notes);
