// Places an option names for output, checked before a command runs, and what to say of
// a folder that cannot be made.
#pragma once

#include <filesystem>
#include <system_error>

#include "host/errors.h"

// A folder of output's place: a folder, or nothing yet; not a file, a device, a symbolic
// link to nothing or one that loops (InputError naming it). Its status, links followed.
std::filesystem::file_status checkFolderPlace(const std::filesystem::path& folder);

// A folder something writes into (a recorder's recordings), made with the folders above
// it where missing, as a folder of output is, and known to be one the host can make a
// file in (one is made and removed). Throws InputError naming it: "not a folder", "a
// symbolic link to nothing, not a folder", "cannot make the folder (...)", "cannot write
// into the folder (...)".
void makeFolderToWriteInto(const std::filesystem::path& folder);

// "FOLDER: cannot make the folder (REASON)", the reason the symbolic link on its way that
// loops, where one does, rather than the system's "File exists".
InputError folderNotMade(const std::filesystem::path& folder, const std::error_code& ec);
