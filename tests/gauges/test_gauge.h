// What the tests' own gauge modules share: their import table (hostServices() reads
// the services the host wrote there), and a text element through which a gauge shows
// what it saw (the host's trace writes each string's text).
#pragma once

#include <cstddef>
#include <cstdio>

#include "panels/gauge_records.h"
#include "panels/import_table.h"
#include "panels/record_builders.h"

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
}

namespace {

// A text of up to `chars` characters, its box 200 x 20, that `callback` fills.
inline StringElement textElement(GaugeHeader& gauge, uint16_t chars, ElementCallback callback) {
    return {.header = {.kind = ElementKind::String, .bitmapId = kNoBitmap, .gauge = &gauge},
            .box = {200, 20},
            .foreground = {255, 255, 255},
            .fontName = "Courier New",
            .maxChars = chars,
            .callback = callback};
}

// The plate every gauge of these modules stands on (64 x 32, grey: tick_counter's),
// its children drawn over it.
inline constexpr uint32_t kPlateBitmap = 0x2000;
inline StaticImageElement plate(GaugeHeader& gauge, ElementHeader** children) {
    return {.header = {.kind = ElementKind::StaticImage, .bitmapId = kPlateBitmap, .gauge = &gauge,
                       .children = children}};
}

// Writes `text` into the element's buffer, cut to what it holds.
inline void show(ElementHeader* element, const char* text) {
    auto* s = reinterpret_cast<StringElement*>(element);
    if (s->text != nullptr) std::snprintf(s->text, static_cast<size_t>(s->maxChars) + 1, "%s", text);
}

[[maybe_unused]] void GAUGE_CALL nothing() {}

MouseRect gNoMouse[] = {endOfList()};

}  // namespace
