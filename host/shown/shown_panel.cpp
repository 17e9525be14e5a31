#include "shown_panel.h"

#include "gauge_files.h"
#include "host/errors.h"
#include "host/text.h"

namespace fs = std::filesystem;

ShownPanel::ShownPanel(GaugeModule& loaded, const PanelChoice& choice, Fallback fallback,
                       std::ostream& notes) {
    if (choice.file.empty()) {
        if (!choice.window.empty()) throw InputError("--window " + choice.window + " needs --panel");
        panel_ = std::make_unique<Panel>(loaded);
        layout_ = fallback(*panel_);
    } else {
        fileText_ = readTextFile(choice.file, "panel file", {kMaxPanelFileBytes, ""});
        setUp(loaded,
              parsePanelFile(fileText_, shownName(choice.file.string()), choice.file.parent_path()),
              choice.window, choice.gaugesDir);
        for (const std::string& note : layout_.notes) notes << note << "\n";
    }
    showPlaced();
}

ShownPanel::ShownPanel(GaugeModule& loaded, const GivenPanel* given, Fallback fallback) {
    if (given == nullptr) {
        panel_ = std::make_unique<Panel>(loaded);
        layout_ = fallback(*panel_);
    } else {
        fileText_ = given->text;
        PanelFile file = parsePanelFile(fileText_, "panel.cfg");
        file.givenBackgroundName = given->backgroundName;
        file.givenBackground = given->background;
        setUp(loaded, file, given->window, {});
    }
    showPlaced();
}

void ShownPanel::setUp(GaugeModule& loaded, const PanelFile& file, const std::string& window,
                       const fs::path& gaugesDir) {
    const PanelSection& section = chooseSection(file, window, loaded);
    backgroundName_ = section.background;
    modules_ = loadNamedModules({&section}, loaded, gaugesDir);
    std::vector<GaugeModule*> served = {&loaded};
    for (const auto& m : modules_) served.push_back(m.get());
    panel_ = std::make_unique<Panel>(std::move(served));
    layout_ = placeGauges(file, *panel_, window);
    if (const std::string note = passedOverNote(file); !note.empty()) {
        layout_.notes.insert(layout_.notes.begin(), note);
    }
}

void ShownPanel::showPlaced() {
    std::vector<GaugeHeader*> window;
    for (const PlacedGauge& g : layout_.gauges) {
        if (g.gauge != nullptr) window.push_back(g.gauge);
    }
    panel_->showWindow(std::move(window));
}

std::vector<RunInput> ShownPanel::filesRead() const {
    std::vector<RunInput> files;
    for (const auto& m : modules_) files.push_back({m->path(), "gauge module"});
    if (!layout_.backgroundFile.empty()) files.push_back({layout_.backgroundFile, "background bitmap"});
    return files;
}
