// A panel configuration as the simulator reads it: its sections ([Window00],
// [VCockpit00], …), each with its own gauge lines `gaugeNN=FILE!GAUGE, x, y[, w[, h[,
// extra]]]` and its own settings (size_mm=, file=, background_color=, ident=, and a
// virtual cockpit's pixel_size=, …), as written; where they stand is the layout's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/errors.h"
#include "host/loader/bitmap.h"

// Lines left out of a panel file noted one by one; a note counts the rest.
inline constexpr size_t kNotedLeftOut = 20;
// A panel.cfg is a few hundred lines.
inline constexpr std::uintmax_t kMaxPanelFileBytes = 4u << 20;
// The largest position or size a panel line gives, in pixels.
inline constexpr int kMaxPanelPixels = 16384;

// One gauge line as written.
struct PanelGaugeLine {
    int line = 0;
    std::string key;     // "gauge00"
    std::string file;    // the gauge file, named without its extension
    std::string gauge;   // the gauge's name in that file
    int fileColumn = 0;   // where FILE and GAUGE start, for messages
    int gaugeColumn = 0;
    int x = 0;
    int y = 0;
    std::optional<int> width;
    std::optional<int> height;
    std::string parameters = {};  // the sixth field on, the maker's own for the gauge; empty when none
};

// A window of the panel: a 2D window ([WindowNN]) or a virtual cockpit's
// texture ([VCockpitNN]). Gauge lines before any section header form a section
// of their own, with an empty key.
struct PanelSection {
    std::string key;    // as written in its header: "Window00"
    int line = 0;       // of the header
    std::string title;  // from [Window Titles], if it has one
    std::string ident;  // ident=
    bool visible = false;  // visible=1: open as the panel loads, beside the window drawn
    bool virtualCockpit = false;  // [VCockpitNN]: a texture of the 3D cockpit
    std::string background;  // file=: the background bitmap's name, beside the panel.cfg
    int backgroundLine = 0;  // of file=
    // size_mm=W,H: the coordinate space. Given as one number, size_mm=W: a virtual
    // cockpit's is square; a window's height is placed by its background bitmap.
    std::optional<int> sizeMm[2];
    int sizeMmLine = 0;  // of size_mm=
    // A virtual cockpit's pixel_size=W,H (or W, square): the texture's pixels, onto
    // which the coordinate space is scaled.
    std::optional<int> pixelSize[2];
    std::optional<uint32_t> backgroundColor;  // background_color=R,G,B as 0xRRGGBB
    std::vector<PanelGaugeLine> gauges;
};

struct PanelFile {
    std::string source;               // the file name used in messages
    std::filesystem::path folder;     // where background bitmaps are looked for
    std::vector<PanelSection> sections;  // the windows, in file order
    // What was read but passed over (unknown keys, extra fields), for one note.
    std::vector<std::string> passedOver;
    // A background bitmap handed over with the text, where there is no folder to read
    // it from (a page): taken for the section whose file= names it, in any case.
    std::string givenBackgroundName;
    std::shared_ptr<const Bitmap> givenBackground;
    // Lines the host cannot read, each left out with what it describes (a gauge line,
    // a key, or a whole section), and a key or section given again: one note each,
    // "FILE:LINE:COLUMN: why: what is left out"; the first kNotedLeftOut of them, the
    // rest only counted.
    std::vector<std::string> leftOut = {};
    size_t leftOutUnnoted = 0;
    // Sections left out whole, with the error that did it: a command asked for one of
    // them (by its key or its title) ends with it.
    struct LeftOutSection {
        std::string key;
        std::string title;
        std::string error;
    };
    std::vector<LeftOutSection> leftOutSections = {};
};

// Reads a panel configuration. A UTF-8 byte-order mark, CRLF line ends, blank
// lines and comments (`//` or `;`) are taken as the simulator takes them; keys of
// other sections ([Views], [Color], …) are passed over. Text that is not UTF-8 is
// read in the Windows code page 1252; what the file holds is then UTF-8. A line that
// cannot be read costs what it describes (leftOut); a key or section given twice
// holds as first given. Throws InputError naming the file, line and column of the
// first bad line when no section with gauge lines is left.
PanelFile parsePanelFile(const std::string& text, const std::string& source,
                         const std::filesystem::path& folder = {});
PanelFile readPanelFile(const std::filesystem::path& path);

// One line for standard error naming what was passed over, or "" when nothing was.
std::string passedOverNote(const PanelFile& file);
// The lines for standard error about the file itself: what was left out, then what
// was passed over.
std::vector<std::string> panelFileNotes(const PanelFile& file);

// A panel file's text, or a file's name, as UTF-8: the panel files of the simulator's
// time are mostly in the Windows code page, any of them that is not UTF-8 is read so.
std::string panelText(const std::string& text);
