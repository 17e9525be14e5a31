/*
 * Reads a panel's configuration text into window sections, each with its settings and gauge lines,
 * and keeps going past lines it cannot use. The parser goes line by line and remembers which kind
 * of section it is in; helpers cut a line into fields that carry their columns, and throw
 * InputError naming the place. The parser catches those errors and gives up just the line or the
 * section, with a note. The first error is kept and thrown at the end if no gauge line was read at
 * all. Two last functions turn the notes into messages.
 */
#include "panel_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>

#include "host/files/files.h"
#include "host/text.h"

namespace fs = std::filesystem;

namespace {

// Sections beyond this many are dropped without being counted, unlike the notes, whose surplus is
// counted in leftOutUnnoted.
constexpr size_t kNotedLeftOutSections = 256;
constexpr const char* kGaugeLineForm = "gaugeNN=FILE!GAUGE, x, y[, w[, h]]";
// Passed-over keys named in the note before it only counts the rest.
constexpr size_t kNotedItems = 6;

// Keys of a window section the host has no use for: the simulator's placing of
// the window on the screen and its alternative bitmaps. (window_size_ratio, which
// scales the window the simulator shows, is said: the host draws it at its own size.)
constexpr const char* kWindowKeysPassedOver[] = {
    "position", "window_pos", "window_size", "zorder",
    "nomenu", "texture", "child_3d", "sizeable", "render_3d_window", "type", "alpha_blend"};

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// False when nothing follows the prefix, so a bare gauge or window is not a numbered key.
bool isDigits(const std::string& s, size_t from) {
    return s.size() > from &&
           std::all_of(s.begin() + static_cast<long>(from), s.end(),
                       [](unsigned char c) { return std::isdigit(c); });
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A piece of a line and the column, from 1, where it starts.
struct Field {
    std::string text;
    int column;
};

// The column is that of the first character kept. In "a, b" the second piece begins at index 2,
// the blank is skipped, and b gets column 4. A blank piece gives empty text.
Field trimmed(const std::string& line, size_t begin, size_t end) {
    while (begin < end && isSpace(line[begin])) ++begin;
    while (end > begin && isSpace(line[end - 1])) --end;
    return {line.substr(begin, end - begin), static_cast<int>(begin) + 1};
}

// Gives at least one field, even for an empty value, so callers may use the first without a test.
// Empty pieces are kept: "a,,b" gives three fields.
std::vector<Field> splitFields(const std::string& line, size_t begin) {
    std::vector<Field> fields;
    for (;;) {
        const size_t comma = line.find(',', begin);
        const size_t end = comma == std::string::npos ? line.size() : comma;
        fields.push_back(trimmed(line, begin, end));
        if (comma == std::string::npos) return fields;
        begin = comma + 1;
    }
}

// Reads the parts of one line and knows where it stands, so that each failure names source, line
// and column. It holds the source by reference and is made anew for each line.
struct LineReader {
    const std::string& source;
    int line;

    [[noreturn]] void fail(int column, const std::string& what) const {
        throw inputError(source, line, column, what);
    }

    // The whole field must be used up, so "12px" and "1.5" fail, as does a leading plus sign,
    // which from_chars does not take. A number too big for int gets the same message as one that
    // is no number; the range message is for values that fit in int.
    int number(const Field& f, const std::string& what, int least, int most,
               const char* unit) const {
        int value = 0;
        const char* first = f.text.data();
        const char* last = first + f.text.size();
        const auto [end, error] = std::from_chars(first, last, value);
        if (f.text.empty() || error != std::errc() || end != last) {
            fail(f.column, what + " \"" + f.text + "\" is not a whole number" + unit);
        }
        if (value < least || value > most) {
            fail(f.column, what + " " + f.text + " is outside " + std::to_string(least) + " to " +
                               std::to_string(most));
        }
        return value;
    }

    int pixels(const Field& f, const char* what, int least) const {
        return number(f, what, least, kMaxPanelPixels, " of pixels");
    }

    // `count` numbers after the key, as `key=a, b[, c]`.
    std::vector<Field> listOf(const std::string& text, size_t valueAt, size_t count,
                              const std::string& form) const {
        std::vector<Field> fields = splitFields(text, valueAt);
        if (fields.size() != count) {
            // valueAt is an index from 0, so adding 1 gives the column just after the equals sign.
            fail(static_cast<int>(valueAt) + 1, std::to_string(fields.size()) +
                                                    " fields where the form is " + form);
        }
        return fields;
    }

    // Reads the name and position, which are required, then an optional size and parameters. With
    // "gauge00=A!B, 10, 20, , 40" the gauge stands at 10, 20, its width stays as PanelGaugeLine
    // starts it because the field is empty, and its height is 40.
    PanelGaugeLine gaugeLine(const std::string& text, const std::string& key, size_t valueAt) const {
        const std::vector<Field> fields = splitFields(text, valueAt);
        // The rest of the line from a sixth field on, commas and all, is the maker's own
        // parameters for the gauge: its header's.
        if (fields.size() < 3) {
            fail(static_cast<int>(valueAt) + 1, std::to_string(fields.size()) +
                                                    " fields where the form is " + kGaugeLineForm);
        }
        const Field& name = fields[0];
        const size_t bang = name.text.find('!');
        // Split at the first exclamation mark, with text required on both sides: "A!" and "!B" are
        // refused.
        if (bang == std::string::npos || bang == 0 || bang + 1 == name.text.size()) {
            fail(name.column, "\"" + name.text + "\" is not FILE!GAUGE");
        }
        PanelGaugeLine g;
        g.line = line;
        g.key = key;
        g.file = name.text.substr(0, bang);
        g.gauge = name.text.substr(bang + 1);
        g.fileColumn = name.column;
        // Kept apart from the file's column so that a message can point at either half. In
        // "gauge00=A!B" the name starts at column 9 and its mark is at index 1, so the gauge is at
        // column 11.
        g.gaugeColumn = name.column + static_cast<int>(bang) + 1;
        // A gauge may stand partly off the window's left or top edge; it is drawn clipped.
        g.x = pixels(fields[1], "x", -kMaxPanelPixels);
        g.y = pixels(fields[2], "y", -kMaxPanelPixels);
        if (fields.size() > 3 && !fields[3].text.empty()) g.width = pixels(fields[3], "width", 1);
        if (fields.size() > 4 && !fields[4].text.empty()) g.height = pixels(fields[4], "height", 1);
        if (fields.size() > 5) {
            // The column less 1 is the index in the line again, so the text is taken from there to
            // the end, undoing the split at commas: a tail of "p=1, q=2" stays one string.
            g.parameters = trimmed(text, static_cast<size_t>(fields[5].column - 1), text.size()).text;
        }
        return g;
    }
};

// Expects the key in lower case, since the comparison is exact; the parser lowers it first.
bool isGaugeKey(const std::string& key) { return startsWith(key, "gauge") && isDigits(key, 5); }

// [Window00] … [Window99] and [VCockpit00] …: the sections holding gauges.
bool isWindowSection(const std::string& name) {
    // Any number of digits will do, so Window1 and Window001 are both window sections, and
    // different ones.
    const std::string n = lowerCase(name);
    return (startsWith(n, "window") && isDigits(n, 6)) || (startsWith(n, "vcockpit") && isDigits(n, 8));
}

// A window's setting; throws InputError for a value that cannot be read.
void readSetting(const LineReader& reader, PanelSection& section, const std::string& name, const Field& key,
                 const Field& value, const std::string& line, size_t equals,
                 std::vector<std::string>& passedOver) {
    // In a window that is not a virtual cockpit, pixel_size falls through to the last branch and
    // is noted as an unknown key.
    if (name == "size_mm" || (name == "pixel_size" && section.virtualCockpit)) {
        // Real panels give a single number too: a width.
        const std::string form = name == "size_mm" ? "size_mm=W[, H]" : "pixel_size=W[, H]";
        std::vector<Field> f = splitFields(line, equals + 1);
        // Called for its failure: with more than two fields the count cannot match, so it throws
        // with the expected form in the message.
        if (f.size() > 2) reader.listOf(line, equals + 1, 2, form);
        std::optional<int>* size = name == "size_mm" ? section.sizeMm : section.pixelSize;
        size[0] = reader.pixels(f[0], "width", 1);
        if (name == "size_mm") section.sizeMmLine = reader.line;
        // With one number a plain window's height is left unset, and the code that uses the size
        // has to allow for that.
        if (f.size() == 2) {
            size[1] = reader.pixels(f[1], "height", 1);
        } else if (section.virtualCockpit) {
            size[1] = size[0];  // a virtual cockpit's texture is square
        }
    } else if (name == "background_color") {
        const auto f = reader.listOf(line, equals + 1, 3, "background_color=R, G, B");
        uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c) {
            const char* names[] = {"red", "green", "blue"};
            // Each channel pushes the earlier ones up by 8 bits: 1, 2, 3 becomes 0x010203. The
            // section gets its colour after the loop, so a bad channel sets nothing.
            rgb = rgb << 8 | uint32_t(reader.number(f[size_t(c)], names[c], 0, 255, ""));
        }
        section.backgroundColor = rgb;
    } else if (name == "file") {
        section.background = value.text;
        section.backgroundLine = reader.line;
    } else if (name == "ident") {
        section.ident = value.text;
    } else if (name == "visible") {
        // Read as the simulator reads a number there: shown when it is not 0.
        int shown = 0;
        const char* first = value.text.data();
        // The error is ignored on purpose here: from_chars leaves shown at 0 when it finds no
        // number, so "yes" hides the window, while "1 x" shows it because reading stops after the
        // digit.
        std::from_chars(first, first + value.text.size(), shown);
        section.visible = shown != 0;
    } else if (name == "window_size_ratio") {
        passedOver.push_back(key.text + " (line " + std::to_string(reader.line) +
                             "): the window is drawn at its own size");
    } else if (!(startsWith(name, "file_") && isDigits(name, 5)) &&
               std::find(std::begin(kWindowKeysPassedOver), std::end(kWindowKeysPassedOver), name) ==
                   std::end(kWindowKeysPassedOver)) {
        // Reached by keys that are neither handled above nor in the list; a key such as file_1024
        // is dropped without a note.
        passedOver.push_back("unknown key " + key.text + " (line " + std::to_string(reader.line) + ")");
    }
}

}  // namespace

// The choice is made for the text as a whole: one byte sequence that is not UTF-8 makes all of it
// be read as Windows-1252.
std::string panelText(const std::string& text) {
    return isUtf8(text) ? text : windows1252ToUtf8(text);
}

PanelFile parsePanelFile(const std::string& bytes, const std::string& source,
                         const fs::path& folder) {
    const std::string text = panelText(bytes);
    PanelFile file{source, folder, {}, {}, {}, {}};
    // Kept for the whole file, while keyLines starts afresh at each header, so gauge00 may stand
    // once in every section.
    std::map<std::string, int> sectionLines;  // by key in lower case
    std::map<std::string, int> keyLines;      // of the current section
    std::map<std::string, std::string> titles;
    // Skipped: the lines of a section left out or given again, up to the next header.
    enum class In { Nothing, Window, Titles, Other, Skipped } in = In::Nothing;
    // Set by leaveOut alone. Repeated sections and keys go straight to noteLeftOut, so they are
    // noted but cannot become the error thrown at the end.
    std::optional<InputError> firstError;
    const auto noteLeftOut = [&](const std::string& note) {
        if (file.leftOut.size() < kNotedLeftOut) {
            file.leftOut.push_back(note);
        } else {
            ++file.leftOutUnnoted;
        }
    };
    // Kept for a command asking for one of them; a file's few windows fit in far fewer.
    const auto leaveOutSection = [&](PanelFile::LeftOutSection section) {
        if (file.leftOutSections.size() < kNotedLeftOutSections) file.leftOutSections.push_back(std::move(section));
    };
    const auto leaveOut = [&](const InputError& e, const std::string& what) {
        if (!firstError) firstError = e;
        noteLeftOut(std::string(e.what()) + ": " + what);
    };
    std::istringstream lines(text);
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        const LineReader reader{source, lineNumber};
        // The byte order mark is removed before anything is measured, so columns on the first line
        // count from its first real character, and a header there is recognised.
        if (lineNumber == 1 && startsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
        // getline removes the line feed only, so a file with CR LF line ends leaves this character
        // behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A comment runs from `//` or `;` to the end of the line, after a setting too.
        if (const size_t comment = std::min(line.find("//"), line.find(';'));
            comment != std::string::npos) {
            // An absent mark gives npos, the largest size_t, so the minimum is the earlier of the
            // two marks, or npos when the line has neither.
            line.resize(comment);
        }
        const Field whole = trimmed(line, 0, line.size());
        if (whole.text.empty()) continue;
        if (whole.text[0] == '[') {
            keyLines.clear();
            const bool closed = whole.text.back() == ']';
            const std::string name =
                trimmed(whole.text, 1, whole.text.size() - (closed ? 1 : 0)).text;
            if (!closed) {
                const InputError e = inputError(source, lineNumber, whole.column, "section header without its ']'");
                leaveOut(e, "its lines are left out, up to the next section");
                // The name is recorded here but not in sectionLines, so a later, properly closed
                // section of the same name is still read.
                if (isWindowSection(name)) leaveOutSection({name, "", e.what()});
                in = In::Skipped;
            } else if (lowerCase(name) == "window titles") {
                in = In::Titles;
            } else if (isWindowSection(name)) {
                // Names are compared in lower case, so [window00] repeats [Window00]. The name
                // stays taken even if the first section is later left out for a bad setting.
                const auto [at, fresh] = sectionLines.emplace(lowerCase(name), lineNumber);
                if (!fresh) {
                    noteLeftOut(source + ":" + std::to_string(lineNumber) + ":" +
                                           std::to_string(whole.column) + ": [" + name +
                                           "] is already given on line " + std::to_string(at->second) +
                                           ": this one is left out, the first holds");
                    in = In::Skipped;
                    continue;
                }
                in = In::Window;
                file.sections.push_back({});
                file.sections.back().key = name;
                file.sections.back().line = lineNumber;
                file.sections.back().virtualCockpit = startsWith(lowerCase(name), "vcockpit");
            } else {
                in = In::Other;  // [Views], [Color], …
            }
            continue;
        }
        // Lines of a section the host does not read are passed by before any check, so their form
        // does not matter.
        if (in == In::Skipped || in == In::Other) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            leaveOut(inputError(source, lineNumber, whole.column,
                                "\"" + whole.text + "\" is neither a setting (key=value) nor a section header"),
                     "the line is left out");
            continue;
        }
        const Field key = trimmed(line, 0, equals);
        const std::string name = lowerCase(key.text);
        const Field value = trimmed(line, equals + 1, line.size());
        if (in == In::Titles) {
            // emplace keeps the first title given for a window; a second one is ignored without a
            // note.
            titles.emplace(name, value.text);
            continue;
        }
        // Happens at most once, since the state does not return to Nothing. Any key=value line
        // starts this window, not just a gauge line, and its key stays empty.
        if (in == In::Nothing) {
            // Gauge lines given without a section: a window of their own.
            in = In::Window;
            file.sections.push_back({});
            file.sections.back().line = lineNumber;
        }
        PanelSection& section = file.sections.back();
        // The key is entered before its value is read, so a gauge00 line that fails still holds
        // the name and a second gauge00 in that section is left out.
        if (const auto [at, fresh] = keyLines.emplace(name, lineNumber); !fresh) {
            noteLeftOut(source + ":" + std::to_string(lineNumber) + ":" + std::to_string(key.column) +
                                   ": " + key.text + " is already given on line " + std::to_string(at->second) +
                                   ": this line is left out, the first holds");
            continue;
        }
        if (startsWith(name, "gauge")) {
            try {
                // Any other key that begins with gauge, such as gaugecount, fails here instead of
                // being noted as an unknown setting.
                if (!isGaugeKey(name)) {
                    reader.fail(key.column, "\"" + key.text + "\" is not a gauge key; gauge lines are " +
                                                kGaugeLineForm);
                }
                // A failure throws before the gauge is added, so the section keeps its other
                // gauges and no half-read one.
                section.gauges.push_back(reader.gaugeLine(line, key.text, equals + 1));
            } catch (const InputError& e) {
                leaveOut(e, "the gauge line is left out");
            }
            continue;
        }
        try {
            readSetting(reader, section, name, key, value, line, equals, file.passedOver);
        } catch (const InputError& e) {
            // The section's own size or colour unread: what it shows cannot be placed.
            const std::string shown = section.key.empty() ? "the lines before any section" : "[" + section.key + "]";
            // Unlike a bad gauge line, this drops the section with the gauges already read from
            // it. The message is built and the key copied before pop_back, which ends the life of
            // the section that the reference names. Skipping then lasts until the next header, so
            // the lines that follow do not land in the section before.
            leaveOut(e, shown + " is left out");
            leaveOutSection({section.key, "", e.what()});
            file.sections.pop_back();
            in = In::Skipped;
        }
    }
    // Done after all lines are read, because the titles may stand before or after the windows they
    // name. Sections left out get theirs too.
    for (PanelSection& section : file.sections) {
        if (const auto t = titles.find(lowerCase(section.key)); t != titles.end()) section.title = t->second;
    }
    for (PanelFile::LeftOutSection& section : file.leftOutSections) {
        if (const auto t = titles.find(lowerCase(section.key)); t != titles.end()) section.title = t->second;
    }
    // Also true when there are no sections. The first error is preferred to the general message,
    // since it names a line that could not be read.
    if (std::none_of(file.sections.begin(), file.sections.end(),
                     [](const PanelSection& s) { return !s.gauges.empty(); })) {
        if (firstError) throw *firstError;
        throw InputError(source + ": no gauge lines (" + kGaugeLineForm + ")");
    }
    return file;
}

PanelFile readPanelFile(const fs::path& path) {
    return parsePanelFile(readTextFile(path, "panel file", {kMaxPanelFileBytes, ""}), shownName(path.string()),
                          path.parent_path());
}

std::string passedOverNote(const PanelFile& file) {
    if (file.passedOver.empty()) return {};
    std::string note = file.source + ": passed over ";
    // Eight passed-over items give six by name and then "and 2 more".
    for (size_t i = 0; i < file.passedOver.size() && i < kNotedItems; ++i) {
        note += (i > 0 ? ", " : "") + file.passedOver[i];
    }
    if (file.passedOver.size() > kNotedItems) {
        note += " and " + std::to_string(file.passedOver.size() - kNotedItems) + " more";
    }
    return note;
}

// Starts from a copy, so the file's own list stays as parsed. The count of lines beyond the limit
// follows the notes it continues, and the passed-over keys come last, as one message.
std::vector<std::string> panelFileNotes(const PanelFile& file) {
    std::vector<std::string> notes = file.leftOut;
    if (file.leftOutUnnoted > 0) {
        notes.push_back(file.source + ": and " + std::to_string(file.leftOutUnnoted) +
                        " more lines left out or given again");
    }
    if (std::string note = passedOverNote(file); !note.empty()) notes.push_back(std::move(note));
    return notes;
}
