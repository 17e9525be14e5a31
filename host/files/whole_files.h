// Writing the host's output files whole or not at all.
//
// A file is written beside its destination and moved into place when complete.
// Nothing the command did not write is removed or replaced: a device, a FIFO or a
// symbolic link given as the output is written through in place, never replaced by a
// file. The temporaries go however the run ends, but for SIGKILL.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

// Writes the file through `write`. A regular file (or a new one, or one a symbolic
// link names) is written beside the destination and moved into place only when
// complete, so a failed run leaves the destination as it was; anything else (a
// device, a FIFO) is written in place. Throws InputError naming the file and the
// reason ("cannot write the trace (No space left on device)", "a folder, not a
// file"), Interrupted when a signal asked the host to stop, and rethrows whatever
// `write` throws.
void writeFileAtomically(const std::filesystem::path& path, const char* what,
                         const std::function<void(std::ostream&)>& write);

// Throws what writeFileAtomically would throw before it writes (a folder given as the
// file, a folder it cannot write into, one that is not there), having made and removed
// its temporary: for a command to ask before it runs.
void checkFileCanBeWritten(const std::filesystem::path& path, const char* what);

// Removes every temporary this process still has, for an ending that cannot unwind
// (a module's call through a trapped slot).
void removeTemporaries();
