#include "panel_layout.h"

#include "host/files/files.h"
#include "host/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kMaxPixels = 16384;
constexpr const char* kGaugeLineForm = "gaugeNN=FILE!GAUGE, x, y[, w[, h]]";
// Passed-over keys named in the note before it only counts the rest.
constexpr size_t kNotedItems = 6;

// Keys of a window section the host has no use for: the simulator's placing of
// the window on the screen and its alternative bitmaps.
constexpr const char* kWindowKeysPassedOver[] = {
    "window_size_ratio", "position", "window_pos", "window_size", "visible", "zorder",
    "nomenu", "texture", "child_3d", "sizeable", "render_3d_window", "type", "alpha_blend"};

bool isSpace(char c) { return c == ' ' || c == '\t'; }

bool isDigits(const std::string& s, size_t from) {
    return s.size() > from &&
           std::all_of(s.begin() + static_cast<long>(from), s.end(),
                       [](unsigned char c) { return std::isdigit(c); });
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A piece of a line and the column, from 1, where it starts.
struct Field {
    std::string text;
    int column;
};

Field trimmed(const std::string& line, size_t begin, size_t end) {
    while (begin < end && isSpace(line[begin])) ++begin;
    while (end > begin && isSpace(line[end - 1])) --end;
    return {line.substr(begin, end - begin), static_cast<int>(begin) + 1};
}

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

    int number(const Field& f, const std::string& what, int least, int most,
               const char* unit) const {
        int value = 0;
        const char* first = f.text.data();
        const char* last = first + f.text.size();
        const auto [end, error] = std::from_chars(first, last, value);
        if (f.text.empty() || error != std::errc() || end != last) {
            fail(f.column, what + " \"" + f.text + "\" is not a whole number" + unit);
        }
        if (value < least || value > most) {
            fail(f.column, what + " " + f.text + " is outside " + std::to_string(least) + " to " +
                               std::to_string(most));
        }
        return value;
    }

    int pixels(const Field& f, const char* what, int least) const {
        return number(f, what, least, kMaxPixels, " of pixels");
    }

    // `count` numbers after the key, as `key=a, b[, c]`.
    std::vector<Field> listOf(const std::string& text, size_t valueAt, size_t count,
                              const std::string& form) const {
        std::vector<Field> fields = splitFields(text, valueAt);
        if (fields.size() != count) {
            fail(static_cast<int>(valueAt) + 1, std::to_string(fields.size()) +
                                                    " fields where the form is " + form);
        }
        return fields;
    }

    PanelGaugeLine gaugeLine(const std::string& text, const std::string& key, size_t valueAt) const {
        const std::vector<Field> fields = splitFields(text, valueAt);
        // The rest of the line from a sixth field on, commas and all, is the maker's own
        // parameters for the gauge: its header's.
        if (fields.size() < 3) {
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
        // A gauge may stand partly off the window's left or top edge; it is drawn clipped.
        g.x = pixels(fields[1], "x", -kMaxPixels);
        g.y = pixels(fields[2], "y", -kMaxPixels);
        if (fields.size() > 3 && !fields[3].text.empty()) g.width = pixels(fields[3], "width", 1);
        if (fields.size() > 4 && !fields[4].text.empty()) g.height = pixels(fields[4], "height", 1);
        if (fields.size() > 5) {
            g.parameters = trimmed(text, static_cast<size_t>(fields[5].column - 1), text.size()).text;
        }
        return g;
    }
};

bool isGaugeKey(const std::string& key) { return startsWith(key, "gauge") && isDigits(key, 5); }

// [Window00] … [Window99] and [VCockpit00] …: the sections holding gauges.
bool isWindowSection(const std::string& name) {
    const std::string n = lowerCase(name);
    return (startsWith(n, "window") && isDigits(n, 6)) || (startsWith(n, "vcockpit") && isDigits(n, 8));
}

// A panel file's text, or a file's name, as UTF-8: the panel files of the simulator's
// time are mostly in the Windows code page, any of them that is not UTF-8 is read so.
std::string panelText(const std::string& text) {
    return isUtf8(text) ? text : windows1252ToUtf8(text);
}

// A gauge's name as the panel file's text reads, in any case: a module of the
// simulator's time names its gauges in the Windows code page too.
GaugeHeader* findGaugeNamed(const GaugeModule& module, const std::string& name) {
    if (GaugeHeader* exact = module.findGauge(name)) return exact;
    for (int i = 0; i < module.gaugeCount(); ++i) {
        if (lowerCase(panelText(module.gauge(i)->name)) == lowerCase(name)) return module.gauge(i);
    }
    return nullptr;
}

// The served module of the file a gauge line names, its file's name read as the
// panel file's text.
const GaugeModule* servedModule(const Panel& panel, const std::string& file) {
    if (const GaugeModule* named = panel.findModule(file)) return named;
    const std::string wanted = lowerCase(file);
    const std::string wantedStem = lowerCase(fs::path(file).stem().string());
    for (const GaugeModule* module : panel.modules()) {
        const std::string name = lowerCase(panelText(module->path().filename().string()));
        const std::string stem = lowerCase(panelText(module->fileName()));
        if (name == wanted || stem == wantedStem || stem == wanted) return module;
    }
    return nullptr;
}

}  // namespace

bool isOurs(const PanelGaugeLine& line, const GaugeModule& module) {
    const std::string ours = lowerCase(panelText(module.fileName()));
    return lowerCase(line.file) == ours || lowerCase(fs::path(line.file).stem().string()) == ours;
}

namespace {

// Whether a section's lines place any of the module's gauges.
bool holdsGaugesOf(const PanelSection& section, const GaugeModule& module) {
    return std::any_of(section.gauges.begin(), section.gauges.end(),
                       [&](const PanelGaugeLine& g) { return isOurs(g, module); });
}

std::string sectionName(const PanelSection& s) {
    return s.key.empty() ? "(the lines before any section)" : s.key;
}

// The file of that name in the folder; the simulator's file system ignores case.
std::optional<fs::path> findBeside(const fs::path& folder, const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path wanted = folder / relative;
    std::error_code ec;
    if (fs::is_regular_file(wanted, ec)) return wanted;
    const fs::path parent = wanted.parent_path();
    if (!fs::is_directory(parent, ec)) return std::nullopt;
    // Names read as the panel file's text is: what is not UTF-8 is the Windows code page.
    const std::string leaf = lowerCase(wanted.filename().string());
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
        if (lowerCase(panelText(entry.path().filename().string())) == leaf && entry.is_regular_file(ec)) {
            return entry.path();
        }
    }
    return std::nullopt;
}

Bitmap readBackground(const fs::path& path) {
    const std::string data = readTextFile(path, "background bitmap", {kMaxBackgroundBitmapBytes, ""});
    return decodeBackground(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
                            path.string());
}

// "left", "left and top", "top, right and bottom".
std::string listed(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    }
    return text;
}

// What the simulator would show that a designer may not expect: a background not
// found, gauges cut by the window's edges.
void addNotes(const PanelFile& file, const PanelSection& section, PanelLayout& layout) {
    const std::string area = std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                             " pixels from " + layout.sizeFrom;
    if (!section.background.empty() && !layout.background) {
        layout.notes.push_back(
            file.source + ":" + std::to_string(section.backgroundLine) + ": background bitmap " +
            section.background + " not found beside the panel file: " +
            (section.key.empty() ? std::string("the window") : "[" + section.key + "]") +
            " is painted in " + (section.backgroundColor ? "its background_color" : "the panel's paint") +
            ", " + area);
    }
    for (size_t i = 0; i < layout.gauges.size(); ++i) {
        const PlacedGauge& g = layout.gauges[i];
        const PanelGaugeLine& line = section.gauges[i];
        std::vector<std::string> edges;
        if (g.x < 0) edges.emplace_back("left");
        if (g.y < 0) edges.emplace_back("top");
        if (g.x + g.width > layout.width) edges.emplace_back("right");
        if (g.y + g.height > layout.height) edges.emplace_back("bottom");
        if (edges.empty()) continue;
        const bool unseen = g.x >= layout.width || g.y >= layout.height || g.x + g.width <= 0 ||
                            g.y + g.height <= 0;
        layout.notes.push_back(
            file.source + ":" + std::to_string(line.line) + ": " + line.key + " " + line.file + "!" +
            line.gauge + " at " + std::to_string(g.x) + ", " + std::to_string(g.y) + ", " +
            std::to_string(g.width) + " x " + std::to_string(g.height) +
            (unseen ? " lies outside the window (" + area + "): not seen"
                    : " reaches past the window's " + listed(edges) +
                          (edges.size() == 1 ? " edge (" : " edges (") + area + "): drawn clipped"));
    }
}

// A window chosen to be drawn that holds none of the loaded module's gauges, and
// where they are instead.
void addNoneOfOursNote(const PanelFile& file, const PanelSection& section, const GaugeModule& module,
                       PanelLayout& layout) {
    if (holdsGaugesOf(section, module)) return;
    std::vector<std::string> others;
    for (const PanelSection& s : file.sections) {
        if (holdsGaugesOf(s, module)) others.push_back("[" + s.key + "]");
    }
    layout.notes.push_back(
        file.source + ":" + std::to_string(section.line) + ": " +
        (section.key.empty() ? std::string("the window") : "[" + section.key + "]") +
        " holds no gauge of " + module.fileName() +
        (others.empty() ? ", nor does any other section" : "; " + listed(others) +
                                                                (others.size() == 1 ? " holds" : " hold") + " some"));
}

// Places the section's gauges; a gauge of a served module's file that the module
// lacks is an error, or, when `lenient` (listing every section), an outline too.
// The window to be drawn (not `lenient`) is noted when it holds none of the module's.
PanelLayout placeSection(const PanelFile& file, const PanelSection& section, const Panel& panel,
                         bool lenient) {
    PanelLayout layout;
    int extentX = 0, extentY = 0;
    const PanelGaugeLine* widened = nullptr;  // the gauge that took the extent past the limit
    for (const PanelGaugeLine& line : section.gauges) {
        const GaugeModule* served = servedModule(panel, line.file);
        GaugeHeader* gauge = served != nullptr ? findGaugeNamed(*served, line.gauge) : nullptr;
        if (gauge == nullptr && served != nullptr && !lenient) {
            throw inputError(file.source, line.line, line.gaugeColumn,
                             "no gauge \"" + line.gauge + "\" in " + served->fileName() +
                                 " (it has: " + served->gaugeNames() + ")");
        }
        PlacedGauge placed{gauge, line.file, line.gauge, line.x, line.y, 0, 0, line.parameters};
        if (gauge == nullptr) {
            placed.width = line.width.value_or(kOtherGaugePixels);
            placed.height = line.height.value_or(placed.width);
        } else {
            const Panel::ElementImages* root = panel.images(gauge->elementList[0]);
            if (root == nullptr || root->image.width <= 0) {
                throw ModuleError(served->path().string() + ": gauge " + gauge->name +
                                  ": its root element has no bitmap");
            }
            placed.width = line.width.value_or(
                gauge->widthMm > 0 ? static_cast<int>(std::lround(gauge->widthMm * kPixelsPerMm))
                                   : root->image.width);
            placed.height = line.height.value_or(std::max(
                1, static_cast<int>(std::lround(double(placed.width) * root->image.height /
                                                root->image.width))));
        }
        if (placed.width > kMaxPixels || placed.height > kMaxPixels) {
            throw inputError(file.source, line.line, line.gaugeColumn,
                             "gauge " + line.gauge + " would be larger than " +
                                 std::to_string(kMaxPixels) + " pixels");
        }
        extentX = std::max(extentX, placed.x + placed.width + kPanelMargin);
        extentY = std::max(extentY, placed.y + placed.height + kPanelMargin);
        if (widened == nullptr && int64_t{extentX} * extentY > kMaxPicturePixels) widened = &line;
        layout.gauges.push_back(std::move(placed));
    }
    layout.backgroundColor = section.backgroundColor;
    if (file.givenBackground && !section.background.empty() &&
        lowerCase(file.givenBackgroundName) == lowerCase(section.background)) {
        layout.background = file.givenBackground;
    } else if (const auto found = findBeside(file.folder, section.background)) {
        layout.background = std::make_shared<const Bitmap>(readBackground(*found));
        layout.backgroundFile = *found;
    }
    if (section.sizeMm[0]) {
        layout.width = *section.sizeMm[0];
        layout.height = *section.sizeMm[1];
        layout.sizeFrom = "size_mm";
    } else if (section.pixelSize[0]) {
        layout.width = *section.pixelSize[0];
        layout.height = *section.pixelSize[1];
        layout.sizeFrom = "pixel_size";
    } else if (layout.background) {
        layout.width = layout.background->width;
        layout.height = layout.background->height;
        layout.sizeFrom = "the background bitmap";
    } else {
        layout.width = std::max(extentX, 1);
        layout.height = std::max(extentY, 1);
        layout.sizeFrom = "the gauges";
    }
    if (section.sizeMm[0] && section.pixelSize[0]) {
        // A virtual cockpit's texture: the gauges placed in size_mm's space, drawn
        // onto pixel_size's pixels.
        const double sx = double(*section.pixelSize[0]) / layout.width;
        const double sy = double(*section.pixelSize[1]) / layout.height;
        const auto scaled = [](int v, double s) { return static_cast<int>(std::lround(v * s)); };
        for (PlacedGauge& g : layout.gauges) {
            const int right = scaled(g.x + g.width, sx), bottom = scaled(g.y + g.height, sy);
            g.x = scaled(g.x, sx);
            g.y = scaled(g.y, sy);
            g.width = std::max(1, right - g.x);
            g.height = std::max(1, bottom - g.y);
        }
        layout.width = *section.pixelSize[0];
        layout.height = *section.pixelSize[1];
        layout.sizeFrom = "pixel_size";
    }
    if (int64_t{layout.width} * layout.height > kMaxPicturePixels) {
        const std::string size = std::to_string(layout.width) + " by " +
                                 std::to_string(layout.height) + " pixels, more than " +
                                 std::to_string(kMaxPicturePixels / 1'000'000) + " million";
        if (widened != nullptr && !section.sizeMm[0] && !layout.background) {
            throw inputError(file.source, widened->line, widened->gaugeColumn,
                             "gauge " + widened->gauge + " makes the picture " + size);
        }
        throw inputError(file.source, section.line, 1,
                         "[" + section.key + "]: its size from " + layout.sizeFrom + " makes the picture " +
                             size);
    }
    addNotes(file, section, layout);
    if (!lenient) addNoneOfOursNote(file, section, panel.module(), layout);
    return layout;
}

}  // namespace

PanelFile parsePanelFile(const std::string& bytes, const std::string& source,
                         const fs::path& folder) {
    const std::string text = panelText(bytes);
    PanelFile file{source, folder, {}, {}, {}, {}};
    std::map<std::string, int> sectionLines;  // by key in lower case
    std::map<std::string, int> keyLines;      // of the current section
    std::map<std::string, std::string> titles;
    enum class In { Nothing, Window, Titles, Other } in = In::Nothing;
    std::istringstream lines(text);
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        const LineReader reader{source, lineNumber};
        if (lineNumber == 1 && startsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A comment runs from `//` or `;` to the end of the line, after a setting too.
        if (const size_t comment = std::min(line.find("//"), line.find(';'));
            comment != std::string::npos) {
            line.resize(comment);
        }
        const Field whole = trimmed(line, 0, line.size());
        if (whole.text.empty()) continue;
        if (whole.text[0] == '[') {
            if (whole.text.back() != ']') reader.fail(whole.column, "section header without its ']'");
            const std::string name = trimmed(whole.text, 1, whole.text.size() - 1).text;
            keyLines.clear();
            if (lowerCase(name) == "window titles") {
                in = In::Titles;
            } else if (isWindowSection(name)) {
                const auto [at, fresh] = sectionLines.emplace(lowerCase(name), lineNumber);
                if (!fresh) {
                    reader.fail(whole.column, "[" + name + "] is already given on line " +
                                                  std::to_string(at->second));
                }
                in = In::Window;
                file.sections.push_back({});
                file.sections.back().key = name;
                file.sections.back().line = lineNumber;
                file.sections.back().virtualCockpit = startsWith(lowerCase(name), "vcockpit");
            } else {
                in = In::Other;  // [Views], [Color], [Default View], …
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            reader.fail(whole.column, "\"" + whole.text + "\" is neither a setting (key=value) nor " +
                                          "a section header");
        }
        const Field key = trimmed(line, 0, equals);
        const std::string name = lowerCase(key.text);
        const Field value = trimmed(line, equals + 1, line.size());
        if (in == In::Titles) {
            titles[name] = value.text;
            continue;
        }
        if (in == In::Other) continue;
        if (in == In::Nothing) {
            // Gauge lines given without a section: a window of their own.
            in = In::Window;
            file.sections.push_back({});
            file.sections.back().line = lineNumber;
        }
        PanelSection& section = file.sections.back();
        if (startsWith(name, "gauge") && !isGaugeKey(name)) {
            reader.fail(key.column, "\"" + key.text + "\" is not a gauge key; gauge lines are " +
                                        kGaugeLineForm);
        }
        if (isGaugeKey(name)) {
            if (const auto [at, fresh] = keyLines.emplace(name, lineNumber); !fresh) {
                reader.fail(key.column,
                            key.text + " is already given on line " + std::to_string(at->second));
            }
            section.gauges.push_back(reader.gaugeLine(line, key.text, equals + 1));
        } else if (name == "size_mm") {
            const auto f = reader.listOf(line, equals + 1, 2, "size_mm=W, H");
            section.sizeMm[0] = reader.pixels(f[0], "width", 1);
            section.sizeMm[1] = reader.pixels(f[1], "height", 1);
        } else if (name == "pixel_size" && section.virtualCockpit) {
            const auto f = reader.listOf(line, equals + 1, 2, "pixel_size=W, H");
            section.pixelSize[0] = reader.pixels(f[0], "width", 1);
            section.pixelSize[1] = reader.pixels(f[1], "height", 1);
        } else if (name == "background_color") {
            const auto f = reader.listOf(line, equals + 1, 3, "background_color=R, G, B");
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c) {
                const char* names[] = {"red", "green", "blue"};
                rgb = rgb << 8 | uint32_t(reader.number(f[size_t(c)], names[c], 0, 255, ""));
            }
            section.backgroundColor = rgb;
        } else if (name == "file") {
            section.background = value.text;
            section.backgroundLine = lineNumber;
        } else if (name == "ident") {
            section.ident = value.text;
        } else if (!(startsWith(name, "file_") && isDigits(name, 5)) &&
                   std::find(std::begin(kWindowKeysPassedOver), std::end(kWindowKeysPassedOver),
                             name) == std::end(kWindowKeysPassedOver)) {
            file.passedOver.push_back("unknown key " + key.text + " (line " +
                                      std::to_string(lineNumber) + ")");
        }
    }
    for (PanelSection& section : file.sections) {
        if (const auto t = titles.find(lowerCase(section.key)); t != titles.end()) section.title = t->second;
    }
    if (std::none_of(file.sections.begin(), file.sections.end(),
                     [](const PanelSection& s) { return !s.gauges.empty(); })) {
        throw InputError(source + ": no gauge lines (" + kGaugeLineForm + ")");
    }
    return file;
}

PanelFile readPanelFile(const fs::path& path) {
    return parsePanelFile(readTextFile(path, "panel file", {kMaxPanelFileBytes, ""}), shownName(path.string()),
                          path.parent_path());
}

std::string passedOverNote(const PanelFile& file) {
    if (file.passedOver.empty()) return {};
    std::string note = file.source + ": passed over ";
    for (size_t i = 0; i < file.passedOver.size() && i < kNotedItems; ++i) {
        note += (i > 0 ? ", " : "") + file.passedOver[i];
    }
    if (file.passedOver.size() > kNotedItems) {
        note += " and " + std::to_string(file.passedOver.size() - kNotedItems) + " more";
    }
    return note;
}

Bitmap decodeBackground(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() > kMaxBackgroundBitmapBytes) {
        throw inputTooLarge(name, "background bitmap", {kMaxBackgroundBitmapBytes, ""});
    }
    // Its pixels are kept 4 bytes each, however few bits the file gives them: a 4-bit
    // file within the limit could hold half a gigabyte of them.
    if (bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
        const auto read32 = [&](size_t at) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i) v |= uint32_t{bytes[at + i]} << (8 * i);
            return static_cast<int32_t>(v);
        };
        const int64_t pixels = std::abs(int64_t{read32(18)}) * std::abs(int64_t{read32(22)});
        if (pixels > kMaxPicturePixels) {
            throw InputError(name + ": the background bitmap is " + std::to_string(read32(18)) +
                             " x " + std::to_string(std::abs(int64_t{read32(22)})) +
                             " pixels, more than the " + std::to_string(kMaxPicturePixels / 1'000'000) +
                             " million a panel picture may have");
        }
    }
    return decodePanelBitmap(bytes, name);
}

const PanelSection& chooseSection(const PanelFile& file, const std::string& window,
                                  const GaugeModule& module) {
    for (const PanelSection& s : file.sections) {
        if (window.empty() ? holdsGaugesOf(s, module)
                           : lowerCase(s.key) == lowerCase(window) ||
                                 (!s.title.empty() && lowerCase(s.title) == lowerCase(window)) ||
                                 (!s.ident.empty() && lowerCase(s.ident) == lowerCase(window))) {
            return s;
        }
    }
    std::string sections;
    for (const PanelSection& s : file.sections) {
        sections += (sections.empty() ? "" : ", ") + sectionName(s);
        if (!s.title.empty()) sections += " \"" + s.title + "\"";
    }
    throw InputError(file.source + ": " +
                     (window.empty() ? "no section holds a gauge of " + module.fileName() +
                                           "; choose one with --window"
                                     : "no section \"" + window + "\"") +
                     " (sections: " + sections + ")");
}

PanelLayout placeGauges(const PanelFile& file, const Panel& panel, const std::string& window) {
    return placeSection(file, chooseSection(file, window, panel.module()), panel, false);
}

void describePanel(const PanelFile& file, const Panel& panel, std::ostream& out,
                   std::ostream& notes) {
    const GaugeModule& module = panel.module();
    out << file.source << ": " << file.sections.size() << " section"
        << (file.sections.size() == 1 ? "" : "s");
    try {
        out << "; drawn without --window: " << sectionName(chooseSection(file, "", module)) << "\n";
    } catch (const InputError&) {
        out << "; none holds a gauge of " << module.fileName() << "\n";
    }
    for (const PanelSection& s : file.sections) {
        const PanelLayout layout = placeSection(file, s, panel, true);
        for (const std::string& note : layout.notes) notes << note << "\n";
        out << sectionName(s);
        if (!s.title.empty()) out << " \"" << s.title << "\"";
        if (!s.ident.empty()) out << " ident " << s.ident;
        out << ": " << layout.width << " x " << layout.height << " pixels from " << layout.sizeFrom;
        if (!s.background.empty()) {
            out << "; background " << s.background
                << (layout.background ? "" : " (not found beside the panel file)");
        } else if (s.backgroundColor) {
            char rgb[64];
            std::snprintf(rgb, sizeof rgb, "; background colour %u, %u, %u", *s.backgroundColor >> 16,
                          (*s.backgroundColor >> 8) & 0xFF, *s.backgroundColor & 0xFF);
            out << rgb;
        }
        out << "\n";
        for (size_t i = 0; i < s.gauges.size(); ++i) {
            const PanelGaugeLine& g = s.gauges[i];
            const PlacedGauge& p = layout.gauges[i];
            out << "  " << g.key << " " << g.file << "!" << g.gauge << " at " << p.x << ", " << p.y
                << ", " << p.width << " x " << p.height << ": ";
            const GaugeModule* served = servedModule(panel, g.file);
            if (p.gauge != nullptr && served == &module) {
                out << "ours, drawn";
            } else if (p.gauge != nullptr) {
                out << "from " << shownName(served->path().string()) << ", drawn";
            } else if (served != nullptr) {
                out << "not in " << served->fileName() << " (it has: " << served->gaugeNames()
                    << ")";
            } else {
                out << "another file's (" << g.file << "), an outline";
            }
            out << "\n";
        }
    }
}

std::optional<fs::path> findGaugeFile(const fs::path& gaugesDir, const std::string& file) {
    if (gaugesDir.empty()) return std::nullopt;
#if defined(_WIN32)
    constexpr const char* kGaugeFileExtension = ".gau";
#else
    constexpr const char* kGaugeFileExtension = ".so";
#endif
    const bool named = fs::path(file).has_extension();
    return findBeside(gaugesDir, named ? file : file + kGaugeFileExtension);
}

std::vector<std::unique_ptr<GaugeModule>> loadNamedModules(
    const std::vector<const PanelSection*>& sections, const GaugeModule& loaded,
    const fs::path& gaugesDir) {
    std::error_code ec;
    if (!gaugesDir.empty() && !fs::is_directory(gaugesDir, ec)) {
        throw InputError(gaugesDir.string() + ": no such gauges folder");
    }
    std::vector<std::unique_ptr<GaugeModule>> modules;
    std::vector<std::string> looked;  // the files looked for, in lower case
    for (const PanelSection* section : sections) {
        for (const PanelGaugeLine& line : section->gauges) {
            if (isOurs(line, loaded)) continue;
            const std::string name = lowerCase(fs::path(line.file).stem().string());
            if (std::find(looked.begin(), looked.end(), name) != looked.end()) continue;
            looked.push_back(name);
            if (const auto path = findGaugeFile(gaugesDir, line.file)) {
                modules.push_back(std::make_unique<GaugeModule>(*path));
            }
        }
    }
    return modules;
}

namespace {

// The number the window services name a window by: its ident= when that is a whole
// number, else 0 (a named ident, as the platform's own windows have, is no number a
// gauge of ours could know).
uint32_t windowIdent(const PanelSection& section) {
    uint32_t ident = 0;
    const char* begin = section.ident.data();
    const char* end = begin + section.ident.size();
    const auto [ptr, ec] = std::from_chars(begin, end, ident);
    return ec == std::errc() && ptr == end ? ident : 0;
}

}  // namespace

ShownPanel::ShownPanel(GaugeModule& loaded, const PanelChoice& choice, Fallback fallback,
                       std::ostream& notes) {
    uint32_t ident = 0;
    if (choice.file.empty()) {
        if (!choice.window.empty()) throw InputError("--window " + choice.window + " needs --panel");
        panel_ = std::make_unique<Panel>(loaded);
        layout_ = fallback(*panel_);
    } else {
        fileText_ = readTextFile(choice.file, "panel file", {kMaxPanelFileBytes, ""});
        const PanelFile file =
            parsePanelFile(fileText_, shownName(choice.file.string()), choice.file.parent_path());
        const PanelSection& section = chooseSection(file, choice.window, loaded);
        ident = windowIdent(section);
        backgroundName_ = section.background;
        modules_ = loadNamedModules({&section}, loaded, choice.gaugesDir);
        std::vector<GaugeModule*> served = {&loaded};
        for (const auto& m : modules_) served.push_back(m.get());
        panel_ = std::make_unique<Panel>(std::move(served));
        layout_ = placeSection(file, section, *panel_, false);
        if (const std::string note = passedOverNote(file); !note.empty()) notes << note << "\n";
        for (const std::string& note : layout_.notes) notes << note << "\n";
    }
    std::vector<GaugeHeader*> window;
    for (const PlacedGauge& g : layout_.gauges) {
        if (g.gauge != nullptr) window.push_back(g.gauge);
    }
    panel_->showWindow(std::move(window), ident);
    for (const PlacedGauge& g : layout_.gauges) {
        if (g.gauge != nullptr) panel_->place(g.gauge, {g.x, g.y}, {g.width, g.height}, g.parameters);
    }
}

std::vector<RunInput> ShownPanel::filesRead() const {
    std::vector<RunInput> files;
    for (const auto& m : modules_) files.push_back({m->path(), "gauge module"});
    if (!layout_.backgroundFile.empty()) files.push_back({layout_.backgroundFile, "background bitmap"});
    return files;
}
