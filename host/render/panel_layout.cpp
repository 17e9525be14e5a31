/*
 * Turns gauge lines into placed gauges in two steps. parsePanelFile checks the text alone, cutting
 * each gauge line into fields that remember their columns so that errors can point at them.
 * placeGauges then finds each entry's gauge in the loaded module, fills in a missing width or
 * height and grows the picture to hold it. defaultLayout makes its entries itself and takes the
 * same second step, so the size limits there apply to both. The first bad line ends the work with
 * an exception.
 */
#include "panel_layout.h"

#include "host/files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr int kMaxPixels = 16384;
constexpr const char* kGaugeLineForm = "gaugeNN=FILE!GAUGE, x, y[, w[, h]]";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// A piece of a line and the column, from 1, where it starts.
struct Field {
    std::string text;
    int column;
};

// Works on the half-open range from begin to end of the whole line, so the column counts from the
// line's start. A blank range gives empty text with the column just past it.
Field trimmed(const std::string& line, size_t begin, size_t end) {
    while (begin < end && isSpace(line[begin])) ++begin;
    while (end > begin && isSpace(line[end - 1])) --end;
    return {line.substr(begin, end - begin), static_cast<int>(begin) + 1};
}

// Returns at least one field and keeps empty ones: "a,,b" gives three, and a trailing comma adds
// an empty last field, which counts towards the form's three to five.
std::vector<Field> splitFields(const std::string& line, size_t begin) {
    std::vector<Field> fields;
    for (;;) {
        const size_t comma = line.find(',', begin);
        const size_t end = comma == std::string::npos ? line.size() : comma;
        fields.push_back(trimmed(line, begin, end));
        if (comma == std::string::npos) return fields;
        begin = comma + 1;
    }
}

struct LineReader {
    const std::string& source;
    int line;

    [[noreturn]] void fail(int column, const std::string& what) const {
        throw inputError(source, line, column, what);
    }

    int pixels(const Field& f, const char* what, int least) const {
        int value = 0;
        const char* first = f.text.data();
        const char* last = first + f.text.size();
        const auto [end, error] = std::from_chars(first, last, value);
        // from_chars stops at the first character it can't use, so comparing end with last rejects
        // "12px" and "1.5". It also refuses a leading plus, and reports an error for a number too
        // large for int.
        if (f.text.empty() || error != std::errc() || end != last) {
            fail(f.column, std::string(what) + " \"" + f.text + "\" is not a whole number of pixels");
        }
        if (value < least || value > kMaxPixels) {
            fail(f.column, std::string(what) + " " + f.text + " is outside " + std::to_string(least) +
                               " to " + std::to_string(kMaxPixels));
        }
        return value;
    }

    // Takes the whole line and the index just after its equals sign, which keeps columns true to
    // the line. In "gauge01=M!G, 20, 30" valueAt is 8, the file starts in column 9, and with the
    // "!" at offset 1 the gauge starts in column 9 + 1 + 1 = 11.
    PanelGaugeLine gaugeLine(const std::string& text, const std::string& key, size_t valueAt) const {
        const std::vector<Field> fields = splitFields(text, valueAt);
        if (fields.size() < 3 || fields.size() > 5) {
            fail(static_cast<int>(valueAt) + 1, std::to_string(fields.size()) +
                                                    " fields where the form is " + kGaugeLineForm);
        }
        const Field& name = fields[0];
        const size_t bang = name.text.find('!');
        if (bang == std::string::npos || bang == 0 || bang + 1 == name.text.size()) {
            fail(name.column, "\"" + name.text + "\" is not FILE!GAUGE");
        }
        PanelGaugeLine g;
        g.line = line;
        g.key = key;
        g.file = name.text.substr(0, bang);
        g.gauge = name.text.substr(bang + 1);
        g.fileColumn = name.column;
        g.gaugeColumn = name.column + static_cast<int>(bang) + 1;
        g.x = pixels(fields[1], "x", 0);
        g.y = pixels(fields[2], "y", 0);
        if (fields.size() > 3) g.width = pixels(fields[3], "width", 1);
        if (fields.size() > 4) g.height = pixels(fields[4], "height", 1);
        return g;
    }
};

bool isGaugeKey(const std::string& key) {
    return key.size() > 5 && key.compare(0, 5, "gauge") == 0 &&
           std::all_of(key.begin() + 5, key.end(), [](unsigned char c) { return std::isdigit(c); });
}

// An exact match wins, so names differing only in case stay reachable; otherwise the first match
// in module order is taken. Null when there is none.
GaugeHeader* findGaugeNamed(const GaugeModule& module, const std::string& name) {
    if (GaugeHeader* exact = module.findGauge(name)) return exact;
    for (int i = 0; i < module.gaugeCount(); ++i) {
        if (lower(module.gauge(i)->name) == lower(name)) return module.gauge(i);
    }
    return nullptr;
}

}  // namespace

PanelFile parsePanelFile(const std::string& text, const std::string& source) {
    PanelFile file{source, {}};
    std::map<std::string, int> keyLines;
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const LineReader reader{source, lineNumber};
        // Cut before the line is examined, so "//" starts a comment even inside a value. Only the
        // end is shortened, which leaves the columns unchanged.
        if (const size_t comment = line.find("//"); comment != std::string::npos) line.resize(comment);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const Field whole = trimmed(line, 0, line.size());
        if (whole.text.empty() || whole.text[0] == ';') continue;
        if (whole.text[0] == '[') {
            if (whole.text.back() != ']') reader.fail(whole.column, "section header without its ']'");
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            reader.fail(whole.column, "\"" + whole.text + "\" is neither a setting (key=value) nor " +
                                          "a section header");
        }
        const Field key = trimmed(line, 0, equals);
        const std::string name = lower(key.text);
        // Only the prefix decides here: a key such as "gaugeX" goes on and is refused below rather
        // than silently skipped.
        if (name.compare(0, 5, "gauge") != 0) continue;  // another setting of the window
        if (!isGaugeKey(name)) {
            reader.fail(key.column, "\"" + key.text + "\" is not a gauge key; gauge lines are " +
                                        kGaugeLineForm);
        }
        // Keyed by the lower-case name, so "Gauge00" repeats "gauge00", while "gauge0" is a
        // different key. A failed emplace leaves the first entry in place, which supplies the
        // earlier line number.
        if (const auto [at, fresh] = keyLines.emplace(name, lineNumber); !fresh) {
            reader.fail(key.column, key.text + " is already given on line " + std::to_string(at->second));
        }
        file.gauges.push_back(reader.gaugeLine(line, key.text, equals + 1));
    }
    if (file.gauges.empty()) {
        throw InputError(source + ": no gauge lines (" + kGaugeLineForm + ")");
    }
    return file;
}

PanelFile readPanelFile(const std::filesystem::path& path) {
    return parsePanelFile(readTextFile(path, "panel file"), path.string());
}

PanelLayout placeGauges(const PanelFile& file, const Panel& panel) {
    const GaugeModule& module = panel.module();
    const std::string moduleName = module.path().stem().string();
    PanelLayout layout;
    for (const PanelGaugeLine& line : file.gauges) {
        // Both forms are compared because stem() drops everything from the last dot: a module name
        // that itself contains a dot, written without its extension, matches only as a whole.
        if (lower(line.file) != lower(moduleName) &&
            lower(std::filesystem::path(line.file).stem().string()) != lower(moduleName)) {
            throw inputError(file.source, line.line, line.fileColumn,
                             "module \"" + line.file + "\" is not the one loaded (" + moduleName + ")");
        }
        GaugeHeader* gauge = findGaugeNamed(module, line.gauge);
        if (gauge == nullptr) {
            throw inputError(file.source, line.line, line.gaugeColumn,
                             "no gauge \"" + line.gauge + "\" in " + moduleName + " (it has: " +
                                 module.gaugeNames() + ")");
        }
        // The root is the first element. Its bitmap gives the proportions, and its width is a
        // divisor below, so zero can't be let through.
        const Panel::ElementImages* root = panel.images(gauge->elementList[0]);
        if (root == nullptr || root->image.width <= 0) {
            throw ModuleError(module.path().string() + ": gauge " + gauge->name +
                              ": its root element has no bitmap");
        }
        PlacedGauge placed{gauge, line.x, line.y, 0, 0};
        // The written width comes first, then the header's millimetres, then the bitmap's own
        // width. A header of 120 mm gives 120 * 2.5 = 300 pixels.
        placed.width = line.width.value_or(
            gauge->widthMm > 0 ? static_cast<int>(std::lround(gauge->widthMm * kPixelsPerMm))
                               : root->image.width);
        // Follows the final width, not the bitmap's: 300 pixels wide from a 200 by 100 bitmap
        // gives 300 * 100 / 200 = 150. The minimum of 1 keeps a very flat gauge from vanishing.
        placed.height = line.height.value_or(std::max(
            1, static_cast<int>(std::lround(double(placed.width) * root->image.height /
                                            root->image.width))));
        // Sizes read by parsePanelFile are already limited, so for them this catches derived ones,
        // such as a width of 16384 with a bitmap twice as tall as it is wide.
        if (placed.width > kMaxPixels || placed.height > kMaxPixels) {
            throw inputError(file.source, line.line, line.gaugeColumn,
                             "gauge " + line.gauge + " would be larger than " +
                                 std::to_string(kMaxPixels) + " pixels");
        }
        layout.width = std::max(layout.width, placed.x + placed.width + kPanelMargin);
        layout.height = std::max(layout.height, placed.y + placed.height + kPanelMargin);
        if (int64_t{layout.width} * layout.height > kMaxPicturePixels) {
            throw inputError(file.source, line.line, line.gaugeColumn,
                             "gauge " + line.gauge + " makes the picture " +
                                 std::to_string(layout.width) + " by " +
                                 std::to_string(layout.height) + " pixels, more than " +
                                 std::to_string(kMaxPicturePixels / 1'000'000) + " million");
        }
        layout.gauges.push_back(placed);
    }
    return layout;
}

PanelLayout defaultLayout(const Panel& panel) {
    const std::string module = panel.module().path().stem().string();
    PanelFile file{"the default panel", {}};
    const struct {
        const char* gauge;
        int x, y;
    } places[] = {{"DMK", 20, 20}, {"DGMK", 340, 20}, {"VykKorrLamp", 660, 80},
                  {"DGMK_SoglKey", 660, 170}};
    int line = 0;
    for (const auto& p : places) {
        PanelGaugeLine g;
        g.line = ++line;
        // Keys run from gauge00 to gauge03 while lines count from 1. The leading zero is fixed, so
        // two-digit keys hold for at most ten places.
        g.key = "gauge0" + std::to_string(line - 1);
        g.file = module;
        g.gauge = p.gauge;
        g.x = p.x;
        g.y = p.y;
        file.gauges.push_back(g);
    }
    return placeGauges(file, panel);
}
