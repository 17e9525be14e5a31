/*
 * Adds shared options to CLI11 commands, checks their values and turns a failed parse into one
 * plain line on stderr. A validator accepts a value by returning an empty string and refuses it by
 * returning the complaint. parseCommandLine checks the first word itself before CLI11 parses the
 * rest, and on a mistyped word uses the edit distance to find the nearest known one. The
 * recordings folder travels to modules through an environment variable, and the note about an
 * unused folder searches the panel's module files for that same variable's name.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include "host/files/output_places.h"
#include "host/text.h"
#include "host/loader/gauge_module.h"
#include "panels/flight_columns.h"
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cstdlib>
#endif
#if defined(PANELHOST_LINKED_COMPASS)
#include "host/compass/linked_compass.h"
#endif

namespace {

// Edits (insertions, deletions, substitutions, swaps of neighbours) from a to b.
size_t distance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i characters of a into the first j of b. The extra
    // row and column stand for the empty prefix, which costs one edit per character.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two neighbours in swapped order cost one edit on top of the prefixes before both, so
            // "redner" is 1 from "render" where substitutions alone would make it 2. The tests on
            // i and j keep the indices from going below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// "; did you mean X?" for the nearest known word, when one is near enough.
std::string suggestion(const std::string& word, const std::vector<std::string>& known) {
    const std::string* best = nullptr;
    size_t bestDistance = 0;
    for (const std::string& k : known) {
        const size_t d = distance(word, k);
        // The strict comparison keeps the earliest of equally near words.
        if (best == nullptr || d < bestDistance) {
            best = &k;
            bestDistance = d;
        }
    }
    // Up to 8 characters allow 2 edits, and longer words a third of their length: 9 allow 3, 12
    // allow 4. Beyond that a guess would mislead, so nothing is suggested.
    if (best == nullptr || bestDistance > std::max<size_t>(2, word.size() / 3)) return "";
    return "; did you mean " + *best + "?";
}

std::vector<std::string> optionNames(const CLI::App& command) {
    std::vector<std::string> names;
    // Long names only, given back their dashes so that they compare directly with words as typed.
    for (const CLI::Option* o : command.get_options()) {
        for (const std::string& n : o->get_lnames()) names.push_back("--" + n);
    }
    return names;
}

// A command line the host cannot run: said as every other error is, with where the
// options are listed, and the exit status of a usage error.
int usageError(const CLI::App& app, const CLI::ParseError& e) {
    // Without an argument this returns the subcommands the parse reached, so the help named is the
    // chosen command's, or the program's own when there is none.
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    const std::string help =
        app.get_name() + (chosen.empty() ? "" : " " + chosen.front()->get_name()) + " --help";
    std::cerr << app.get_name() << ": error: " << e.what() << " (" << help << " lists the options)\n";
    return 2;
}

}  // namespace

CLI::Validator wholeNumberOf(const std::string& unit) {
    return CLI::Validator(
        [unit](std::string& text) -> std::string {
            long long n = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // The number must use up the whole text: "12x" stops at the x and "3.5" at the point,
            // and both are refused. A number too large for long long comes back as an error in ec.
            if (ec != std::errc() || end != text.data() + text.size() || n < 1) {
                return "must be a whole number of " + unit + ", 1 or more, not " + text;
            }
            return "";
        },
        "N");
}

CLI::Validator oneOf(const std::vector<std::string>& words) {
    std::string list;
    for (size_t i = 0; i < words.size(); ++i) {
        // Commas between words and "or" before the last: three words read "a, b or c", two read "a
        // or b".
        list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    return CLI::Validator(
        [words, list](std::string& text) -> std::string {
            // Only the typed text is lowered, so the words handed in must be lower case already to
            // match.
            const auto it = std::find(words.begin(), words.end(), lowerCase(text));
            if (it == words.end()) return "must be " + list + ", not " + text;
            // The text is rewritten in place, so the conversion that follows sees the index:
            // "Night" among day and night becomes "1". The caller's word order must therefore
            // match the values it stores.
            text = std::to_string(it - words.begin());
            return "";
        },
        list);
}

void addModuleOption(CLI::App* command, std::filesystem::path& module) {
#if defined(PANELHOST_LINKED_COMPASS)
    (void)command;
    (void)module;
#else
    // Set before the option is added, because capture_default_str records the variable's value at
    // that moment for the help.
    module = defaultModulePath();
    command->add_option("--module", module, "the gauge module to load")->capture_default_str();
#endif
}

GaugeModule commandModule(const std::filesystem::path& path) {
#if defined(PANELHOST_LINKED_COMPASS)
    (void)path;
    return linkedCompass();
#else
    return GaugeModule(path);
#endif
}

void addGaugesOption(CLI::App* command, std::filesystem::path& gauges) {
    gauges = defaultModulePath().parent_path();
    command
        ->add_option("--gauges", gauges,
                     "the folder where a panel file's gauge files are looked for")
        ->capture_default_str();
}

void addRecordingsOption(CLI::App* command, std::filesystem::path& recordings) {
    command->add_option("--recordings", recordings,
                        "the folder where a recorder gauge writes its recordings");
}

void tellRecordingsFolder(const std::filesystem::path& recordings) {
    if (recordings.empty()) return;
    // The recorder says nothing of a folder it cannot write: the host makes it and asks first.
    makeFolderToWriteInto(recordings);
    // Made absolute so that the name still means the same folder if the working directory changes
    // before a module reads it.
    const std::filesystem::path folder = std::filesystem::absolute(recordings);
#if defined(_WIN32)
    const std::wstring name(kRecordingsFolderVariable,
                            kRecordingsFolderVariable + std::char_traits<char>::length(kRecordingsFolderVariable));
    SetEnvironmentVariableW(name.c_str(), folder.wstring().c_str());
#else
    // The final 1 replaces a value already in the environment, so the option wins over it.
    setenv(kRecordingsFolderVariable, folder.c_str(), 1);
#endif
}

namespace {

// Whether the file holds `name` in bytes or in UTF-16 (as Windows code names an
// environment variable); nullopt when it cannot be read.
std::optional<bool> fileNames(const std::filesystem::path& file, const std::string& name) {
    std::string wide;
    // Each character is followed by a zero byte, which is little-endian UTF-16 for an ASCII name:
    // "AB" becomes A, 0, B, 0.
    for (const char c : name) (wide += c) += '\0';
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // Read a piece at a time, each beginning with the last piece's end, so that a name
    // across two pieces is found; the file's end ends it.
    std::string piece;
    std::vector<char> buffer(1 << 20);
    // The last, short read fails but still delivers bytes, so gcount keeps the loop going for
    // them; the next read delivers none and ends it.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        piece.append(buffer.data(), static_cast<size_t>(in.gcount()));
        if (piece.find(name) != std::string::npos || piece.find(wide) != std::string::npos) return true;
        // Keeps as many bytes as the wide form has, the longer of the two, so a name in either
        // form split between reads is whole in the next piece. The min covers a piece shorter than
        // that.
        piece.erase(0, piece.size() - std::min(piece.size(), wide.size()));
    }
    // Stopping anywhere but at the end of the file means a read error, and then the absence of the
    // name proves nothing.
    return in.eof() ? std::optional<bool>(false) : std::nullopt;
}

}  // namespace

void noteRecordingsUnused(const std::filesystem::path& recordings, const Panel& panel, std::ostream& notes) {
    if (recordings.empty()) return;
    std::string names;
    for (const GaugeModule* module : panel.modules()) {
        const std::optional<bool> records = fileNames(module->path(), kRecordingsFolderVariable);
        if (records != false) return;  // a recorder, or a file that cannot tell
        names += (names.empty() ? "" : ", ") + module->fileName();
    }
    notes << "--recordings " << recordings.string() << ": no module on the panel records flights (" << names
          << " reads no " << kRecordingsFolderVariable
          << "), so nothing is recorded there; the recorder's gauge is put on the panel with --panel\n";
}

int parseCommandLine(CLI::App& app, int argc, char** argv) {
    // A first word that names no command: say which was meant.
    if (argc > 1 && argv[1][0] != '-') {
        std::vector<std::string> commands;
        // The empty filter makes CLI11 list every subcommand; the call without an argument would
        // list only those parsed, and nothing is parsed yet.
        for (const CLI::App* c : app.get_subcommands({})) commands.push_back(c->get_name());
        if (std::find(commands.begin(), commands.end(), argv[1]) == commands.end()) {
            std::string list;
            for (const std::string& c : commands) list += (list.empty() ? "" : ", ") + c;
            std::cerr << app.get_name() << ": unknown command " << argv[1]
                      << suggestion(argv[1], commands) << " (commands: " << list << ")\n";
            return 2;
        }
    }
    // ExtrasError is itself a ParseError, so its handler has to come first for the suggestion to
    // be reached.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError& e) {
        // An unknown option: suggest one of the chosen command's.
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        const CLI::App& command = chosen.empty() ? app : *chosen.front();
        const std::vector<std::string> known = optionNames(command);
        // Index 0 is the program and 1 the command, so the command's own options start at 2.
        for (int i = 2; i < argc; ++i) {
            // Cut at the equals sign, so "--evry=5" is compared as "--evry"; without one the whole
            // word stays.
            const std::string word = std::string(argv[i]).substr(0, std::string(argv[i]).find('='));
            if (word.rfind("-", 0) != 0 || std::find(known.begin(), known.end(), word) != known.end()) {
                continue;
            }
            std::cerr << app.get_name() << " " << command.get_name() << ": unknown option " << word
                      << suggestion(word, known) << "\n";
            return 2;
        }
        // Reached when no leftover word looks like an unknown option, for example a stray plain
        // word.
        return usageError(app, e);
    } catch (const CLI::ParseError& e) {
        // Help and the version are answers, not errors.
        if (e.get_exit_code() == 0) return app.exit(e);
        return usageError(app, e);
    }
    // Differs from the 0 of help and the 2 of an error, so the caller can tell that the command
    // should run.
    return -1;
}
