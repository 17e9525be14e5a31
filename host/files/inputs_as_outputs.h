// An output that is one of the run's inputs is refused before anything is read or written.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

// A file a run reads, named as its messages name it ("the flight", "the panel file").
struct RunInput {
    std::filesystem::path path;
    const char* what;
};

// Throws InputError when OUTPUT is one of the run's inputs, the same file through any
// link or hard link (device and inode; on Windows volume and file index): to be
// called before anything is read or written.
void refuseInputAsOutput(const std::filesystem::path& output, const std::vector<RunInput>& inputs);

// The same for a folder of output: any file in it, or in its SUBFOLDERS, that
// `ours` (by path relative to the folder) says the run writes or removes.
void refuseInputsInOutputFolder(const std::filesystem::path& folder,
                                const std::vector<std::filesystem::path>& subfolders,
                                const std::function<bool(const std::filesystem::path&)>& ours,
                                const std::vector<RunInput>& inputs);
