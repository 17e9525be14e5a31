// Outputs that are inputs, told by the file the system knows, not by its name.
#include "inputs_as_outputs.h"

#include "host/errors.h"
#include "system.h"

namespace fs = std::filesystem;

void refuseInputAsOutput(const fs::path& output, const std::vector<RunInput>& inputs) {
    FileKey out{};
    if (!fileKey(output, out)) return;  // not there yet: no input of the run
    for (const RunInput& input : inputs) {
        FileKey in{};
        if (!input.path.empty() && fileKey(input.path, in) && in == out) {
            throw InputError(output.string() + ": the output would replace the " + input.what + " it is made from (" +
                             input.path.string() + "); write it elsewhere");
        }
    }
}

void refuseInputsInOutputFolder(const fs::path& folder, const std::vector<fs::path>& subfolders,
                                const std::function<bool(const fs::path&)>& ours,
                                const std::vector<RunInput>& inputs) {
    for (const fs::path& sub : subfolders) {
        std::error_code ec;
        fs::directory_iterator it(folder / sub, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const fs::path relative = sub / it->path().filename();
            if (!it->is_directory(ec) && ours(relative)) refuseInputAsOutput(it->path(), inputs);
        }
    }
}
