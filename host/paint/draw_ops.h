// A picture as a list of draw operations: what the painter decided from the element
// trees, the values and the lighting, for an executor to carry out on its own
// surface (Cairo here, a 2D canvas elsewhere). Plain values only: images are named,
// not held, and nothing points into the panel, so a list can be written out and
// read elsewhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lighting.h"

// A 2D affine map, in the order and meaning of a 2D canvas's setTransform(a, b, c,
// d, e, f) and of Cairo's matrix: x' = xx·x + xy·y + x0, y' = yx·x + yy·y + y0.
struct Affine {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    // Each composes the new step first, then the map as it was: translated(…)
    // moves the points before they are mapped, as Cairo's matrix_translate does.
    Affine translated(double x, double y) const;
    Affine scaled(double x, double y) const;
    Affine rotated(double radians) const;  // clockwise on a picture, y running down
    double determinant() const { return xx * yy - yx * xy; }
    bool operator==(const Affine&) const = default;
};

// A colour 0xRRGGBB and its opacity, 0 to 1.
struct Colour {
    uint32_t rgb = 0;
    double alpha = 1;
    bool operator==(const Colour&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// An image the executor resolves to its pixels: a bitmap of one of the panel's
// gauge modules by its resource id, or the panel's background bitmap.
enum class ImageSource : uint8_t { ModuleBitmap, PanelBackground };
struct ImageRef {
    ImageSource source = ImageSource::ModuleBitmap;
    uint32_t module = 0;  // its place among the panel's modules (servedModules)
    uint32_t id = 0;      // the resource id; 0 for the background
    bool operator==(const ImageRef&) const = default;
};

// How a mapped image is sampled: the nearest pixel, bilinearly, or filtered for
// scaling (averaged where it shrinks).
enum class Filter : uint8_t { Nearest, Bilinear, Scaling };

// An image set through its transform. Only `part` of it shows (an icon's frame of
// its strip); with a mask, only where the mask's bitmap, set through its own
// transform, is not pure black. The image's colours are multiplied by `light`
// before it is drawn, pure black left out where `transparentBlack`, and where
// `alpha`, each pixel shows as much as the bitmap's alpha channel says (a bitmap
// without one shows whole).
struct ImageOp {
    ImageRef image;
    int width = 0;  // the bitmap's size in pixels
    int height = 0;
    Rect part;       // in the bitmap's pixels
    Affine transform;  // the bitmap's pixels to the picture's
    struct Mask {
        ImageRef image;
        Affine transform;
        bool operator==(const Mask&) const = default;
    };
    std::optional<Mask> mask;
    Filter filter = Filter::Nearest;
    bool transparentBlack = false;
    bool alpha = false;
    // The element's lighting flags, and the light they give it in this frame.
    bool bright = false;
    bool nightLit = false;
    Light light{1, 1, 1};
};

enum class Align : uint8_t { Start, Centre, End };

// A font by family; where the machine lacks the family, the first of `twins` it has
// (fonts of the same metrics, drawn in without a word), else the first of
// `fallback` (said once in the run).
struct Font {
    std::string family;
    int weight = 400;  // 1 to 1000: 400 normal, 700 bold
    std::vector<std::string> twins;
    std::vector<std::string> fallback;
    bool operator==(const Font&) const = default;
};

// Text in one colour, underlined or not.
struct TextRun {
    std::string text;  // UTF-8
    Colour colour;
    bool underline = false;
    bool operator==(const TextRun&) const = default;
};

// A string element: its box painted in `background`, then its lines of text, one
// under the other, each as tall as the font's ascent plus descent. The font's size
// is that height, `lineHeight`, or else its em, `emSize`; narrowed where
// `fitChars` characters of its mean width (of the printable ASCII ones) would not
// fit across. The
// lines are placed in the box by the alignments (each line across, all of them
// down) and clipped to it. An underline lies size / 10 below the baseline, size /
// 16 thick, across its run.
struct TextBoxOp {
    Rect box;
    Colour background;  // opacity 0: not painted
    Font font;
    double lineHeight = 0;
    double emSize = 0;
    int fitChars = 0;
    Align across = Align::Start;
    Align down = Align::Start;
    std::vector<std::vector<TextRun>> lines;
};

// A line of text in a font of that size, starting at a point of its baseline,
// clipped to a box.
struct LabelOp {
    std::string text;  // UTF-8
    Font font;
    double size = 0;
    double x = 0;
    double y = 0;
    Colour colour;
    Rect clip;
};

// A rectangle filled, then its edge stroked (dashes and gaps alternating, from the
// top left corner), either one optional.
struct RectOp {
    Rect rect;
    std::optional<Colour> fill;
    struct Stroke {
        Colour colour;
        double width = 1;
        std::vector<double> dashes;
        bool operator==(const Stroke&) const = default;
    };
    std::optional<Stroke> stroke;
};

// The whole picture painted in one colour.
struct FillOp {
    Colour colour;
};

// A gauge's own picture (the panel drawing's gauges[gauge]) set into the panel
// through the transform.
struct PlaceGaugeOp {
    uint32_t gauge = 0;
    Affine transform;
    Filter filter = Filter::Scaling;
};

using DrawOp = std::variant<FillOp, ImageOp, TextBoxOp, LabelOp, RectOp, PlaceGaugeOp>;

// The light a frame is drawn under: the time of day and the channel factors the
// night gives every image (ambient) and adds to the night-lit ones (lamps).
struct FrameLighting {
    Lighting lighting = Lighting::Day;
    Light ambient{1, 1, 1};
    Light lamps{0, 0, 0};
};

// One gauge, drawn into a transparent picture of its root bitmap's size.
struct GaugeDrawing {
    std::string gauge;  // its name
    uint32_t module = 0;  // its module's place among the panel's
    int width = 0;
    int height = 0;
    FrameLighting lighting;
    std::vector<DrawOp> ops;  // in drawing order
};

// A panel window: its background, its gauges (each drawn into a picture of its own,
// then placed), and other makers' gauges as labelled outlines.
struct PanelDrawing {
    int width = 0;
    int height = 0;
    FrameLighting lighting;
    std::vector<DrawOp> ops;
    std::vector<GaugeDrawing> gauges;  // placed by PlaceGaugeOp
    std::vector<std::string> modules;  // the file names of the modules images name
};

// One callable of several, for std::visit over a DrawOp: each executor's steps.
template <typename... Step>
struct Overloaded : Step... {
    using Step::operator()...;
};
template <typename... Step>
Overloaded(Step...) -> Overloaded<Step...>;
