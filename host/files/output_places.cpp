// Places for output, asked of the system before anything is written there.
#include "output_places.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "system.h"
#include "temporaries.h"

namespace fs = std::filesystem;

namespace {

bool loops(const std::error_code& ec) { return ec == std::errc::too_many_symbolic_link_levels; }

// FOLDER or the folder above it that is a symbolic link which loops (one below it cannot
// even be looked at), if any.
fs::path loopingLinkOn(const fs::path& folder) {
    fs::path at = fs::absolute(folder);
    while (!at.empty()) {
        std::error_code ec;
        // Below a looping link even this look fails, so the climb goes on: for /a/loop/b, b is
        // passed over and /a/loop is returned.
        if (fs::is_symlink(fs::symlink_status(at, ec))) {
            // A link to nothing does not exist either, but its error is another one, so it is not
            // taken for a loop.
            if (!fs::exists(fs::status(at, ec)) && loops(ec)) return at;
        }
        const fs::path up = at.parent_path();
        if (up == at) break;  // the root
        at = up;
    }
    return {};
}

}  // namespace

InputError folderNotMade(const fs::path& folder, const std::error_code& ec) {
    const fs::path loop = loopingLinkOn(folder);
    const std::string reason = loop.empty() ? ec.message() : "the symbolic link " + loop.string() + " loops";
    return InputError(folder.string() + ": cannot make the folder (" + reason + ")");
}

fs::file_status checkFolderPlace(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status named = fs::symlink_status(folder, ec);
    const fs::file_status status = fs::status(folder, ec);
    // The error tested is that of the second call, which follows links. A place not there yet
    // passes this test and the two below.
    if (loops(ec)) throw folderNotMade(folder, ec);
    if (fs::is_symlink(named) && !fs::exists(status)) {
        throw InputError(folder.string() + ": a symbolic link to nothing, not a folder");
    }
    if (fs::exists(status) && !fs::is_directory(status)) throw InputError(folder.string() + ": not a folder");
    return status;
}

void makeFolderToWriteInto(const fs::path& folder) {
    checkFolderPlace(folder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw folderNotMade(folder, ec);
    const fs::path probe = folder / (".panelhost-check-" + std::to_string(processId()));
    // Marked before the file is made and, as a local of the function, until after it is removed.
    const TemporaryMark mark(probe);
    // O_EXCL refuses a name already there, a symbolic link included, so the probe never opens or
    // removes a file it did not make.
    const int fd = openForWriting(probe, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) throw InputError(folder.string() + ": cannot write into the folder (" + std::strerror(errno) + ")");
    ::close(fd);
    fs::remove(probe, ec);
}
