/*
 * Writes a panel's or a gauge's drawing as JSON, and the panel's bitmaps as a second JSON text
 * with their pixels in base64 BMP data URLs. The write overloads nest as the types do: a panel
 * holds its own operations and then its gauges, a gauge its operations, an operation its images,
 * colours and transforms. They append to one JsonWriter, which each public function creates and
 * whose text it hands back at the end. The two texts meet in the module number and resource id, by
 * which an image operation finds its pixels.
 */
#include "draw_ops_json.h"

#include <algorithm>
#include <cstdio>

#include "gauge_painting.h"
#include "host/json_writer.h"

namespace {

// Six numbers in the argument order of a canvas's setTransform, so a reader can pass them straight
// on: a translation by 5, 7 comes out as 1, 0, 0, 1, 5, 7.
void write(JsonWriter& j, const Affine& a) {
    j.raw("[").number(a.xx).raw(",").number(a.yx).raw(",").number(a.xy).raw(",").number(a.yy);
    j.raw(",").number(a.x0).raw(",").number(a.y0).raw("]");
}

void write(JsonWriter& j, const Rect& r) {
    j.raw("[").number(r.x).raw(",").number(r.y).raw(",").number(r.width).raw(",");
    j.number(r.height).raw("]");
}

void write(JsonWriter& j, const Light& l) {
    j.raw("[").number(l.red).raw(",").number(l.green).raw(",").number(l.blue).raw("]");
}

void write(JsonWriter& j, const Colour& c) {
    // Room for the hash sign, six digits and the closing null. The mask below keeps the number to
    // six digits; bits above the 24 of the colour would lengthen it and snprintf would cut off its
    // last digits.
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "#%06x", c.rgb & 0xFFFFFFu);
    j.raw("{").key("rgb").quoted(rgb).key("alpha").number(c.alpha).raw("}");
}

void write(JsonWriter& j, const std::vector<std::string>& names) {
    j.raw("[");
    for (size_t i = 0; i < names.size(); ++i) j.raw(i == 0 ? "" : ",").quoted(names[i]);
    j.raw("]");
}

void write(JsonWriter& j, const Font& f) {
    // Whole numbers are widened to int64_t, which holds the range of both int and uint32_t; the
    // braces refuse a type that would not fit.
    j.raw("{").key("family").quoted(f.family).key("weight").number(int64_t{f.weight});
    j.key("twins");
    write(j, f.twins);
    j.key("fallback");
    write(j, f.fallback);
    j.raw("}");
}

void write(JsonWriter& j, const ImageRef& image) {
    j.raw("{");
    // The background is one image for the panel, so it goes out without module and id, which only
    // a module's bitmap needs.
    if (image.source == ImageSource::PanelBackground) {
        j.key("source").quoted("background");
    } else {
        j.key("source").quoted("module").key("module").number(int64_t{image.module});
        j.key("id").number(int64_t{image.id});
    }
    j.raw("}");
}

const char* name(Filter filter) {
    // Without a default case a compiler can warn when an enumerator has no name here; the return
    // after the switch serves only a value outside the enumeration.
    switch (filter) {
        case Filter::Nearest: return "nearest";
        case Filter::Bilinear: return "bilinear";
        case Filter::Scaling: return "scaling";
    }
    return "scaling";
}

const char* name(Align align) {
    switch (align) {
        case Align::Start: return "start";
        case Align::Centre: return "centre";
        case Align::End: return "end";
    }
    return "start";
}

void write(JsonWriter& j, const FrameLighting& l) {
    j.raw("{").key("lighting").quoted(l.lighting == Lighting::Day ? "day" : "night");
    j.key("ambient");
    write(j, l.ambient);
    j.key("lamps");
    write(j, l.lamps);
    j.raw("}");
}

void write(JsonWriter& j, const DrawOp& op) {
    j.raw("{");
    // The visitor needs a lambda for each alternative of DrawOp, so a new operation does not
    // compile until it is written here. Each lambda puts "op" first, and its value tells a reader
    // which keys to expect.
    std::visit(
        Overloaded{
            [&](const FillOp& o) {
                j.key("op").quoted("fill").key("colour");
                write(j, o.colour);
            },
            [&](const ImageOp& o) {
                j.key("op").quoted("image").key("image");
                write(j, o.image);
                j.key("width").number(int64_t{o.width}).key("height").number(int64_t{o.height});
                j.key("part");
                write(j, o.part);
                j.key("transform");
                write(j, o.transform);
                // The key is left out when there is no mask, so a reader tests for its presence.
                if (o.mask) {
                    j.key("mask").raw("{").key("image");
                    write(j, o.mask->image);
                    j.key("transform");
                    write(j, o.mask->transform);
                    j.raw("}");
                }
                j.key("filter").quoted(name(o.filter));
                j.key("transparentBlack").boolean(o.transparentBlack).key("alpha").boolean(o.alpha);
                j.key("bright").boolean(o.bright).key("nightLit").boolean(o.nightLit);
                j.key("light");
                write(j, o.light);
            },
            [&](const TextBoxOp& o) {
                j.key("op").quoted("textBox").key("box");
                write(j, o.box);
                j.key("background");
                write(j, o.background);
                j.key("font");
                write(j, o.font);
                j.key("lineHeight").number(o.lineHeight).key("emSize").number(o.emSize);
                j.key("fitChars").number(int64_t{o.fitChars});
                j.key("across").quoted(name(o.across)).key("down").quoted(name(o.down));
                j.key("lines").raw("[");
                // An array of lines, each an array of runs. A line without runs still goes out as
                // an empty array, which keeps the lines below it in their places.
                for (size_t l = 0; l < o.lines.size(); ++l) {
                    j.raw(l == 0 ? "[" : ",[");
                    for (size_t r = 0; r < o.lines[l].size(); ++r) {
                        const TextRun& run = o.lines[l][r];
                        j.raw(r == 0 ? "{" : ",{").key("text").quoted(run.text).key("colour");
                        write(j, run.colour);
                        j.key("underline").boolean(run.underline).raw("}");
                    }
                    j.raw("]");
                }
                j.raw("]");
            },
            [&](const LabelOp& o) {
                j.key("op").quoted("label").key("text").quoted(o.text).key("font");
                write(j, o.font);
                j.key("size").number(o.size).key("x").number(o.x).key("y").number(o.y);
                j.key("colour");
                write(j, o.colour);
                j.key("clip");
                write(j, o.clip);
            },
            [&](const RectOp& o) {
                j.key("op").quoted("rect").key("rect");
                write(j, o.rect);
                // Fill and stroke are each left out when unset; a reader must not take a missing
                // one for black.
                if (o.fill) {
                    j.key("fill");
                    write(j, *o.fill);
                }
                if (o.stroke) {
                    j.key("stroke").raw("{").key("colour");
                    write(j, o.stroke->colour);
                    j.key("width").number(o.stroke->width).key("dashes").raw("[");
                    for (size_t i = 0; i < o.stroke->dashes.size(); ++i) {
                        if (i > 0) j.raw(",");
                        j.number(o.stroke->dashes[i]);
                    }
                    // Closes the dashes and the stroke object together.
                    j.raw("]}");
                }
            },
            [&](const PlaceGaugeOp& o) {
                j.key("op").quoted("placeGauge").key("gauge").number(int64_t{o.gauge});
                j.key("transform");
                write(j, o.transform);
                j.key("filter").quoted(name(o.filter));
            }},
        op);
    j.raw("}");
}

// Adds the "ops" member to an object the caller has already opened and will close. The array keeps
// the drawing order, on which what covers what depends.
void writeOps(JsonWriter& j, const std::vector<DrawOp>& ops) {
    j.key("ops").raw("[");
    for (size_t i = 0; i < ops.size(); ++i) {
        if (i > 0) j.raw(",\n");
        write(j, ops[i]);
    }
    j.raw("]");
}

void write(JsonWriter& j, const GaugeDrawing& d) {
    j.raw("{").key("kind").quoted("gauge").key("gauge").quoted(d.gauge);
    j.key("module").number(int64_t{d.module});
    j.key("width").number(int64_t{d.width}).key("height").number(int64_t{d.height});
    j.key("lighting");
    write(j, d.lighting);
    writeOps(j, d.ops);
    j.raw("}");
}

}  // namespace

namespace {
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Each three bytes make 24 bits, read off as four characters of six bits. A last group of n bytes
// fills n + 1 characters and the rest are equals signs: the single byte "M" (0x4D) gives v =
// 0x4D0000, indices 19 and 16, hence "TQ==".
std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k) {
            // Through unsigned char, as a plain char may be signed and a byte from 0x80 up would
            // then set all the higher bits of v.
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (size_t k = 0; k < 4; ++k) {
            out += k <= n ? kBase64[(v >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return out;
}

namespace {

// Adds its members to an object the caller has opened.
void writeBitmap(JsonWriter& j, const Bitmap& b) {
    j.key("width").number(int64_t{b.width}).key("height").number(int64_t{b.height});
    j.key("url").quoted("data:image/bmp;base64," + base64(bitmapFile(b)));
    if (b.alpha.empty()) return;
    // The BMP written here has 24 bits a pixel and no room for opacity, so the alpha channel goes
    // out as a second, grey picture of the same size. It needs one alpha value for each pixel.
    Bitmap grey{b.width, b.height, std::vector<uint32_t>(b.alpha.size()), {}};
    // The factor copies the value into all three channels: 0x80 becomes 0x808080.
    for (size_t i = 0; i < b.alpha.size(); ++i) grey.pixels[i] = uint32_t{b.alpha[i]} * 0x010101u;
    j.key("alpha").quoted("data:image/bmp;base64," + base64(bitmapFile(grey)));
}

}  // namespace

std::string drawingJson(const PanelDrawing& drawing) {
    JsonWriter j;
    j.raw("{").key("kind").quoted("panel");
    j.key("width").number(int64_t{drawing.width}).key("height").number(int64_t{drawing.height});
    j.key("lighting");
    write(j, drawing.lighting);
    j.key("modules").raw("[");
    for (size_t i = 0; i < drawing.modules.size(); ++i) {
        if (i > 0) j.raw(",");
        j.quoted(drawing.modules[i]);
    }
    j.raw("]");
    writeOps(j, drawing.ops);
    // The order must stay that of drawing.gauges, since a placeGauge operation names its gauge by
    // its index here.
    j.key("gauges").raw("[");
    for (size_t i = 0; i < drawing.gauges.size(); ++i) {
        if (i > 0) j.raw(",\n");
        write(j, drawing.gauges[i]);
    }
    j.raw("]}\n");
    // The text is a member of j, not a local variable of its own, so without the move it would be
    // copied.
    return std::move(j.text);
}

std::string drawingJson(const GaugeDrawing& drawing) {
    JsonWriter j;
    write(j, drawing);
    j.raw("\n");
    return std::move(j.text);
}

std::string bitmapsJson(const Panel& panel, const Bitmap* background) {
    JsonWriter j;
    j.raw("{").key("bitmaps").raw("[");
    bool first = true;
    for (const NamedBitmap& named : namedBitmaps(panel)) {
        if (!first) j.raw(",\n");
        first = false;
        j.raw("{").key("module").number(int64_t{named.image.module});
        j.key("id").number(int64_t{named.image.id});
        writeBitmap(j, *named.bitmap);
        j.raw("}");
    }
    j.raw("]").key("background");
    // The key is written either way, with null when the panel has no background.
    if (background != nullptr) {
        j.raw("{");
        writeBitmap(j, *background);
        j.raw("}");
    } else {
        j.raw("null");
    }
    j.raw("}\n");
    return std::move(j.text);
}

std::string bitmapFile(const Bitmap& bitmap) {
    const auto width = static_cast<uint32_t>(bitmap.width);
    const auto height = static_cast<uint32_t>(bitmap.height);
    // BMP rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes of colour and
    // so 16 in the file.
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t dataOffset = 14 + 40;
    const uint32_t fileSize = dataOffset + rowBytes * height;
    std::string file;
    file.reserve(fileSize);
    // Shifts put the low byte first, as BMP wants, whatever the byte order of the machine.
    auto u16 = [&file](uint32_t v) {
        file += static_cast<char>(v & 0xFF);
        file += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    file += "BM";
    u32(fileSize);
    u32(0);
    u32(dataOffset);
    u32(40);  // BITMAPINFOHEADER
    u32(width);
    u32(height);  // positive: rows bottom up
    u16(1);
    u16(24);
    u32(0);  // uncompressed
    u32(rowBytes * height);
    u32(2835);  // 72 dots per inch
    u32(2835);
    u32(0);
    u32(0);
    // The last row goes first, to match the positive height in the header. The counter is signed
    // so that it can pass below 0 and end the loop.
    for (int32_t y = bitmap.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const uint32_t rgb = bitmap.at(x, y);
            // BMP stores blue, green, red, so the low byte of 0xRRGGBB leads.
            file += static_cast<char>(rgb & 0xFF);
            file += static_cast<char>((rgb >> 8) & 0xFF);
            file += static_cast<char>((rgb >> 16) & 0xFF);
        }
        file.append(rowBytes - width * 3, '\0');
    }
    return file;
}
