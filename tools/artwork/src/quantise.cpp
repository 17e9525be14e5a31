// Median-cut colour reduction followed by a few k-means passes. Everything is
// integer arithmetic over a sorted histogram, so the result depends only on
// the input pixels.
#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <unordered_map>

#include "image.h"

namespace artwork {
namespace {

// Red goes in the high byte, so {1, 2, 3} becomes 0x010203. Sorting packed values therefore orders
// by red, then green, then blue.
uint32_t pack(Rgb c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// ch is 0 for red, 1 for green and 2 for blue: channel(0x010203, 1) shifts by 8 and gives 2.
int channel(uint32_t packed, int ch) { return static_cast<int>((packed >> (16 - 8 * ch)) & 0xFF); }

struct Entry {
    uint32_t colour;
    uint64_t count;
};

// A half-open range [begin, end) of the entries vector. The boxes split that vector between them
// without gaps or overlap, and none is empty.
struct Box {
    size_t begin;
    size_t end;
    uint64_t error;  // weighted squared distance to the box mean, times the weight
};

// Pixel-weighted totals from which both the mean and the spread of a range follow without a second
// walk over it.
struct Sums {
    uint64_t count = 0;
    std::array<uint64_t, 3> sum{};
    std::array<uint64_t, 3> sumSq{};
};

Sums sums(const std::vector<Entry>& e, size_t begin, size_t end) {
    Sums s;
    for (size_t i = begin; i < end; ++i) {
        s.count += e[i].count;
        for (int ch = 0; ch < 3; ++ch) {
            const uint64_t v = static_cast<uint64_t>(channel(e[i].colour, ch));
            s.sum[ch] += v * e[i].count;
            s.sumSq[ch] += v * v * e[i].count;
        }
    }
    return s;
}

// count * variance of one channel, exact in integers.
uint64_t spread(const Sums& s, int ch) { return s.sumSq[ch] * s.count - s.sum[ch] * s.sum[ch]; }

Box makeBox(const std::vector<Entry>& e, size_t begin, size_t end) {
    const Sums s = sums(e, begin, end);
    uint64_t err = 0;
    // Dividing the spread by the weight leaves the summed squared distance to the mean. Values 0
    // and 10, one pixel each, give a spread of 100 * 2 - 10 * 10 = 100 and an error of 50, which
    // is 25 + 25. The range must not be empty, or this divides by zero.
    for (int ch = 0; ch < 3; ++ch) err += spread(s, ch) / s.count;
    return {begin, end, err};
}

Rgb mean(const Sums& s) {
    // Adding half the count rounds to nearest: a sum of 7 over 2 pixels gives (7 + 1) / 2 = 4.
    auto avg = [&](int ch) { return static_cast<uint8_t>((s.sum[ch] + s.count / 2) / s.count); };
    return {avg(0), avg(1), avg(2)};
}

uint32_t distance(uint32_t a, Rgb b) {
    const int dr = channel(a, 0) - b.r, dg = channel(a, 1) - b.g, db = channel(a, 2) - b.b;
    return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// The strict comparison gives ties to the lowest index, which keeps the result repeatable. Callers
// pass 1 as first to keep paint off entry 0, the transparent colour.
size_t nearest(uint32_t colour, const std::vector<Rgb>& palette, size_t first) {
    size_t best = first;
    uint32_t bestD = UINT32_MAX;
    for (size_t i = first; i < palette.size(); ++i) {
        const uint32_t d = distance(colour, palette[i]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

IndexedImage quantise(const FlatImage& image, int bits) {
    if (bits != 4 && bits != 8) throw std::invalid_argument("bits must be 4 or 8");
    // Index 0 is reserved for transparency, leaving 15 colours at 4 bits and 255 at 8.
    const size_t maxOpaque = (size_t{1} << bits) - 1;

    std::unordered_map<uint32_t, uint64_t> histogram;
    for (size_t i = 0; i < image.rgb.size(); ++i)
        if (image.inside[i]) ++histogram[pack(image.rgb[i])];
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (const auto& [colour, count] : histogram) entries.push_back({colour, count});
    // The hash map's iteration order is unspecified, so sorting is what makes the later steps
    // repeatable.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.colour < b.colour; });

    std::vector<Rgb> palette{Rgb{0, 0, 0}};
    // When the colours fit, each gets its own entry and no averaging takes place.
    if (entries.size() <= maxOpaque) {
        for (const Entry& e : entries)
            palette.push_back({static_cast<uint8_t>(channel(e.colour, 0)), static_cast<uint8_t>(channel(e.colour, 1)),
                               static_cast<uint8_t>(channel(e.colour, 2))});
    } else {
        std::vector<Box> boxes{makeBox(entries, 0, entries.size())};
        while (boxes.size() < maxOpaque) {
            // boxes.size() stands for "none picked yet". The pick is the box with the largest
            // error among those that still hold at least two colours.
            size_t pick = boxes.size();
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].end - boxes[i].begin > 1 && (pick == boxes.size() || boxes[i].error > boxes[pick].error))
                    pick = i;
            if (pick == boxes.size()) break;
            const Box box = boxes[pick];
            const Sums s = sums(entries, box.begin, box.end);
            int axis = 0;
            for (int ch = 1; ch < 3; ++ch)
                if (spread(s, ch) > spread(s, axis)) axis = ch;
            // Only this box's slice is reordered, so the ranges of the other boxes stay valid.
            // Comparing the whole colour on a tie gives one definite order, since the entries are
            // distinct.
            std::sort(entries.begin() + static_cast<std::ptrdiff_t>(box.begin),
                      entries.begin() + static_cast<std::ptrdiff_t>(box.end), [axis](const Entry& a, const Entry& b) {
                          const int va = channel(a.colour, axis), vb = channel(b.colour, axis);
                          return va != vb ? va < vb : a.colour < b.colour;
                      });
            uint64_t running = 0;
            size_t cut = box.begin + 1;
            // Cut at the weighted median. Counts 5, 1, 1, 1 cut after the first entry, as 2 * 5 >=
            // 8. Stopping one short of the end leaves the right part at least one entry, even for
            // counts 1, 1, 1, 5.
            for (size_t i = box.begin; i + 1 < box.end; ++i) {
                running += entries[i].count;
                cut = i + 1;
                if (2 * running >= s.count) break;
            }
            boxes[pick] = makeBox(entries, box.begin, cut);
            boxes.push_back(makeBox(entries, cut, box.end));
        }
        for (const Box& box : boxes) palette.push_back(mean(sums(entries, box.begin, box.end)));

        // Lloyd refinement over the histogram.
        for (int pass = 0; pass < 6; ++pass) {
            // Slot 0 stays empty because nearest starts at 1. An entry that attracts no colour
            // keeps its previous value, which avoids a division by zero in mean.
            std::vector<Sums> acc(palette.size());
            for (const Entry& e : entries) {
                Sums& a = acc[nearest(e.colour, palette, 1)];
                a.count += e.count;
                for (int ch = 0; ch < 3; ++ch) a.sum[ch] += static_cast<uint64_t>(channel(e.colour, ch)) * e.count;
            }
            for (size_t i = 1; i < palette.size(); ++i)
                if (acc[i].count) palette[i] = mean(acc[i]);
        }
    }
    // Dark paint must never coincide with the transparent colour.
    for (size_t i = 1; i < palette.size(); ++i)
        if (palette[i] == Rgb{0, 0, 0}) palette[i] = Rgb{1, 1, 1};

    // Built after the black adjustment, so that each colour is matched against the final palette.
    std::unordered_map<uint32_t, uint8_t> lookup;
    for (const Entry& e : entries) lookup[e.colour] = static_cast<uint8_t>(nearest(e.colour, palette, 1));

    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.bits = bits;
    out.palette = palette;
    // Pixels outside the shape keep the fill value 0, the transparent index.
    out.pixels.resize(image.rgb.size(), 0);
    for (size_t i = 0; i < image.rgb.size(); ++i)
        if (image.inside[i]) out.pixels[i] = lookup.at(pack(image.rgb[i]));
    return out;
}

}  // namespace artwork
