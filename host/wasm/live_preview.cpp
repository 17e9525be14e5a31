// The designer's preview: a panel folder chosen in the page, read by the same reader
// and placed as natively; the window chosen is made with live_create.
#include <algorithm>

#include "host/files/files.h"
#include "host/shown/gauge_files.h"
#include "host/json_writer.h"
#include "live_engine.h"

// Whether a file the page was given may be read, before the page reads it: `kind` 0
// the panel file, 1 a background bitmap, 2 a scenario, of `bytes` bytes; the input
// holds its name. 1, with the message as the result, when it is larger than its limit.
LIVE_EXPORT(live_file_fits) int liveFileFits(int kind, double bytes) {
    return guarded([&] {
        struct Kind {
            const char* what;
            std::uintmax_t limit;
        };
        constexpr Kind kKinds[] = {{"panel file", kMaxPanelFileBytes},
                                   {"background bitmap", kMaxBackgroundBitmapBytes},
                                   {"scenario", kMaxScenarioBytes}};
        if (kind < 0 || kind > 2) throw std::runtime_error("a file's kind is 0, 1 or 2");
        const Kind& k = kKinds[kind];
        if (!(bytes <= static_cast<double>(k.limit))) throw inputTooLarge(gInput, k.what, {k.limit, ""});
    });
}

// The input holds a panel file's name and its text, of these lengths. The result:
// {"notes": [what was passed over], "drawn": the window drawn when none is named (-1:
// none holds a gauge of the module), "windows": [{"key", "title", "ident",
// "virtualCockpit", "background", "gauges", "ours", "recorders"}]}, the sections in file
// order; "recorders": its flight recorders, of the same package, not among "ours".
LIVE_EXPORT(live_windows) int liveWindows(uint32_t nameBytes, uint32_t panelBytes) {
    return answered([&] {
        if (size_t{nameBytes} + panelBytes > gInput.size()) {
            throw std::runtime_error("the texts are longer than the input given");
        }
        const std::string name = gInput.substr(0, nameBytes);
        if (panelBytes > kMaxPanelFileBytes) throw inputTooLarge(name, "panel file", {kMaxPanelFileBytes, ""});
        const PanelFile file = parsePanelFile(gInput.substr(nameBytes, panelBytes), name);
        const GaugeModule module = linkedCompass();
        JsonWriter j;
        j.raw("{").key("notes").raw("[");
        for (const std::string& note : panelFileNotes(file)) {
            if (j.text.back() != '[') j.raw(",");
            j.quoted(note);
        }
        int drawn = -1;
        try {
            drawn = static_cast<int>(&chooseSection(file, "", module) - file.sections.data());
        } catch (const InputError&) {
        }
        j.raw("]").key("drawn").number(drawn).key("windows").raw("[");
        for (const PanelSection& s : file.sections) {
            if (&s != file.sections.data()) j.raw(",");
            j.raw("{").key("key").quoted(s.key).key("title").quoted(s.title).key("ident").quoted(s.ident);
            j.key("virtualCockpit").boolean(s.virtualCockpit).key("background").quoted(s.background);
            const auto ours = std::count_if(s.gauges.begin(), s.gauges.end(),
                                            [&](const PanelGaugeLine& g) { return isOurs(g, module); });
            // The recorder, of the same package, which the page serves beside the compass.
            const auto recorders = std::count_if(s.gauges.begin(), s.gauges.end(), [](const PanelGaugeLine& g) {
                return moduleKey(g.file) == "flight_recorder";
            });
            j.key("gauges").number(s.gauges.size()).key("ours").number(ours);
            j.key("recorders").number(recorders).raw("}");
        }
        j.raw("]}");
        return std::move(j.text);
    });
}
