// A test module of strings in the styles the platform offers, on one gauge,
// "Strings", over a checkered plate: fonts the machine has under their own names,
// platform fonts it has only as metric twins, a font no machine has and no name at
// all; each alignment, single and several lines, '&' prefixes taken and not, a
// selection in the highlight colour, the user colour in the element and asked for
// through the panel's element_use_color, a transparent string, a
// declared height as a line's and as an em, a callback that fills its whole buffer
// past the string's length, and text in the Cyrillic code page.
#include "panels/gauge_header.h"
#include "panels/import_table.h"
#include "panels/record_builders.h"

namespace {

constexpr uint32_t kBitmapPlate = 0x4000;  // 320 x 264, a checker of two greys

// Windows DrawText flags.
constexpr uint32_t kLeftTop = 0x0;
constexpr uint32_t kCentre = 0x1;
constexpr uint32_t kRight = 0x2;
constexpr uint32_t kVerticalCentre = 0x4;
constexpr uint32_t kBottom = 0x8;
constexpr uint32_t kSingleLine = 0x20;
constexpr uint32_t kNoPrefix = 0x800;
constexpr uint32_t kCentred = kCentre | kVerticalCentre | kSingleLine;

// Windows charsets.
constexpr uint8_t kAnsi = 0;
constexpr uint8_t kDefault = 1;
constexpr uint8_t kRussian = 204;

constexpr RgbColour rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 0}; }

struct Style {
    PixelPoint at;
    PixelSize box;
    const char* font;
    int32_t weight;
    uint8_t charset;
    uint32_t drawFlags;
    uint32_t imageFlags;
    uint16_t maxChars;
    int32_t charHeight;
    RgbColour foreground;
    RgbColour background;
};

double GAUGE_CALL writeText(ElementHeader* element);

}  // namespace

extern GaugeHeader gStrings;

namespace {

constexpr StringElement text(const Style& s) {
    StringElement e{.header = elementHeader(ElementKind::String, kNoBitmap, s.at, {0, 0}, &gStrings,
                                            s.imageFlags, nullptr),
                    .box = s.box,
                    .foreground = s.foreground,
                    .background = s.background,
                    .highlight = rgb(255, 60, 60),
                    .fontWeight = s.weight,
                    .charSet = s.charset,
                    .drawFlags = s.drawFlags,
                    .maxChars = s.maxChars,
                    .charHeight = s.charHeight,
                    .callback = writeText};
    for (int i = 0; i < kFontNameBytes - 1 && s.font[i] != '\0'; ++i) e.fontName[i] = s.font[i];
    return e;
}

constexpr PixelSize kBox = {150, 24};
constexpr int kLeft = 6, kRightColumn = 164;

constinit StringElement gTexts[] = {
    text({{kLeft, 6}, kBox, "Courier New", 700, kDefault, kCentred, kImageBright, 8, 0,
          rgb(255, 220, 0), rgb(20, 30, 90)}),
    text({{kRightColumn, 6}, kBox, "Arial", 400, kAnsi, kLeftTop | kSingleLine, 0, 12, 0,
          rgb(0, 0, 0), rgb(240, 240, 240)}),
    text({{kLeft, 38}, kBox, "Times New Roman", 400, kDefault, kRight | kBottom | kSingleLine, 0, 12,
          0, rgb(250, 250, 250), rgb(120, 20, 20)}),
    text({{kRightColumn, 38}, kBox, "Liberation Serif", 700, kDefault, kCentre | kSingleLine, 0, 12,
          -16, rgb(0, 60, 0), rgb(200, 230, 200)}),
    text({{kLeft, 70}, kBox, "Quartz", 400, kDefault, kVerticalCentre | kSingleLine, 0, 12, 0,
          rgb(255, 255, 255), rgb(0, 0, 120)}),
    text({{kRightColumn, 70}, kBox, "Arial", 400, kRussian, kCentred, 0, 8, 0, rgb(255, 255, 255),
          rgb(0, 90, 0)}),
    text({{kLeft, 102}, kBox, "Courier New", 400, kDefault, kCentred, 0, 4, 0, rgb(0, 0, 0),
          rgb(255, 200, 0)}),
    text({{kRightColumn, 102}, kBox, "Courier New", 700, kDefault, kCentred, 0, 6, 0,
          rgb(200, 200, 200), rgb(30, 30, 30)}),
    text({{kLeft, 134}, kBox, "Arial", 700, kDefault, kCentred, kImageNightLit, 12, 0,
          rgb(255, 255, 255), rgb(40, 40, 40)}),
    text({{kRightColumn, 134}, kBox, "Arial", 700, kDefault, kCentred, kImageTransparent, 12, 0,
          rgb(255, 255, 255), rgb(0, 0, 0)}),
    text({{kLeft, 166}, kBox, "Arial", 400, kDefault, kCentred, 0, 16, 0, rgb(0, 0, 0),
          rgb(255, 255, 255)}),
    text({{kRightColumn, 166}, kBox, "Arial", 400, kDefault, kCentred | kNoPrefix, 0, 8, 0,
          rgb(0, 0, 0), rgb(220, 220, 255)}),
    text({{kLeft, 198}, {150, 60}, "Arial", 400, kDefault, kCentre | kVerticalCentre, 0, 32, 20,
          rgb(0, 0, 0), rgb(255, 255, 220)}),
    text({{kRightColumn, 198}, kBox, "", 0, kDefault, kCentred, 0, 8, 0, rgb(0, 0, 0),
          rgb(230, 230, 230)}),
    text({{kRightColumn, 230}, kBox, "Arial", 700, kDefault, kCentred, 0, 12, 0, rgb(0, 0, 0),
          rgb(255, 255, 255)}),
};
constexpr int kTexts = sizeof gTexts / sizeof gTexts[0];

// What each callback writes, up to the whole buffer (the string's length and one).
constexpr const char* kWritten[kTexts] = {
    "HDG 275",
    "Left top",
    "Right bottom",
    "Serif em 16",
    "No such font",
    "\xCA\xF3\xF0\xF1 90",  // "Kurs 90" in Cyrillic, code page 1251
    "ABCDE",                 // one past its length of 4: fills the buffer, no terminator
    "123.45",
    "User colour",
    "On the plate",
    "&File && Save",
    "R&D",
    "Line one\r\nLine two\nthree",
    "No name",
    "Asked colour",
};

// The colour asked for through the panel, as a COLORREF: red in the low byte.
constexpr uint32_t kAskedColour = 0x00FF8000;  // red 0, green 0x80, blue 0xFF

double GAUGE_CALL writeText(ElementHeader* element) {
    for (int i = 0; i < kTexts; ++i) {
        StringElement& s = gTexts[i];
        if (&s.header != element || s.text == nullptr) continue;
        // The selection, the user colour: set as a callback of the platform's time would.
        if (i == 7) {
            s.selectionStart = 1;
            s.selectionEnd = 3;
        }
        if (i == 8 || i == 14) {
            s.useUserColour = 1;
            s.userColour = rgb(60, 255, 60);
        }
        if (i == 14 && hostServices() != nullptr) {
            hostServices()->element_use_color(element, 1, kAskedColour);
        }
        const char* from = kWritten[i];
        for (int at = 0; at <= s.maxChars; ++at) {
            s.text[at] = from[at];
            if (from[at] == '\0') break;
        }
    }
    return 0;
}

constinit ElementHeader* gPlateChildren[] = {
    &gTexts[0].header,  &gTexts[1].header,  &gTexts[2].header,  &gTexts[3].header,
    &gTexts[4].header,  &gTexts[5].header,  &gTexts[6].header,  &gTexts[7].header,
    &gTexts[8].header,  &gTexts[9].header,  &gTexts[10].header, &gTexts[11].header,
    &gTexts[12].header, &gTexts[13].header, &gTexts[14].header, nullptr};
constinit StaticImageElement gPlate = staticImage(kBitmapPlate, &gStrings, 0, gPlateChildren);
constinit ElementHeader* gElements[] = {&gPlate.header, nullptr};

constinit MouseRect gNoMouse[] = {endOfList()};

void GAUGE_CALL quiet(GaugeHeader*, int32_t, uint32_t) {}
void GAUGE_CALL nothing() {}

}  // namespace

constinit GaugeHeader gStrings = gaugeHeader<gElements>("Strings", 0, gNoMouse, quiet);

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
GAUGE_EXPORT ModuleLinkage<1> Linkage = {
    .head = gaugeModuleHead(nothing, nothing),
    .gauges = {&gStrings, nullptr},
};
}
