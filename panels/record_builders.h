// Builders of the records a module hands the panel system, for its static tables
// complete at build time: element records over bitmaps, the entries of a mouse
// table, and the head of the module's linkage.
#pragma once

#include "panels/gauge_records.h"

// A face over the panel: black is not drawn, the background is kept around it.
inline constexpr uint32_t kFaceFlags = kImageTransparent | kImageSaveBackground;
// A lit lens: a face that panel lighting does not darken.
inline constexpr uint32_t kLitLensFlags = kImageBright | kFaceFlags;

// `gauge` is the header of the gauge the element belongs to; `children` the
// null-terminated list drawn over it.
constexpr ElementHeader elementHeader(ElementKind kind, uint32_t bitmap, PixelPoint position,
                                      PixelPoint offset, GaugeHeader* gauge, uint32_t flags,
                                      ElementHeader** children) {
    return {.kind = kind,
            .bitmapId = bitmap,
            .position = position,
            .offset = offset,
            .gauge = gauge,
            .children = children,
            .imageFlags = flags};
}

// A bitmap drawn where its gauge stands.
constexpr StaticImageElement staticImage(uint32_t bitmap, GaugeHeader* gauge, uint32_t flags,
                                         ElementHeader** children) {
    return {.header = elementHeader(ElementKind::StaticImage, bitmap, {0, 0}, {0, 0}, gauge,
                                    flags, children)};
}

// A strip of `imageCount` images of which the callback's value n shows image n,
// -1 none.
constexpr IconElement icon(uint32_t bitmap, PixelPoint position, int32_t imageCount,
                           GaugeHeader* gauge, uint32_t flags, ElementCallback callback,
                           ElementHeader** children) {
    return {.header = elementHeader(ElementKind::Icon, bitmap, position, {0, 0}, gauge, flags,
                                    children),
            .switchType = IconSwitch::SetCurrent,
            .scale = 1.0,
            .offset = 0,
            .imageCount = imageCount,
            .callback = callback};
}

// The parent and end entries cover the whole gauge: box all zero, no cursor.
constexpr MouseRect marker(MouseRectKind kind) {
    return {.kind = kind, .cursor = kCursorNone, .handler = nullptr, .apiData = nullptr};
}

constexpr MouseRect parentArea() { return marker(MouseRectKind::Parent); }
constexpr MouseRect endParent() { return marker(MouseRectKind::EndParent); }
constexpr MouseRect endOfList() { return marker(MouseRectKind::EndOfList); }

// A click area, its box in the gauge's own pixels.
constexpr MouseRect area(int32_t left, int32_t top, int32_t width, int32_t height,
                         int32_t cursor, uint32_t trigger, MouseHandler handler) {
    return {.kind = MouseRectKind::Child,
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .cursor = cursor,
            .helpId = 0,
            .trigger = trigger,
            .keyEventId = 0,
            .handler = handler,
            .apiData = nullptr};
}

// A gauge module's linkage head (the gauges follow it in the linkage).
constexpr ModuleHead gaugeModuleHead(void(GAUGE_CALL* init)(), void(GAUGE_CALL* deinit)()) {
    return {.id = kGaugeModuleId,
            .init = init,
            .deinit = deinit,
            .flags = 0,
            .priority = 0,
            .version = kModuleLinkVersion};
}
