// A window of a panel set up to be shown: its panel text read, the modules its
// lines name loaded, one panel serving them and the gauges placed. Every command
// that shows a window and the web engine set it up here.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/files/files.h"
#include "host/layout/panel_layout.h"
#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"

// The panel a drawing command draws: a panel file and the window of it, or, with
// no file, the default layout; and where the files its lines name are looked for.
struct PanelChoice {
    std::filesystem::path file;
    std::string window;
    std::filesystem::path gaugesDir;
};

// A panel file's text as a page hands it over, with no folder to read from: its
// window's background bitmap, when the page carries one, comes with it.
struct GivenPanel {
    std::string text;
    std::string window;
    std::string backgroundName;
    std::shared_ptr<const Bitmap> background;
    // A module the program links in beside the loaded one, asked for by the name its
    // gauge lines give its file (moduleKey): served when it returns one. Without it, or
    // where it returns none, a module the window names is an outline, as unread.
    std::unique_ptr<GaugeModule> (*linked)(const std::string& file) = nullptr;
};

// A window of gauges being shown: the modules its lines name beside the loaded one,
// one panel serving them all, and where each gauge stands. The panel's first window is
// the gauges placed, in the order drawn. The panel file's other windows are served
// beside it, as the panel system loads a panel's every window: open where visible=1
// (updated and connected with the one drawn, never drawn), closed else, for a
// gauge's window services to open by ident.
class ShownPanel {
public:
    // The layout without a panel file.
    using Fallback = PanelLayout (*)(const Panel& panel);
    // What the panel file passed over and the layout's notes are said once on
    // `notes`. Throws InputError for
    // a bad panel file or window, ModuleError for a module that cannot be served.
    ShownPanel(GaugeModule& loaded, const PanelChoice& choice, Fallback fallback,
               std::ostream& notes);
    // A page's panel: `given` null for the fallback layout. The notes are the
    // layout's, what the panel file passed over first.
    ShownPanel(GaugeModule& loaded, const GivenPanel* given, Fallback fallback);
    Panel& panel() { return *panel_; }
    const PanelLayout& layout() const { return layout_; }
    // The files read for it beyond the panel file: the modules its lines named and
    // the background bitmap, for a command to keep its outputs off them.
    std::vector<RunInput> filesRead() const;
    // The panel file's bytes as read, and the window's background bitmap as its
    // section names it: a page's own reader takes them. Empty without a panel file.
    const std::string& panelFileText() const { return fileText_; }
    const std::string& backgroundName() const { return backgroundName_; }

    // A module the panel names, missing, no gauge module or refused, costs only its
    // own gauges: each is drawn as an outline from then on, its `unserved` saying
    // why, and one note says which and why, naming the other windows (header and
    // ident=) whose gauges of it are left out. The loaded module is never dropped: its
    // refusal ends the run. Returns the note (also in the layout's notes), or "" when
    // no placed gauge is of that module. The window's gauges the panel attaches are
    // then the rest; a panel that refused the module calls it no more itself.
    std::string dropModule(const std::string& file, const std::string& why);
    std::string dropModule(const GaugeModule& module, const std::string& why) {
        return dropModule(module.fileName(), why);
    }
    // Those notes, each once: for a page, whose own panel serves no module beside ours.
    const std::vector<std::string>& unservedNotes() const { return unservedNotes_; }

private:
    // Loads the modules the chosen window names, serves them with `loaded` and
    // places the window's gauges.
    void setUp(GaugeModule& loaded, const PanelFile& file, const std::string& window,
               const std::filesystem::path& gaugesDir, const GivenPanel* given = nullptr);
    void setUpFallback(GaugeModule& loaded, Fallback fallback);
    // Each placed gauge given its place in the panel, once; then the windows shown
    // of the places whose modules are served.
    void placeAll(const PanelFile* file, const PanelSection* drawn);
    void showPlaced();

    // A window beside the one drawn, and the places of its gauges with their files;
    // its header and ident= as written and its gauge lines, for notes.
    struct OtherWindow {
        uint32_t ident = 0;
        bool open = false;
        std::vector<std::pair<GaugeHeader*, std::string>> places;
        std::string key;
        std::string identText;
        std::vector<PanelGaugeLine> lines;
    };

    std::vector<std::unique_ptr<GaugeModule>> modules_;  // outlive the panel serving them
    std::unique_ptr<Panel> panel_;
    PanelLayout layout_;
    std::string source_;  // the panel file's name, for notes
    uint32_t ident_ = 0;  // the window's ident=, as a number: what the window services name it by
    std::vector<GaugeHeader*> places_;  // by layout_.gauges: each one's place in the panel
    std::vector<OtherWindow> otherWindows_;
    std::vector<std::string> dropped_;  // the modules dropped, as moduleKey names them
    std::vector<std::string> unservedNotes_;
    std::string fileText_;
    std::string backgroundName_;
};
