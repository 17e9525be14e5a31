// Running panelhost as a user does, in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct CommandResult {
    int status;  // the exit status; -1 when it did not exit
    std::string out;
    std::string err;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CommandFixture : testing::Test {
    // The test's name as one folder name: a parametrised test's "Name/3" is "Name-3",
    // so the whole folder goes at the end.
    static std::string testName() {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            if (c == '/') c = '-';
        }
        return name;
    }

    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("panelhost-test-" + std::to_string(getpid()) + "-" + testName());

    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    // panelhost with these arguments, its standard output and error kept.
    CommandResult panelhost(const std::string& args) {
        const std::string cmd = std::string(PANELHOST_PATH) + " " + args + " >" +
                                (dir / "stdout").string() + " 2>" + (dir / "stderr").string();
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "stdout"),
                slurp(dir / "stderr")};
    }
};
