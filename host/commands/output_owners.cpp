/*
 * Stops a command before it replaces files that another command left in the same folder. Each file
 * this run would write is traced to its likely writer by name and by the marker files beside it,
 * and the first one with a different writer throws.
 */
#include "output_owners.h"

#include <string>
#include <string_view>
#include <vector>

#include "drawing_options.h"
#include "host/errors.h"
#include "host/report/report.h"

namespace fs = std::filesystem;

namespace {

// The command that wrote a file of the folder, told by its name and by what only one
// command writes beside it: fly's inputs.csv, a report's data (fly's or render's).
const char* writerOf(const fs::path& relative, bool flown, bool reported) {
    const std::string name = relative.string();
    if (name == "preview.html") return "live";
    if (isNumberedPicture("panel_", name)) return "render";
    if (name == "inputs.csv" || relative.parent_path() == "frames") return "fly";
    // An index.html alone is live's; beside inputs.csv it falls through to fly, and beside only
    // the report's data to render.
    if (name == "index.html" && !flown && !reported) return "live";
    return flown ? "fly" : "render";
}

}  // namespace

void refuseAnotherCommandsOutput(const fs::path& folder, const char* command, const std::vector<fs::path>& subfolders,
                                 const std::function<bool(const fs::path&)>& ours) {
    std::error_code asked;
    const bool flown = fs::is_regular_file(folder / "inputs.csv", asked);
    const bool reported = fs::is_regular_file(folder / kReportDataFile, asked);
    for (const fs::path& sub : subfolders) {
        // A folder that is missing or cannot be listed sets the error code, so the loop is skipped
        // and nothing is refused.
        std::error_code ec;
        fs::directory_iterator it(folder / sub, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const fs::path relative = sub / it->path().filename();
            if (it->is_directory(ec) || !ours(relative)) continue;
            const char* owner = writerOf(relative, flown, reported);
            // Compared as text, since comparing two char pointers would compare addresses.
            if (std::string_view(owner) == command) continue;
            throw InputError(folder.string() + ": holds the output of panelhost " + owner + ", whose " +
                             relative.string() + " this " + command +
                             " would replace; write it elsewhere, or remove that first");
        }
    }
}
