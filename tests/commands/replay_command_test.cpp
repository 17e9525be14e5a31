// The replay command as a user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/flight/flight.h"
#include "host/flight/replay.h"
#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the replay command of panelhost on small flight files and checks what comes back: the exit
// status, the trace on standard output or in a file, the messages on standard error and what
// remains in the fixture's directory. Most tests write a CSV flight, pass its path and options
// through run() and search the captured text. Two groups of parameterized tests feed tables of
// flights through one body each, for errors and for warnings. Two parts go round run(): the number
// format is tested by calling the formatter directly, and the memory test forks the program itself
// to read its resource usage.
struct ReplayCommand : CommandFixture {
    CommandResult run(const std::string& args) { return panelhost("replay " + args); }
};

// A final newline adds no empty last element, so a trace of a header and three rows gives four
// strings, and empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Without --trace the trace goes to standard output. The row column counts data rows from 1,
// whatever the tick says: tick 0 is row 1. Both clicks of the second row act before that row is
// traced, so the card goes from 0 to 2, the needle from 270 to 268, and the readout shows 2 and
// becomes visible. The readout is quoted and padded to three characters.
TEST_F(ReplayCommand, TracesEveryUpdateToStandardOutput) {
    const fs::path flight = write("level.csv",
                                  "tick,events\n"
                                  "0,\n"
                                  "1,click:DMK:100:300 click:DMK:100:300\n"
                                  "2,click:VykKorrLamp:1:1\n");
    const CommandResult r = run(flight.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  "row,dmk_card,dmk_needle,dmk_readout,dmk_readout_visible,dgmk_card,dgmk_needle,"
                  "dgmk_readout,dgmk_readout_visible,lamp_image",
                  "1,0,270,\"  0\",0,0,270,\"  0\",0,-1",
                  "2,2,268,\"  2\",1,0,270,\"  0\",0,-1",
                  "3,2,268,\"  2\",1,0,270,\"  0\",0,-1"}));
}

// Trace numbers are printf's "%.17g", digit for digit, however they are made.
TEST(TraceNumber, HasTheDigitsOfPrintf) {
    // The whole numbers near 1e15 to 1e17 straddle a change of form: with 17 significant digits
    // 1e16 is still written out in full, while 1e17 becomes 1e+17. Negative zero must keep its
    // sign, and 4.9e-324 is the smallest positive double.
    std::vector<double> values = {0.0, -0.0, 1, -1, 270, 359, 0.1, -2.5, 1e15 - 1, 1e15, 1e16,
                                  1e17, 123456789012345678.0, 1e-300, 4.9e-324, -1e308,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 bits(42);
    for (int i = 0; i < 100000; ++i) {
        const uint64_t b = bits();
        double v;
        // Copying raw bits reaches every kind of double, including subnormals, infinities and NaNs
        // of either sign, which an ordinary random range would hardly touch.
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
        // Random bit patterns are seldom mid-sized whole numbers, so these are made on purpose: a
        // value below 1000000007 times a power of two up to 2^63, less 5e14. They run from -5e14
        // to about 9e27, across the point where the exponent form begins.
        values.push_back(std::trunc(std::ldexp(double(b % 1000000007), int(b % 64)) - 5e14));
    }
    for (const double v : values) {
        // The longest output, such as -1.7976931348623157e+308, takes 24 characters and a
        // terminator, so nothing is cut.
        char printed[40];
        std::snprintf(printed, sizeof printed, "%.17g", v);
        ASSERT_EQ(traceNumber(v), printed);
    }
}

TEST_F(ReplayCommand, SampleFlightTracedRowByRow) {
    const fs::path trace = dir / "trace.csv";
    const CommandResult r = run(std::string(SAMPLE_FLIGHT_PATH) + " --trace " + trace.string() +
                         " --module " + GAUGE_MODULE_PATH);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(trace.string()), std::string::npos) << "says where the trace went";
    const std::vector<std::string> rows = lines(slurp(trace));
    const Flight sample = readFlight(SAMPLE_FLIGHT_PATH);
    // One trace line for each flight row, plus the header.
    ASSERT_EQ(rows.size(), sample.rows.size() + 1);
    // Looks for a readout of 20, padded to three characters, with the visible flag after it set to
    // 1.
    EXPECT_NE(slurp(trace).find("\" 20\",1"), std::string::npos) << "the course set on the DMK";
}

struct BadRun {
    // Becomes the end of the test's name, so it may hold only letters and digits.
    const char* name;
    // A std::string, not a C string, because the Binary case holds zero bytes.
    std::string flight;
    const char* error;  // expected on standard error, after the file name
};

class ReplayErrors : public ReplayCommand, public testing::WithParamInterface<BadRun> {};

TEST_P(ReplayErrors, ClearErrorAndNoTraceLeft) {
    const fs::path flight = write("bad.csv", GetParam().flight);
    const fs::path trace = dir / "trace.csv";
    const CommandResult r = run(flight.string() + " --trace " + trace.string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(flight.string() + GetParam().error), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(trace));
    // Matches any name containing trace.csv, so a temporary file named after the target counts as
    // left behind too.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find("trace.csv"), std::string::npos)
            << "left behind: " << entry.path();
    }
}

// The Binary input needs its explicit length of 14, or it would end at the first zero byte. Its
// error quotes only the 11 bytes before the newline, with the unprintable ones as \xNN. The two
// scenarios differ in how TOML shows itself: by a key with an equals sign on the first line, or by
// a table header after a comment.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ReplayErrors,
    testing::Values(BadRun{"UnknownColumn", "tick,speed\n", ":1:2: unknown column \"speed\""},
                    BadRun{"NotANumber", "tick\n1\nx1\n", ":3:1: \"x1\" is not a number"},
                    BadRun{"UnknownEvent", "events\nattach\ndetach\n",
                           ":3:1: unknown event \"detach\""},
                    BadRun{"UnknownGauge", "tick,events\n1,\n2,click:DME:1:1\n",
                           ":3:2: unknown gauge \"DME\" (the module has: DMK DGMK "
                           "DGMK_SoglKey VykKorrLamp)"},
                    BadRun{"TooManyFields", "tick,time\n1,2\n1,2,\n",
                           ":3:3: too many fields: 3 for 2 columns"},
                    BadRun{"Empty", "", ":1:1: no header row"},
                    BadRun{"BlankLinesOnly", "\n \r\n\t\n", ":1:1: no header row"},
                    BadRun{"CutInARow", "tick,time\n1,2\n3", ":3:1: too few fields: 1 for 2"},
                    BadRun{"CutInAQuote", "tick,events\n1,\"click:DMK",
                           ":2:2: unterminated quoted field"},
                    BadRun{"Binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\xfe\xff\n\0\x03", 14),
                           ":1:1: unknown column \"\\x7FELF\\x02\\x01\\x01\\x00\\x00\\xFE\\xFF\""},
                    // A scenario given where a flight goes: the command that takes it.
                    BadRun{"Scenario", "name = \"Turns\"\n[start]\nlatitude = 50\n",
                           ":1:1: a scenario (TOML), not a flight (CSV): panelhost fly "},
                    BadRun{"ScenarioBeginningWithATable", "# turns\n[start]\n",
                           ":1:1: a scenario (TOML), not a flight (CSV): panelhost fly "},
                    BadRun{"ClickBeyondThePixelRange", "tick,events\n1,click:DMK:99999999999:1\n",
                           ":2:2: malformed click \"click:DMK:99999999999:1\""}),
    [](const auto& param) { return std::string(param.param.name); });

// A flight whose tick does not advance is replayed, with a word once on standard error.
struct StillTick {
    const char* name;
    std::string flight;
    const char* warning;  // after the file name; empty: none
};

class ReplayStillTick : public ReplayCommand, public testing::WithParamInterface<StillTick> {};

TEST_P(ReplayStillTick, IsSaidOnceAndTheFlightReplayed) {
    const fs::path flight = write("flight.csv", GetParam().flight);
    const CommandResult r = run(flight.string() + " --trace " + (dir / "trace.csv").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "trace.csv"));
    // Position of the first warning, used below both to prove there is none and to look for a
    // second one.
    const size_t at = r.err.find("warning: ");
    if (std::string(GetParam().warning).empty()) {
        EXPECT_EQ(at, std::string::npos) << r.err;
    } else {
        EXPECT_NE(r.err.find("warning: " + flight.string() + GetParam().warning), std::string::npos) << r.err;
        // Starting one past the first match finds only a further warning.
        EXPECT_EQ(r.err.find("warning: ", at + 1), std::string::npos) << "said once: " << r.err;
    }
}

// A single change is enough to count as advancing: 7, 7, 8 gives no warning although its first two
// rows share a tick. One row alone has nothing to advance from and gives none either.
INSTANTIATE_TEST_SUITE_P(
    Flights, ReplayStillTick,
    testing::Values(
        StillTick{"NoTickColumn", "time,bank\n0,1\n0.05,2\n0.1,3\n",
                  " has no tick column: the gauges see no new simulation step"},
        StillTick{"TickThatNeverChanges", "tick,bank\n7,1\n7,2\n7,3\n",
                  ": the tick never changes: the gauges see no new simulation step"},
        StillTick{"TickThatAdvances", "tick,bank\n7,1\n7,2\n8,3\n", ""},
        StillTick{"OneRow", "tick,bank\n7,1\n", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ReplayCommand, MissingFilesAndModulesAreErrorsThatNameThem) {
    CommandResult r = run((dir / "none.csv").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("none.csv: cannot open the flight file"), std::string::npos) << r.err;

    // A valid flight, so that the next two failures can come only from the module and from the
    // trace path.
    const fs::path flight = write("ok.csv", "tick\n1\n");
    r = run(flight.string() + " --module " + (dir / "nothing.so").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot load gauge module"), std::string::npos) << r.err;

    // The parent directory does not exist, so the trace file cannot be created.
    r = run(flight.string() + " --trace " + (dir / "no-such-dir" / "t.csv").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot write the trace"), std::string::npos) << r.err;

    r = run(dir.string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(dir.string() + ": a directory, not a flight file"), std::string::npos)
        << r.err;
}

// A trace target that is not a regular file is written through, never replaced.
TEST_F(ReplayCommand, TraceIsWrittenThroughFifosAndLinks) {
    const fs::path flight = write("level.csv", "tick,events\n1,\n2,click:DMK:100:300\n");
    // The same flight traced to standard output is the reference; each target below must receive
    // exactly these bytes.
    const std::string expected = run(flight.string()).out;
    // An empty reference would let the comparisons pass with nothing written.
    ASSERT_NE(expected, "");

    // A FIFO, held open here at both ends so that the trace (a few hundred bytes) waits in it.
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Holding the read end lets the command open the FIFO for writing without waiting for a
    // reader. O_NONBLOCK makes the read below return at once, instead of hanging, if nothing was
    // written.
    const int held = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    CommandResult r = run(flight.string() + " --trace " + fifo.string());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string got(1 << 16, '\0');
    const ssize_t n = read(held, got.data(), got.size());
    close(held);
    // A failed read returns -1, which becomes an empty string and so an ordinary mismatch, not a
    // huge size.
    got.resize(n > 0 ? size_t(n) : 0);
    EXPECT_EQ(got, expected);
    // symlink_status looks at the entry itself, so a regular file put in the FIFO's place would
    // show.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

    // A link to a file: the file it names takes the trace, the link stays a link.
    write("real.csv", "the user's words");
    // The relative target is resolved from the link's own directory, not from the working
    // directory.
    fs::create_symlink("real.csv", dir / "link.csv");
    // A link to a file not made yet: the file is made where it points.
    fs::create_symlink("later.csv", dir / "dangling.csv");
    for (const auto& [link, real] : {std::pair{"link.csv", "real.csv"}, {"dangling.csv", "later.csv"}}) {
        r = run(flight.string() + " --trace " + (dir / link).string());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / link))) << link;
        EXPECT_EQ(slurp(dir / real), expected) << link;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().string().find("partial"), std::string::npos) << entry.path();
    }
}

TEST_F(ReplayCommand, TraceTargetsThatCannotTakeItAreErrorsWithTheirReason) {
    const fs::path flight = write("level.csv", "tick\n1\n2\n");
    struct Case {
        fs::path target;
        std::string error;
    };
    fs::create_directory(dir / "folder");
    // /dev/full accepts being opened but fails writes for lack of space, so the error has to be
    // noticed while writing or flushing.
    for (const Case& c : {Case{"/dev/full", "/dev/full: cannot write the trace (No space left on device)"},
                          Case{dir / "folder", (dir / "folder").string() + ": a folder, not a file"}}) {
        const CommandResult r = run(flight.string() + " --trace " + c.target.string());
        EXPECT_NE(r.status, 0) << c.target;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        // The wording of an uncaught or passed-on std::filesystem exception must not reach the
        // user.
        EXPECT_EQ(r.err.find("filesystem error"), std::string::npos) << r.err;
    }
    // The device must still be a device, not a file moved over its name.
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/full")));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(ReplayCommand, EndlessInputIsAnErrorNotAnEndlessRead) {
    // /dev/zero gives zero bytes without end and without a newline, so only the limit on line
    // length, 1 MiB, stops the read.
    const CommandResult r = run("/dev/zero --trace " + (dir / "trace.csv").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/dev/zero:1:1: a line longer than 1048576 bytes"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "trace.csv"));
}

// The most memory the command took, in kilobytes, replaying `rows` rows.
long replayPeakKilobytes(const fs::path& dir, int rows) {
    const fs::path flight = dir / ("rows" + std::to_string(rows) + ".csv");
    {
        // The inner scope closes and flushes the file before the child is started to read it.
        std::ofstream out(flight, std::ios::binary);
        out << "tick,mag_heading,events\n";
        for (int i = 0; i < rows; ++i) out << i << ",90,\n";
    }
    // The environment is changed in the child alone, after the fork, so the test program keeps its
    // own.
    const pid_t child = fork();
    if (child == 0) {
        // A sanitizer's quarantine of freed memory would hide what the host keeps.
        setenv("ASAN_OPTIONS", (std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "") +
                                ":quarantine_size_mb=1").c_str(), 1);
        execl(PANELHOST_PATH, PANELHOST_PATH, "replay", flight.c_str(), "--trace",
              (dir / "trace.csv").c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. Status 127 then fails the parent's check, and _exit keeps
        // the child from running the test program's exit handlers or flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Reports the usage of this one child, so runs made earlier do not raise the figure.
    wait4(child, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rows;
    // In kilobytes on Linux.
    return usage.ru_maxrss;
}

TEST_F(ReplayCommand, MemoryDoesNotGrowWithTheFlight) {
    const long short_kb = replayPeakKilobytes(dir, 1000);
    // Must come after the short run: both write the same trace.csv, and the line count below
    // expects the long one, 600000 rows and a header.
    const long long_kb = replayPeakKilobytes(dir, 600000);
    // Held whole, 600000 rows take upwards of 60 MB.
    EXPECT_LT(long_kb - short_kb, 16 * 1024) << short_kb << " kB for 1000 rows, " << long_kb
                                             << " kB for 600000";
    std::ifstream trace(dir / "trace.csv", std::ios::binary);
    EXPECT_EQ(std::count(std::istreambuf_iterator<char>(trace), std::istreambuf_iterator<char>(), '\n'),
              600001);
}

TEST_F(ReplayCommand, HugeNumbersAreReadAndEveryTracedValueIsFinite) {
    // Beyond the largest double a value reads as an infinity, which the module passes
    // over; up to it, as itself.
    const std::string huge = "1" + std::string(400, '0');
    // Ordinary rows surround the extreme ones, so the last row also shows whether an earlier
    // infinity or huge value lingers in the gauges' state.
    const fs::path flight = write(
        "huge.csv",
        "tick,time,turn_rate,bank,speed_lon,speed_lat,heading,latitude,mag_heading,events\n"
        "1,1,1,1,1,1,1,1,1,attach\n"
        "1e99999,-1e99999,1.7976931348623157e308,-1.7976931348623157e308,1e200,1e308," +
            huge + ",-" + huge + ",1e-400,\n"
        "-1e308,1e308,-1e308,1e308,-1e308,-1e200,4.9e-324,1e308,-1e308,click:DMK:100:300\n"
        "3,3,3,3,3,3,3,3,3,\n");
    const CommandResult r = run(flight.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = lines(r.out);
    ASSERT_EQ(rows.size(), 5u);
    // Starts at 1 to pass over the header, whose names are not numbers.
    for (size_t i = 1; i < rows.size(); ++i) {
        std::istringstream fields(rows[i]);
        for (std::string field; std::getline(fields, field, ',');) {
            if (field.front() == '"') continue;  // a readout
            // std::stod reads "inf" and "nan" without complaint, so it is isfinite that catches
            // them.
            EXPECT_TRUE(std::isfinite(std::stod(field))) << rows[i];
        }
    }
}

TEST_F(ReplayCommand, X87PrecisionIs24Or53Or64Bits) {
    const fs::path flight = write("turn.csv",
                                  "tick,time,turn_rate,bank,speed_lon,latitude,mag_heading\n"
                                  "1,0,384,20,400,5000000,10\n"
                                  "2,0.5,384,20,410,5000100,11.5\n");
    const CommandResult plain = run(flight.string());
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const char* bits : {"24", "53", "64"}) {
        const CommandResult r = run(flight.string() + " --x87-precision " + bits);
        EXPECT_EQ(r.status, 0) << bits << ": " << r.err;
        // On this flight each accepted precision must give the same trace as leaving the option
        // out.
        EXPECT_EQ(r.out, plain.out) << bits;
    }
    for (const char* bits : {"32", "0", "x"}) {
        const CommandResult r = run(flight.string() + " --x87-precision " + bits);
        EXPECT_NE(r.status, 0) << bits;
        EXPECT_NE(r.err.find("--x87-precision"), std::string::npos) << r.err;
        // A refused value must stop the command before it prints any of the trace, header
        // included.
        EXPECT_EQ(r.out, "") << bits;
    }
}

}  // namespace
