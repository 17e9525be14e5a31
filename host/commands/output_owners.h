// Whose output a folder holds, so that a command writes only into what is its own: a
// folder holding another command's output (a flight's report, a recording's pictures, a
// live page) is refused where this run would replace a file of it; where it replaces
// none, both stay whole.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

// Throws InputError when a file in FOLDER (or its SUBFOLDERS) that OURS (by path relative
// to the folder) says this run writes was written by another command than COMMAND ("fly",
// "render", "live"), as told by its name and what stands beside it.
void refuseAnotherCommandsOutput(const std::filesystem::path& folder, const char* command,
                                 const std::vector<std::filesystem::path>& subfolders,
                                 const std::function<bool(const std::filesystem::path&)>& ours);
