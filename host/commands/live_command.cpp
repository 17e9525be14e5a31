// live [SCENARIO] [--panel FILE [--window NAME]] [--out DIR]: the live panel as one page,
// DIR/index.html, that opens from the file system with no server and no network. It
// holds everything it runs: the WebAssembly build's live.wasm as base64 (a browser
// fetches no .wasm from file://), its scripts inline (nor module scripts), and the
// scenario's and the panel file's text, which the module in the page reads.
// live --preview [--out DIR]: the designer's preview, DIR/preview.html, the same page
// holding no panel: it asks for a panel folder and reads its panel.cfg and bitmaps.
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "drawing_options.h"
#include "host/compass/default_layout.h"
#include "host/files/data_folder.h"
#include "host/files/files.h"
#include "output_owners.h"
#include "host/paint/draw_ops_json.h"
#include "host/report/page_scripts.h"
#include "host/scenario/pilot.h"
#include "host/shown/shown_panel.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

struct LiveOptions {
    fs::path scenario;  // empty: the default panel at the demo's start, flown by hand
    PanelChoice panel;
    bool preview = false;
    fs::path out;  // empty: out/live_SCENARIO, out/live flown by hand, out/preview
};

// The folder a page goes into when --out gives none, beside fly's out/SCENARIO.
fs::path defaultFolder(const LiveOptions& o) {
    if (o.preview) return fs::path("out") / "preview";
    if (o.scenario.empty()) return fs::path("out") / "live";
    return fs::path("out") / ("live_" + o.scenario.stem().string());
}

constexpr const char* kPageFile = "index.html";
constexpr const char* kPreviewFile = "preview.html";
constexpr std::string_view kScriptMark = "<!-- LIVE_SCRIPT -->";

// The modules the host could not serve, said on the page as on standard error.
std::string scriptStrings(const std::vector<std::string>& texts) {
    std::string list = "[";
    for (const std::string& t : texts) list += (list.size() > 1 ? ", " : "") + scriptString(t);
    return list + "]";
}

fs::path writeLivePage(LiveOptions o) {
    if (o.out.empty()) o.out = defaultFolder(o);
    const char* pageFile = o.preview ? kPreviewFile : kPageFile;
    const auto ours = [&](const fs::path& written) { return written == pageFile; };
    refuseAnotherCommandsOutput(o.out, "live", {""}, ours);
    refuseInputsInOutputFolder(o.out, {""}, ours,
                               {{o.scenario, "scenario"}, {o.panel.file, "panel file"}});
    const bool play = !o.scenario.empty();
    const fs::path scenarioPath = play ? o.scenario : dataFolder() / "scenarios" / "demo.toml";
    const auto [scenarioText, scenario] = readScenarioFile(scenarioPath);
    // What the page would refuse is refused here, with the native host's messages, by
    // the module built beside the host: the page's is the same sources built for WebAssembly.
    GaugeModule module(defaultModulePath());
    ShownPanel window(module, o.panel, defaultLayout, std::cerr);
    // Made (and locked) before the flight: a folder that cannot be written stops the run first.
    OutputFolder output(o.out, [](const fs::path&) { return false; });
    if (play) flyScenario(scenario, window.panel(), {}, windowPoints(window.layout(), window.panel()));

    // The panel file and the window's background bitmap go in as their files' bytes,
    // for the page's own reader.
    const PagePanel given = pagePanel(o.panel, window);
    const std::string background =
        given.background.empty() ? "null"
                                 : "{ name: " + scriptString(given.backgroundName) + ", bytes: \"" +
                                       base64(given.background) + "\" }";
    const fs::path web = dataFolder() / "web";
    const std::string wasm = liveWasm(web);
    std::string page = pagePart(web, "live.html");
    const size_t mark = page.find(kScriptMark);
    if (mark == std::string::npos) throw InputError((web / "live.html").string() + ": no place for the script");
    const std::string title = o.preview ? "Remote compass: your panel's windows live, a recording or a scenario replayed"
                              : play    ? "Live panel: " + scenario.name
                                        : "Live panel, flown by hand from the demo's start";
    std::string script = "<script>\n\"use strict\";\nconst LIVE = {\n  title: " + scriptString(title) +
                         ",\n  preview: " + (o.preview ? "true" : "false") +
                         ",\n  play: " + (play ? "true" : "false") +
                         ",\n  scenario: " + scriptString(scenarioText) +
                         ",\n  panel: \"" + base64(given.panel) + "\"" +
                         ",\n  window: " + scriptString(o.panel.window) +
                         ",\n  background: " + background +
                         ",\n  notes: " + scriptStrings(window.unservedNotes()) +
                         ",\n  wasm: \"" + base64(wasm) + "\"";
    // The preview opens recordings and flies scenarios into the flight report's own page.
    if (o.preview) {
        script += ",\n  report: {";
        for (const auto& [key, file] : {std::pair{"page", "index.html"}, {"script", "report.js"}, {"style", "report.css"},
                                        {"chart", "uPlot.iife.min.js"}, {"chartStyle", "uPlot.min.css"}}) {
            script += std::string(key) + ": " + scriptString(pagePart(web, file)) + ", ";
        }
        script += "live: " + scriptString(liveModuleScripts(web)) + "}";
    }
    script += "\n};\n";
    script += liveModuleScripts(web);
    if (o.preview) script += pagePart(web, "live_flights.js");
    script += pagePart(web, "live_page.js");
    script += "</script>";
    page.replace(mark, kScriptMark.size(), script);

    writeFileAtomically(output.path() / pageFile, "the live page", [&](std::ostream& out) { out << page; });
    output.commit();
    return fs::absolute(o.out / pageFile);
}

}  // namespace

Subcommand addLiveCommand(CLI::App& app) {
    auto o = std::make_shared<LiveOptions>();
    CLI::App* live = app.add_subcommand(
        "live", "Write the live panel: a page that flies the gauges by keyboard and mouse");
    live->add_option("SCENARIO", o->scenario,
                     "a scenario (TOML) the page flies until a key or click takes over "
                     "(default: the demo's start, flown by hand)");
    live->add_option("--out", o->out,
                     "write the page into this folder (default: out/live_SCENARIO, out/live by hand, "
                     "out/preview)");
    addPanelOptions(live, o->panel);
    CLI::Option* preview = live->add_flag(
        "--preview", o->preview,
        "write the designer's preview, DIR/preview.html: no panel in it, it asks for a panel folder");
    for (const char* chosen : {"SCENARIO", "--panel", "--window", "--gauges"}) {
        preview->excludes(live->get_option(chosen));
    }
    return {live, [o] {
                std::cout << writeLivePage(*o).string() << "\n";
                return 0;
            }};
}
