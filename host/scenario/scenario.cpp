/*
 * Turns the TOML text of a scenario into a Scenario whose values have been checked, or throws
 * InputError with the source name and a line number. parseScenario parses the whole text first,
 * then hands the tables to readLeg and readAction, which look their keys up through one Reader
 * that checks kinds and ranges and words the messages. Both the parsed tree and the raw text are
 * needed: the tree gives values and positions, the text lets a message quote what the author
 * typed. The pilot dereferences a leg's optional fields without testing them, so it relies on the
 * either-or checks made here.
 */
#include "scenario.h"

#include "host/text.h"

#include <toml++/toml.h>

#include "host/files/files.h"
#include "host/loader/module_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace {

// What each key's value is, for a value TOML cannot read ("variation = 8W").
struct KeyKind {
    const char* key;
    const char* expected;
};
// One flat table serves keys wherever they stand, so a key used in two places needs wording that
// fits both: "rate" is degrees per second in a turn but km/h per second in an acceleration, hence
// just "a number". A key not listed here, such as "area", falls back to the caller's wording or to
// TOML's own complaint.
constexpr KeyKind kKeyKinds[] = {
    {"name", "text in quotes"},
    {"description", "text in quotes"},
    {"variation", "a number of degrees, east positive (8° W is variation = -8)"},
    {"updates_per_second", "a number"},
    {"start_tick", "a whole number"},
    {"latitude", "a number of degrees, north positive"},
    {"longitude", "a number of degrees, east positive"},
    {"heading", "a number of degrees"},
    {"speed", "a number of km/h"},
    {"kind", "text in quotes (\"straight\", \"turn\", \"accelerate\" or \"north\")"},
    {"seconds", "a number of seconds"},
    {"through", "a number of degrees, positive right"},
    {"to_heading", "a number of degrees"},
    {"direction", "\"left\" or \"right\", in quotes"},
    {"bank", "a number of degrees"},
    {"rate", "a number"},
    {"to_speed", "a number of km/h"},
    {"to_latitude", "a number of degrees"},
    {"at", "a number of seconds"},
    {"do", "text in quotes (\"attach\", \"click\", \"sync\", \"readout\" or \"press\")"},
    {"gauge", "a gauge's name in quotes"},
    {"knob", "\"up\" or \"down\", in quotes"},
    {"times", "a whole number"},
    {"hold", "a number of seconds"},
};

// Line `line` (from 1) of the text, without its line end.
std::string lineOf(const std::string& text, size_t line) {
    std::istringstream lines(text);
    std::string l;
    for (size_t n = 0; n < line && std::getline(lines, l); ++n) {
    }
    // getline splits at the newline only, so a file with CRLF ends keeps the carriage return. Left
    // in, it would count as a control character in echoed() and turn a plain value into a quoted
    // one.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return l;
}

std::string trimmedText(const std::string& s) {
    const size_t begin = s.find_first_not_of(" \t");
    // Without this return a blank string would call substr with npos as its start, which throws
    // std::out_of_range.
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

// A value as written, when it is short and printable; else quoted and escaped.
std::string echoed(const std::string& value) {
    // The limit of 40 counts bytes, not characters. The cast matters where char is signed: the
    // bytes of "°" would otherwise be negative and be taken for control characters.
    const bool plain = value.size() <= 40 && std::all_of(value.begin(), value.end(), [](char c) {
                           return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
                       }) && isUtf8(value);
    return plain ? value : quotedInput(value);
}

// TOML's own complaint, or, on a `key = value` line, the key, what it takes and the
// value as written.
std::string parseErrorText(const std::string& text, const toml::parse_error& e) {
    const std::string line = lineOf(text, e.source().begin.line);
    // Splits at the first '='. For "variation = 8W" the key is "variation", found in kKeyKinds,
    // and the message ends in "not 8W". A line without '=', such as a broken table header, gives
    // an empty key that matches no entry, so TOML's description is used.
    const size_t equals = line.find('=');
    const std::string key = equals == std::string::npos ? "" : trimmedText(line.substr(0, equals));
    for (const KeyKind& k : kKeyKinds) {
        if (key != k.key) continue;
        std::string value = trimmedText(line.substr(equals + 1));
        // A remark after the value is not part of what was typed for it: "8W  # west" is echoed as
        // 8W.
        if (const size_t comment = value.find('#'); comment != std::string::npos) {
            value = trimmedText(value.substr(0, comment));
        }
        return "key '" + key + "' must be " + k.expected + ", not " + echoed(value);
    }
    return std::string(e.description());
}

// A number as a person writes it: 6000000, not 6e+06.
std::string plainNumber(double v) {
    char text[40];
    // Fifteen significant digits show 0.1 as 0.1, not as its nearest binary neighbour. %g turns to
    // an exponent from 1e15 up, and the second format then writes the digits out; below 1e21 that
    // is at most 21 digits and a sign, which fits the buffer.
    std::snprintf(text, sizeof text, "%.15g", v);
    if (std::strchr(text, 'e') != nullptr && std::fabs(v) < 1e21) {
        std::snprintf(text, sizeof text, "%.0f", v);
    }
    return text;
}

// Looks up and checks the keys of any table. It holds references only, so the source name and the
// text must outlive it. The getters returning an optional give nullopt for an absent key and throw
// for one of the wrong kind, which leaves the caller to decide whether a key is required.
struct Reader {
    const std::string& source;
    const std::string& fileText;

    // [[noreturn]] tells the compiler that no path continues after a call, so code following "if
    // (!kind) r.fail(...)" may dereference the optional. The line comes from the node passed in:
    // the value itself where there is one, else the table that lacks it.
    [[noreturn]] void fail(const toml::node& at, const std::string& what) const {
        throw InputError(source + ":" + std::to_string(at.source().begin.line) + ": " + what);
    }

    // Refuses the first key that is not in `known`. A misspelt optional key would otherwise be
    // ignored and its default flown without a word. The set is ordered, so the message lists the
    // known keys alphabetically.
    void onlyKeys(const toml::table& t, const std::set<std::string>& known,
                  const std::string& where) const {
        for (const auto& [key, value] : t) {
            if (known.count(std::string(key.str())) == 0) {
                std::string list;
                for (const auto& k : known) list += (list.empty() ? "" : ", ") + k;
                fail(value, "unknown key '" + std::string(key.str()) + "' in " + where +
                                " (known: " + list + ")");
            }
        }
    }

    std::optional<double> number(const toml::table& t, const char* key) const {
        const toml::node* n = t.get(key);
        if (n == nullptr) return std::nullopt;
        // TOML keeps integers and floats apart; is_number accepts both, so 300 and 300.0 read the
        // same.
        if (!n->is_number()) wrongKind(*n, key, "a number");
        return n->value<double>();
    }

    double number(const toml::table& t, const char* key, double lo, double hi,
                  const toml::node& owner) const {
        const std::optional<double> v = number(t, key);
        // An absent key has no node and so no line of its own; the message points at the table
        // that should hold it.
        if (!v) fail(owner, "missing key '" + std::string(key) + "'");
        return inRange(t, key, *v, lo, hi);
    }

    double inRange(const toml::table& t, const char* key, double v, double lo, double hi) const {
        // Written as a negated "inside" test because TOML can spell nan: NaN fails both
        // comparisons and is refused, while "v < lo || v > hi" would let it through. The failure
        // path dereferences t.get(key), so the key must be present whenever v may be out of range.
        if (!(v >= lo && v <= hi)) {
            fail(*t.get(key), "key '" + std::string(key) + "' must be from " + plainNumber(lo) + " to " +
                                  plainNumber(hi) + ", not " + written(*t.get(key), v));
        }
        return v;
    }

    // The value's text as the file has it, when it stands on one line; else "".
    std::string written(const toml::node& n) const {
        const toml::source_region& at = n.source();
        // Columns count from 1 and the end column is one past the value. In "variation = 200" the
        // value spans columns 13 to 16, so substr(12, 3) gives "200".
        if (at.begin.line == at.end.line && at.end.column > at.begin.column) {
            const std::string line = lineOf(fileText, at.begin.line);
            // Columns count characters: read by bytes only where they are one each.
            const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; });
            if (ascii && at.end.column - 1 <= line.size()) {
                return line.substr(at.begin.column - 1, at.end.column - at.begin.column);
            }
        }
        return "";
    }
    std::string written(const toml::node& n, double v) const {
        const std::string as = written(n);
        // When the text cannot be cut from the file, the parsed number is shown instead, so a
        // range message still names a value.
        return as.empty() ? plainNumber(v) : echoed(as);
    }

    // "key 'variation' must be a number of degrees, …, not "8W"".
    [[noreturn]] void wrongKind(const toml::node& n, const char* key, const char* kind) const {
        std::string what = kind;
        // The table's wording, where the key has one, replaces the caller's general one.
        for (const KeyKind& k : kKeyKinds) {
            if (std::strcmp(k.key, key) == 0) what = k.expected;
        }
        const std::string as = written(n);
        fail(n, "key '" + std::string(key) + "' must be " + what + (as.empty() ? "" : ", not " + echoed(as)));
    }

    std::optional<std::string> text(const toml::table& t, const char* key) const {
        const toml::node* n = t.get(key);
        if (n == nullptr) return std::nullopt;
        if (!n->is_string()) wrongKind(*n, key, "text in quotes");
        return std::string(*n->value<std::string>());
    }

    const toml::array& tables(const toml::table& t, const char* key) const {
        // The function returns a reference, so an absent key needs an empty array that outlives
        // the call. Absent thus reads as an empty list, and the caller decides whether that will
        // do.
        static const toml::array none;
        const toml::node* n = t.get(key);
        if (n == nullptr) return none;
        const toml::array* a = n->as_array();
        // Callers dereference as_table() on each element without a test; this check is what allows
        // it.
        if (a == nullptr || !a->is_array_of_tables()) {
            fail(*n, "'" + std::string(key) + "' must be a list of tables ([[" + key + "]])");
        }
        return *a;
    }
};

// Reads one [[legs]] table; `index` counts from 1 and serves the messages only. Each kind checks
// its own set of keys before reading the rest, so a key of another kind, such as 'seconds' in a
// turn, is an error.
ScenarioLeg readLeg(const Reader& r, const toml::table& t, int index) {
    const std::string where = "leg " + std::to_string(index);
    ScenarioLeg leg;
    // Kept beyond parsing: the pilot names this line when the leg takes the flight past its limit
    // of updates.
    leg.line = static_cast<int>(t.source().begin.line);
    const std::optional<std::string> kind = r.text(t, "kind");
    if (!kind) r.fail(t, "missing key 'kind' in " + where);
    if (*kind == "straight") {
        leg.kind = ScenarioLeg::Kind::Straight;
        r.onlyKeys(t, {"kind", "seconds"}, where);
        leg.seconds = r.number(t, "seconds", 0, 1e6, t);
    } else if (*kind == "turn") {
        leg.kind = ScenarioLeg::Kind::Turn;
        r.onlyKeys(t, {"kind", "through", "to_heading", "direction", "bank", "rate"}, where);
        leg.through = r.number(t, "through");
        leg.toHeading = r.number(t, "to_heading");
        // Equal means both given or neither, so one comparison refuses both cases. The pilot tests
        // 'through' and, if it is absent, dereferences the heading.
        if (leg.through.has_value() == leg.toHeading.has_value()) {
            r.fail(t, where + ": a turn needs one of 'through' (degrees, positive right) or "
                              "'to_heading'");
        }
        // The range is 100 full turns either way. The pilot splits the value into a side and an
        // amount: -90 becomes sign -1 with 90 degrees remaining.
        if (leg.through) r.inRange(t, "through", *leg.through, -36000, 36000);
        if (leg.toHeading) r.inRange(t, "to_heading", *leg.toHeading, 0, 360);
        if (const auto d = r.text(t, "direction")) {
            if (*d != "left" && *d != "right") {
                r.fail(*t.get("direction"), "key 'direction' must be \"left\" or \"right\"");
            }
            if (leg.through) r.fail(*t.get("direction"), "a turn through N degrees takes its "
                                                         "direction from the sign of N");
            // The pilot reads 0 as no side asked for and turns the shorter way. A side can force
            // the long way round: when the shorter way is 20 degrees right, "left" leaves fmod(-20
            // + 360, 360) = 340 degrees to turn.
            leg.direction = *d == "right" ? 1 : -1;
        }
        leg.bank = r.number(t, "bank");
        leg.rate = r.number(t, "rate");
        // Again exactly one: without a bank the pilot dereferences the rate and works out the bank
        // from it at the current speed on every step.
        if (leg.bank.has_value() == leg.rate.has_value()) {
            r.fail(t, where + ": a turn needs one of 'bank' (degrees) or 'rate' (degrees per "
                              "second)");
        }
        // Bank and rate are magnitudes. The pilot multiplies the bank by the sign of the turn, so
        // a negative one would steer away from the heading.
        if (leg.bank) r.inRange(t, "bank", *leg.bank, 1, 60);
        if (leg.rate) r.inRange(t, "rate", *leg.rate, 0.1, 10);
    } else if (*kind == "accelerate") {
        leg.kind = ScenarioLeg::Kind::Accelerate;
        r.onlyKeys(t, {"kind", "to_speed", "rate"}, where);
        leg.toSpeed = r.number(t, "to_speed", 50, 2000, t);
        leg.rate = r.number(t, "rate");
        // Set before the range check below, which looks up the key's node on failure: 5 lies
        // inside the range, so an absent key never gets that far. The rate has no sign; the pilot
        // takes it from the speed gap, so 300 to 400 km/h lasts 20 s at the default.
        if (!leg.rate) leg.rate = 5.0;
        r.inRange(t, "rate", *leg.rate, 0.1, 100);
    } else if (*kind == "north") {
        leg.kind = ScenarioLeg::Kind::North;
        r.onlyKeys(t, {"kind", "to_latitude"}, where);
        leg.toLatitude = r.number(t, "to_latitude", -90, 90, t);
    } else {
        r.fail(*t.get("kind"), "unknown leg kind '" + *kind +
                                   "' (known: straight, turn, accelerate, north)");
    }
    return leg;
}

// Reads one [[actions]] table. The kind decides which keys join `keys`; that set is checked once,
// and later tells whether the action can repeat.
ScenarioAction readAction(const Reader& r, const toml::table& t, int index) {
    const std::string where = "action " + std::to_string(index);
    ScenarioAction a;
    a.line = static_cast<int>(t.source().begin.line);
    const std::optional<std::string> kind = r.text(t, "do");
    if (!kind) r.fail(t, "missing key 'do' in " + where);
    std::set<std::string> keys = {"at", "do"};
    if (*kind == "attach") {
        a.kind = ScenarioAction::Kind::Attach;
    } else if (*kind == "click") {
        a.kind = ScenarioAction::Kind::Click;
        keys.insert({"gauge", "knob", "area", "x", "y", "times", "hold"});
    } else if (*kind == "sync") {
        a.kind = ScenarioAction::Kind::Sync;
        keys.insert({"times", "hold"});
    } else if (*kind == "readout" || *kind == "press") {
        // Both a click on the gauge's first area with the hand cursor: a dial's
        // readout, or a push-button such as the flight recorder.
        a.kind = ScenarioAction::Kind::Readout;
        keys.insert("gauge");
    } else {
        r.fail(*t.get("do"), "unknown action '" + *kind + "' (known: attach, click, sync, readout, press)");
    }
    r.onlyKeys(t, keys, where);
    a.at = r.number(t, "at", 0, 1e6, t);
    // A click on a point of the window names no gauge: the window's gauge there takes it.
    if (a.kind == ScenarioAction::Kind::Click && (t.contains("x") || t.contains("y"))) {
        // A point already settles which gauge is clicked and where in it, so each of these keys
        // could contradict it. 'times' and 'hold' may still go with a point.
        for (const char* other : {"gauge", "knob", "area"}) {
            if (t.contains(other)) r.fail(*t.get(other), std::string("give 'x' and 'y' or '") + other + "', not both");
        }
        const auto x = r.number(t, "x");
        const auto y = r.number(t, "y");
        if (!x || !y) r.fail(t, "a click on the window needs both 'x' and 'y' in " + where);
        // The ranges are checked before the casts below: converting a NaN or a double too large
        // for int32_t is undefined behaviour.
        r.inRange(t, "x", *x, 0, 16384);
        r.inRange(t, "y", *y, 0, 16384);
        if (*x != std::floor(*x) || *y != std::floor(*y)) {
            r.fail(*t.get(*x != std::floor(*x) ? "x" : "y"), "keys 'x' and 'y' must be whole pixels");
        }
        a.point = PixelPoint{static_cast<int32_t>(*x), static_cast<int32_t>(*y)};
    } else if (a.kind == ScenarioAction::Kind::Click || a.kind == ScenarioAction::Kind::Readout) {
        const auto gauge = r.text(t, "gauge");
        if (!gauge) r.fail(t, "missing key 'gauge' in " + where);
        // The panel's gauges are known when the scenario is flown.
        if (gauge->empty()) r.fail(*t.get("gauge"), "key 'gauge' must name a gauge");
        // The pilot's bound on the length of a row of events counts this many bytes for an
        // action's gauge name, so the two must stay in step.
        if (gauge->size() > kMaxActionGaugeBytes) {
            r.fail(*t.get("gauge"), "key 'gauge' is longer than " +
                                        std::to_string(kMaxActionGaugeBytes) + " bytes");
        }
        a.gauge = *gauge;
    }
    // Within the gauge, 'knob' finds the spot by its up or down arrow cursor, while 'area' counts
    // the areas that take left clicks. The pilot goes by the area whenever it is above 0, which is
    // why the range starts at 1.
    if (a.kind == ScenarioAction::Kind::Click && !a.point) {
        const auto knob = r.text(t, "knob");
        const auto area = r.number(t, "area");
        if (knob && area) r.fail(*t.get("area"), "give 'knob' or 'area', not both");
        if (!knob && !area) r.fail(t, "missing key 'knob' or 'area' in " + where);
        if (knob && *knob != "up" && *knob != "down") {
            r.fail(*t.get("knob"), "key 'knob' must be \"up\" or \"down\"");
        }
        if (area) {
            r.inRange(t, "area", *area, 1, kMaxMouseRects);
            if (*area != std::floor(*area)) r.fail(*t.get("area"), "key 'area' must be a whole number");
            a.area = static_cast<int>(*area);
        }
        if (knob) a.knob = *knob;
    }
    // True for clicks and syncs; for the other kinds onlyKeys has already refused both keys.
    if (keys.count("times")) {
        const auto times = r.number(t, "times");
        const auto hold = r.number(t, "hold");
        // Two ways to say how long to press, one press per update either way. 'times' counts
        // presses; 'hold' presses while the time is before at + hold, so 0.5 s from second 2 at 18
        // updates a second makes 9 presses.
        if (times && hold) r.fail(*t.get("hold"), "give 'times' or 'hold', not both");
        if (times) {
            r.inRange(t, "times", *times, 1, 100000);
            if (*times != std::floor(*times)) r.fail(*t.get("times"), "key 'times' must be a whole number of presses");
            a.times = static_cast<int>(*times);
        }
        // The pilot treats a hold of 0 as none given and goes by the count of presses instead.
        if (hold) a.holdSeconds = r.inRange(t, "hold", *hold, 0, 1e6);
    }
    return a;
}

}  // namespace

// Checks a whole scenario from text already in memory. `source` is not opened: it labels the
// messages, is kept in the result and stands in for a missing name. The first problem found ends
// the parse.
Scenario parseScenario(const std::string& text, const std::string& source) {
    toml::table root;
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        // TOML's exception is turned into InputError, so syntax errors and bad values reach the
        // caller as one type with the same "source:line:" opening.
        throw InputError(source + ":" + std::to_string(e.source().begin.line) + ": " +
                         parseErrorText(text, e));
    }
    const Reader r{source, text};
    r.onlyKeys(root, {"name", "description", "start", "variation", "updates_per_second",
                      "start_tick", "legs", "actions"},
               "the scenario");
    Scenario s;
    s.source = source;
    s.name = r.text(root, "name").value_or(source);
    s.description = r.text(root, "description").value_or("");
    if (const auto v = r.number(root, "variation")) s.variationDeg = r.inRange(root, "variation", *v, -180, 180);
    if (const auto v = r.number(root, "updates_per_second")) {
        // The flight model takes 1 / updatesPerSecond as its time step, so zero must not get
        // through.
        s.updatesPerSecond = r.inRange(root, "updates_per_second", *v, 1, 1000);
    }
    if (const auto v = r.number(root, "start_tick")) {
        s.startTick = static_cast<int64_t>(r.inRange(root, "start_tick", *v, 0, 2e9));
    }

    const toml::node* startNode = root.get("start");
    if (startNode == nullptr || !startNode->is_table()) {
        // An absent table is reported at the root, one of the wrong kind at its own line. The cast
        // gives both arms of the conditional the common type node.
        r.fail(startNode ? *startNode : static_cast<const toml::node&>(root),
               "missing table [start] (latitude, longitude, heading, speed)");
    }
    const toml::table& start = *startNode->as_table();
    r.onlyKeys(start, {"latitude", "longitude", "heading", "speed"}, "[start]");
    s.start.latitudeDeg = r.number(start, "latitude", -90, 90, start);
    // The one optional key of [start]: absent, it means the zero meridian.
    s.start.longitudeDeg = r.number(start, "longitude").value_or(0);
    s.start.headingDeg = r.number(start, "heading", 0, 360, start);
    // The model divides by the speed to get a turn rate, so it must start above zero.
    s.start.speedKmh = r.number(start, "speed", 50, 2000, start);

    int index = 0;
    for (const toml::node& leg : r.tables(root, "legs")) s.legs.push_back(readLeg(r, *leg.as_table(), ++index));
    // With no legs the flight would end at its first update. Actions, by contrast, may be absent.
    if (s.legs.empty()) r.fail(root, "a scenario needs at least one [[legs]] table");
    index = 0;
    for (const toml::node& action : r.tables(root, "actions")) {
        // Kept in the file's order, whatever their times: the pilot sorts by time itself and uses
        // this order for events that share an update.
        s.actions.push_back(readAction(r, *action.as_table(), ++index));
    }
    return s;
}

Scenario readScenario(const std::filesystem::path& path) { return readScenarioFile(path).scenario; }

// Returns the text along with the scenario parsed from it, for a caller that needs the input as it
// was read.
ScenarioFile readScenarioFile(const std::filesystem::path& path) {
    std::string text = readTextFile(path, "scenario", {kMaxScenarioBytes, ""});
    // Messages and the report name it as text, whatever bytes its name is in.
    Scenario scenario = parseScenario(text, shownName(path.string()));
    // The text is moved out only here because parseScenario reads it by reference, both for the
    // values and for the quotes in its messages.
    return {std::move(text), std::move(scenario)};
}
