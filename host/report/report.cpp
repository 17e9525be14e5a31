/*
 * Writes a report's folder. The records are first gathered into one JSON text, so nothing is on
 * disk if that fails; then come the folder, the data script, the live panel's script when there is
 * a replay, and the copied page files. An error part way leaves what was already written.
 */
#include "report.h"

#include "host/files/files.h"
#include "host/paint/draw_ops_json.h"
#include "page_scripts.h"

namespace fs = std::filesystem;

namespace {

// A file of the report's page or its charting library, copied beside the report.
void copyInto(const fs::path& from, const fs::path& dir) {
    // With the error code, a path that cannot be examined does not throw here; it is reported as
    // missing.
    std::error_code ec;
    const fs::file_status status = fs::status(from, ec);
    if (!fs::is_regular_file(status)) {
        throw InputError(from.string() + (fs::exists(status) ? ": not a file" : ": missing") +
                         "; the host's data folder is incomplete (build or install it again)");
    }
    const fs::path to = dir / from.filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) throw InputError(to.string() + ": cannot copy " + from.string() + " there (" + ec.message() + ")");
}

}  // namespace

void writeReport(const fs::path& dir, const ReportSource& source,
                 const std::vector<UpdateRecord>& records, const std::vector<ReportFrame>& frames,
                 const ReportPanel& panel, const fs::path& webDir, const ReportReplay* replay) {
    // The count must be given up front, as it fixes how many updates each plotted point stands
    // for.
    ReportData data(records.size());
    for (const UpdateRecord& u : records) data.add(u);
    const std::string dumped = data.json(source, frames, panel, replay);

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw InputError(dir.string() + ": cannot make the folder (" + ec.message() + ")");
    writeFileAtomically(dir / kReportDataFile, "the report's data",
                        [&](std::ostream& out) { out << "window.REPORT = " << dumped << ";\n"; });
    if (replay != nullptr) {
        // "use strict" counts only as the script's first statement. Base64 has no quotes or
        // backslashes, so it needs no escaping inside the literal.
        const std::string script = "\"use strict\";\nconst LIVE_WASM = \"" + base64(liveWasm(webDir)) +
                                   "\";\n" + liveModuleScripts(webDir);
        writeFileAtomically(dir / kReportLiveFile, "the report's panel",
                            [&](std::ostream& out) { out << script; });
    }
    for (const char* file : kReportWebFiles) copyInto(webDir / file, dir);
}
