// The draw operations carried out with GDI+.
#include "drawing_executor.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "fonts_gdiplus.h"
#include "host/errors.h"
#include "host/paint/gauge_painting.h"

using namespace Gdiplus;

namespace {

// Where a masked image's layer is left out: a colour no prepared image holds (each
// image's own pixels of it are moved a step off it as it is prepared).
constexpr uint32_t kCutOut = 0xFF00FF;

Matrix* newMatrix(const Affine& a) {
    return new Matrix(REAL(a.xx), REAL(a.yx), REAL(a.xy), REAL(a.yy), REAL(a.x0), REAL(a.y0));
}

// A rectangle's corners through a map.
std::array<PointF, 4> outline(const Affine& a, const ::Rect& r) {
    auto mapped = [&](double x, double y) {
        return PointF(REAL(a.xx * x + a.xy * y + a.x0), REAL(a.yx * x + a.yy * y + a.y0));
    };
    return {mapped(r.x, r.y), mapped(r.x + r.width, r.y), mapped(r.x + r.width, r.y + r.height),
            mapped(r.x, r.y + r.height)};
}

InterpolationMode interpolation(Filter filter) {
    switch (filter) {
        case Filter::Nearest: return InterpolationModeNearestNeighbor;
        case Filter::Bilinear: return InterpolationModeBilinear;
        case Filter::Scaling: return InterpolationModeHighQualityBilinear;
    }
    return InterpolationModeHighQualityBilinear;
}

// Pixel centres at half pixels, as Cairo and a canvas sample; edges and text
// antialiased in grey, outlines unhinted.
void plainSettings(Graphics& g) {
    g.SetPixelOffsetMode(PixelOffsetModeNone);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    g.SetCompositingMode(CompositingModeSourceOver);
}

// The loaded bitmap's own pixels as GDI+ reads them, not copied: 0xRRGGBB words are
// 32-bit RGB.
std::unique_ptr<Gdiplus::Bitmap> wrapped(const ::Bitmap& bitmap) {
    return std::make_unique<Gdiplus::Bitmap>(bitmap.width, bitmap.height, bitmap.width * 4, PixelFormat32bppRGB,
                                             reinterpret_cast<BYTE*>(const_cast<uint32_t*>(bitmap.pixels.data())));
}

// The bitmap with its alpha channel: GDI+ reads 32-bit ARGB words, which the loader
// keeps apart (its pixels are plain colours), so they are put together here.
std::unique_ptr<Gdiplus::Bitmap> wrappedWithAlpha(const ::Bitmap& bitmap, std::vector<uint32_t>& argb) {
    argb.resize(bitmap.pixels.size());
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = uint32_t(bitmap.alpha[i]) << 24 | bitmap.pixels[i];
    return std::make_unique<Gdiplus::Bitmap>(bitmap.width, bitmap.height, bitmap.width * 4, PixelFormat32bppARGB,
                                             reinterpret_cast<BYTE*>(argb.data()));
}

// An image's picture has a transparent border of a pixel all round: sampled between
// its pixels, its edge fades into nothing, as Cairo's does, where GDI+ would hold the
// edge's colour.
constexpr int kBorder = 1;

// The bitmap (with its alpha channel where `alpha`) through `attributes` into a
// picture of its own, pixel for pixel, within a transparent border that wide.
Surface through(const ::Bitmap& bitmap, ImageAttributes& attributes, int border, bool alpha = false) {
    std::vector<uint32_t> argb;
    const auto source = alpha && !bitmap.alpha.empty() ? wrappedWithAlpha(bitmap, argb) : wrapped(bitmap);
    Surface picture = newPicture(bitmap.width + 2 * border, bitmap.height + 2 * border);
    Graphics g(picture.get());
    g.SetCompositingMode(CompositingModeSourceCopy);
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    checkStatus(g.DrawImage(source.get(), Gdiplus::Rect(border, border, bitmap.width, bitmap.height), 0, 0,
                            bitmap.width, bitmap.height, UnitPixel, &attributes),
                "preparing a bitmap");
    return picture;
}

void fill(Graphics& g, const FillOp& op, int width, int height) {
    SolidBrush brush(gdiplusColour(op.colour.rgb, op.colour.alpha));
    g.FillRectangle(&brush, 0, 0, width, height);
}

RectF rectF(const ::Rect& r) { return RectF(REAL(r.x), REAL(r.y), REAL(r.width), REAL(r.height)); }

// Outlines and fills take a pixel's centre at its whole coordinates, where Cairo
// takes its corner: they are drawn half a pixel up and to the left.
void rect(Graphics& g, const RectOp& op) {
    g.TranslateTransform(-0.5f, -0.5f);
    if (op.fill) {
        SolidBrush brush(gdiplusColour(op.fill->rgb, op.fill->alpha));
        g.FillRectangle(&brush, rectF(op.rect));
    }
    if (op.stroke) {
        Pen pen(gdiplusColour(op.stroke->colour.rgb, op.stroke->colour.alpha), REAL(op.stroke->width));
        if (!op.stroke->dashes.empty()) {
            // In widths of the pen; an odd list runs twice, as Cairo takes it.
            std::vector<REAL> dashes;
            for (int round = 0; round < (op.stroke->dashes.size() % 2 == 1 ? 2 : 1); ++round) {
                for (const double d : op.stroke->dashes) dashes.push_back(REAL(d / op.stroke->width));
            }
            pen.SetDashPattern(dashes.data(), static_cast<INT>(dashes.size()));
        }
        g.DrawRectangle(&pen, rectF(op.rect));
    }
    g.ResetTransform();
}

void drawLabel(Graphics& g, const LabelOp& op) {
    const GdiplusFont& f = gdiplusFont(op.font);
    g.SetClip(rectF(op.clip));
    const std::wstring text = wideText(op.text);
    const auto font = f.at(op.size);
    showText(g, text, *font, textAdvance(g, text, *font), op.x, op.y - op.size * f.ascent / f.emHeight, op.colour);
    g.ResetClip();
}

double aligned(Align align, double start, double room, double size) {
    switch (align) {
        case Align::Start: return start;
        case Align::Centre: return start + (room - size) / 2.0;
        case Align::End: return start + room - size;
    }
    return start;
}

// The font's size from the line's height (its ascent plus descent) or its em,
// narrowed where characters of the mean width, as many as the element holds, would
// not fit across; each line aligned across, all of them down, run after run.
void textBox(Graphics& g, const TextBoxOp& op) {
    const ::Rect& box = op.box;
    g.SetClip(rectF(box));
    if (op.background.alpha > 0) {
        g.TranslateTransform(-0.5f, -0.5f);  // as every fill (see rect())
        SolidBrush background(gdiplusColour(op.background.rgb, op.background.alpha));
        g.FillRectangle(&background, rectF(box));
        g.ResetTransform();
    }
    const GdiplusFont& f = gdiplusFont(op.font);
    const double linePerEm = (f.ascent + f.descent) / f.emHeight;
    double size = op.emSize > 0 ? op.emSize : op.lineHeight / linePerEm;
    if (op.fitChars > 0 && f.meanAdvance > 0) size = std::min(size, box.width / (op.fitChars * f.meanAdvance));
    if (size > 0) {
        const auto font = f.at(size);
        const double line = size * linePerEm;
        const double top = aligned(op.down, box.y, box.height, line * double(op.lines.size()));
        for (size_t l = 0; l < op.lines.size(); ++l) {
            std::vector<std::wstring> texts;
            std::vector<double> advances;
            double width = 0;
            for (const TextRun& run : op.lines[l]) {
                texts.push_back(wideText(run.text));
                advances.push_back(textAdvance(g, texts.back(), *font));
                width += advances.back();
            }
            double x = aligned(op.across, box.x, box.width, width);
            const double lineTop = top + line * double(l);
            const double baseline = lineTop + size * f.ascent / f.emHeight;
            for (size_t r = 0; r < op.lines[l].size(); ++r) {
                const TextRun& run = op.lines[l][r];
                showText(g, texts[r], *font, advances[r], x, lineTop, run.colour);
                if (run.underline) {
                    g.TranslateTransform(-0.5f, -0.5f);
                    SolidBrush ink(gdiplusColour(run.colour.rgb, run.colour.alpha));
                    g.FillRectangle(&ink, RectF(REAL(x), REAL(baseline + size / 10), REAL(advances[r]), REAL(size / 16)));
                    g.ResetTransform();
                }
                x += advances[r];
            }
        }
    }
    g.ResetClip();
}

}  // namespace

// A texture samples at a pixel's corner where Cairo samples at its centre, so the
// texture's map is moved by what the map makes of half a pixel, less half a pixel:
// the same for a plain move.
void drawThrough(Graphics& g, Gdiplus::Image* picture, const Affine& a, const ::Rect& part) {
    // Moved by whole pixels, a whole part is copied as it is, the quicker way.
    const auto whole = [](double v) { return v == std::floor(v) && std::abs(v) < 1e6; };
    if (a.xx == 1 && a.yx == 0 && a.xy == 0 && a.yy == 1 && whole(a.x0) && whole(a.y0) && whole(part.x) &&
        whole(part.y) && whole(part.width) && whole(part.height)) {
        const auto i = [](double v) { return static_cast<INT>(v); };
        g.DrawImage(picture, Gdiplus::Rect(i(a.x0 + part.x), i(a.y0 + part.y), i(part.width), i(part.height)),
                    i(part.x), i(part.y), i(part.width), i(part.height), UnitPixel);
        return;
    }
    TextureBrush texture(picture, WrapModeClamp);
    Affine sampled = a;
    sampled.x0 += (a.xx + a.xy - 1) / 2;
    sampled.y0 += (a.yx + a.yy - 1) / 2;
    const std::unique_ptr<Matrix> m(newMatrix(sampled));
    texture.SetTransform(m.get());
    // The outline half a pixel up and left, as every fill (see rect()).
    std::array<PointF, 4> corners = outline(a, part);
    for (PointF& p : corners) p = PointF(p.X - 0.5f, p.Y - 0.5f);
    g.FillPolygon(&texture, corners.data(), 4);
}

void drawQuartered(Graphics& g, Gdiplus::Bitmap* large, double x, double y) {
    const auto width = static_cast<int>(large->GetWidth()), height = static_cast<int>(large->GetHeight());
    Surface half = newPicture((width + 1) / 2, (height + 1) / 2);
    {
        Graphics into(half.get());
        into.SetInterpolationMode(InterpolationModeBilinear);
        drawThrough(into, large, {0.5, 0, 0, 0.5, 0, 0}, {0, 0, double(width), double(height)});
    }
    const InterpolationMode mode = g.GetInterpolationMode();
    g.SetInterpolationMode(InterpolationModeBilinear);
    drawThrough(g, half.get(), {0.5, 0, 0, 0.5, x, y}, {0, 0, double(half->GetWidth()), double(half->GetHeight())});
    g.SetInterpolationMode(mode);
}

void startGdiplus() {
    static const bool started = [] {
        GdiplusStartupInput input;
        ULONG_PTR token = 0;
        // Never shut down: pictures and fonts live until the process ends.
        checkStatus(GdiplusStartup(&token, &input, nullptr), "starting GDI+");
        return true;
    }();
    (void)started;
}

void checkStatus(Status status, const char* what) {
    if (status != Ok) {
        throw std::runtime_error(std::string(what) + ": GDI+ status " + std::to_string(int(status)));
    }
}

Surface newPicture(int width, int height) {
    startGdiplus();
    Surface picture = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
    if (picture->GetLastStatus() != Ok || int(picture->GetWidth()) != width) {
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " by " +
                                 std::to_string(height) + " pixels");
    }
    Graphics g(picture.get());
    g.Clear(Color(0, 0, 0, 0));
    return picture;
}

// Its colours multiplied by the light, by a colour matrix; pure black keyed out, and
// its alpha channel taken, where asked.
Surface DrawingExecutor::litPicture(const ::Bitmap& bitmap, bool transparentBlack, bool alpha, Light light) {
    ImageAttributes attributes;
    const ColorMap cutOut = {Color(0xFF, 0xFF, 0x00, 0xFF), Color(0xFF, 0xFE, 0x00, 0xFF)};
    attributes.SetRemapTable(1, &cutOut);
    if (light != Light{1, 1, 1}) {
        ColorMatrix m = {{{REAL(light.red), 0, 0, 0, 0},
                          {0, REAL(light.green), 0, 0, 0},
                          {0, 0, REAL(light.blue), 0, 0},
                          {0, 0, 0, 1, 0},
                          {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&m);
    }
    if (transparentBlack) attributes.SetColorKey(Color(0, 0, 0), Color(0, 0, 0));
    return through(bitmap, attributes, kBorder, alpha);
}

// The cut-out colour, opaque, where the mask is pure black, and nothing where it
// covers: alpha is 1 less 255 times the sum of the channels, which a colour matrix
// computes and clamps.
Surface DrawingExecutor::maskPicture(const ::Bitmap& mask) {
    ImageAttributes attributes;
    ColorMatrix m = {{{0, 0, 0, -255, 0},
                      {0, 0, 0, -255, 0},
                      {0, 0, 0, -255, 0},
                      {0, 0, 0, 0, 0},
                      {1, 0, 1, 1, 1}}};
    attributes.SetColorMatrix(&m);
    return through(mask, attributes, 0);
}

namespace {

// An image's prepared picture through its map, within its border: the part shown,
// or where the whole image shows, its fading edge too.
void drawPrepared(Graphics& g, Gdiplus::Bitmap* picture, const ImageOp& op) {
    const bool whole = op.part == ::Rect{0, 0, double(op.width), double(op.height)};
    const ::Rect shown = whole ? ::Rect{0, 0, op.width + 2.0 * kBorder, op.height + 2.0 * kBorder}
                               : ::Rect{op.part.x + kBorder, op.part.y + kBorder, op.part.width, op.part.height};
    drawThrough(g, picture, op.transform.translated(-kBorder, -kBorder), shown);
}

}  // namespace

Gdiplus::Bitmap* DrawingExecutor::layer(int width, int height) {
    if (!layer_ || int(layer_->GetWidth()) != width || int(layer_->GetHeight()) != height) {
        layer_ = newPicture(width, height);
    }
    return layer_.get();
}

namespace {

// The whole pixels both outlines reach into, within the picture; empty where they
// do not meet.
Gdiplus::Rect meeting(const std::array<PointF, 4>& a, const std::array<PointF, 4>& b, int width, int height) {
    auto bounds = [](const std::array<PointF, 4>& p) {
        double x0 = p[0].X, y0 = p[0].Y, x1 = x0, y1 = y0;
        for (const PointF& q : p) {
            x0 = std::min(x0, double(q.X)), y0 = std::min(y0, double(q.Y));
            x1 = std::max(x1, double(q.X)), y1 = std::max(y1, double(q.Y));
        }
        return std::array<double, 4>{x0, y0, x1, y1};
    };
    const auto p = bounds(a), q = bounds(b);
    const double x0 = std::max({p[0], q[0], 0.0}), y0 = std::max({p[1], q[1], 0.0});
    const double x1 = std::min({p[2], q[2], double(width)}), y1 = std::min({p[3], q[3], double(height)});
    if (!(x1 > x0 && y1 > y0)) return {};
    // A pixel more all round, for an image's fading edge.
    const INT left = std::max(0, static_cast<INT>(std::floor(x0)) - 1);
    const INT top = std::max(0, static_cast<INT>(std::floor(y0)) - 1);
    const INT right = std::min(width, static_cast<INT>(std::ceil(x1)) + 1);
    const INT bottom = std::min(height, static_cast<INT>(std::ceil(y1)) + 1);
    return {left, top, right - left, bottom - top};
}

}  // namespace

// The image set through its transform, only its part showing. With a mask, it is
// drawn into a layer of its own where it meets the mask, the mask's cut-out set over
// it through the mask's transform, and that much of the layer set in with the
// cut-out colour keyed out.
void DrawingExecutor::drawImage(Graphics& g, const ImageOp& op, Frame& frame) {
    if (op.transform.determinant() == 0) return;
    Gdiplus::Bitmap* picture = prepared(op, frame);
    g.SetInterpolationMode(interpolation(op.filter));
    if (!op.mask) {
        drawPrepared(g, picture, op);
        return;
    }
    if (op.mask->transform.determinant() == 0) return;
    Gdiplus::Bitmap* cutOut = preparedMask(op.mask->image, frame);
    const ::Rect maskRect{0, 0, double(cutOut->GetWidth()), double(cutOut->GetHeight())};
    const Gdiplus::Rect area =
        meeting(outline(op.transform, op.part), outline(op.mask->transform, maskRect), frame.width, frame.height);
    if (area.Width <= 0 || area.Height <= 0) return;
    // The layer covers the area alone: the maps move by its corner.
    const auto moved = [&](const Affine& a) { return Affine{a.xx, a.yx, a.xy, a.yy, a.x0 - area.X, a.y0 - area.Y}; };
    Gdiplus::Bitmap* work = layer(area.Width, area.Height);
    Graphics into(work);
    plainSettings(into);
    into.Clear(Color(0, 0, 0, 0));
    into.SetInterpolationMode(interpolation(op.filter));
    ImageOp inLayer = op;
    inLayer.transform = moved(op.transform);
    drawPrepared(into, picture, inLayer);
    // A mask's edges are cut sharp, even where it is turned: GDI+ keys a colour whole.
    into.SetInterpolationMode(InterpolationModeNearestNeighbor);
    drawThrough(into, cutOut, moved(op.mask->transform), maskRect);
    // Beyond the mask's bitmap nothing is covered either.
    std::array<PointF, 4> corners = outline(moved(op.mask->transform), maskRect);
    for (PointF& p : corners) p = PointF(p.X - 0.5f, p.Y - 0.5f);
    GraphicsPath maskOutline;
    maskOutline.AddPolygon(corners.data(), 4);
    const Region beyond(&maskOutline);
    into.SetClip(&beyond, CombineModeExclude);
    SolidBrush cut(gdiplusColour(kCutOut));
    into.FillRectangle(&cut, 0, 0, area.Width, area.Height);
    into.Flush(FlushIntentionSync);
    ImageAttributes key;
    const Color c = gdiplusColour(kCutOut);
    key.SetColorKey(c, c);
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    g.DrawImage(work, area, 0, 0, area.Width, area.Height, UnitPixel, &key);
}

// A gauge's own picture, drawn from its operations, set into the panel.
void DrawingExecutor::placeGauge(Graphics& g, const PlaceGaugeOp& op, Frame& frame) {
    if (frame.gaugeDrawings == nullptr || op.gauge >= frame.gaugeDrawings->size()) {
        throw std::runtime_error("a gauge placed that the drawing does not hold");
    }
    if (op.transform.determinant() == 0) return;
    const Surface gauge = draw((*frame.gaugeDrawings)[op.gauge]);
    g.SetInterpolationMode(interpolation(op.filter));
    drawThrough(g, gauge.get(), op.transform, {0, 0, double(gauge->GetWidth()), double(gauge->GetHeight())});
}

void DrawingExecutor::run(Graphics& g, const std::vector<DrawOp>& ops, Frame& frame) {
    for (const DrawOp& op : ops) {
        std::visit(Overloaded{[&](const FillOp& o) { fill(g, o, frame.width, frame.height); },
                              [&](const ImageOp& o) { drawImage(g, o, frame); },
                              [&](const TextBoxOp& o) { textBox(g, o); },
                              [&](const LabelOp& o) { drawLabel(g, o); },
                              [&](const RectOp& o) { rect(g, o); },
                              [&](const PlaceGaugeOp& o) { placeGauge(g, o, frame); }},
                   op);
    }
}

Surface DrawingExecutor::draw(const GaugeDrawing& drawing) {
    Surface picture = newPicture(drawing.width, drawing.height);
    Graphics g(picture.get());
    plainSettings(g);
    Frame frame{drawing.width, drawing.height};
    run(g, drawing.ops, frame);
    g.Flush(FlushIntentionSync);
    if (g.GetLastStatus() != Ok) {
        throw ModuleError("gauge " + drawing.gauge + ": drawing failed: GDI+ status " +
                          std::to_string(int(g.GetLastStatus())));
    }
    return picture;
}

Surface DrawingExecutor::draw(const PanelDrawing& drawing, const std::shared_ptr<const ::Bitmap>& background) {
    keepBackground(background);
    Surface picture = newPicture(drawing.width, drawing.height);
    Graphics g(picture.get());
    plainSettings(g);
    Frame frame{drawing.width, drawing.height, background.get(), &drawing.gauges};
    run(g, drawing.ops, frame);
    g.Flush(FlushIntentionSync);
    checkStatus(g.GetLastStatus(), "drawing the panel");
    return picture;
}
