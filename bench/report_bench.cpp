// The flight report of an hour's flight as its user makes it: `panelhost fly
// report_hour.toml --out DIR` run as a process of its own, timed from its start to its
// exit, then what it wrote weighed: the report (the page and everything it loads)
// apart from the flight's CSV files beside it, which are the user's data.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files/files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What the report's run wrote, in bytes of its files.
struct WrittenBytes {
    std::uintmax_t report = 0;
    std::uintmax_t csv = 0;
    long reportFiles = 0;
};

WrittenBytes weigh(const fs::path& dir) {
    WrittenBytes w;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        if (e.path().extension() == ".csv") {
            w.csv += e.file_size();
        } else {
            w.report += e.file_size();
            ++w.reportFiles;
        }
    }
    return w;
}

// Runs the command with its output into the log; its exit status, or 128 and the
// signal's number, or -1 with errno when it could not be started.
int run(const std::vector<std::string>& args, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        errno = failed;
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void BM_ReportHour(benchmark::State& state) {
    const fs::path work = fs::temp_directory_path() /
                          ("remote_compass_bench-report-" + std::to_string(getpid()));
    fs::create_directories(work);
    const fs::path out = work / "report";
    const fs::path log = work / "fly.log";
    WrittenBytes written;
    for (auto _ : state) {
        fs::remove_all(out);  // each run writes a folder of its own, as a first run does
        const auto start = std::chrono::steady_clock::now();
        const int status = run({PANELHOST_PATH, "fly", REPORT_HOUR_SCENARIO_PATH, "--out", out.string()}, log);
        const int startError = errno;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (status != 0) {
            const std::string why = status < 0 ? std::string(std::strerror(startError))
                                               : readTextFile(log, "fly's output", {1 << 20, ""});
            state.SkipWithError(("panelhost fly ended with " + std::to_string(status) + ": " + why).c_str());
            break;
        }
        state.SetIterationTime(took.count());
        written = weigh(out);
    }
    state.counters["report_bytes"] = static_cast<double>(written.report);
    state.counters["report_files"] = static_cast<double>(written.reportFiles);
    state.counters["csv_bytes"] = static_cast<double>(written.csv);
    fs::remove_all(work);
}

}  // namespace

// Each repetition one whole flight; the least time of them counts, as elsewhere.
BENCHMARK(BM_ReportHour)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
