// The report's page and charting library copied beside it: a piece that is missing or
// cannot be copied is an error naming the file and why, not a bare file-system error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/errors.h"
#include "host/report/report.h"

namespace fs = std::filesystem;

namespace {

struct Broken {
    const char* name;
    void (*breakIt)(const fs::path& web);
    std::string error;  // after the file's path
    const char* file;   // the file named, in web/ or in the report
    bool inReport;
};

class ReportFiles : public testing::TestWithParam<Broken> {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("report-files-test-" + std::to_string(getpid()) + "-" + GetParam().name);
    void SetUp() override {
        fs::remove_all(dir);
        for (const char* f : {"index.html", "report.js", "report.css", "uPlot.iife.min.js", "uPlot.min.css"}) {
            fs::create_directories(dir / "web");
            std::ofstream(dir / "web" / f) << f;
        }
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_P(ReportFiles, NameTheFileAndWhy) {
    GetParam().breakIt(dir / "web");
    const fs::path named = (GetParam().inReport ? dir / "report" : dir / "web") / GetParam().file;
    try {
        writeReport(dir / "report", scenarioSource(Scenario{}), {}, {}, ReportPanel{}, dir / "web");
        ADD_FAILURE() << "written";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(named.string() + GetParam().error, 0), 0u) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ReportFiles,
    testing::Values(
        Broken{"LibraryMissing", [](const fs::path& web) { fs::remove(web / "uPlot.min.css"); },
               ": missing", "uPlot.min.css", false},
        Broken{"PageAFolder",
               [](const fs::path& web) {
                   fs::remove(web / "index.html");
                   fs::create_directory(web / "index.html");
               },
               ": not a file", "index.html", false},
        Broken{"AFolderWhereTheStyleGoes",
               [](const fs::path& web) { fs::create_directories(web / ".." / "report" / "report.css"); },
               ": cannot copy ", "report.css", true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
