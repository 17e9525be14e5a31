// Module code that never returns (tests/gauges/spinner spins in its first update):
// the host says once which gauge and which service has not returned, and each signal
// that asks it to stop ends the run even so, as the signal ends it, leaving nothing of
// its own. The five seconds are shortened for the test through the environment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
    return out;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class UnreturnedCalls : public CommandFixture, public testing::WithParamInterface<int> {};

TEST_P(UnreturnedCalls, AreNamedOnceAndASignalEndsTheRunLeavingNothing) {
    const fs::path scenario = write("s.toml",
                                    "name = \"spun\"\n[start]\nlatitude = 50\nheading = 90\nspeed = 400\n"
                                    "[[legs]]\nkind = \"straight\"\nseconds = 2\n");
    const fs::path panel = write("panel.cfg",
                                 "[Window00]\ngauge00=remote_compass!DMK, 0, 0\n"
                                 "gauge01=spinner!Spinner, 620, 0, 64, 32\n");
    const fs::path out = dir / "flown", err = dir / "err.txt";
    const pid_t child = fork();
    if (child == 0) {
        setenv("PANELHOST_UNRETURNED_CALL_SECONDS", "0.1", 1);
        freopen(err.c_str(), "w", stderr);
        execl(PANELHOST_PATH, PANELHOST_PATH, "fly", scenario.c_str(), "--out", out.c_str(), "--panel",
              panel.c_str(), "--gauges", TEST_GAUGES_DIR, static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string line = "panelhost: gauge 0 (Spinner) of " TEST_GAUGES_DIR
                             "/spinner.so has not returned from service 6 (pre update) in 0.1 s\n";
    // Said while the code still runs; waited for, not timed.
    for (int i = 0; i < 3000 && slurp(err).find(line) == std::string::npos; ++i) usleep(10000);
    ASSERT_NE(slurp(err).find(line), std::string::npos) << slurp(err);
    const std::set<std::string> during = names(dir);
    EXPECT_TRUE(std::any_of(during.begin(), during.end(),
                            [](const std::string& n) { return n.starts_with(".flown.partial-"); }))
        << "a temporary to remove";
    usleep(300000);  // longer than the limit again: said once
    kill(child, GetParam());
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
    const std::string said = slurp(err);
    EXPECT_EQ(count(said, "has not returned"), 1u) << said;
    EXPECT_NE(said.find("panelhost: stopped by a signal; unfinished output removed\n"), std::string::npos) << said;
    EXPECT_EQ(names(dir), (std::set<std::string>{"err.txt", "panel.cfg", "s.toml"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, UnreturnedCalls, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

}  // namespace
