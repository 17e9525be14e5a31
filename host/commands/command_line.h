// The command line as a person types it: options checked with plain messages,
// unknown commands and options answered with the nearest known one.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <vector>

// A whole number, 1 or more, of `unit` (plural): "must be a whole number of
// updates, 1 or more, not 0".
CLI::Validator wholeNumberOf(const std::string& unit);

// One of these words, in any case; the option's value becomes the word's index
// ("must be day or night, not dusk").
CLI::Validator oneOf(const std::vector<std::string>& words);

#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"

// --module PATH: the gauge module to load, by default the one built beside the host.
// Not offered where the module is linked into the host (WebAssembly).
void addModuleOption(CLI::App* command, std::filesystem::path& module);

// The gauge module a command drives: the one at `path` (from --module), or the one
// linked into the host.
GaugeModule commandModule(const std::filesystem::path& path);

// --gauges DIR: where a panel file's gauge files are looked for, as the simulator
// looks in its Gauges folder; by default the folder of the module built beside the host.
void addGaugesOption(CLI::App* command, std::filesystem::path& gauges);

// --recordings DIR: the folder where recorder modules write their recordings, told
// them through the environment before any module is loaded (FLIGHT_RECORDINGS_DIR).
void addRecordingsOption(CLI::App* command, std::filesystem::path& recordings);
// Names that folder to the modules, made where missing and known to be one the host can
// write into (else InputError); an empty path leaves the environment as it is.
void tellRecordingsFolder(const std::filesystem::path& recordings);
// A note on `notes` when `recordings` is given but no module the panel serves records
// flights: none names the folder's variable in its file, as a recorder does to read it.
void noteRecordingsUnused(const std::filesystem::path& recordings, const Panel& panel,
                          std::ostream& notes);

// Parses the command line into `app`. Returns -1 when the command is to run, else
// the exit status, having said why (help, version, or an error with a suggestion).
int parseCommandLine(CLI::App& app, int argc, char** argv);
