// Modules and gauges found by the names panel lines, flights and scenarios give them,
// and the places of their mouse tables.
#include <filesystem>

#include "host/text.h"
#include "panel.h"

// Walks the mouse table in its own order, so among several Child rectangles with that cursor the
// first wins. Only a null table or an EndOfList entry stops the walk, which makes the closing
// entry a precondition.
std::optional<PixelPoint> clickPointWithCursor(const GaugeHeader* gauge, int32_t cursor) {
    for (const MouseRect* r = gauge->mouseTable; r != nullptr && r->kind != MouseRectKind::EndOfList;
         ++r) {
        if (r->kind == MouseRectKind::Child && r->cursor == cursor) {
            // Integer halves round down: left 10 and width 5 give x 12, within the 10 to 14 that
            // clickAreaAt accepts.
            return PixelPoint{r->left + r->width / 2, r->top + r->height / 2};
        }
    }
    return std::nullopt;
}

// Case is ignored on both sides, and the wanted name is tried whole and as its stem: "Alt.GAU"
// finds a module whose file name is "alt.gau" or "alt". The first match in the panel's module
// order is returned.
GaugeModule* Panel::findModule(const std::string& file) const {
    const std::string wanted = lowerCase(file);
    const std::string wantedStem = lowerCase(std::filesystem::path(file).stem().string());
    for (GaugeModule* module : modules_) {
        const std::string name = lowerCase(module->fileName());
        if (name == wanted || name == wantedStem) return module;
    }
    return nullptr;
}

const MouseRect* clickAreaAt(const GaugeHeader* gauge, int32_t x, int32_t y) {
    for (const MouseRect* r = gauge->mouseTable; r != nullptr && r->kind != MouseRectKind::EndOfList; ++r) {
        if (r->kind != MouseRectKind::Child || (r->trigger & kMouseLeftSingle) == 0) continue;
        // Half-open on the right and bottom, so rectangles that merely touch never both claim a
        // pixel; where they overlap, the earlier entry gets the click.
        if (x >= r->left && x < r->left + r->width && y >= r->top && y < r->top + r->height) return r;
    }
    return nullptr;
}

Panel::GaugeLookup Panel::lookUpGauge(const std::string& name) const {
    auto listed = [this](const GaugeModule* only) {
        std::string names;
        for (const ServedGauge& g : gauges_) {
            if (only != nullptr && g.module != only) continue;
            names += names.empty() ? "" : " ";
            if (only == nullptr && modules_.size() > 1) names += g.module->fileName() + "!";
            // followed_ is indexed like gauges_, so the offset of g is its index there; g must
            // therefore stay a reference, not a copy.
            names += followed_[static_cast<size_t>(&g - gauges_.data())].nameText;
        }
        return names;
    };
    // Named in a message only when the lookup fails.
    const auto quoted = [&name] { return quotedInput(name); };
    if (const size_t bang = name.find('!'); bang != std::string::npos) {
        const GaugeModule* module = findModule(name.substr(0, bang));
        if (module == nullptr) {
            std::string files;
            for (const GaugeModule* m : modules_) files += (files.empty() ? "" : ", ") + m->fileName();
            return {nullptr, "unknown gauge " + quoted() + " (no module of that file; the panel's: " +
                                 files + ")"};
        }
        if (GaugeHeader* gauge = module->findGauge(name.substr(bang + 1))) return {gauge, {}};
        return {nullptr, "unknown gauge " + quoted() + " (" + module->fileName() + " has: " +
                             listed(module) + ")"};
    }
    // All matches are gathered, not just the first, so a bare name that two modules share is
    // refused instead of being settled by module order.
    std::vector<const ServedGauge*> found;
    for (const ServedGauge& g : gauges_) {
        if (name == followed_[static_cast<size_t>(&g - gauges_.data())].nameText) found.push_back(&g);
    }
    if (found.size() == 1) return {found.front()->gauge, {}};
    if (found.empty()) {
        return {nullptr, "unknown gauge " + quoted() + " (the " +
                             (modules_.size() == 1 ? "module has: " : "modules have: ") +
                             listed(nullptr) + ")"};
    }
    std::string candidates;
    for (const ServedGauge* g : found) {
        candidates += (candidates.empty() ? "" : ", ") + g->module->fileName() + "!" + name;
    }
    return {nullptr, "gauge " + quoted() + " is in more than one module (" + candidates +
                         "): name it as FILE!GAUGE"};
}
