/*
 * Sets up a panel's windows for showing and keeps them right as modules drop out. Both
 * constructors end in setUp, or in setUpFallback when there is no panel file; each makes the Panel
 * first, then the layout, then the places. The places are made once and kept. dropModule only
 * marks what is no longer served, and showPlaced hands the Panel its windows again from the places
 * that remain, so the two must agree on how a dropped gauge is marked.
 */
#include "shown_panel.h"

#include <algorithm>
#include <charconv>

#include "gauge_files.h"
#include "host/errors.h"
#include "host/text.h"

namespace fs = std::filesystem;

namespace {

// The number the window services name a window by: its ident= when that is a whole
// number, else 0 (a named ident, as the platform's own windows have, is no number a
// gauge of ours could know).
uint32_t windowIdent(const PanelSection& section) {
    // The whole text must be a decimal number that fits: `12` gives 12, while `12a`, `-1`, an
    // empty ident and 4294967296 all give 0.
    uint32_t ident = 0;
    const char* begin = section.ident.data();
    const char* end = begin + section.ident.size();
    const auto [ptr, ec] = std::from_chars(begin, end, ident);
    return ec == std::errc() && ptr == end ? ident : 0;
}

}  // namespace

ShownPanel::ShownPanel(GaugeModule& loaded, const PanelChoice& choice, Fallback fallback,
                       std::ostream& notes) {
    if (choice.file.empty()) {
        if (!choice.window.empty()) throw InputError("--window " + choice.window + " needs --panel");
        setUpFallback(loaded, fallback);
        return;
    }
    fileText_ = readTextFile(choice.file, "panel file", {kMaxPanelFileBytes, ""});
    setUp(loaded, parsePanelFile(fileText_, shownName(choice.file.string()), choice.file.parent_path()),
          choice.window, choice.gaugesDir);
    // Written once, when setup is done. A later dropModule adds its note to the layout but not to
    // this stream, so its caller has the returned text to print.
    for (const std::string& note : layout_.notes) notes << note << "\n";
}

ShownPanel::ShownPanel(GaugeModule& loaded, const GivenPanel* given, Fallback fallback) {
    if (given == nullptr) {
        setUpFallback(loaded, fallback);
        return;
    }
    fileText_ = given->text;
    PanelFile file = parsePanelFile(fileText_, "panel.cfg");
    file.givenBackgroundName = given->backgroundName;
    file.givenBackground = given->background;
    // The empty folder means that no module is looked for on disk; `given->linked` is then the one
    // source of modules beside the loaded one.
    setUp(loaded, file, given->window, {}, given);
}

void ShownPanel::setUpFallback(GaugeModule& loaded, Fallback fallback) {
    panel_ = std::make_unique<Panel>(loaded);
    layout_ = fallback(*panel_);
    // Without a file there are no other windows to place, and no section to leave out.
    placeAll(nullptr, nullptr);
}

void ShownPanel::setUp(GaugeModule& loaded, const PanelFile& file, const std::string& window,
                       const fs::path& gaugesDir, const GivenPanel* given) {
    // Sections are told apart by address here and in placeAll, so this must stay a reference into
    // `file.sections`; a copy would have the drawn window served a second time as another window.
    const PanelSection& section = chooseSection(file, window, loaded);
    backgroundName_ = section.background;
    source_ = file.source;
    ident_ = windowIdent(section);
    std::vector<UnservedModule> unserved;
    // The drawn window's modules first, then the other windows', in the file's order.
    std::vector<const PanelSection*> sections = {&section};
    for (const PanelSection& s : file.sections) {
        if (&s != &section) sections.push_back(&s);
    }
    modules_ = loadNamedModules(sections, loaded, gaugesDir, unserved);
    if (given != nullptr && given->linked != nullptr) {
        std::vector<std::string> asked;
        for (const PanelSection* s : sections) {
            for (const PanelGaugeLine& line : s->gauges) {
                const std::string key = moduleKey(line.file);
                if (isOurs(line, loaded) || std::find(asked.begin(), asked.end(), key) != asked.end()) continue;
                // Noted before the call, so `linked` is asked once for each key even when it
                // returns none.
                asked.push_back(key);
                // Linked modules join the list before servePanel runs, so a refusal of one is
                // handled like that of a module from the folder.
                if (auto module = given->linked(key)) modules_.push_back(std::move(module));
            }
        }
    }
    // Must precede the layout, which is matched against the gauges this panel serves. Modules
    // refused here have left `modules_` and are in `unserved`.
    panel_ = servePanel(loaded, modules_, unserved);
    layout_ = placeGauges(file, *panel_, window);
    placeAll(&file, &section);
    // Must run after placeGauges, whose layout it labels, and before the loop over `unserved`,
    // which reads those labels.
    nameXmlGauges(file, section, gaugesDir, layout_);
    const std::vector<std::string> fileNotes = panelFileNotes(file);
    // Put in front, so that what the panel file passed over is said before the layout's and the
    // cabinets' notes; those of dropModule are appended after.
    layout_.notes.insert(layout_.notes.begin(), fileNotes.begin(), fileNotes.end());
    for (const UnservedModule& u : unserved) {
        // A file not found that is a cabinet of XML gauges has had its note.
        const bool xml = u.missing && std::any_of(layout_.gauges.begin(), layout_.gauges.end(), [&](const PlacedGauge& g) {
            return moduleKey(g.file) == u.file && !g.fileShown.empty();
        });
        if (!xml) dropModule(u.file, u.why);
    }
    showPlaced();
}

void ShownPanel::placeAll(const PanelFile* file, const PanelSection* drawn) {
    // The drawn window's first, so that each of its gauges has its first place there.
    for (const PlacedGauge& g : layout_.gauges) {
        // An outline gets a null entry, not none, so that `places_[i]` always belongs to
        // `layout_.gauges[i]`.
        places_.push_back(g.gauge != nullptr ? panel_->place(g.gauge, {g.x, g.y}, {g.width, g.height}, g.parameters)
                                             : nullptr);
    }
    if (file != nullptr) {
        for (const PanelSection& s : file->sections) {
            if (&s == drawn) continue;
            // The section's details are copied, because the PanelFile is gone once the constructor
            // ends and dropModule may need them long after.
            OtherWindow& w = otherWindows_.emplace_back(OtherWindow{windowIdent(s), s.visible, {}, s.key, s.ident, s.gauges});
            for (const PlacedGauge& g : sectionGauges(s, *panel_)) {
                // The module's key is kept with the place, since these gauges have no layout entry
                // for dropModule to clear; showPlaced compares it with `dropped_`.
                w.places.emplace_back(panel_->place(g.gauge, {g.x, g.y}, {g.width, g.height}, g.parameters),
                                      moduleKey(g.file));
            }
        }
    }
    showPlaced();
}

std::string ShownPanel::dropModule(const std::string& file, const std::string& why) {
    const std::string key = moduleKey(file);
    // This is what takes the module's gauges out of the other windows when showPlaced next runs.
    // The module itself stays in `modules_`, as the panel was built on it.
    dropped_.push_back(key);
    std::vector<std::string> gauges;  // its gauges placed, by name
    int line = 0;
    for (PlacedGauge& g : layout_.gauges) {
        if (moduleKey(g.file) != key) continue;
        // Clearing the gauge makes it an outline and keeps its place out of the drawn window,
        // though the pointer in `places_` remains.
        g.gauge = nullptr;
        g.unserved = why;
        gauges.push_back(g.name);
        // The note cites the first line naming the module in the drawn window, or, if there is
        // none, the first in the other windows.
        if (line == 0) line = g.line;
    }
    // Where else its gauges stand: the windows served beside the one drawn.
    std::vector<std::string> elsewhere;
    for (const OtherWindow& w : otherWindows_) {
        std::vector<std::string> names;
        for (const PanelGaugeLine& l : w.lines) {
            if (moduleKey(l.file) != key) continue;
            names.push_back(l.gauge);
            if (line == 0) line = l.line;
        }
        if (names.empty()) continue;
        elsewhere.push_back(wordsInASentence(names) + " in [" + w.key + "]" +
                            (w.identText.empty() ? "" : " (ident=" + w.identText + ")") +
                            (names.size() == 1 ? " is left out" : " are left out"));
    }
    if (gauges.empty() && elsewhere.empty()) return {};
    std::string what;
    if (!gauges.empty()) {
        what = wordsInASentence(gauges) + (gauges.size() == 1 ? " is drawn as an outline" : " are drawn as outlines");
    }
    // One gauge placed and one elsewhere give two parts joined by "; ": the first drawn as an
    // outline, then the one left out with its window. With none placed, the text starts at the
    // window part.
    for (const std::string& e : elsewhere) what += (what.empty() ? "" : "; ") + e;
    const std::string note = source_ + ":" + std::to_string(line) + ": " + file + " is not served (" + why + "): " + what;
    layout_.notes.push_back(note);
    unservedNotes_.push_back(note);
    // The marks above change nothing in the panel until the windows are handed over again.
    if (panel_) showPlaced();
    return note;
}

void ShownPanel::showPlaced() {
    // Until placeAll has filled `places_`, its indexes do not match the layout's.
    if (places_.size() != layout_.gauges.size()) return;  // not yet placed
    std::vector<GaugeHeader*> window;
    for (size_t i = 0; i < places_.size(); ++i) {
        // Both are tested because a dropped gauge still has its place, with only `gauge` cleared.
        if (layout_.gauges[i].gauge != nullptr && places_[i] != nullptr) window.push_back(places_[i]);
    }
    // The drawn window goes in before the others are added, as it has to be the panel's first.
    panel_->showWindow(std::move(window), ident_);
    for (const OtherWindow& w : otherWindows_) {
        // `open` is the file's visible= value, passed afresh on each call.
        PanelWindow shown{w.ident, {}, w.open};
        for (const auto& [place, file] : w.places) {
            if (place != nullptr && std::find(dropped_.begin(), dropped_.end(), file) == dropped_.end()) {
                shown.gauges.push_back(place);
            }
        }
        panel_->addWindow(std::move(shown));
    }
}

std::vector<RunInput> ShownPanel::filesRead() const {
    std::vector<RunInput> files;
    // A module refused by servePanel is no longer listed here, but one dropped later still is, and
    // so are linked modules.
    for (const auto& m : modules_) files.push_back({m->path(), "gauge module"});
    if (!layout_.backgroundFile.empty()) files.push_back({layout_.backgroundFile, "background bitmap"});
    return files;
}
