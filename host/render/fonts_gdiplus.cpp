#include "fonts_gdiplus.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <string_view>
#include <utility>

namespace {

struct Substitute {
    std::string_view family;
    const wchar_t* liberation;
    // Its files by style: regular, bold.
    std::array<const wchar_t*, 2> files;
};
constexpr Substitute kSubstitutes[] = {
    {"Courier New", L"Liberation Mono", {L"LiberationMono-Regular.ttf", L"LiberationMono-Bold.ttf"}},
    {"Arial", L"Liberation Sans", {L"LiberationSans-Regular.ttf", L"LiberationSans-Bold.ttf"}},
    {"Times New Roman", L"Liberation Serif", {L"LiberationSerif-Regular.ttf", L"LiberationSerif-Bold.ttf"}},
    {"Liberation Mono", L"Liberation Mono", {L"LiberationMono-Regular.ttf", L"LiberationMono-Bold.ttf"}},
    {"Liberation Sans", L"Liberation Sans", {L"LiberationSans-Regular.ttf", L"LiberationSans-Bold.ttf"}},
    {"Liberation Serif", L"Liberation Serif", {L"LiberationSerif-Regular.ttf", L"LiberationSerif-Bold.ttf"}},
};

// Where the Liberation files lie: the system's fonts folder, and under Wine the
// Linux machine's own fonts (its root is drive Z:).
std::vector<std::filesystem::path> fontFolders() {
    std::vector<std::filesystem::path> folders;
    wchar_t windows[MAX_PATH];
    if (const UINT n = GetWindowsDirectoryW(windows, MAX_PATH); n > 0 && n < MAX_PATH) {
        folders.push_back(std::filesystem::path(windows) / L"Fonts");
    }
    folders.push_back(L"Z:\\usr\\share\\fonts\\truetype\\liberation");
    return folders;
}

bool usable(const Gdiplus::FontFamily& family, int style) {
    return family.GetLastStatus() == Gdiplus::Ok && family.IsAvailable() && family.IsStyleAvailable(style);
}

// The family by name among the installed fonts, then among the Liberation files.
std::unique_ptr<Gdiplus::FontFamily> findFamily(const std::string& name, int style) {
    auto installed = std::make_unique<Gdiplus::FontFamily>(wideText(name).c_str());
    if (usable(*installed, style)) return installed;
    for (const Substitute& s : kSubstitutes) {
        if (s.family != name) continue;
        auto liberation = std::make_unique<Gdiplus::FontFamily>(s.liberation);
        if (usable(*liberation, style)) return liberation;
        static Gdiplus::PrivateFontCollection files;
        for (const std::filesystem::path& folder : fontFolders()) {
            for (const wchar_t* file : s.files) {
                std::error_code ec;
                if (std::filesystem::is_regular_file(folder / file, ec)) {
                    files.AddFontFile((folder / file).c_str());
                }
            }
        }
        auto loaded = std::make_unique<Gdiplus::FontFamily>(s.liberation, &files);
        if (usable(*loaded, style)) return loaded;
    }
    return nullptr;
}

// The family of the font's name, else of the first of its twins found, else of its
// first fallback found (said once), else GDI+'s generic sans serif.
std::unique_ptr<Gdiplus::FontFamily> chooseFamily(const Font& font, int style) {
    if (auto found = findFamily(font.family, style)) return found;
    for (const std::string& twin : font.twins) {
        if (auto found = findFamily(twin, style)) return found;
    }
    std::string drawnIn = "the generic sans serif";
    std::unique_ptr<Gdiplus::FontFamily> chosen;
    for (const std::string& fallback : font.fallback) {
        if ((chosen = findFamily(fallback, style))) {
            drawnIn = fallback;
            break;
        }
    }
    if (!chosen) chosen.reset(Gdiplus::FontFamily::GenericSansSerif()->Clone());
    static std::set<std::string> said;
    if (said.insert(font.family).second) {
        std::cerr << "font \"" << font.family << "\" is not on this machine: drawn in " << drawnIn << "\n";
    }
    return chosen;
}

// The mean advance of the printable ASCII characters, per em: what the platform's
// fonts call their average character width.
double meanAdvance(const GdiplusFont& font) {
    constexpr double kSize = 100;
    const auto sized = font.at(kSize);
    Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&scratch);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    double sum = 0;
    int count = 0;
    for (wchar_t c = 0x20; c < 0x7F; ++c, ++count) sum += textAdvance(g, std::wstring(1, c), *sized);
    return sum / count / kSize;
}

// The size GDI+ takes per em: the logical font it makes of a size in pixels has
// that size as its height, negative for the em and positive for the cell, as GDI
// takes a font's height.
double sizePerEm(const GdiplusFont& font) {
    Gdiplus::Font sized(font.family, 100, font.style, Gdiplus::UnitPixel);
    Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&scratch);
    LOGFONTW logical{};
    if (sized.GetLogFontW(&g, &logical) != Gdiplus::Ok || logical.lfHeight < 0) return 1;
    return (font.ascent + font.descent) / font.emHeight;
}

}  // namespace

std::unique_ptr<Gdiplus::Font> GdiplusFont::at(double emPixels) const {
    return std::make_unique<Gdiplus::Font>(family, Gdiplus::REAL(emPixels * sizePerEm), style, Gdiplus::UnitPixel);
}

std::wstring wideText(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

const GdiplusFont& gdiplusFont(const Font& wanted) {
    static std::map<std::pair<std::string, int>, std::pair<std::unique_ptr<Gdiplus::FontFamily>, GdiplusFont>> fonts;
    auto& [owned, font] = fonts[{wanted.family, wanted.weight}];
    if (owned == nullptr) {
        startGdiplus();
        font.style = wanted.weight >= 600 ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
        owned = chooseFamily(wanted, font.style);
        if (!owned->IsStyleAvailable(font.style)) font.style = Gdiplus::FontStyleRegular;
        font.family = owned.get();
        font.emHeight = owned->GetEmHeight(font.style);
        font.ascent = owned->GetCellAscent(font.style);
        font.descent = owned->GetCellDescent(font.style);
        font.sizePerEm = sizePerEm(font);
        font.meanAdvance = meanAdvance(font);
    }
    return font;
}

// Measured at a large size and scaled down: GDI+ measures a line as its glyphs are
// fitted to the pixels at the size, where the outlines drawn are not.
double textAdvance(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Font& font) {
    if (text.empty()) return 0;
    constexpr Gdiplus::REAL kLarge = 1024;
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    const Gdiplus::Font large(&family, kLarge, font.GetStyle(), Gdiplus::UnitPixel);
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                          Gdiplus::StringFormatFlagsNoWrap);
    Gdiplus::RectF box;
    g.MeasureString(text.c_str(), static_cast<INT>(text.size()), &large, Gdiplus::PointF(0, 0), &format, &box);
    return box.Width * font.GetSize() / kLarge;
}

// The glyphs' outlines, unhinted where they fall, filled at four times the size and
// halved twice, each pixel the mean of four: GDI+ fits a glyph drawn as text to the
// pixels, and may fill an outline without antialiasing (taking a pixel's centre at
// its whole coordinates, so the outlines are moved half a pixel up and left).
void showText(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Font& font, double across,
              double left, double top, Colour colour) {
    if (text.empty()) return;
    constexpr int kMargin = 2;
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    const double em = font.GetSize();
    const double line = em * (family.GetCellAscent(font.GetStyle()) + family.GetCellDescent(font.GetStyle())) /
                        family.GetEmHeight(font.GetStyle());
    const double x0 = std::floor(left) - kMargin, y0 = std::floor(top) - kMargin;
    const int width = static_cast<int>(std::ceil(left - x0 + across)) + 2 * kMargin;
    const int height = static_cast<int>(std::ceil(top - y0 + line)) + 2 * kMargin;
    if (width <= 0 || height <= 0) return;
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                          Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip);
    Gdiplus::GraphicsPath outlines;
    outlines.AddString(text.c_str(), static_cast<INT>(text.size()), &family, font.GetStyle(), Gdiplus::REAL(4 * em),
                       Gdiplus::PointF(Gdiplus::REAL(4 * (left - x0) - 0.5), Gdiplus::REAL(4 * (top - y0) - 0.5)),
                       &format);
    Surface large = newPicture(4 * width, 4 * height);
    {
        Gdiplus::Graphics into(large.get());
        Gdiplus::SolidBrush brush(gdiplusColour(colour.rgb, colour.alpha));
        into.FillPath(&brush, &outlines);
    }
    drawQuartered(g, large.get(), x0, y0);
}
