// The records the panel host reads from the module: element trees, mouse tables,
// gauge headers, the module's linkage and its import table. All are static data of
// the module, complete at build time; fields marked host-owned are the host's to
// write at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_services.h"

struct GaugeHeader;

enum class ElementKind : uint32_t { StaticImage = 1, Needle = 2, String = 3, Sprite = 4, Icon = 5 };

// Image-flag bits.
inline constexpr uint32_t kImageTransparent = 0x1;     // pure black is not drawn
inline constexpr uint32_t kImageSaveBackground = 0x2;  // restore the background around each draw
inline constexpr uint32_t kImageBright = 0x4;          // not darkened by panel lighting
inline constexpr uint32_t kImageSmoothTurn = 0x80;     // smooth filtering of turned images
inline constexpr uint32_t kImageNightLit = 0x4000;     // lit by the panel's night lighting
inline constexpr uint32_t kImageHidden = 0x40000000;   // the host does not draw the element

struct PixelPoint {
    int32_t x;
    int32_t y;
};

struct PixelSize {
    int32_t width;
    int32_t height;
};

using ElementCallback = double(GAUGE_CALL*)(ElementHeader* element);

// Common head of every element. `children` is a null-terminated list drawn over
// this element.
struct ElementHeader {
    ElementKind kind;
    uint32_t bitmapId;  // 0: no bitmap
    PixelPoint position;
    uint32_t imageFlags;
    ElementHeader* const* children;
};

struct StaticImageElement {
    ElementHeader header;
};

// A bitmap turned clockwise about its pivot by the callback's value in degrees.
struct NeedleElement {
    ElementHeader header;  // position: the pivot on the face
    PixelPoint bitmapPivot;
    ModuleVar source;              // looked up by the host each update
    ElementCallback callback;
    const void* nonlinearityTable;  // none here
    int32_t hostOption;
};

// A texture seen through a window, turned counterclockwise by the rotation value.
struct SpriteElement {
    ElementHeader header;  // position: the window's top left
    PixelPoint textureCentre;
    float textureScaleX;
    float textureScaleY;
    ElementCallback xCallback;  // none here
    ElementCallback yCallback;  // none here
    ElementCallback rotationCallback;
    double rotationScale;
};

// Shows image n of its bitmap strip for a value n, none for -1.
struct IconElement {
    ElementHeader header;
    int32_t imageCount;
    ElementCallback callback;  // none: image 0 always
};

struct RgbColour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t unused;
};

// A line of text in a box; the callback writes into the host's text buffer.
struct StringElement {
    ElementHeader header;  // position: the box's top left
    PixelSize box;
    RgbColour foreground;
    RgbColour background;
    RgbColour highlight;
    const char* fontName;
    int32_t fontWeight;
    uint8_t charSet;
    uint32_t drawFlags;
    int32_t maxChars;
    ElementCallback callback;
    char* text;  // host-owned buffer of maxChars + 1 bytes
};

// Mouse tables.
enum class MouseRectKind : uint32_t { EndOfList = 0, Parent = 1, Child = 2, EndParent = 3 };

inline constexpr int32_t kCursorNone = -1;
inline constexpr int32_t kCursorUpArrow = 1;
inline constexpr int32_t kCursorDownArrow = 2;
inline constexpr int32_t kCursorHand = 5;

inline constexpr uint32_t kMouseLeftSingle = 0x20000000;
inline constexpr uint32_t kMouseLeftRepeat = 0x20200000;  // repeats while the button is held

using MouseHandler = int32_t(GAUGE_CALL*)(const PixelPoint* point, uint32_t mouseFlags);

struct MouseRect {
    MouseRectKind kind;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t cursor;
    uint32_t helpId;
    uint32_t trigger;
    uint32_t keyEventId;
    MouseHandler handler;
    uint32_t extraData;
};

// Gauge headers (layout version 800).
inline constexpr uint32_t kGaugeHeaderVersion = 800;
inline constexpr int32_t kServicePreUpdate = 6;
inline constexpr int32_t kServicePanelOpen = 14;

using GaugeCallback = void(GAUGE_CALL*)(GaugeHeader* gauge, int32_t service, uint32_t extra);

struct GaugeHeader {
    uint32_t version;
    const char* name;
    ElementHeader* const* elementList;
    void(GAUGE_CALL* query)();
    void(GAUGE_CALL* install)(uint32_t resourceHandle);
    void(GAUGE_CALL* initialize)();
    void(GAUGE_CALL* update)();
    void(GAUGE_CALL* generate)(uint32_t phase);
    void(GAUGE_CALL* draw)();
    void(GAUGE_CALL* kill)();
    uint32_t reserved1;
    uint32_t widthMm;
    uint32_t heightMm;
    float xAdjust;
    float yAdjust;
    uint32_t reserved2;
    uint32_t reserved3;
    PixelPoint position;
    uint32_t reserved4;
    const MouseRect* mouseTable;
    GaugeCallback callback;
    uint32_t userData;
    uint32_t reservedTail[8];
};

// The module's linkage record: the gauges it provides, null-terminated.
inline constexpr uint32_t kModuleId = 0x13;
inline constexpr uint32_t kModuleVersion = 0x0900;
inline constexpr int kGaugeCount = 4;

struct ModuleLinkage {
    uint32_t moduleId;
    void(GAUGE_CALL* moduleInit)();
    void(GAUGE_CALL* moduleDeinit)();
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t moduleVersion;
    GaugeHeader* gauges[kGaugeCount + 1];
};

// An entry of the import table, where the host deposits its services table.
inline constexpr uint32_t kImportPanelServices = 0x0F;

struct ImportEntry {
    uint32_t id;
    const HostServices* table;
};

#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit layout the panel system reads.
static_assert(sizeof(PixelPoint) == 8 && sizeof(PixelSize) == 8 && sizeof(RgbColour) == 4);
static_assert(sizeof(ElementHeader) == 24);
static_assert(offsetof(ElementHeader, imageFlags) == 16 && offsetof(ElementHeader, children) == 20);
static_assert(sizeof(StaticImageElement) == 24);
static_assert(sizeof(NeedleElement) == 72);
static_assert(offsetof(NeedleElement, source) == 32 && offsetof(NeedleElement, callback) == 60 &&
              offsetof(NeedleElement, hostOption) == 68);
static_assert(sizeof(SpriteElement) == 64);
static_assert(offsetof(SpriteElement, rotationCallback) == 48 &&
              offsetof(SpriteElement, rotationScale) == 56);
static_assert(sizeof(IconElement) == 32);
static_assert(offsetof(IconElement, callback) == 28);
static_assert(sizeof(StringElement) == 72);
static_assert(offsetof(StringElement, charSet) == 52 && offsetof(StringElement, drawFlags) == 56 &&
              offsetof(StringElement, callback) == 64 && offsetof(StringElement, text) == 68);
static_assert(sizeof(MouseRect) == 44);
static_assert(offsetof(MouseRect, handler) == 36);
static_assert(sizeof(ImportEntry) == 8);
static_assert(sizeof(ModuleLinkage) == 44);
static_assert(offsetof(ModuleLinkage, gauges) == 24);
static_assert(sizeof(GaugeHeader) == 124);
static_assert(offsetof(GaugeHeader, widthMm) == 44 && offsetof(GaugeHeader, mouseTable) == 80 &&
              offsetof(GaugeHeader, callback) == 84);
#endif
