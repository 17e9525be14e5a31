// Compares a trace of the Windows host (or another build's) with the native host's: every
// field but the needles exactly as written, the needles within 1e-9 degrees of arc (or
// the tolerance given). Prints the largest needle difference.
// Usage: compare_traces NATIVE.csv OTHER.csv LABEL [HOW [TOLERANCE]]
//   HOW names the other host in messages ("under Windows"); TOLERANCE is in degrees.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kNeedleTolerance = 1e-9;  // degrees, unless told otherwise
constexpr int kMismatchesShown = 10;

std::vector<std::string> readLines(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "compare_traces: cannot read %s\n", path);
        std::exit(2);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Trace fields hold no commas: readouts are digits and spaces.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
        fields.push_back(line.substr(start, comma - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

// Needle values are angles: 359.99... and -0.00... point the same way.
double arcBetween(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

bool parse(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: compare_traces NATIVE.csv OTHER.csv LABEL [HOW [TOLERANCE]]\n");
        return 2;
    }
    const std::string how = argc >= 5 ? argv[4] : "under Windows";
    double tolerance = kNeedleTolerance;
    if (argc == 6 && (!parse(argv[5], tolerance) || !(tolerance >= 0))) {
        std::fprintf(stderr, "compare_traces: not a tolerance in degrees: %s\n", argv[5]);
        return 2;
    }
    const std::vector<std::string> native = readLines(argv[1]);
    const std::vector<std::string> windows = readLines(argv[2]);
    const char* label = argv[3];
    if (native.empty() || windows.empty() || native[0] != windows[0]) {
        std::printf("%s: the traces' headers differ\n", label);
        return 1;
    }
    if (native.size() != windows.size()) {
        std::printf("%s: %zu rows natively, %zu %s\n", label, native.size() - 1,
                    windows.size() - 1, how.c_str());
        return 1;
    }
    const std::vector<std::string> columns = split(native[0]);
    auto isNeedle = [&columns](size_t c) {
        return columns[c].size() > 7 && columns[c].ends_with("_needle");
    };

    int mismatches = 0;
    double largest = 0.0;
    std::string largestAt = "nowhere";
    auto mismatch = [&](size_t row, const std::string& what) {
        if (++mismatches <= kMismatchesShown) std::printf("%s: row %zu: %s\n", label, row, what.c_str());
    };
    for (size_t row = 1; row < native.size(); ++row) {
        const std::vector<std::string> a = split(native[row]);
        const std::vector<std::string> b = split(windows[row]);
        if (a.size() != columns.size() || b.size() != columns.size()) {
            mismatch(row, "not " + std::to_string(columns.size()) + " fields");
            continue;
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            if (a[c] == b[c]) continue;
            double x, y;
            if (isNeedle(c) && parse(a[c], x) && parse(b[c], y) && std::isfinite(x) &&
                std::isfinite(y)) {
                const double d = arcBetween(x, y);
                if (d > largest) {
                    largest = d;
                    largestAt = columns[c] + ", row " + std::to_string(row);
                }
                if (d <= tolerance) continue;
            }
            mismatch(row, columns[c] + " is " + a[c] + " natively, " + b[c] + " " + how);
        }
    }
    std::printf("%s: largest needle difference %.3g degrees (%s) over %zu rows\n", label, largest,
                largestAt.c_str(), native.size() - 1);
    if (mismatches != 0) {
        std::printf("%s: %d fields differ beyond what is allowed\n", label, mismatches);
        return 1;
    }
    return 0;
}
