/*
 * Turns a family and weight into a cairo face by asking fontconfig for its best match. A Font is
 * first settled to one family name, which is then looked up with the weight like a plain name.
 * Both steps keep their results in static maps, so the fontconfig searches run once per family and
 * once per family and weight.
 */
#include "fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, PatternFree>;

FcPatternPtr match(const std::string& family, int weight) {
    FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before FcFontMatch, which expects a pattern with the
    // configuration's rules and the defaults filled in.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr matched(FcFontMatch(nullptr, pattern.get(), &result));
    if (!matched) throw std::runtime_error("no font at all matches \"" + family + "\"");
    return matched;
}

// The first value only, copied because the string belongs to the pattern; empty where the pattern
// lacks it.
std::string text(const FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch) return "";
    return reinterpret_cast<const char*>(value);
}

// Whether the machine has the family under that name, not a stand-in for it.
bool hasFamily(const std::string& family) {
    FcPatternPtr matched = match(family, 400);
    FcChar8* value = nullptr;
    // A font can carry several family names, so each is compared, ignoring case.
    for (int i = 0; FcPatternGetString(matched.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
    }
    return false;
}

}  // namespace

cairo_font_face_t* fontFace(const Font& font) {
    static std::map<std::string, std::string> chosen;  // each family's, found once
    auto found = chosen.find(font.family);
    if (found == chosen.end()) {
        std::string family = font.family;
        if (!hasFamily(family)) {
            auto first = [](const std::vector<std::string>& families) -> const std::string* {
                for (const std::string& f : families) {
                    if (hasFamily(f)) return &f;
                }
                return nullptr;
            };
            // A twin is taken silently; only the fallback branch reports.
            if (const std::string* twin = first(font.twins)) {
                family = *twin;
            } else {
                const std::string* fallback = first(font.fallback);
                // With no fallback present the wanted name stays, and fontconfig's closest match
                // is drawn.
                if (fallback != nullptr) family = *fallback;
                std::cerr << "font \"" << font.family << "\" is not on this machine: drawn in "
                          << matchedFont(family, font.weight) << "\n";
            }
        }
        // Keyed by the wanted family without its weight, so 400 and 700 share one choice and one
        // message.
        found = chosen.emplace(font.family, family).first;
    }
    return fontFace(found->second, font.weight);
}

cairo_font_face_t* fontFace(const std::string& family, int weight) {
    static std::map<std::pair<std::string, int>, cairo_font_face_t*> faces;
    // A reference into the map: a new key starts null and is filled in place. If match throws, it
    // stays null and the next call tries again.
    cairo_font_face_t*& face = faces[{family, weight}];
    if (face == nullptr) {
        const FcPatternPtr matched = match(family, weight);
        face = cairo_ft_font_face_create_for_pattern(matched.get());
    }
    return face;
}

std::string matchedFont(const std::string& family, int weight) {
    const FcPatternPtr matched = match(family, weight);
    return text(matched.get(), FC_FAMILY) + " " + text(matched.get(), FC_STYLE);
}

void setPlainFontOptions(cairo_t* cr) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    // Cairo copied the options into the context, so these can go.
    cairo_font_options_destroy(options);
}
