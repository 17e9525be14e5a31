/*
 * Asks fontconfig for the closest installed font and hands it to cairo. fontFace keeps the faces
 * it makes in a static map, while matchedFont repeats the match on each call just to report names.
 */
#include "fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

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
    // fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before FcFontMatch, which expects the configured rules and the
    // defaults to be filled in already.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr matched(FcFontMatch(nullptr, pattern.get(), &result));
    if (!matched) throw std::runtime_error("no font at all matches \"" + family + "\"");
    return matched;
}

std::string text(const FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch) return "";
    return reinterpret_cast<const char*>(value);
}

}  // namespace

// The map owns the reference, so callers must not destroy the face. If match throws, the null
// entry stays and the next call tries again.
cairo_font_face_t* fontFace(const std::string& family, int weight) {
    static std::map<std::pair<std::string, int>, cairo_font_face_t*> faces;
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
    // cairo copies the options, so they can be destroyed right after.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}
