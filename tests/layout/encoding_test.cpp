// Text as real files have it: panel files in the Windows code page, as most of the
// simulator's time are written, and file names in bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/layout/panel_layout.h"
#include "host/text.h"
#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

struct GaugeName {
    const char* name;
    std::string written;  // the gauge's name as the panel file's bytes have it
    std::string read;     // in UTF-8
};

class PanelFileText : public testing::TestWithParam<GaugeName> {};

TEST_P(PanelFileText, IsUtf8OrReadInTheWindowsCodePage) {
    const PanelFile file = parsePanelFile(
        "[Window00]\r\n// Instrumente\r\ngauge00=other_maker!" + GetParam().written + ", 0, 0\r\n", "p.cfg");
    ASSERT_EQ(file.sections.size(), 1u);
    ASSERT_EQ(file.sections[0].gauges.size(), 1u);
    EXPECT_EQ(file.sections[0].gauges[0].gauge, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PanelFileText,
    testing::Values(
        GaugeName{"Ascii", "Altimeter", "Altimeter"},
        GaugeName{"CodePage", "H\xF6henmesser", "H\xC3\xB6henmesser"},
        GaugeName{"Utf8", "H\xC3\xB6henmesser", "H\xC3\xB6henmesser"},
        GaugeName{"CodePageOnly", "\x80_\x9F_\xFF", "\xE2\x82\xAC_\xC5\xB8_\xC3\xBF"},  // € Ÿ ÿ
        GaugeName{"Undefined", "a\x81z", "a\xC2\x81z"},  // as Windows maps it: U+0081
        // One file is one encoding: a stray code-page byte makes all of it so.
        GaugeName{"Mixed", "\xC3\xB6\xF6", "\xC3\x83\xC2\xB6\xC3\xB6"}),
    [](const auto& param) { return std::string(param.param.name); });

struct Shown {
    const char* name;
    std::string bytes;
    std::string shown;
};

class ShownName : public testing::TestWithParam<Shown> {};

TEST_P(ShownName, KeepsUtf8AndEscapesEveryOtherByte) {
    EXPECT_EQ(shownName(GetParam().bytes), GetParam().shown);
    EXPECT_TRUE(isUtf8(shownName(GetParam().bytes)));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownName,
    testing::Values(Shown{"Ascii", "demo.toml", "demo.toml"},
                    Shown{"Utf8", "dr\xC3\xA9" "ft.toml", "dr\xC3\xA9" "ft.toml"},
                    Shown{"Latin1", "dr\xE9" "ft.toml", "dr\\xE9ft.toml"},
                    Shown{"LoneContinuation", "a\x80", "a\\x80"},
                    Shown{"Overlong", "\xC0\xAF", "\\xC0\\xAF"},
                    Shown{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
                    Shown{"BeyondUnicode", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
                    Shown{"CutShort", "\xE2\x82", "\\xE2\\x82"},
                    Shown{"FourBytes", "\xF0\x9F\x9B\xA9", "\xF0\x9F\x9B\xA9"}),
    [](const auto& param) { return std::string(param.param.name); });

// A 2 x 2 bitmap file, 24 bits a pixel, all grey.
std::string tinyBitmap() {
    std::string file(70, '\0');
    const auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, 70, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 2, 4);
    put(22, 2, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (size_t row = 0; row < 2; ++row) {
        for (size_t i = 0; i < 6; ++i) file[54 + row * 8 + i] = char(0x80);
    }
    return file;
}

// Files named in any bytes, as other makers' and users' files are.
struct FileNames : CommandFixture {};

struct PanelInCodePage : CommandFixture {
    // Another maker's altimeter beside the compass, and a background, in Windows-1252.
    fs::path panelFile() {
        return write("panel.cfg",
                     "[Window Titles]\r\nWindow00=Hauptger\xE4te\r\n\r\n[Window00]\r\nfile=H\xF6he.bmp\r\n"
                     "gauge00=remote_compass!DMK, 0, 0\r\n"
                     "gauge01=other_maker!H\xF6henmesser, 310, 0, 100, 100\r\n");
    }
};

// The background's file named in either encoding is found, as the simulator's
// file system finds it; the other maker's gauge is listed and drawn in UTF-8.
TEST_F(PanelInCodePage, IsListedAndDrawnWithItsBackgroundNamedEitherWay) {
    for (const std::string bitmap : {"H\xF6he.bmp", "H\xC3\xB6he.bmp", "h\xC3\xB6HE.BMP"}) {
        write(bitmap, tinyBitmap());
        const fs::path cfg = panelFile();
        const CommandResult listed = panelhost("panel " + cfg.string());
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_NE(listed.out.find("Window00 \"Hauptger\xC3\xA4te\""), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("background H\xC3\xB6he.bmp\n"), std::string::npos)
            << bitmap << " found:\n" << listed.out;
        EXPECT_NE(listed.out.find("other_maker!H\xC3\xB6henmesser at 310, 0"), std::string::npos)
            << listed.out;
        EXPECT_TRUE(isUtf8(listed.out));
        const CommandResult drawn =
            panelhost("snapshot --panel " + cfg.string() + " --window Hauptger\xC3\xA4te --out " +
                      (dir / "s.png").string());
        EXPECT_EQ(drawn.status, 0) << drawn.err;
        EXPECT_TRUE(fs::exists(dir / "s.png"));
        fs::remove(dir / bitmap);
    }
}

// A module of another maker's, its file named in either encoding, is found in the
// gauges folder and served: its gauge is drawn, not outlined.
TEST_F(FileNames, AGaugeFileNamedInTheCodePageIsServed) {
    for (const std::string module : {"z\xE4hler.so", "Z\xC3\xA4hler.so"}) {
        const fs::path gauges = dir / "gauges";
        fs::remove_all(gauges);
        fs::create_directories(gauges);
        fs::copy_file(TICK_COUNTER_PATH, gauges / module);
        const fs::path cfg = write("panel.cfg", "[Window00]\r\ngauge00=remote_compass!DMK, 0, 0\r\n"
                                                "gauge01=z\xE4hler!Counter, 310, 0\r\n");
        const CommandResult listed = panelhost("panel " + cfg.string() + " --gauges " + gauges.string());
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_NE(listed.out.find("z\xC3\xA4hler!Counter at 310, 0"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("hler.so, drawn"), std::string::npos) << module << ":\n" << listed.out;
        EXPECT_TRUE(isUtf8(listed.out)) << listed.out;
    }
}

// A scenario whose file's name is not UTF-8 flies, and its report names it escaped:
// the report's data is text.
TEST_F(FileNames, AScenarioNamedInAnyBytesFliesAndItsReportIsText) {
    const fs::path scenario = write("dr\xE9" "ft.toml", "[[legs]]\nkind = \"straight\"\nseconds = 1\n"
                                                      "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n");
    const fs::path out = dir / "out";
    const CommandResult r = panelhost("fly '" + scenario.string() + "' --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string data = slurp(out / "data.js");
    EXPECT_TRUE(isUtf8(data));
    EXPECT_NE(data.find("\"dr\\\\xE9ft.toml\""), std::string::npos) << data.substr(0, 400);
}

// Messages name a file whose name is not UTF-8 with those bytes escaped, whatever
// reads it.
struct NamedInAnyBytes {
    const char* name;
    const char* command;  // FILE stands for the file
    std::string text;     // what the file holds
    const char* error;    // after the file's shown name
};

class MessagesNaming : public CommandFixture, public testing::WithParamInterface<NamedInAnyBytes> {};

TEST_P(MessagesNaming, AFileInAnyBytesShowItEscaped) {
    const fs::path file = write("b\xE4" "d", GetParam().text);
    std::string command = GetParam().command;
    command.replace(command.find("FILE"), 4, "'" + file.string() + "'");
    const CommandResult r = panelhost(command + " --out " + (dir / "out").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(shownName(file.string()) + GetParam().error), std::string::npos) << r.err;
    EXPECT_TRUE(isUtf8(r.err)) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Readers, MessagesNaming,
    testing::Values(NamedInAnyBytes{"Scenario", "fly FILE", "[start]\n", ":1: "},
                    NamedInAnyBytes{"PanelFile", "snapshot --panel FILE", "[Window00]\ngauge00=x\n",
                                    ":2:"},
                    NamedInAnyBytes{"Flight", "render FILE", "tick,time\n1,x\n", ":2:"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
