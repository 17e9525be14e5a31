// A gauge's records checked again wherever the host follows them: a gauge may rewrite
// them as it runs (the platform's gauges show and hide elements so), and one whose
// rewritten records no longer pass the load-time checks is refused at that moment,
// before the host follows what it wrote.
#include <algorithm>
#include <iostream>

#include "call_watchdog.h"
#include "host/text.h"
#include "panel.h"

namespace {

// Only over trees the checks passed: they end, and are at most kMaxTreeDepth deep.
void collect(ElementHeader* element, std::vector<ElementHeader*>& out) {
    out.push_back(element);
    if (element->children == nullptr) return;
    for (ElementHeader* const* child = element->children; *child != nullptr; ++child) {
        collect(*child, out);
    }
}

}  // namespace

std::vector<ElementHeader*> treeElements(ElementHeader* root) {
    std::vector<ElementHeader*> out;
    if (root != nullptr) collect(root, out);
    return out;
}

ElementHeader* findElement(const GaugeHeader* gauge, ElementKind kind) {
    for (ElementHeader* e : treeElements(gauge->elementList[0])) {
        if (e->kind == kind) return e;
    }
    return nullptr;
}

const Panel::CheckedTree& Panel::checkedTree(ElementHeader* first) {
    static const CheckedTree kNone;
    if (const auto it = trees_.find(first); it != trees_.end()) return it->second;
    // A subtree a service names is walked once its gauge's records are checked, and
    // only from an element of its tree as checked: one the gauge has since cut out of
    // its tree, or of no served tree, has none.
    const auto owner = elementGauge_.find(first);
    if (owner == elementGauge_.end() || !recordsHold(owner->second, Following::Tree)) return kNone;
    if (const auto it = trees_.find(first); it != trees_.end()) return it->second;
    const std::vector<ElementHeader*>& checked = trees_.at(roots_[owner->second]).elements;
    if (std::find(checked.begin(), checked.end(), first) == checked.end()) return kNone;
    CheckedTree tree;
    tree.elements = treeElements(first);
    for (ElementHeader* e : tree.elements) tree.calls.push_back({e, e->kind, elementRoutines(e)});
    return trees_.emplace(first, std::move(tree)).first->second;
}

void Panel::takeRecords(size_t gauge, bool installNew) {
    const ServedGauge& g = gauges_[gauge];
    int inModule = 0;
    while (g.module->gauge(inModule) != g.gauge) ++inModule;
    FollowedWords words;
    checkGauge(g.module->image(), inModule, g.gauge, words);
    if (followed_.size() <= gauge) {
        followed_.resize(gauge + 1);
        roots_.resize(gauge + 1, nullptr);
    }
    followed_[gauge] = std::move(words);
    if (!installNew) {  // at load: how the call watchdog names it
        callLabels_.push_back(callLabel("gauge " + std::to_string(inModule) + " (" + followed_[gauge].nameText +
                                        ") of " + g.module->path().string()));
    }
    // Its trees walked afresh, from the root its element list now names.
    for (auto it = trees_.begin(); it != trees_.end();) {
        const auto owner = elementGauge_.find(it->first);
        it = owner != elementGauge_.end() && owner->second == gauge ? trees_.erase(it) : std::next(it);
    }
    ElementHeader* root = g.gauge->elementList[0];
    roots_[gauge] = root;
    CheckedTree tree;
    tree.elements = treeElements(root);
    for (ElementHeader* e : tree.elements) {
        tree.calls.push_back({e, e->kind, elementRoutines(e)});
        // An element new to the panel, as the gauge rewrote its tree: installed as at load.
        if (elementGauge_.emplace(e, gauge).second && installNew) {
            installElement(e, *g.module);
            values_[e] = 0.0;
        }
    }
    trees_[root] = std::move(tree);
}

bool Panel::recordsHold(size_t gauge, Following what) {
    if (setAside(gauges_[gauge].module)) return false;
    const FollowedWords& words = followed_[gauge];
    switch (what) {
        case Following::Callback:
            if (words.callbackUnchanged()) return true;
            break;
        case Following::Tree:
            if (words.callbackUnchanged() && words.tree.unchanged()) return true;
            break;
        case Following::All:
            if (words.unchanged()) return true;
            break;
    }
    try {
        takeRecords(gauge, true);
        return true;
    } catch (const ModuleError& e) {
        refuseAtRun(gauge, e.what());
        return false;
    }
}

void Panel::refuseAtRun(size_t gauge, const std::string& why) {
    const GaugeModule* module = gauges_[gauge].module;
    const std::string what = module->path().string() + ": " + why + ", after the gauge rewrote its records";
    setAside_.emplace(module, what);
    if (module == modules_.front()) {
        if (refusedAtRun_.empty()) refusedAtRun_ = what;
        return;
    }
    const std::string when = updates_ == 0 ? "before the first update"
                             : (updating_ ? "at update " : "after update ") + std::to_string(updates_);
    // With windows beside the one drawn, which of them hold its gauges: those are
    // the ones a panel designer looks in.
    std::vector<std::string> idents;
    if (windows_.size() > 1) {
        for (const PanelWindow& w : windows_) {
            const bool holds = std::any_of(w.gauges.begin(), w.gauges.end(), [&](const GaugeHeader* place) {
                const auto it = gaugeIndex_.find(place);
                return it != gaugeIndex_.end() && gauges_[it->second].module == module;
            });
            if (holds) idents.push_back(std::to_string(w.ident));
        }
    }
    const std::string where = idents.empty() ? ""
                              : (idents.size() == 1 ? ", in the window of ident " : ", in the windows of ident ") +
                                    wordsInASentence(idents) + ",";
    std::cerr << what << "; refused " << when << ": its gauges" << where
              << " are not called again and are drawn as outlines\n";
}

void Panel::throwIfRefusedAtRun() {
    if (refusedAtRun_.empty()) return;
    const std::string why = std::move(refusedAtRun_);
    refusedAtRun_.clear();
    refused_.push_back(modules_.front());
    throw ModuleRefused(why, modules_.front());
}

bool Panel::followable(const GaugeHeader* gauge) const {
    const auto it = gaugeIndex_.find(gauge);
    if (it == gaugeIndex_.end()) return false;
    Panel& panel = checking();
    if (panel.recordsHold(it->second, Following::All)) return true;
    panel.throwIfRefusedAtRun();
    return false;
}

ElementHeader* Panel::root(const GaugeHeader* gauge) const {
    const auto it = gaugeIndex_.find(gauge);
    return it == gaugeIndex_.end() ? nullptr : roots_[it->second];
}

std::string Panel::refusal(const GaugeModule& module) const {
    const auto it = setAside_.find(&module);
    return it == setAside_.end() ? std::string() : it->second;
}
