// What the report draws on its plots beside the series: the flight's marks, and the
// words on the turning error when a turn far north shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/report/report.h"

namespace {

// n updates a second apart, flying straight at 70 degrees north.
std::vector<UpdateRecord> straight(size_t n) {
    std::vector<UpdateRecord> records(n);
    for (size_t i = 0; i < n; ++i) {
        records[i].aircraft.timeSec = static_cast<double>(i);
        records[i].aircraft.latitudeDeg = 70;
    }
    return records;
}

FlightEvent press(const char* gauge) { return {FlightEvent::Kind::Click, gauge, 10, 10, 0}; }

std::vector<std::string> texts(const std::vector<ReportMark>& marks) {
    std::vector<std::string> out;
    for (const ReportMark& m : marks) out.push_back(std::to_string(std::lround(m.timeSec)) + " " + m.kind + ": " + m.text);
    return out;
}

TEST(ReportMarks, SayWhatTheFlightDidOnceAStretch) {
    std::vector<UpdateRecord> r = straight(40);
    r[1].events.push_back({FlightEvent::Kind::Attach, "", 0, 0, 0});
    for (size_t i = 3; i <= 8; ++i) r[i].events.push_back(press("DGMK_SoglKey"));  // held
    r[10].events.push_back(press("DGMK_SoglKey"));                                  // pressed again
    for (size_t i = 12; i <= 14; ++i) r[i].events.push_back(press("DMK"));
    for (size_t i = 12; i < r.size(); ++i) r[i].dmkCourse = i < 14 ? 10.0 * static_cast<double>(i - 11) : 30;
    for (size_t i = 12; i <= 30; ++i) r[i].dmkReadoutShown = true;
    for (UpdateRecord& u : r) u.dmkReadout = "030";
    for (size_t i = 37; i <= 39; ++i) r[i].events.push_back(press("DGMK"));  // held to the end
    EXPECT_EQ(texts(flightMarks(r)),
              (std::vector<std::string>{
                  "1 attach: window attached: its gauges connected (the gyro starts)",
                  // As long as its presses' updates last, a second each.
                  "3 press: DGMK_SoglKey held 6.0 s (6 presses)",
                  "10 press: DGMK_SoglKey pressed",
                  "12 readout: DMK readout shows \"030\"",
                  "12 press: DMK held 3.0 s (3 presses)",
                  "14 course: DMK course set to 030°",
                  "37 press: DGMK held 3.0 s (3 presses)",
              }));
}

// Each dial's readout is marked where it comes up, whatever the other's does meanwhile.
TEST(ReportMarks, EachDialsReadoutIsMarkedWhereItIsShown) {
    std::vector<UpdateRecord> r = straight(40);
    for (UpdateRecord& u : r) {
        u.dmkReadout = "030";
        u.dgmkReadout = "340";
    }
    for (size_t i = 5; i <= 9; ++i) r[i].dmkReadoutShown = true;
    for (size_t i = 7; i <= 15; ++i) r[i].dgmkReadoutShown = true;  // while the DMK's shows, and after
    for (size_t i = 20; i <= 25; ++i) r[i].dgmkReadoutShown = true;  // alone
    for (size_t i = 23; i <= 30; ++i) r[i].dmkReadoutShown = true;
    EXPECT_EQ(texts(flightMarks(r)), (std::vector<std::string>{
                                         "5 readout: DMK readout shows \"030\"",
                                         "7 readout: DGMK readout shows \"340\"",
                                         "20 readout: DGMK readout shows \"340\"",
                                         "23 readout: DMK readout shows \"030\"",
                                     }));
}

TEST(ReportMarks, EachKeyEventAGaugeTriggeredIsMarkedByItsName) {
    std::vector<UpdateRecord> r = straight(5);
    GaugeHeader keys{.name = "Keys"};
    r[2].keyEvents = {{0x10002, 7, &keys}, {0x10043, 0, &keys}};
    r[4].keyEvents = {{0x11000, 1, nullptr}};  // a third party's id, no name
    EXPECT_EQ(texts(flightMarks(r)), (std::vector<std::string>{
                                         "2 key: Keys triggered KEY_SELECT_1 (7)",
                                         "2 key: Keys triggered KEY_FLAPS_4 (0)",
                                         "4 key: key event 0x11000 (1)",
                                     }));
}

TEST(ReportMarks, AFlightOfEndlessPressesHasItsMarksCut) {
    std::vector<UpdateRecord> r = straight(6000);
    for (size_t i = 0; i < r.size(); i += 2) r[i].events.push_back(press("DMK"));
    const std::vector<ReportMark> marks = flightMarks(r);
    ASSERT_EQ(marks.size(), 2001u);
    EXPECT_EQ(marks.back().kind, "more");
    EXPECT_EQ(marks.back().text, "1000 more marks after this one are not drawn");
}

// A turn of `turnDeg` at `latitudeDeg` over 180 s, the DMK showing `dmkShare` of it.
std::vector<UpdateRecord> turn(double latitudeDeg, double turnDeg, double dmkShare) {
    std::vector<UpdateRecord> r = straight(200);
    for (size_t i = 0; i < r.size(); ++i) {
        const double turned = i < 10 ? 0 : std::fmin(turnDeg, turnDeg * static_cast<double>(i - 10) / 180);
        r[i].aircraft.latitudeDeg = latitudeDeg;
        r[i].aircraft.turnRateDps = i >= 10 && i < 190 ? turnDeg / 180 : 0;
        r[i].magHeadingDeg = std::fmod(20 + turned, 360);
        r[i].dmkShown = std::fmod(20 + turned * dmkShare, 360);
    }
    return r;
}

TEST(ReportTurningErrorNote, IsWrittenForATurnFarNorthTheDmkMissed) {
    const std::string note = turningErrorNote(turn(70, 360, 0.3));
    EXPECT_EQ(note.rfind("From 10 s to 189 s the aircraft turned through 358° at 70° N, and the heading the DMK "
                         "showed moved through only 107°: it seems stuck. That is the northerly turning error.",
                         0),
              0u)
        << note;
    EXPECT_NE(turningErrorNote(turn(-72, 300, 0.2)).find("at 72° S"), std::string::npos);
    // Not near the pole, not a turn the DMK followed, not a short turn.
    EXPECT_EQ(turningErrorNote(turn(40, 360, 0.3)), "");
    EXPECT_EQ(turningErrorNote(turn(70, 360, 0.9)), "");
    EXPECT_EQ(turningErrorNote(turn(70, 90, 0.1)), "");
    EXPECT_EQ(turningErrorNote({}), "");
}

}  // namespace
