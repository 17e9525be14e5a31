// Where the host finds what it ships with: its folder of data beside its executable,
// as the build lays it out and the install puts it (bin/panelhost beside
// share/panelhost/), wherever the two were moved together.
#pragma once

#include <filesystem>

// The host's data: scenarios/ (the shipped scenarios) and web/ (the report's page and
// its charting library). Empty, so that they are looked for in the working folder,
// when the executable's folder is not known.
std::filesystem::path dataFolder();
