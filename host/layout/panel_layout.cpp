/*
 * Turns a parsed panel section into a picture's geometry: a box for each gauge line, the picture's
 * width and height, the background bitmap, and notes on what may surprise a designer. placeGauges
 * picks a section through chooseSection and hands it to placeSection, which resolves modules and
 * gauges, sizes the boxes, settles the picture's size, scales if need be and adds the notes last.
 * describePanel runs the same placement leniently over the file's sections to list them.
 * Throughout, layout.gauges runs parallel to the section's gauge lines, so one index serves both.
 * gaugeAt goes the other way, from a point in the finished layout to a gauge's own pixel.
 */
#include "panel_layout.h"

#include "host/files/files.h"
#include "host/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// A gauge's name as the panel file's text reads, in any case: a module of the
// simulator's time names its gauges in the Windows code page too.
GaugeHeader* findGaugeNamed(const GaugeModule& module, const std::string& name) {
    // The module's own lookup goes first and its answer stands. Only on null is the gauge list
    // walked, with both names in lower case and the module's first read through panelText; of
    // several that match, the lowest index wins. Null means the module has no such gauge.
    if (GaugeHeader* exact = module.findGauge(name)) return exact;
    for (int i = 0; i < module.gaugeCount(); ++i) {
        if (lowerCase(panelText(module.gaugeName(i))) == lowerCase(name)) return module.gauge(i);
    }
    return nullptr;
}

// The served module of the file a gauge line names, its file's name read as the
// panel file's text.
const GaugeModule* servedModule(const Panel& panel, const std::string& file) {
    // As with gauges, the panel's own lookup comes first and the looser comparison is a fallback.
    // The first module in the panel's order that fits is taken, and null makes the gauge line an
    // outline.
    if (const GaugeModule* named = panel.findModule(file)) return named;
    const std::string wanted = lowerCase(file);
    const std::string wantedStem = lowerCase(fs::path(file).stem().string());
    for (const GaugeModule* module : panel.modules()) {
        const std::string name = lowerCase(panelText(module->path().filename().string()));
        const std::string stem = lowerCase(panelText(module->fileName()));
        // Three ways to fit: the whole file name, the two stems, or the module's stem against the
        // whole of what the line wrote. The last is for a name with a dot of its own: a line's
        // "my.gauge" has the stem "my", which would miss a module called "my.gauge".
        if (name == wanted || stem == wantedStem || stem == wanted) return module;
    }
    return nullptr;
}

}  // namespace

// Judges by the file name alone, with or without an extension and in any case. A line naming this
// module's file but a gauge the module lacks still counts as ours, so a caller that needs a real
// gauge must also check the placed gauge for null.
bool isOurs(const PanelGaugeLine& line, const GaugeModule& module) {
    const std::string ours = lowerCase(panelText(module.fileName()));
    return lowerCase(line.file) == ours || lowerCase(fs::path(line.file).stem().string()) == ours;
}

namespace {

// Whether a section's lines place any of the module's gauges.
bool holdsGaugesOf(const PanelSection& section, const GaugeModule& module) {
    // Since isOurs looks at the file alone, a section can count as holding the module's gauges
    // although each of those lines ends as an outline.
    return std::any_of(section.gauges.begin(), section.gauges.end(),
                       [&](const PanelGaugeLine& g) { return isOurs(g, module); });
}

std::string sectionName(const PanelSection& s) {
    return s.key.empty() ? "(the lines before any section)" : s.key;
}

Bitmap readBackground(const fs::path& path) {
    // The span below looks into this string's bytes, so the string has to stay alive until the
    // decoding is done. The size limit is handed to the reader here and checked again in
    // decodeBackground, which also takes bytes that came from elsewhere.
    const std::string data = readTextFile(path, "background bitmap", {kMaxBackgroundBitmapBytes, ""});
    return decodeBackground(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
                            path.string());
}

// Whether a placed gauge's size is known: a served gauge's, or an outline's its line gives.
bool sizeKnown(const PlacedGauge& g, const PanelGaugeLine& line) {
    return g.gauge != nullptr || line.width.has_value();
}

// "gauge00 FILE!GAUGE at x, y, w x h", an outline of no size given saying its size is unknown.
std::string placedText(const PlacedGauge& g, const PanelGaugeLine& line) {
    // The names come from the line, the numbers from the placed gauge. In a section scaled to
    // pixel_size they are therefore the picture's pixels and can differ from what the line says.
    return line.key + " " + line.file + "!" + line.gauge + " at " + std::to_string(g.x) + ", " +
           std::to_string(g.y) +
           (sizeKnown(g, line) ? ", " + std::to_string(g.width) + " x " + std::to_string(g.height)
                               : " (its size unknown until its module is loaded)");
}

// What the simulator would show that a designer may not expect: a background not
// found, gauges cut by the window's edges.
void addNotes(const PanelFile& file, const PanelSection& section, PanelLayout& layout) {
    const std::string area = std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                             " pixels from " + layout.sizeFrom;
    // A background is missed only if the section names one; a section without file= gets no note.
    if (!section.background.empty() && !layout.background) {
        layout.notes.push_back(
            file.source + ":" + std::to_string(section.backgroundLine) + ": background bitmap " +
            section.background + " not found beside the panel file: " +
            (section.key.empty() ? std::string("the window") : "[" + section.key + "]") +
            " is painted in " + (section.backgroundColor ? "its background_color" : "the panel's paint") +
            ", " + area);
    }
    // Indexing both lists with i relies on placeSection having pushed one placed gauge per line,
    // outlines included, in the lines' order.
    for (size_t i = 0; i < layout.gauges.size(); ++i) {
        const PlacedGauge& g = layout.gauges[i];
        const PanelGaugeLine& line = section.gauges[i];
        // An outline its line gives no size: only what its corner alone tells is said.
        const bool sized = sizeKnown(g, line);
        std::vector<std::string> edges;
        if (g.x < 0) edges.emplace_back("left");
        if (g.y < 0) edges.emplace_back("top");
        // Ending exactly on the edge is still inside. In a window 400 wide, a gauge at 350 that is
        // 50 wide ends at 400 and passes, while one 60 wide ends at 410 and is noted as cut at the
        // right.
        if (sized && g.x + g.width > layout.width) edges.emplace_back("right");
        if (sized && g.y + g.height > layout.height) edges.emplace_back("bottom");
        // A box wholly outside also crosses an edge, so this takes precedence in the wording
        // below. A gauge at x = -60 and 60 wide ends at 0 and shows no pixel: "not seen" rather
        // than "clipped". For an outline of unknown size only a corner beyond the right or bottom
        // edge proves it.
        const bool unseen = g.x >= layout.width || g.y >= layout.height ||
                            (sized && (g.x + g.width <= 0 || g.y + g.height <= 0));
        if (edges.empty() && !unseen) continue;
        layout.notes.push_back(
            file.source + ":" + std::to_string(line.line) + ": " + placedText(g, line) +
            (unseen ? " lies outside the window (" + area + "): not seen"
                    : " reaches past the window's " + wordsInASentence(edges) +
                          (edges.size() == 1 ? " edge (" : " edges (") + area + "): drawn clipped"));
    }
}

// A gauge of the loaded module placed more than once in the window: the module keeps
// one state for all of its instances, so they show the same, and what follows one
// gauge (the numbers, the plots, a scenario's clicks) follows the first placed.
void addSharedStateNotes(const PanelFile& file, const PanelSection& section, const GaugeModule& module,
                         PanelLayout& layout) {
    for (size_t i = 0; i < layout.gauges.size(); ++i) {
        const PlacedGauge& g = layout.gauges[i];
        // Outlines are skipped because their gauge is null: comparing them below would make all
        // outlines look like one gauge placed again and again.
        if (g.gauge == nullptr || !isOurs(section.gauges[i], module)) continue;
        std::vector<std::string> again;
        bool first = true;
        for (size_t j = 0; j < layout.gauges.size(); ++j) {
            // Instances are matched by the gauge's address, not by the text of the lines, so two
            // lines that spell the name or the file differently still count as the same gauge.
            if (layout.gauges[j].gauge != g.gauge) continue;
            if (j < i) first = false;
            if (j > i) again.push_back(std::to_string(section.gauges[j].line));
        }
        if (!first || again.empty()) continue;
        layout.notes.push_back(
            file.source + ":" + std::to_string(section.gauges[i].line) + ": " + g.gauge->name + " is placed " +
            counted(static_cast<long long>(again.size()) + 1, "time") + " in " +
            (section.key.empty() ? std::string("the window") : "[" + section.key + "]") + " (again at line" +
            (again.size() == 1 ? " " : "s ") + wordsInASentence(again) + "): " + module.fileName() +
            " keeps one state for every instance, so each shows the same; the numbers, the plots and a "
            "scenario's clicks follow the first, this line's");
    }
}

// Where a gauge of the loaded module and another gauge of the window overlap, the one
// placed later is drawn over the other: said once a pair, at the later line. Outlines
// of no known size are left out; so many notes at most.
void addCoverNotes(const PanelFile& file, const PanelSection& section, const GaugeModule& module,
                   PanelLayout& layout) {
    constexpr size_t kMostNoted = 10;
    const auto& gauges = layout.gauges;
    std::vector<bool> ours(gauges.size());
    // Worked out once per gauge, since the pair loop below would otherwise lower-case and compare
    // file names for every pair. A gauge the module lacks is not ours here, though its line names
    // the module's file.
    for (size_t i = 0; i < gauges.size(); ++i) ours[i] = gauges[i].gauge != nullptr && isOurs(section.gauges[i], module);
    size_t noted = 0;
    bool more = false;
    for (size_t over = 0; over < gauges.size() && !more; ++over) {
        if (!sizeKnown(gauges[over], section.gauges[over])) continue;
        // Only earlier gauges are looked at, so a pair comes up once and `over` is the one drawn
        // later, on top.
        for (size_t under = 0; under < over; ++under) {
            if (!ours[over] && !ours[under]) continue;
            const PlacedGauge& a = gauges[over];
            const PlacedGauge& b = gauges[under];
            // Boxes that merely touch do not overlap: one from 0 to 100 and one starting at 100
            // share no pixel, hence >= and not >.
            if (!sizeKnown(b, section.gauges[under]) || a.x >= b.x + b.width || b.x >= a.x + a.width ||
                a.y >= b.y + b.height || b.y >= a.y + a.height) {
                continue;
            }
            // Tested before the note is added, so `more` means that an eleventh overlap was really
            // found. Exactly ten overlaps leave it false and bring no closing note. It also ends
            // the outer loop.
            if (noted == kMostNoted) {
                more = true;
                break;
            }
            ++noted;
            layout.notes.push_back(file.source + ":" + std::to_string(section.gauges[over].line) + ": " +
                                   placedText(a, section.gauges[over]) + " covers " +
                                   placedText(b, section.gauges[under]) + " (line " +
                                   std::to_string(section.gauges[under].line) +
                                   ") where they overlap: drawn over it, as the simulator draws a later line");
        }
    }
    if (more) {
        layout.notes.push_back(file.source + ":" + std::to_string(section.line) + ": more gauges of " +
                               (section.key.empty() ? std::string("the window") : "[" + section.key + "]") +
                               " overlap; the first " + std::to_string(kMostNoted) + " are said");
    }
}

// A window chosen to be drawn that holds none of the loaded module's gauges, and
// where they are instead.
void addNoneOfOursNote(const PanelFile& file, const PanelSection& section, const GaugeModule& module,
                       PanelLayout& layout) {
    // Nothing to say when the section has a line for the module's file, even if the gauge named
    // there is missing; placeSection notes that case itself.
    if (holdsGaugesOf(section, module)) return;
    std::vector<std::string> others;
    for (const PanelSection& s : file.sections) {
        if (holdsGaugesOf(s, module)) others.push_back("[" + s.key + "]");
    }
    layout.notes.push_back(
        file.source + ":" + std::to_string(section.line) + ": " +
        (section.key.empty() ? std::string("the window") : "[" + section.key + "]") +
        " holds no gauge of " + module.fileName() +
        (others.empty() ? ", nor does any other section" : "; " + wordsInASentence(others) +
                                                                (others.size() == 1 ? " holds" : " hold") + " some"));
}

// A gauge line's box, its gauge of the served module (null: an outline).
PlacedGauge placedGauge(const PanelGaugeLine& line, const GaugeModule* served, GaugeHeader* gauge,
                        const Panel& panel) {
    // Width and height start at 0 and are filled in below. The position is taken as the line gives
    // it; any scaling to pixel_size comes later, in placeSection.
    PlacedGauge placed{gauge, line.file, line.gauge, line.x, line.y, 0, 0, {}, line.line, {}, line.parameters};
    // An outline has no bitmap to take proportions from: a missing width becomes kOtherGaugePixels
    // and a missing height becomes the width, whichever of the two that was.
    if (gauge == nullptr) {
        placed.width = line.width.value_or(kOtherGaugePixels);
        placed.height = line.height.value_or(placed.width);
        return placed;
    }
    const Panel::ElementImages* root = panel.images(panel.root(gauge));
    // The height below divides by the bitmap's width, so a root element without a usable bitmap
    // has to stop here. The message may use `served` because a gauge that is not null was found in
    // a served module.
    if (root == nullptr || root->image.width <= 0) {
        throw ModuleError(served->path().string() + ": gauge " + gauge->name + ": its root element has no bitmap");
    }
    // The width comes from the line, else from the gauge's width in millimetres, else from the
    // root bitmap as it is.
    placed.width = line.width.value_or(gauge->widthMm > 0
                                           ? static_cast<int>(std::lround(gauge->widthMm * kPixelsPerMm))
                                           : root->image.width);
    // Without a height on the line, the bitmap's proportions are kept at the placed width: 100
    // wide from a bitmap of 200 x 150 gives 75. The floor of 1 keeps a flat gauge from vanishing:
    // 10 wide from 400 x 8 would be 0.2, rounded to 0.
    placed.height = line.height.value_or(
        std::max(1, static_cast<int>(std::lround(double(placed.width) * root->image.height / root->image.width))));
    return placed;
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
        // Nothing is thrown here: the gauge stays null and placedGauge makes an outline of it in
        // both modes. `lenient` only holds back the note, as describePanel writes the same list of
        // gauge names beside the line.
        if (gauge == nullptr && served != nullptr && !lenient) {
            layout.notes.push_back(file.source + ":" + std::to_string(line.line) + ":" +
                                   std::to_string(line.gaugeColumn) + ": no gauge \"" + line.gauge + "\" in " +
                                   served->fileName() + " (it has: " + served->gaugeNames() +
                                   "): drawn as an outline");
        }
        PlacedGauge placed = placedGauge(line, served, gauge, panel);
        // Needed even when the line's own numbers are modest, because a size can be derived: a
        // width of 16000 with a bitmap twice as high as wide makes a height of 32000, over the
        // limit of 16384.
        if (placed.width > kMaxPanelPixels || placed.height > kMaxPanelPixels) {
            throw inputError(file.source, line.line, line.gaugeColumn,
                             "gauge " + line.gauge + " would be larger than " +
                                 std::to_string(kMaxPanelPixels) + " pixels");
        }
        // The extent is measured from 0, 0 to the farthest right and bottom edge plus the margin.
        // A gauge at a negative position does not move the origin; its part left of or above 0 is
        // cut.
        extentX = std::max(extentX, placed.x + placed.width + kPanelMargin);
        extentY = std::max(extentY, placed.y + placed.height + kPanelMargin);
        // The extent never shrinks, so the first gauge to pass the limit is the one to name in an
        // error. The product is taken in 64 bits because two large extents can overflow an int.
        if (widened == nullptr && int64_t{extentX} * extentY > kMaxPicturePixels) widened = &line;
        layout.gauges.push_back(std::move(placed));
    }
    layout.backgroundColor = section.backgroundColor;
    // A bitmap handed over with the text wins over one on disk, and leaves backgroundFile unset. A
    // section without file= gets neither, since findBeside finds nothing for an empty name.
    if (file.givenBackground && !section.background.empty() &&
        lowerCase(file.givenBackgroundName) == lowerCase(section.background)) {
        layout.background = file.givenBackground;
    } else if (const auto found = findBeside(file.folder, section.background)) {
        layout.background = std::make_shared<const Bitmap>(readBackground(*found));
        layout.backgroundFile = *found;
    }
    // The size comes from the first of these that is there: size_mm in full, size_mm's width,
    // pixel_size, the background bitmap, the gauges' reach. The gauges are placed before this
    // because two of the cases need their extent.
    if (section.sizeMm[0] && section.sizeMm[1]) {
        layout.width = *section.sizeMm[0];
        layout.height = *section.sizeMm[1];
        layout.sizeFrom = "size_mm";
    } else if (section.sizeMm[0]) {
        // A width alone: the height as the background bitmap's proportions make it,
        // else as far as the gauges reach, and said.
        layout.width = *section.sizeMm[0];
        if (layout.background && layout.background->width > 0) {
            // The bitmap lends only its proportions here, not its size: a width of 640 with a
            // bitmap of 1024 x 768 gives a height of 480.
            layout.height = std::max(1, static_cast<int>(std::lround(double(layout.width) * layout.background->height /
                                                                     layout.background->width)));
            layout.sizeFrom = "size_mm's width and the background bitmap's proportions";
        } else {
            // A section with no gauges has an extent of 0, which the clamp raises to 1, so the
            // height can be divided by when scaling to pixel_size.
            layout.height = std::clamp(extentY, 1, kMaxPanelPixels);
            layout.sizeFrom = "size_mm's width and the gauges' height";
            layout.notes.push_back(file.source + ":" + std::to_string(section.sizeMmLine) + ": size_mm gives " +
                                   (section.key.empty() ? std::string("the window") : "[" + section.key + "]") +
                                   " a width alone and no background bitmap gives its proportions: " +
                                   std::to_string(layout.height) + " pixels high, as far as its gauges reach");
        }
    } else if (section.pixelSize[0] && section.pixelSize[1]) {
        // With no size_mm, the lines' coordinates already are texture pixels, and the scaling
        // further down is not entered.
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
    if (section.sizeMm[0] && section.pixelSize[0] && section.pixelSize[1]) {
        // A virtual cockpit's texture: the gauges placed in size_mm's space, drawn
        // onto pixel_size's pixels.
        const double sx = double(*section.pixelSize[0]) / layout.width;
        const double sy = double(*section.pixelSize[1]) / layout.height;
        const auto scaled = [](int v, double s) { return static_cast<int>(std::lround(v * s)); };
        for (PlacedGauge& g : layout.gauges) {
            // Edges are scaled, not widths, so neighbours that touch still touch. At sx = 0.5,
            // gauges from 0 to 25 and from 25 to 50 become 0 to 13 and 13 to 25; a scaled width of
            // 13 for the second would reach 26. Both far edges must be taken before g.x and g.y
            // are overwritten.
            const int right = scaled(g.x + g.width, sx), bottom = scaled(g.y + g.height, sy);
            g.x = scaled(g.x, sx);
            g.y = scaled(g.y, sy);
            // At least one pixel is kept, so a small gauge on a much smaller texture does not
            // round away, and gaugeAt can still divide by its size.
            g.width = std::max(1, right - g.x);
            g.height = std::max(1, bottom - g.y);
        }
        layout.width = *section.pixelSize[0];
        layout.height = *section.pixelSize[1];
        layout.sizeFrom = "pixel_size";
    }
    // Checked after the scaling, so what counts is the picture really drawn, not the size_mm space
    // it was laid out in.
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
    // The notes come last because they compare the gauges' final boxes with the final size; added
    // before the scaling, they would mix two coordinate spaces.
    addNotes(file, section, layout);
    addCoverNotes(file, section, panel.module(), layout);
    addSharedStateNotes(file, section, panel.module(), layout);
    if (!lenient) addNoneOfOursNote(file, section, panel.module(), layout);
    return layout;
}

}  // namespace

// Unlike a layout's list, this one leaves outlines out, so its indices do not match the section's
// lines; use the line number kept in the placed gauge instead. The boxes are in the section's own
// coordinates, with no scaling to pixel_size.
std::vector<PlacedGauge> sectionGauges(const PanelSection& section, const Panel& panel) {
    std::vector<PlacedGauge> placed;
    for (const PanelGaugeLine& line : section.gauges) {
        const GaugeModule* served = servedModule(panel, line.file);
        GaugeHeader* gauge = served != nullptr ? findGaugeNamed(*served, line.gauge) : nullptr;
        if (gauge != nullptr) placed.push_back(placedGauge(line, served, gauge, panel));
    }
    return placed;
}

Bitmap decodeBackground(std::span<const uint8_t> bytes, const std::string& name) {
    // The byte count is checked first, then the size the header claims, and only then are the
    // pixels decoded, so an oversized picture is refused before memory is taken for it.
    if (bytes.size() > kMaxBackgroundBitmapBytes) {
        throw inputTooLarge(name, "background bitmap", {kMaxBackgroundBitmapBytes, ""});
    }
    // Its pixels are kept 4 bytes each, however few bits the file gives them: a 4-bit
    // file within the limit could hold half a gigabyte of them.
    if (bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
        const auto read32 = [&](size_t at) {
            uint32_t v = 0;
            // The bytes are put together lowest first, whatever the machine's own order: 80 02 00
            // 00 in hex gives 0x280, which is 640. The sign matters, hence the cast on return.
            for (size_t i = 0; i < 4; ++i) v |= uint32_t{bytes[at + i]} << (8 * i);
            return static_cast<int32_t>(v);
        };
        // A bitmap stored from the top row down has a negative height, so magnitudes are
        // multiplied. Widening before std::abs keeps the lowest 32-bit value representable, and
        // the product, at most 2^62, fits in 64 bits.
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
    // The first match in file order wins. With no window asked for, that is the first section with
    // a line for the module's file; otherwise the key, title or ident must equal the name in any
    // case. The result refers into `file`, which has to outlive it.
    for (const PanelSection& s : file.sections) {
        if (window.empty() ? holdsGaugesOf(s, module)
                           : lowerCase(s.key) == lowerCase(window) ||
                                 (!s.title.empty() && lowerCase(s.title) == lowerCase(window)) ||
                                 (!s.ident.empty() && lowerCase(s.ident) == lowerCase(window))) {
            return s;
        }
    }
    // A section left out for a line that could not be read: that line's error.
    for (const PanelFile::LeftOutSection& s : file.leftOutSections) {
        // Reached only when no readable section matched, so a section that was read takes
        // precedence over one left out under the same name. The stored error tells the user why
        // the window is missing, where "no section" would mislead.
        if (!window.empty() && (lowerCase(s.key) == lowerCase(window) ||
                                (!s.title.empty() && lowerCase(s.title) == lowerCase(window)))) {
            throw InputError(s.error);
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

// Resolves a name from the panel file to a file at or below the folder, or to nothing. An empty
// name yields no parts and so nothing, which placeSection relies on for sections without file=.
std::optional<fs::path> findBeside(const fs::path& folder, const std::string& name) {
    // The name's parts, `.` dropped and `..` taken back, never above the folder.
    std::vector<std::string> parts;
    for (size_t begin = 0; begin <= name.size();) {
        // Both separators are split on, as panel files write backslashes and these are ordinary
        // characters in a name on other systems. A separator at the end just gives an empty last
        // part, which is skipped.
        const size_t end = std::min(name.find_first_of("\\/", begin), name.size());
        const std::string part = name.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            parts.push_back(part);
        } else if (parts.empty()) {
            return std::nullopt;  // outside the folder
        } else {
            // Taken back in the text alone, without looking at the disk: "tex\..\back.bmp" becomes
            // "back.bmp" whether or not tex exists, while "..\back.bmp" has nothing to take back
            // and ends the search.
            parts.pop_back();
        }
    }
    if (parts.empty()) return std::nullopt;
    // Each part as written, else the one entry of its folder that matches it in any
    // case, names read as the panel file's text is (what is not UTF-8 is the Windows
    // code page): the simulator's file system ignores case.
    fs::path at = folder;
    std::error_code ec;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const auto fits = [&](const fs::path& p) {
            // The last part must be a file, those before it folders, so a folder that bears the
            // bitmap's name is not taken. With `ec` passed, an entry that cannot be examined
            // simply does not fit instead of throwing.
            return last ? fs::is_regular_file(p, ec) : fs::is_directory(p, ec);
        };
        // The spelling as written is preferred, which settles the choice where a folder holds two
        // names that differ only in case. It also saves listing the folder.
        if (fits(at / parts[i])) {
            at /= parts[i];
            continue;
        }
        const std::string wanted = lowerCase(parts[i]);
        std::optional<fs::path> found;
        // A folder that cannot be opened gives an empty listing, and so a bitmap that is not
        // found. Among several entries that fit, the first listed is taken, and that order is not
        // fixed.
        for (const auto& entry : fs::directory_iterator(at, ec)) {
            if (lowerCase(panelText(entry.path().filename().string())) == wanted && fits(entry.path())) {
                found = entry.path();
                break;
            }
        }
        if (!found) return std::nullopt;
        at = *found;
    }
    return at;
}

std::optional<WindowHit> gaugeAt(const PanelLayout& layout, const Panel& panel, double x, double y) {
    // Walked from the last placed to the first, because later gauges are drawn over earlier ones:
    // the topmost gauge at the point answers.
    for (auto g = layout.gauges.rbegin(); g != layout.gauges.rend(); ++g) {
        // An outline does not block the point, so a gauge beneath it can still be hit. The right
        // and bottom edges are outside. The test is the negation of "inside", which makes a NaN
        // coordinate miss; passing it also proves width and height above 0 for the division below.
        if (g->gauge == nullptr || !(x >= g->x && y >= g->y && x < g->x + g->width && y < g->y + g->height)) {
            continue;
        }
        const Panel::ElementImages* root = panel.images(g->gauge->elementList[0]);
        if (root == nullptr) continue;
        const auto own = [](double offset, int placed, int32_t size) {
            // Goes from the placed size back to the bitmap's own pixels. With a gauge at x = 100,
            // placed 200 wide from a bitmap 400 wide, the point 150.5 has the offset 50.5 and
            // gives pixel 101.
            return static_cast<int32_t>(std::floor(offset * size / placed));
        };
        // The hit points into layout.gauges, so it holds only as long as the layout lives and that
        // list is not changed.
        return WindowHit{&*g, {own(x - g->x, g->width, root->image.width),
                               own(y - g->y, g->height, root->image.height)}};
    }
    return std::nullopt;
}

PanelLayout placeGauges(const PanelFile& file, const Panel& panel, const std::string& window) {
    // Not lenient, so gauges the module lacks are noted, as is a window that holds none of the
    // module's. An unknown window or a picture too large ends in InputError.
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
    const auto named = [](const PanelSection& s) {
        return sectionName(s) + (s.title.empty() ? "" : " \"" + s.title + "\"") +
               (s.ident.empty() ? "" : " ident " + s.ident);
    };
    // All sections are placed, not just the one that would be drawn, so notes about windows nobody
    // chose appear as well.
    for (const PanelSection& s : file.sections) {
        // A section that cannot be placed (its picture too large) costs only its own lines.
        PanelLayout layout;
        try {
            layout = placeSection(file, s, panel, true);
        } catch (const InputError& e) {
            notes << e.what() << ": " << (s.key.empty() ? std::string("the window") : "[" + s.key + "]")
                  << " is left out\n";
            out << named(s) << ": left out, its picture cannot be drawn\n";
            continue;
        }
        // Notes go to their own stream, so the listing in `out` stays free of them.
        for (const std::string& note : layout.notes) notes << note << "\n";
        out << named(s) << ": " << layout.width << " x " << layout.height << " pixels from " << layout.sizeFrom;
        if (!s.background.empty()) {
            out << "; background " << s.background
                << (layout.background ? "" : " (not found beside the panel file)");
        } else if (s.backgroundColor) {
            char rgb[64];
            // The colour is kept as 0xRRGGBB: 0x204060 is written as 32, 64, 96.
            std::snprintf(rgb, sizeof rgb, "; background colour %u, %u, %u", *s.backgroundColor >> 16,
                          (*s.backgroundColor >> 8) & 0xFF, *s.backgroundColor & 0xFF);
            out << rgb;
        }
        out << "\n";
        for (size_t i = 0; i < s.gauges.size(); ++i) {
            const PanelGaugeLine& g = s.gauges[i];
            // Same index as the line, by placeSection's one box per line. The position and size
            // shown are the placed ones, after any scaling to pixel_size.
            const PlacedGauge& p = layout.gauges[i];
            out << "  " << g.key << " " << g.file << "!" << g.gauge << " at " << p.x << ", " << p.y
                << ", " << p.width << " x " << p.height << ": ";
            const GaugeModule* served = servedModule(panel, g.file);
            // The module is looked up again because a placed gauge does not say which module it
            // came from. Comparing addresses tells the loaded module from others served beside it;
            // in the next branch `served` cannot be null, since a gauge was found in it.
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
