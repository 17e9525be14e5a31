// Drawings and the bitmaps they name written as JSON, for an executor outside this
// program (host/web/draw_ops_canvas.mjs on a browser's 2D canvas). The JSON is the
// whole contract between the painter and such an executor; it is written with the
// host's own writer (host/json_writer.h), so that the painter stays free of any library.
//
// A drawing:
//   {"kind": "panel", "width": W, "height": H, "lighting": LIGHTING, "modules": ["remote_compass.so"],
//    "ops": [OP...], "gauges": [GAUGE...]}
//   GAUGE    = {"kind": "gauge", "gauge": "DMK", "module": 0, "width": W, "height": H,
//               "lighting": LIGHTING, "ops": [OP...]}
//   LIGHTING = {"lighting": "day"|"night", "ambient": [r, g, b], "lamps": [r, g, b]}  (factors 0 to 1)
//   OP is one of, by "op":
//     "fill":       {"colour": COLOUR}
//     "image":      {"image": IMAGE, "width", "height", "part": [x, y, w, h], "transform": AFFINE,
//                    "mask": {"image": IMAGE, "transform": AFFINE} (only with a mask),
//                    "filter": "nearest"|"bilinear"|"scaling", "transparentBlack", "alpha", "bright",
//                    "nightLit", "light": [r, g, b]}
//     "textBox":    {"box": RECT, "background": COLOUR, "font": FONT, "lineHeight", "emSize",
//                    "fitChars", "across": "start"|"centre"|"end", "down": ...,
//                    "lines": [[{"text", "colour": COLOUR, "underline": true|false}...]...]}
//     "label":      {"text", "font": FONT, "size", "x", "y", "colour": COLOUR, "clip": RECT}
//     "rect":       {"rect": RECT, "fill": COLOUR (optional),
//                    "stroke": {"colour": COLOUR, "width", "dashes": [...]} (optional)}
//     "placeGauge": {"gauge": index into "gauges", "transform": AFFINE, "filter": ...}
//   IMAGE  = {"source": "module", "module": M, "id": ID} or {"source": "background"}
//   AFFINE = [xx, yx, xy, yy, x0, y0] as a canvas's setTransform(a, b, c, d, e, f) takes them
//   RECT   = [x, y, width, height];  COLOUR = {"rgb": "#rrggbb", "alpha": A};
//   FONT   = {"family": "Courier New", "weight": 700, "twins": ["Liberation Mono"],
//             "fallback": ["Arial", "Liberation Sans"]}
// A number that is not finite (a map no picture can have) is written null.
//
// The bitmaps:
//   {"bitmaps": [{"module": M, "id": ID, "width": W, "height": H, "url": "data:image/bmp;base64,…",
//                 "alpha": "data:image/bmp;base64,…" (only for a bitmap with an alpha channel)}],
//    "background": {"width": W, "height": H, "url": …} or null}
// each a 24-bit bitmap file of its pixels as the module or the panel file gave them,
// unlit and with black left black: the executor lights them and makes black
// transparent as each operation asks; its alpha, where it has one, another of the
// same size, each pixel grey at its alpha.
#pragma once

#include <string>
#include <string_view>

#include "draw_ops.h"
#include "host/panel/panel.h"

std::string drawingJson(const PanelDrawing& drawing);
std::string drawingJson(const GaugeDrawing& drawing);

// Every bitmap the panel's drawings can name: each served module's element bitmaps
// and masks, by module and id, and the panel's background when there is one.
std::string bitmapsJson(const Panel& panel, const Bitmap* background);

// The bytes in base64, as a data URL carries them.
std::string base64(std::string_view bytes);

// A 24-bit bottom-up Windows bitmap file of the pixels.
std::string bitmapFile(const Bitmap& bitmap);
