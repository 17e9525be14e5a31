/*
 * Turns the elements of a panel's gauges into trace columns. One walk over the served gauges and
 * their element trees builds the header text and, in the same steps, a list of what to read, so
 * names and fields keep the same order. That list moves into a function that reads the current
 * values from the panel after an update. Joining two sets chains their headers and calls their
 * functions in the same order.
 */
#include "gauge_trace.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "host/panel/platform_tables.h"

namespace {

const char* kindName(ElementKind kind) {
    switch (kind) {
        case ElementKind::Needle: return "needle";
        case ElementKind::Sprite: return "sprite";
        case ElementKind::Icon: return "icon";
        case ElementKind::String: return "string";
        case ElementKind::Slider: return "slider";
        case ElementKind::MovingImage: return "moving";
        default: return nullptr;  // no callback value the host keeps
    }
}

enum class Traced { Value, Text, X, Y };
struct TracedElement {
    const ElementHeader* element;
    Traced what;
};

std::string keyEventsField(const Panel& panel) {
    std::string field;
    for (const TriggeredKeyEvent& e : panel.keyEventsOfUpdate()) {
        const char* name = keyEventName(e.id);
        char id[16];
        std::snprintf(id, sizeof id, "0x%X", static_cast<unsigned>(e.id));
        // An event without a name is written by its id in hex: id 255 with value 3 gives 0xFF=3.
        field += (field.empty() ? "" : " ") + std::string(name != nullptr ? name : id) + "=" +
                 std::to_string(e.value);
    }
    return field;
}

}  // namespace

TraceColumns otherGaugesTrace(const Panel& panel, const GaugeModule* ours) {
    std::string header;
    std::vector<TracedElement> traced;
    bool others = false;
    for (const ServedGauge& g : panel.gauges()) {
        if (g.module == ours || std::string_view(g.gauge->name) == kRecorderGaugeName) continue;
        others = true;
        const std::string prefix = g.module->fileName() + "!" + g.gauge->name + ".";
        // Indexed by the number of the element's kind, so a kind that kindName names must have a
        // number below 7.
        int counts[7] = {};
        for (const ElementHeader* e : panel.tree(panel.root(g.gauge))) {
            const char* kind = kindName(e->kind);
            if (kind == nullptr) continue;
            const std::string column = prefix + kind + std::to_string(++counts[static_cast<int>(e->kind)]);
            header += header.empty() ? "" : ",";
            if (e->kind == ElementKind::Slider || e->kind == ElementKind::MovingImage) {
                header += column + ".x," + column + ".y";
                traced.push_back({e, Traced::X});
                traced.push_back({e, Traced::Y});
                continue;
            }
            header += column;
            traced.push_back({e, Traced::Value});
            if (e->kind == ElementKind::String) {
                header += "," + column + ".text";
                traced.push_back({e, Traced::Text});
            }
        }
    }
    // A gauge with no traced element still counts, and key_events may then be the whole header.
    // Without such a gauge the function is empty too and must not be called.
    if (!others) return {"", {}};
    header += (header.empty() ? "" : ",") + std::string("key_events");
    // The list holds pointers, so the elements must outlive this function, and the panel passed in
    // must be the one they came from.
    return {header, [traced = std::move(traced)](const Panel& p, TraceLine& line) {
                for (const TracedElement& t : traced) {
                    switch (t.what) {
                        case Traced::Value: line.number(p.elementValue(t.element)); break;
                        case Traced::X: line.number(p.elementXY(t.element).x); break;
                        case Traced::Y: line.number(p.elementXY(t.element).y); break;
                        case Traced::Text: line.text(p.text(t.element)); break;
                    }
                }
                line.text(keyEventsField(p));
            }};
}

// An empty header marks a set without columns: the other is returned alone, which avoids a stray
// comma and a call of an empty function.
TraceColumns joinTrace(TraceColumns first, TraceColumns second) {
    if (second.header.empty()) return first;
    if (first.header.empty()) return second;
    return {first.header + "," + second.header,
            [a = std::move(first.fields), b = std::move(second.fields)](const Panel& p, TraceLine& line) {
                a(p, line);
                b(p, line);
            }};
}
