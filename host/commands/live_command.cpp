// live [SCENARIO] [--panel FILE [--window NAME]] --out DIR: the live panel as one page,
// DIR/index.html, that opens from the file system with no server and no network. It
// holds everything it runs: the WebAssembly build's live.wasm as base64 (a browser
// fetches no .wasm from file://), its scripts inline (nor module scripts), and the
// scenario's and the panel file's text, which the module in the page reads.
// live --preview --out DIR: the designer's preview, DIR/preview.html, the same page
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
#include "host/layout/panel_layout.h"
#include "host/paint/draw_ops_json.h"
#include "host/scenario/pilot.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

struct LiveOptions {
    fs::path scenario;  // empty: the default panel at the demo's start, flown by hand
    PanelChoice panel;
    bool preview = false;
    fs::path out;
};

constexpr const char* kPageFile = "index.html";
constexpr const char* kPreviewFile = "preview.html";
// live.wasm is some 2 MB; its scripts some tens of kilobytes.
constexpr std::uintmax_t kMaxPagePartBytes = 64u << 20;
constexpr std::string_view kScriptMark = "<!-- LIVE_SCRIPT -->";

// Text as a JavaScript string literal that can stand inside a <script> element.
std::string scriptString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '<': out += "\\u003c"; break;  // no "</script>" or "<!--" inside
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + '"';
}

// A module's text as a classic script's: its body in a scope of its own, what it
// exports declared outside it. Our modules import nothing and export only
// declarations at the start of a line.
std::string moduleAsScript(const std::string& text, const fs::path& source) {
    std::string body;
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (line.starts_with("import ")) {
            throw InputError(source.string() + ": a page module imports nothing");
        }
        if (line.starts_with("export ")) {
            line.remove_prefix(7);
            std::string_view rest = line;
            for (const std::string_view word : {"async ", "function ", "const ", "class "}) {
                if (rest.starts_with(word)) rest.remove_prefix(word.size());
            }
            const size_t nameEnd = rest.find_first_of(" (=");
            names.emplace_back(rest.substr(0, nameEnd));
        }
        body.append(line);
        body += '\n';
        start = end + 1;
    }
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return "const { " + list + " } = (() => {\n" + body + "return { " + list + " };\n})();\n";
}

fs::path writeLivePage(const LiveOptions& o) {
    const char* pageFile = o.preview ? kPreviewFile : kPageFile;
    const auto ours = [&](const fs::path& written) { return written == pageFile; };
    refuseInputsInOutputFolder(o.out, {""}, ours,
                               {{o.scenario, "scenario"}, {o.panel.file, "panel file"}});
    const bool play = !o.scenario.empty();
    const fs::path scenarioPath = play ? o.scenario : dataFolder() / "scenarios" / "demo.toml";
    const std::string scenarioText = readTextFile(scenarioPath, "scenario", {kMaxScenarioBytes, ""});
    const Scenario scenario = parseScenario(scenarioText, scenarioPath.string());
    std::string panelText;
    if (!o.panel.file.empty()) {
        panelText = readTextFile(o.panel.file, "panel file", {kMaxPanelFileBytes, ""});
    }
    // What the page would refuse is refused here, with the native host's messages, by
    // the module built beside the host: the page's is the same sources built for WebAssembly.
    GaugeModule module(defaultModulePath());
    ShownPanel window(module, o.panel, defaultLayout, std::cerr);
    if (play) flyScenario(scenario, window.panel());

    // The window's background bitmap goes in as its file, for the page's own reader.
    std::string background = "null";
    if (const fs::path& file = window.layout().backgroundFile; !file.empty()) {
        const PanelFile panelFile = parsePanelFile(panelText, o.panel.file.string());
        const PanelSection& section = chooseSection(panelFile, o.panel.window, module);
        background = "{ name: " + scriptString(section.background) + ", bytes: \"" +
                     base64(readTextFile(file, "background bitmap", {kMaxPagePartBytes, ""})) + "\" }";
    }
    const fs::path web = dataFolder() / "web";
    const auto part = [&](const char* name) {
        return readTextFile(web / name, "live page's part", {kMaxPagePartBytes, ""});
    };
    std::string wasm;
    try {
        wasm = part("live.wasm");
    } catch (const InputError& e) {
        throw InputError(std::string(e.what()) +
                         " (the live page's module comes from the WebAssembly build)");
    }
    std::string page = part("live.html");
    const size_t mark = page.find(kScriptMark);
    if (mark == std::string::npos) throw InputError((web / "live.html").string() + ": no place for the script");
    const std::string title = o.preview ? "Panel preview: your panel folder's windows, live"
                              : play    ? "Live panel: " + scenario.name
                                        : "Live panel, flown by hand from the demo's start";
    std::string script = "<script>\n\"use strict\";\nconst LIVE = {\n  title: " + scriptString(title) +
                         ",\n  preview: " + (o.preview ? "true" : "false") +
                         ",\n  play: " + (play ? "true" : "false") +
                         ",\n  scenario: " + scriptString(scenarioText) +
                         ",\n  panel: " + scriptString(panelText) +
                         ",\n  window: " + scriptString(o.panel.window) +
                         ",\n  background: " + background +
                         ",\n  wasm: \"" + base64(wasm) + "\"\n};\n";
    for (const char* name : {"live_module.mjs", "draw_ops_canvas.mjs"}) {
        script += moduleAsScript(part(name), web / name);
    }
    script += part("live_page.js");
    script += "</script>";
    page.replace(mark, kScriptMark.size(), script);

    OutputFolder output(o.out, [](const fs::path&) { return false; });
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
    live->add_option("--out", o->out, "write the page into this folder")->required();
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
