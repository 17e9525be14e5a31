// The panel's pictures as GDI+ makes and writes them: a PNG by GDI+'s own encoder.
#include <objidl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fonts_gdiplus.h"
#include "host/errors.h"
#include "host/files/files.h"
#include "host/layout/panel_layout.h"
#include "panel_picture.h"

namespace {

int widthOf(const Surface& picture) { return static_cast<int>(picture->GetWidth()); }
int heightOf(const Surface& picture) { return static_cast<int>(picture->GetHeight()); }

// The PNG encoder's class id among GDI+'s encoders.
CLSID pngEncoder() {
    // GetImageEncodersSize asks for more than `count` times the struct, because the strings its
    // pointers lead to, MimeType among them, lie in the same buffer. The Clsid is returned by
    // value, so it outlives that buffer.
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    std::vector<unsigned char> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (bytes > 0 && Gdiplus::GetImageEncoders(count, bytes, encoders) == Gdiplus::Ok) {
        for (UINT i = 0; i < count; ++i) {
            if (std::wstring_view(encoders[i].MimeType) == L"image/png") return encoders[i].Clsid;
        }
    }
    throw std::runtime_error("GDI+ has no PNG encoder");
}

}  // namespace

// Works in two passes: the first wraps each caption and adds up the sheet's size, the second draws
// at those sizes. Captions wrap to the widest picture, but a single piece too long for it widens
// the whole sheet instead of being cut.
Surface captioned(const std::vector<std::pair<Caption, const Surface*>>& parts, Lighting lighting) {
    const GdiplusFont& f = gdiplusFont({"Liberation Sans", 400, {}, {}});
    const auto sized = f.at(kCaptionSize);
    const Gdiplus::Font& font = *sized;
    int pictureWidth = 0;
    for (const auto& part : parts) pictureWidth = std::max(pictureWidth, widthOf(*part.second));
    int width = pictureWidth, height = 0;
    std::vector<std::vector<std::string>> lines(parts.size());
    {
        // The sheet's size depends on the text's width, so the text is measured on a one-pixel
        // picture first. The rendering hint is the one used for drawing, so that both passes
        // measure alike.
        Surface scratch = newPicture(1, 1);
        Gdiplus::Graphics measure(scratch.get());
        measure.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        auto across = [&](const std::string& text) {
            // Rounded up, with a margin on each side: an advance of 100.2 counts as 101 + 40 = 141
            // pixels.
            return static_cast<int>(std::ceil(textAdvance(measure, wideText(text), font))) + 2 * kPanelMargin;
        };
        for (size_t i = 0; i < parts.size(); ++i) {
            lines[i] = captionLines(parts[i].first, pictureWidth, across);
            for (const std::string& line : lines[i]) width = std::max(width, across(line));
            // Two lines over a picture 200 high take 30 + 18 + 200 = 248 pixels. The drawing loop
            // moves `y` by the same sums, so the two must change together.
            height += kCaptionHeight + kCaptionLineHeight * (static_cast<int>(lines[i].size()) - 1) +
                      heightOf(*parts[i].second);
        }
    }
    Surface sheet = newPicture(width, height);
    Gdiplus::Graphics g(sheet.get());
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    g.Clear(gdiplusColour(panelPaint(lighting).rgb));
    int y = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Surface& picture = *parts[i].second;
        for (size_t l = 0; l < lines[i].size(); ++l) {
            // The first line's baseline is 22 pixels below the caption's top, the second's 40.
            const double baseline = y + kCaptionHeight - 8 + kCaptionLineHeight * static_cast<int>(l);
            const std::wstring text = wideText(lines[i][l]);
            // showText wants the line's top, so the ascent in pixels is taken off the baseline: at
            // size 14, an ascent of 0.9 em puts the top 12.6 pixels above it.
            showText(g, text, font, textAdvance(g, text, font), kPanelMargin,
                     baseline - kCaptionSize * f.ascent / f.emHeight, {0xD1D1CC, 1});
        }
        y += kCaptionHeight + kCaptionLineHeight * (static_cast<int>(lines[i].size()) - 1);
        // The picture replaces the paint under it: what is transparent in it stays so,
        // as in a single snapshot or a render.
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.DrawImage(picture.get(), Gdiplus::Rect(0, y, widthOf(picture), heightOf(picture)), 0, 0, widthOf(picture),
                    heightOf(picture), Gdiplus::UnitPixel);
        // The next caption's antialiased edges must blend with the paint again.
        g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
        y += heightOf(picture);
    }
    g.Flush(Gdiplus::FlushIntentionSync);
    checkStatus(g.GetLastStatus(), "drawing the captioned panels");
    return sheet;
}

// Encoded into memory, then written whole.
void writePng(Gdiplus::Bitmap* picture, const std::filesystem::path& path) {
    // Looked up at the first call and kept; if the lookup throws, the next call tries it again.
    static const CLSID png = pngEncoder();
    IStream* stream = nullptr;
    // TRUE ties the memory block to the stream: it is freed at the last Release, so `bytes` below
    // is good only while `owned` lives.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) {
        throw InputError(path.string() + ": cannot write the picture (no memory for it)");
    }
    const std::unique_ptr<IStream, void (*)(IStream*)> owned(stream, [](IStream* s) { s->Release(); });
    if (const Gdiplus::Status status = picture->Save(stream, &png, nullptr); status != Gdiplus::Ok) {
        throw InputError(path.string() + ": cannot write the picture (GDI+ status " + std::to_string(int(status)) +
                         ")");
    }
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    // The stream's own size is used because the memory block may be larger than what was written
    // to it.
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const auto size = static_cast<size_t>(stat.cbSize.QuadPart);
    const void* bytes = GlobalLock(memory);
    if (bytes == nullptr) throw InputError(path.string() + ": cannot write the picture (its bytes are not there)");
    try {
        writeFileAtomically(path, "the picture", [&](std::ostream& out) {
            out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        });
    } catch (...) {
        GlobalUnlock(memory);
        throw;
    }
    GlobalUnlock(memory);
}
