// Inputs of any size: each kind refused before it is read whole, with a message
// naming the file and its limit. Large inputs are sparse files made here, or
// devices that never end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/files/files.h"
#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kTenGigabytes = std::uintmax_t{10} << 30;

struct TooLarge {
    const char* name;
    const char* file;     // made sparse, 10 GB, in the test's folder; or a device
    const char* command;  // FILE stands for the file's path, DIR for the folder
    const char* error;    // after the file's path
};

class InputTooLarge : public CommandFixture, public testing::WithParamInterface<TooLarge> {};

struct InputLimits : CommandFixture {};

TEST_P(InputTooLarge, IsRefusedNamingTheFileAndItsLimit) {
    const TooLarge& c = GetParam();
    std::string file = c.file;
    if (!file.starts_with("/dev/")) {
        std::ofstream(dir / file).close();
        fs::resize_file(dir / file, kTenGigabytes);
        file = (dir / file).string();
    }
    // The background bitmap is named by a panel file beside it.
    write("panel.cfg", "[Window00]\nfile=big.bmp\ngauge00=remote_compass!DMK, 0, 0\n");
    write("short.toml", "[[legs]]\nkind = \"straight\"\nseconds = 1\n"
                        "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n");
    std::string command = c.command;
    for (size_t at; (at = command.find("FILE")) != std::string::npos;) command.replace(at, 4, file);
    for (size_t at; (at = command.find("DIR")) != std::string::npos;) command.replace(at, 3, dir.string());
    const CommandResult r = panelhost(command);
    EXPECT_EQ(r.status, 1) << "exit status (a crash or std::bad_alloc is not 1)";
    EXPECT_NE(r.err.find("panelhost: error: " + file + c.error), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out")) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InputTooLarge,
    testing::Values(
        TooLarge{"SparseScenario", "big.toml", "fly FILE --out DIR/out",
                 ": the scenario is larger than 16 MiB"},
        TooLarge{"EndlessScenario", "/dev/zero", "fly FILE --out DIR/out",
                 ": the scenario is larger than 16 MiB"},
        TooLarge{"SparsePanelFile", "big.cfg", "panel FILE", ": the panel file is larger than 4 MiB"},
        TooLarge{"EndlessPanelFile", "/dev/zero", "snapshot --panel FILE --out DIR/out",
                 ": the panel file is larger than 4 MiB"},
        TooLarge{"SparseBackgroundBitmap", "big.bmp", "snapshot --panel DIR/panel.cfg --out DIR/out",
                 ": the background bitmap is larger than 64 MiB"},
        TooLarge{"SparseModule", "big.so", "replay " SAMPLE_FLIGHT_PATH " --module FILE --trace DIR/out",
                 ": not a gauge module: larger than 256 MiB"},
        TooLarge{"SparseModuleFlown", "big.so", "fly DIR/short.toml --module FILE --out DIR/out",
                 ": not a gauge module: larger than 256 MiB"},
        TooLarge{"EndlessModule", "/dev/zero", "replay " SAMPLE_FLIGHT_PATH " --module FILE --trace DIR/out",
                 ": not a gauge module: larger than 256 MiB"},
        TooLarge{"SparseFlight", "big.csv", "replay FILE --trace DIR/out",
                 ":1:1: a line longer than 1048576 bytes"},
        TooLarge{"EndlessFlight", "/dev/zero", "render FILE --out DIR/out",
                 ":1:1: a line longer than 1048576 bytes"}),
    [](const auto& param) { return std::string(param.param.name); });

// A background's pixels are kept four bytes each: one of few bits a pixel whose
// header promises more than a panel picture may have is refused before it is decoded.
TEST_F(InputLimits, BackgroundOfTooManyPixelsIsRefusedBeforeItIsDecoded) {
    std::string header(54, '\0');
    const auto put = [&](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) header[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    header[0] = 'B';
    header[1] = 'M';
    put(14, 40);
    put(18, 16384);
    put(22, 16384);
    put(26, 1 | (4 << 16));  // one plane, 4 bits
    const fs::path bitmap = write("big.bmp", header);
    const fs::path cfg = write("panel.cfg", "[Window00]\nfile=big.bmp\ngauge00=remote_compass!DMK, 0, 0\n");
    const CommandResult r = panelhost("snapshot --panel " + cfg.string() + " --out " + (dir / "s.png").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bitmap.string() + ": the background bitmap is 16384 x 16384 pixels, more than "
                                           "the 25 million a panel picture may have"),
              std::string::npos)
        << r.err;
}

struct ReadingFiles : CommandFixture {};

// A FIFO has no size to ask: it is read until it gives more than the limit, and
// what is within the limit is read whole.
TEST_F(ReadingFiles, AFifoIsReadUpToTheLimit) {
    signal(SIGPIPE, SIG_IGN);  // the writer outlives the reader's interest
    for (const size_t written : {size_t{1000}, size_t{1} << 20, (size_t{1} << 20) + 1}) {
        const fs::path fifo = dir / "fifo";
        fs::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&] {
            std::ofstream out(fifo, std::ios::binary);
            out << std::string(written, 'x');
        });
        std::string text;
        std::string error;
        try {
            text = readTextFile(fifo, "scenario", {std::uintmax_t{1} << 20, "--raise"});
        } catch (const InputError& e) {
            error = e.what();
        }
        writer.join();
        if (written <= size_t{1} << 20) {
            EXPECT_EQ(text.size(), written);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error, fifo.string() + ": the scenario is larger than 1 MiB (--raise)");
        }
    }
}

// A regular file of exactly the limit is read; one byte more is refused, the
// limit given in bytes where it is no whole number of MiB.
TEST_F(ReadingFiles, ARegularFileOfTheLimitIsReadOneMoreIsNot) {
    const fs::path file = write("f.txt", std::string(1000, 'y'));
    EXPECT_EQ(readTextFile(file, "panel file", {1000, ""}).size(), 1000u);
    try {
        readTextFile(file, "panel file", {999, ""});
        ADD_FAILURE() << "read past its limit";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), file.string() + ": the panel file is larger than 999 bytes");
    }
}

}  // namespace
