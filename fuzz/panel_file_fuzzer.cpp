// Feeds the panel file reader any text. It returns a file with a section of gauge
// lines, each line it left out noted by the file's name and its line; or it throws
// InputError naming the file. It never crashes, and no other exception leaves it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/layout/panel_layout.h"

namespace {

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const PanelFile file = parsePanelFile(text, "p.cfg");
        if (std::none_of(file.sections.begin(), file.sections.end(),
                         [](const PanelSection& s) { return !s.gauges.empty(); })) {
            broken("a panel file without gauge lines was accepted");
        }
        for (const std::string& note : panelFileNotes(file)) {
            if (note.rfind("p.cfg:", 0) != 0) broken("a note without its place: " + note);
        }
        for (const PanelSection& s : file.sections) {
            if (s.sizeMm[1] && !s.sizeMm[0]) broken("a height without a width: [" + s.key + "]");
            if (s.pixelSize[0].has_value() != s.pixelSize[1].has_value()) {
                broken("a virtual cockpit's texture not square: [" + s.key + "]");
            }
        }
    } catch (const InputError& e) {
        if (std::string(e.what()).rfind("p.cfg", 0) != 0) broken(std::string("error without its place: ") + e.what());
    }
    return 0;
}
