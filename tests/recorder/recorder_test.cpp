// The flight recorder module, as a simmer uses it: pressed on a panel beside the
// compass while the host flies or replays, and driven through its exports by a
// panel of the tests' own for what a flight cannot do (a full disk, a folder that
// cannot be written, a panel closed while it records, values beyond every range).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/flight/flight.h"
#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"
#include "recorder/set_clock/set_clock.h"
#include "support/command_fixture.h"
#include "support/fresh_module.h"

namespace fs = std::filesystem;

namespace {

// The recordings in a folder, in the order they were made (a second in one second
// is named _2, which sorts after the first).
std::vector<fs::path> recordingsIn(const fs::path& dir) {
    std::vector<fs::path> found;
    if (!fs::is_directory(dir)) return found;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".csv") found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool hasEvent(const FlightRow& row, FlightEvent::Kind kind, const std::string& gauge = "") {
    return std::any_of(row.events.begin(), row.events.end(), [&](const FlightEvent& e) {
        return e.kind == kind && (gauge.empty() || e.gauge.find(gauge) != std::string::npos);
    });
}

// The same double, NaN for NaN; -0 is not 0.
bool sameValue(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Where a recording's rows differ from the served rows from `first` on: empty when
// each value is the one served, with `attach` where the flight had one (or on the
// first row, where `beganConnected`).
std::string differences(const Flight& recording, const Flight& served, size_t first,
                        bool beganConnected) {
    if (first + recording.rows.size() > served.rows.size()) return "more rows than were served";
    for (size_t r = 0; r < recording.rows.size(); ++r) {
        const FlightRow& got = recording.rows[r];
        const FlightRow& want = served.rows[first + r];
        for (size_t c = 0; c < kFlightVariables.size(); ++c) {
            if (!sameValue(got.values[c], want.values[c])) {
                return "row " + std::to_string(r + 1) + " " + kFlightVariables[c].column + ": " +
                       std::to_string(got.values[c]) + ", served " + std::to_string(want.values[c]);
            }
        }
        const bool attach = hasEvent(want, FlightEvent::Kind::Attach) || (r == 0 && beganConnected);
        if (hasEvent(got, FlightEvent::Kind::Attach) != attach || got.events.size() != (attach ? 1u : 0u)) {
            return "row " + std::to_string(r + 1) + ": events differ";
        }
    }
    return "";
}

// The heading each dial shows on every row of a trace: (needle + card + 90) wrapped.
std::vector<std::pair<double, double>> shownHeadings(const fs::path& trace) {
    std::ifstream in(trace);
    std::string line;
    std::getline(in, line);
    std::vector<std::pair<double, double>> shown;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, ',');) f.push_back(field);
        // row dmk_card dmk_needle dmk_readout dmk_readout_visible dgmk_card dgmk_needle ...
        auto heading = [&](size_t card, size_t needle) {
            return std::fmod(std::stod(f[needle]) + std::stod(f[card]) + 90 + 720, 360);
        };
        shown.emplace_back(heading(1, 2), heading(5, 6));
    }
    return shown;
}

// The rows where the flight pressed the recorder.
std::vector<size_t> recorderPresses(const Flight& flight) {
    std::vector<size_t> presses;
    for (size_t r = 0; r < flight.rows.size(); ++r) {
        if (hasEvent(flight.rows[r], FlightEvent::Kind::Click, "FlightRecorder")) presses.push_back(r);
    }
    return presses;
}

struct RecorderCommands : CommandFixture {
    const std::string panelFile = std::string(RECORDER_TESTS_DIR) + "/panel/panel.cfg";
    const std::string scenario = std::string(RECORDER_TESTS_DIR) + "/recorded_turns.toml";
};

TEST_F(RecorderCommands, AFlownScenarioIsRecordedAsTheHostServedItAndReplaysToTheSameHeadings) {
    const CommandResult flown = panelhost("fly " + scenario + " --panel " + panelFile + " --recordings " +
                                          (dir / "recordings").string() + " --out " +
                                          (dir / "flown").string());
    ASSERT_EQ(flown.status, 0) << flown.err;
    const Flight served = readFlight(dir / "flown" / "inputs.csv");
    const std::vector<size_t> presses = recorderPresses(served);
    ASSERT_EQ(presses.size(), 4u);
    const std::vector<fs::path> recordings = recordingsIn(dir / "recordings");
    ASSERT_EQ(recordings.size(), 2u) << "two presses on, two off";

    for (size_t k = 0; k < recordings.size(); ++k) {
        SCOPED_TRACE(recordings[k].filename().string());
        const Flight recording = readFlight(recordings[k]);
        // Each runs from the row of the press that began it to the one before the press
        // that ended it; the second began with the window already connected.
        EXPECT_EQ(recording.rows.size(), presses[2 * k + 1] - presses[2 * k]);
        EXPECT_EQ(differences(recording, served, presses[2 * k], k == 1), "");
        fs::path note = recordings[k];
        note.replace_extension(".txt");
        const std::string text = slurp(note);
        EXPECT_NE(text.find("By flight_recorder " + std::string(PROJECT_VERSION_TEXT)), std::string::npos) << text;
        EXPECT_EQ(text.find("Begun after the panel window was connected") != std::string::npos, k == 1);
    }

    // The first recording began with the flight: replayed, the dials show what they
    // showed in flight, row for row.
    const CommandResult replayed =
        panelhost("replay " + recordings[0].string() + " --trace " + (dir / "replayed.csv").string());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.err.find("warning"), std::string::npos) << replayed.err;
    const auto inFlight = shownHeadings(dir / "flown" / "trace.csv");
    const auto fromRecording = shownHeadings(dir / "replayed.csv");
    ASSERT_EQ(fromRecording.size(), presses[1]);
    for (size_t r = 0; r < fromRecording.size(); ++r) {
        ASSERT_EQ(fromRecording[r], inFlight[r]) << "row " << r + 1;
    }
}

// The fields of each line of a CSV file without quoted commas.
std::vector<std::vector<std::string>> csvLines(const fs::path& file) {
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, ',');) fields.push_back(field);
        lines.push_back(std::move(fields));
    }
    return lines;
}

// A recording rendered with its report: each update's record is the flown
// scenario's, row for row, but for the longitude, which no row serves.
TEST_F(RecorderCommands, ARecordingsReportRecordsWhatTheFlightDidRowForRow) {
    const CommandResult flown = panelhost("fly " + scenario + " --panel " + panelFile + " --recordings " +
                                          (dir / "recordings").string() + " --out " +
                                          (dir / "flown").string());
    ASSERT_EQ(flown.status, 0) << flown.err;
    const std::vector<fs::path> recordings = recordingsIn(dir / "recordings");
    ASSERT_EQ(recordings.size(), 2u);
    const CommandResult rendered = panelhost("render " + recordings[0].string() + " --out " +
                                             (dir / "replayed").string() + " --every 50 --report");
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    EXPECT_TRUE(fs::exists(dir / "replayed" / "index.html"));

    const auto inFlight = csvLines(dir / "flown" / "flight.csv");
    const auto replayed = csvLines(dir / "replayed" / "flight.csv");
    ASSERT_EQ(replayed.size(), readFlight(recordings[0]).rows.size() + 1);
    ASSERT_LE(replayed.size(), inFlight.size());
    ASSERT_EQ(replayed[0], inFlight[0]);
    const auto longitude = std::find(replayed[0].begin(), replayed[0].end(), "longitude_deg") - replayed[0].begin();
    for (size_t r = 1; r < replayed.size(); ++r) {
        ASSERT_EQ(replayed[r].size(), inFlight[r].size());
        for (size_t c = 0; c < replayed[r].size(); ++c) {
            const std::string& column = replayed[0][c];
            if (static_cast<ptrdiff_t>(c) == longitude) {
                ASSERT_EQ(replayed[r][c], "nan") << "row " << r;
            } else if (replayed[r][c].front() == '"') {
                ASSERT_EQ(replayed[r][c], inFlight[r][c]) << "row " << r << " " << column;
            } else {
                // Numbers converted from the served units and back, and the flight's
                // magnetic heading reckoned from the true one: the last bits may differ.
                ASSERT_NEAR(std::stod(replayed[r][c]), std::stod(inFlight[r][c]), 1e-9) << "row " << r << " " << column;
            }
        }
    }
}

TEST_F(RecorderCommands, AReplayWithPressesOnTheRecorderRecordsTheFlightsRows) {
    const CommandResult flown = panelhost("fly " + scenario + " --panel " + panelFile + " --out " +
                                          (dir / "flown").string() +
                                          " --recordings " + (dir / "during_flight").string());
    ASSERT_EQ(flown.status, 0) << flown.err;
    const fs::path flight = dir / "flown" / "inputs.csv";
    const CommandResult replayed = panelhost("replay " + flight.string() + " --panel " + panelFile +
                                             " --window \"compass and recorder\" --recordings " +
                                             (dir / "recordings").string() + " --trace " +
                                             (dir / "trace.csv").string());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(slurp(dir / "trace.csv"), slurp(dir / "flown" / "trace.csv"));
    const Flight served = readFlight(flight);
    const std::vector<size_t> presses = recorderPresses(served);
    const std::vector<fs::path> recordings = recordingsIn(dir / "recordings");
    ASSERT_EQ(recordings.size(), 2u);
    for (size_t k = 0; k < recordings.size(); ++k) {
        EXPECT_EQ(differences(readFlight(recordings[k]), served, presses[2 * k], k == 1), "");
    }
}

// The tokens its panel line's parameters name, by their names in the platform's list,
// are recorded beside the nine; a name the list lacks, one of the nine and a repeat
// are passed over.
TEST_F(RecorderCommands, TheTokensItsParametersNameAreRecordedBesideTheNine) {
    const fs::path panel = write("panel.cfg",
                                 "[Window00]\n"
                                 "gauge00=remote_compass!DMK, 0, 0\n"
                                 "gauge01=flight_recorder!FlightRecorder, 320, 0, 63, 62, PLANE_ALTITUDE, "
                                 "NO_SUCH_TOKEN, PLANE_HEADING_DEGREES_TRUE,ENGINE1_THROTTLE_LEVER_POS, "
                                 "PLANE_ALTITUDE\n");
    const fs::path flight = write("flight.csv",
                                  "tick,PLANE_ALTITUDE,ENGINE1_THROTTLE_LEVER_POS,events\n"
                                  "1,100,5,attach\n2,200,6,click:FlightRecorder:5:5\n3,300,7,\n"
                                  "4,400,8,click:FlightRecorder:5:5\n5,500,9,\n");
    const CommandResult replayed = panelhost("replay " + flight.string() + " --panel " + panel.string() +
                                             " --recordings " + (dir / "recordings").string() +
                                             " --trace " + (dir / "trace.csv").string());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const std::vector<fs::path> recordings = recordingsIn(dir / "recordings");
    ASSERT_EQ(recordings.size(), 1u);
    const std::string text = slurp(recordings[0]);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "tick,time,turn_rate,bank,speed_lon,speed_lat,heading,latitude,mag_heading,PLANE_ALTITUDE,"
              "ENGINE1_THROTTLE_LEVER_POS,events");
    const Flight recorded = readFlight(recordings[0]);
    ASSERT_FALSE(recorded.rows.empty());
    for (const FlightRow& row : recorded.rows) {
        ASSERT_EQ(row.otherTokens.size(), 2u);
        EXPECT_EQ(row.otherTokens[0].value, row.values[0] * 100) << "the altitude of its tick's row";
        EXPECT_EQ(row.otherTokens[1].value, row.values[0] + 4);
    }
}

TEST_F(RecorderCommands, AReplayWithoutAPanelFileLeavesTheRecorderOut) {
    const fs::path flight = write("flight.csv", "tick,events\n1,click:FlightRecorder:5:5\n");
    const CommandResult replayed = panelhost("replay " + flight.string());
    EXPECT_NE(replayed.status, 0);
    EXPECT_NE(replayed.err.find("FlightRecorder"), std::string::npos) << replayed.err;
}

// --recordings with no recorder on the panel says so, and the run goes on; with the
// recorder's gauge on the panel, or without --recordings, nothing is said.
TEST_F(RecorderCommands, RecordingsWithoutARecorderOnThePanelAreSaidToGoNowhere) {
    const fs::path flight = write("flight.csv", "tick\n1\n2\n");
    const fs::path straight = write("straight.toml", "[[legs]]\nkind = \"straight\"\nseconds = 1\n"
                                                     "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n");
    const std::string recordings = " --recordings " + (dir / "recordings").string();
    const std::string note = "--recordings " + (dir / "recordings").string() +
                             ": no module on the panel records flights (remote_compass reads no "
                             "FLIGHT_RECORDINGS_DIR), so nothing is recorded there";
    const struct {
        std::string args;
        bool noted;
    } cases[] = {
        {"replay " + flight.string() + " --trace " + (dir / "t.csv").string() + recordings, true},
        {"render " + flight.string() + " --out " + (dir / "r").string() + recordings, true},
        {"fly " + straight.string() + " --out " + (dir / "f").string() + recordings, true},
        {"replay " + flight.string() + " --trace " + (dir / "t.csv").string(), false},
        {"replay " + flight.string() + " --trace " + (dir / "t.csv").string() + " --panel " + panelFile + recordings,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandResult r = panelhost(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find(note) != std::string::npos, c.noted) << r.err;
    }
}

// The recorder on a panel of its own, recording into the test's folder; the module
// loaded afresh from a copy of its own, its state as at load.
struct RecorderPanel : CommandFixture {
    explicit RecorderPanel(const char* built = RECORDER_MODULE_PATH)
        : module(loadCopyOf(built, [](const fs::path&) {})) {}

    std::unique_ptr<GaugeModule> module;
    std::unique_ptr<Panel> panel = std::make_unique<Panel>(*module);
    GaugeHeader* recorder = module->findGauge("FlightRecorder");
    fs::path recordings = dir / "recordings";
    std::vector<FlightRow> served;

    void SetUp() override {
        CommandFixture::SetUp();
        setenv(kRecordingsFolderVariable, recordings.c_str(), 1);
    }
    void TearDown() override {
        panel.reset();
        unsetenv(kRecordingsFolderVariable);
        CommandFixture::TearDown();
    }

    void press() { ASSERT_TRUE(panel->click(recorder, 30, 32)); }
    bool lampLit() const { return panel->elementValue(findElement(recorder, ElementKind::Icon)) == 0; }

    // An update of these values, kept as served.
    void update(const std::array<double, kFlightVariables.size()>& values) {
        for (size_t c = 0; c < values.size(); ++c) panel->setVariable(kFlightVariables[c].token, values[c]);
        panel->update();
        FlightRow row;
        row.values = values;
        served.push_back(row);
    }
    // n updates of a flight whose every value moves.
    void fly(int n) {
        for (int i = 0; i < n; ++i) {
            const double k = static_cast<double>(served.size());
            update({4000 + k, k / 18, 300 * std::sin(k / 50), -20 * std::sin(k / 50), 439.07793633369923,
                    0.1 * std::cos(k), std::fmod(77 + k * 1.3, 360), 6.6e6 + k * 5.9,
                    std::fmod(65 + k * 1.3, 360)});
        }
    }
    Flight servedFrom(size_t first) const {
        Flight f;
        f.rows.assign(served.begin() + static_cast<std::ptrdiff_t>(first), served.end());
        return f;
    }
};

TEST_F(RecorderPanel, PressesStartAndStopRecordingsAndTheLampShowsWhich) {
    fly(3);
    EXPECT_FALSE(lampLit());
    EXPECT_TRUE(recordingsIn(recordings).empty()) << "nothing is written before a press";
    press();
    fly(40);
    EXPECT_TRUE(lampLit());
    press();
    fly(5);
    EXPECT_FALSE(lampLit());
    press();
    fly(7);
    press();
    const std::vector<fs::path> made = recordingsIn(recordings);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(differences(readFlight(made[0]), servedFrom(3), 0, false), "");
    EXPECT_EQ(readFlight(made[0]).rows.size(), 40u);
    EXPECT_EQ(differences(readFlight(made[1]), servedFrom(48), 0, false), "");
    EXPECT_EQ(readFlight(made[1]).rows.size(), 7u);
}

TEST_F(RecorderPanel, AConnectionDuringARecordingIsOnItsRow) {
    press();
    fly(5);
    panel->attachWindow();
    fly(5);
    press();
    const Flight recording = readFlight(recordingsIn(recordings).at(0));
    ASSERT_EQ(recording.rows.size(), 10u);
    for (size_t r = 0; r < recording.rows.size(); ++r) {
        EXPECT_EQ(hasEvent(recording.rows[r], FlightEvent::Kind::Attach), r == 5) << "row " << r;
    }
}

TEST_F(RecorderPanel, ARecordingOpenWhenThePanelClosesKeepsEveryRow) {
    press();
    fly(500);  // more than the buffer holds: written while recording, and at the close
    panel.reset();
    const std::vector<fs::path> made = recordingsIn(recordings);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(differences(readFlight(made[0]), servedFrom(0), 0, false), "");
    EXPECT_EQ(readFlight(made[0]).rows.size(), 500u);

    // The panel opened again: the recorder is off, and a press records anew.
    panel = std::make_unique<Panel>(*module);
    fly(2);
    EXPECT_FALSE(lampLit());
    press();
    fly(3);
    press();
    EXPECT_EQ(recordingsIn(recordings).size(), 2u);
}

// The simulator drives the gauge's tree through its header: killed that way, the
// gauge closes its recording before it hands its own first element over.
const ElementHeader* gKilledList = nullptr;
bool gRecordingClosedAtKill = false;
fs::path gKilledRecordings;
void GAUGE_CALL noteKill(ElementHeader* first) {
    gKilledList = first;
    const std::vector<fs::path> made = recordingsIn(gKilledRecordings);
    gRecordingClosedAtKill = made.size() == 1 && readFlight(made[0]).rows.size() == 30;
}

TEST_F(RecorderPanel, KilledThroughItsHeaderItClosesItsRecordingWithEveryRowFirst) {
    press();
    fly(30);
    ImportEntry& entry = module->importTable()[0];
    const PanelServices* hosts = entry.table;
    PanelServices noting = *hosts;
    noting.element_list_kill = noteKill;
    gKilledRecordings = recordings;
    entry.table = &noting;
    recorder->kill();
    entry.table = hosts;
    EXPECT_EQ(gKilledList, recorder->elementList[0]);
    EXPECT_TRUE(gRecordingClosedAtKill) << "every row was in the file before the list was killed";
    fly(2);
    EXPECT_FALSE(lampLit());
    EXPECT_EQ(readFlight(recordingsIn(recordings).at(0)).rows.size(), 30u) << "and none after";
}

TEST_F(RecorderPanel, ValuesBeyondEveryRangeAreRecordedAsServed) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double odd[] = {std::nan(""), kInf, -kInf, 1.7976931348623157e308, -1e308, -0.0, 0.0,
                          4.9e-324, 2.2250738585072014e-308, -3e9, 0.1, 1.0 / 3};
    press();
    for (size_t i = 0; i < std::size(odd); ++i) {
        std::array<double, kFlightVariables.size()> values{};
        for (size_t c = 0; c < values.size(); ++c) values[c] = odd[(i + c) % std::size(odd)];
        update(values);
    }
    press();
    const Flight recording = readFlight(recordingsIn(recordings).at(0));
    EXPECT_EQ(recording.rows.size(), std::size(odd));
    EXPECT_EQ(differences(recording, servedFrom(0), 0, false), "");
}

TEST_F(RecorderPanel, WhileItRecordsTheRowsReachTheFileAboutOnceASecond) {
    press();
    fly(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    fly(1);  // a second has passed: this update writes the six rows
    const std::vector<fs::path> made = recordingsIn(recordings);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(readFlight(made[0]).rows.size(), 6u) << "read while it records";
    press();
}

// The names a recording begun in the next few seconds would take, by local time.
std::vector<std::string> namesOfTheNextSeconds(int seconds) {
    std::vector<std::string> names;
    const std::time_t now = std::time(nullptr);
    for (int s = 0; s < seconds; ++s) {
        const std::time_t t = now + s;
        std::tm local{};
        localtime_r(&t, &local);
        char name[64];
        std::strftime(name, sizeof name, "flight_%Y-%m-%d_%H-%M-%S", &local);
        names.push_back(name);
    }
    return names;
}

TEST_F(RecorderPanel, NoFileThereIsEverOpenedOrReplaced) {
    fs::create_directories(recordings);
    const std::vector<std::string> taken = namesOfTheNextSeconds(3);
    for (const std::string& name : taken) {
        std::ofstream(recordings / (name + ".csv")) << "not the recorder's\n";
        std::ofstream(recordings / (name + "_2.txt")) << "not the recorder's\n";
    }
    press();
    fly(3);
    press();
    size_t ours = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(recordings)) {
        const std::string text = slurp(e.path());
        if (text == "not the recorder's\n") continue;
        ++ours;
        if (e.path().extension() == ".csv") {
            EXPECT_EQ(readFlight(e.path()).rows.size(), 3u);
            const std::string stem = e.path().stem().string();
            EXPECT_NE(stem.find("_3"), std::string::npos) << stem << ": _2's note was taken";
        }
    }
    EXPECT_EQ(ours, 2u) << "its rows and its note, beside the others' files";
}

// The lamp's states over the next updates: whether it was ever lit, ever dark.
std::pair<bool, bool> lampOver(RecorderPanel& p, int updates) {
    bool lit = false, dark = false;
    for (int i = 0; i < updates; ++i) {
        p.fly(1);
        (p.lampLit() ? lit : dark) = true;
    }
    return {lit, dark};
}

TEST_F(RecorderPanel, AFolderThatCannotBeHadBlinksTheLampAndRecordsNothing) {
    write("a_file", "not a folder");
    const std::string unusable[] = {(dir / "a_file" / "recordings").string(),
                                    (dir / "no_such_parent" / "recordings").string(), ""};
    for (const std::string& folder : unusable) {
        SCOPED_TRACE("folder '" + folder + "'");
        setenv(kRecordingsFolderVariable, folder.c_str(), 1);
        press();
        EXPECT_EQ(lampOver(*this, 40), std::make_pair(true, true)) << "blinks";
        press();  // tries again, and fails again
        EXPECT_EQ(lampOver(*this, 40), std::make_pair(true, true));
    }
    EXPECT_FALSE(fs::exists(dir / "no_such_parent"));
    // A folder that can be had: the next press records.
    setenv(kRecordingsFolderVariable, recordings.c_str(), 1);
    press();
    EXPECT_EQ(lampOver(*this, 20), std::make_pair(true, false));
    press();
    EXPECT_EQ(lampOver(*this, 20), std::make_pair(false, true));
    EXPECT_EQ(recordingsIn(recordings).size(), 1u);
}

TEST_F(RecorderPanel, AFullDiskStopsTheRecordingWithWholeRowsLeftAndBlinksTheLamp) {
    fs::create_directories(recordings);
    if (mount("tmpfs", recordings.c_str(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
    }
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{recordings};
    press();
    EXPECT_EQ(lampOver(*this, 10), std::make_pair(true, false));
    fly(2000);  // some 400 KB of rows for 16 KB of disk
    EXPECT_EQ(lampOver(*this, 40), std::make_pair(true, true)) << "blinks once the disk is full";
    const std::vector<fs::path> made = recordingsIn(recordings);
    ASSERT_EQ(made.size(), 1u);
    const Flight recording = readFlight(made[0]);
    EXPECT_GT(recording.rows.size(), 20u);
    EXPECT_LT(recording.rows.size(), 200u);
    EXPECT_EQ(differences(recording, servedFrom(0), 0, false), "");
    const std::string bytes = slurp(made[0]);
    EXPECT_EQ(bytes.back(), '\n') << "ends with a whole row";
    panel.reset();  // the panel closes with nothing more to write
}

// The recorder built with clocks the test sets, as they are at load: the calendar at
// 2026-12-24 18:59:58 local time, 17:59:58 UTC.
struct RecorderOnSetClocks : RecorderPanel {
    RecorderOnSetClocks() : RecorderPanel(SET_CLOCK_RECORDER_PATH) {
        // The copy's file is gone, but the loaded library is found by its name.
        void* library = dlopen(module->path().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (library != nullptr) {
            clocks = static_cast<SetClocks*>(dlsym(library, "RecorderClocks"));
            dlclose(library);
        }
    }
    void SetUp() override {
        RecorderPanel::SetUp();
        ASSERT_NE(clocks, nullptr) << "the test build's clocks are not exported";
    }

    // The rows the recording's file holds so far, read while it records.
    size_t rowsInTheFile() const {
        const std::vector<fs::path> made = recordingsIn(recordings);
        if (made.size() != 1) return std::numeric_limits<size_t>::max();
        const std::string text = slurp(made[0]);
        const auto lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        return lines == 0 ? 0 : lines - 1;  // the header goes with the first rows
    }

    SetClocks* clocks = nullptr;
};

TEST_F(RecorderOnSetClocks, TheRowsReachTheFileOnceASecondAndNoMoreOften) {
    // From half a second before the clock wraps, as GetTickCount does every 49.7 days.
    const uint32_t pressed = 0xFFFFFFFFu - 499;
    clocks->milliseconds = pressed;
    press();
    const struct {
        uint32_t after;  // milliseconds since the press
        size_t rows;     // in the file after that update
    } updates[] = {
        {0, 0},    {500, 0},  {999, 0},  {1000, 4}, {1001, 4},  {1500, 4},
        {1999, 4}, {2000, 8}, {2000, 8}, {5000, 10}, {5999, 10}, {6000, 12},
    };
    for (const auto& u : updates) {
        clocks->milliseconds = pressed + u.after;
        fly(1);
        EXPECT_EQ(rowsInTheFile(), u.rows) << "after the update " << u.after << " ms after the press";
    }
    press();
    EXPECT_EQ(rowsInTheFile(), std::size(updates)) << "every row at the stop";
    EXPECT_EQ(differences(readFlight(recordingsIn(recordings).at(0)), servedFrom(0), 0, false), "");
}

TEST_F(RecorderOnSetClocks, RecordingsBegunInOneSecondAreNamedUpToTheNinetyNinthThenRefused) {
    for (int n = 1; n <= 99; ++n) {
        press();
        fly(1);
        press();
    }
    std::vector<std::string> names, expected;
    for (const fs::directory_entry& e : fs::directory_iterator(recordings)) {
        names.push_back(e.path().filename().string());
    }
    for (int n = 1; n <= 99; ++n) {
        const std::string stem = "flight_2026-12-24_18-59-58" + (n == 1 ? "" : "_" + std::to_string(n));
        expected.push_back(stem + ".csv");
        expected.push_back(stem + ".txt");
    }
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    const std::string note = slurp(recordings / "flight_2026-12-24_18-59-58_99.txt");
    EXPECT_NE(note.find("Flight recording flight_2026-12-24_18-59-58_99.csv\r\n"
                        "Recorded 2026-12-24 18:59:58 local time (2026-12-24 17:59:58 UTC)\r\n"),
              std::string::npos)
        << note;
    // Every column listed with its unit, the raw ones with how to read them.
    for (const FlightVariable& v : kFlightVariables) {
        EXPECT_NE(note.find("\r\n  " + std::string(v.column) + ": "), std::string::npos) << v.column;
    }
    EXPECT_NE(note.find("  latitude: 10001750 units to 90 degrees north"), std::string::npos) << note;
    EXPECT_NE(note.find("  speed_lon: speed along the aircraft (times 0.911: km/h)"), std::string::npos) << note;

    // A hundredth in that second finds every name taken: no file, and the lamp blinks.
    press();
    EXPECT_EQ(lampOver(*this, 40), std::make_pair(true, true));
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(recordings), {})), expected.size());
    // A second later the name is free again.
    clocks->local.second = 59;
    press();
    fly(2);
    press();
    EXPECT_EQ(readFlight(recordings / "flight_2026-12-24_18-59-59.csv").rows.size(), 2u);
}

}  // namespace
