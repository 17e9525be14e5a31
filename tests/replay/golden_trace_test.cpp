// The traces of the committed flights, byte for byte: any drift of the instrument's
// arithmetic, of a constant or of the order of an expression shows here. After a
// deliberate change, UPDATE_GOLDEN=1 rewrites the references; look at the diff
// before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

struct GoldenTrace : CommandFixture, testing::WithParamInterface<const char*> {};

TEST_P(GoldenTrace, ReplayTracesTheFlightExactly) {
    const std::string name = GetParam();
    const fs::path flight = fs::path(FLIGHTS_DIR) / (name + ".csv");
    const fs::path reference = fs::path(GOLDEN_TRACE_DIR) / (name + ".trace.csv");
    const fs::path trace = dir / "trace.csv";
    const CommandResult r = panelhost("replay " + flight.string() + " --trace " + trace.string() +
                                      " --module " + GAUGE_MODULE_PATH);
    ASSERT_EQ(r.status, 0) << r.err;
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        fs::copy_file(trace, reference, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << reference;
    }
    const std::string expected = slurp(reference), actual = slurp(trace);
    ASSERT_FALSE(expected.empty()) << reference << " is missing";
    if (actual == expected) return;
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const size_t row = static_cast<size_t>(std::count(expected.begin(), expected.begin() +
                                                          static_cast<std::ptrdiff_t>(at), '\n'));
    auto lineAt = [row](const std::string& text) {
        size_t start = 0;
        for (size_t n = 0; n < row && start != std::string::npos; ++n) {
            start = text.find('\n', start);
            if (start != std::string::npos) ++start;
        }
        return start == std::string::npos ? std::string() : text.substr(start, text.find('\n', start) - start);
    };
    ADD_FAILURE() << "the trace differs first in row " << row << "\n  expected: "
                  << lineAt(expected) << "\n  actual:   " << lineAt(actual);
}

INSTANTIATE_TEST_SUITE_P(Flights, GoldenTrace, testing::Values("sample", "southern_turns"));

}  // namespace
