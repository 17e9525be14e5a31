// The records the panel host reads from the module: element trees, mouse tables,
// gauge headers, the module's linkage and its import table. All are static data of
// the module, complete at build time; fields marked host-owned are the host's to
// write at run time. Their pointers to one another are not const, as the panel
// system declares them: a module keeps every record in writable data, where the
// platform's own tables are. A host only reads what is not its own.
//
// Every record is laid out as the panel system reads it in the 32-bit build (packed
// at 4, each field at the byte offset asserted at the end). The native build keeps
// the same fields in the same order at its own offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "panels/gauge_services.h"
#include "panels/host_services.h"

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 4)
#endif

enum class ElementKind : uint32_t {
    StaticImage = 0,
    Needle = 1,
    String = 2,
    Slider = 3,
    Icon = 4,
    MovingImage = 5,
    Sprite = 6,
};

// Image-flag bits.
inline constexpr uint32_t kImageTransparent = 0x1;     // pure black is not drawn
inline constexpr uint32_t kImageSaveBackground = 0x2;  // restore the background around each draw
inline constexpr uint32_t kImageBright = 0x4;          // not darkened by panel lighting
inline constexpr uint32_t kImageSmoothTurn = 0x80;     // smooth filtering of turned images
inline constexpr uint32_t kImageNoMask = 0x200;        // a sprite or moving image without a mask
inline constexpr uint32_t kImageMaskOnly = 0x800;      // the mask drawn in place of the image
inline constexpr uint32_t kImageOwnMask = 0x1000;      // the image carries its mask itself
inline constexpr uint32_t kImageAlpha = 0x2000;        // the image has an alpha channel
inline constexpr uint32_t kImageNightLit = 0x4000;     // lit by the panel's night lighting
inline constexpr uint32_t kImagePartlyNightLit = 0x8000;  // lit in the parts its alpha picks
inline constexpr uint32_t kImageEraseAlways = 0x10000;
inline constexpr uint32_t kImageHiddenTree = 0x02000000;  // the element and its children not drawn
inline constexpr uint32_t kImageNoStretch = 0x08000000;   // the gauge not scaled to its panel size
inline constexpr uint32_t kImageHidden = 0x40000000;   // the host does not draw the element

// An element without a bitmap.
inline constexpr uint32_t kNoBitmap = 0xFFFFFFFF;

struct PixelPoint {
    int32_t x{};
    int32_t y{};
};

// A box's extent, laid out as a point.
struct PixelSize {
    int32_t width{};
    int32_t height{};
};

// An element's images as the host prepares them: host-owned.
struct ImageSet {
    void* final{};
    void* source{};
    void* reserved1{};
    void* reserved2{};
};

struct FailureRecord {
    uint32_t failureKey{};
    uint32_t action{};
    void* reserved{};
};

using ElementCallback = double(GAUGE_CALL*)(ElementHeader* element);
using ModuleVarCallback = double(GAUGE_CALL*)(ModuleVar* var);
using ValueFunction = double(GAUGE_CALL*)(double value);

// Common head of every element. `children` is a null-terminated list drawn over
// this element; `gauge` is the header of the gauge the element belongs to.
struct ElementHeader {
    ElementKind kind{};
    uint32_t bitmapId{};  // kNoBitmap: none
    PixelPoint position{};
    PixelPoint previousPosition{};  // host-owned
    PixelPoint offset{};            // needle: pivot in its bitmap; sprite: texture centre
    GaugeHeader* gauge{};
    ElementHeader* previous{};  // host-owned
    ElementHeader** children{};
    FailureRecord* failures{};
    uint32_t imageFlags{};
    uint32_t instrumentationFlags{};
    uint32_t reserved{};
};

struct StaticImageElement {
    ElementHeader header{};
    ImageSet images{};  // host-owned, as is the rest
    void* saveBuffer{};
    void* deviceContext{};
    void* bitmapHandle{};
    void* reserved1{};
    void* reserved2{};
};

// A point of a nonlinear scale: where a value puts the needle.
struct NonlinearityPoint {
    PixelPoint point{};
    double value{};
    double degrees{};
};

// A bitmap turned clockwise about its pivot by the callback's value in degrees.
struct NeedleElement {
    ElementHeader header{};  // position: the pivot on the face
    ModuleVar source{};      // looked up by the host each update
    ModuleVarCallback sourceCallback{};
    ValueFunction displayValue{};
    ValueFunction angle{};
    ValueFunction lag{};
    PixelPoint reference{};  // host-owned, as are the fields after the table but the callback
    NonlinearityPoint* nonlinearity{};
    uint32_t nonlinearityCount{};
    int32_t maxDegreesPerTick{};
    double readoutGoal{};
    double thetaGoal{};
    double theta{};
    PixelPoint referenceOld{};
    PixelPoint corners[4]{};
    ImageSet needleImages{};
    void* textureData{};
    uint32_t textureHandle{};
    void* saveBuffer{};
    PixelPoint savePosition{};
    ElementCallback callback{};
    PixelPoint saveSize{};
};

// A texture seen through a window, turned counterclockwise by the rotation value.
struct SpriteElement {
    ElementHeader header{};  // position: the window's top left
    ModuleVar sourceX{};
    ModuleVarCallback sourceXCallback{};
    double scaleX{};
    ModuleVar sourceY{};
    ModuleVarCallback sourceYCallback{};
    double scaleY{};
    ModuleVar sourceRotation{};
    ModuleVarCallback sourceRotationCallback{};
    double rotationScale{};
    float textureScaleX{};
    float textureScaleY{};
    PixelPoint reference{};  // host-owned up to the callbacks
    PixelPoint referenceOld{};
    PixelPoint corners[4]{};
    PixelPoint textureCorners[4]{};
    ImageSet spriteImages{};
    void* textureData{};
    uint32_t textureHandle{};
    ImageSet maskImages{};
    void* maskData{};
    void* saveBuffer{};
    ElementCallback xCallback{};
    ElementCallback yCallback{};
    ElementCallback rotationCallback{};
    double previousX{};  // host-owned
    double previousY{};
    double previousRotation{};
};

// A bitmap moved from its position by its x and y values times their scales.
struct SliderElement {
    ElementHeader header{};
    ModuleVar sourceX{};
    ModuleVarCallback sourceXCallback{};
    double scaleX{};
    ValueFunction lagX{};
    ModuleVar sourceY{};
    ModuleVarCallback sourceYCallback{};
    double scaleY{};
    ValueFunction lagY{};
    ImageSet sliderImages{};  // host-owned
    void* saveBuffer{};
    ElementCallback xCallback{};
    ElementCallback yCallback{};
    double previousX{};  // host-owned
    double previousY{};
};

// A bitmap seen through the window of its mask, moved across it as its x and y
// values run from their least to their most.
struct MovingImageElement {
    ElementHeader header{};  // position: the window's top left
    ModuleVar sourceX{};
    ModuleVarCallback sourceXCallback{};
    double minX{};
    double maxX{};
    ValueFunction lagX{};
    ModuleVar sourceY{};
    ModuleVarCallback sourceYCallback{};
    double minY{};
    double maxY{};
    ValueFunction lagY{};
    double scaleX{};  // host-owned, as are the fields after them but the callbacks
    double scaleY{};
    double offsetX{};
    double offsetY{};
    PixelPoint savePosition{};
    ImageSet images{};
    ImageSet maskImages{};
    void* maskData{};
    void* saveBuffer{};
    ElementCallback xCallback{};
    ElementCallback yCallback{};
    double previousX{};
    double previousY{};
};

// How an icon's value picks its image.
enum class IconSwitch : int32_t {
    SetCurrent = 0,  // value n shows image n, -1 none
    SetCurrentUsingRange = 1,
    StepTo = 3,
    StepToUsingRange = 4,
};

// Shows image n of its bitmap strip for a value n, none for -1.
struct IconElement {
    ElementHeader header{};
    ModuleVar source{};
    ModuleVarCallback sourceCallback{};
    IconSwitch switchType{};
    int32_t switchCount{};
    double scale{};
    int32_t offset{};
    int32_t imageCount{};
    int32_t currentImage{};  // host-owned, as are the fields after it but the callback
    int32_t destinationImage{};
    ImageSet* images{};
    void* saveBuffer{};
    ElementCallback callback{};  // none: image 0 always
    uint32_t reserved{};
};

// A colour as the platform keeps one: red in the low byte.
struct RgbColour {
    uint8_t red{};
    uint8_t green{};
    uint8_t blue{};
    uint8_t unused{};
};

inline constexpr int kFontNameBytes = 32;
inline constexpr int kStringSources = 3;

// A line of text in a box; the callback writes into the host's text buffer.
struct StringElement {
    ElementHeader header{};  // position: the box's top left; no bitmap
    ModuleVar sources[kStringSources]{};
    double savedValues[kStringSources]{};  // host-owned
    ModuleVarCallback sourceCallbacks[kStringSources]{};
    void* sourceFunction{};
    char* text{};  // host-owned buffer of maxChars + 1 bytes
    char* oldText{};
    PixelSize box{};
    void* stringImage{};
    void* saveBuffer{};
    RgbColour foreground{};
    RgbColour background{};
    RgbColour highlight{};
    void* deviceContext{};  // host-owned handles
    void* font{};
    void* reserved1{};
    void* bitmapHandle{};
    void* reserved2{};
    void* brush{};
    void* reserved3{};
    char fontName[kFontNameBytes]{};
    int32_t fontWeight{};
    uint8_t charSet{};
    uint32_t drawFlags{};
    uint16_t maxChars{};
    uint16_t charWidth{};
    int16_t selectionStart{};
    int16_t selectionEnd{};
    void* highlightList{};
    int32_t savedGlobalSequence{};
    int32_t charHeight{};  // none declared: the host's
    ElementCallback callback{};
    int32_t useUserColour{};
    RgbColour userColour{};
};

// Mouse tables.
enum class MouseRectKind : uint32_t { EndOfList = 0, Parent = 1, Child = 2, EndParent = 3, User = 4 };

inline constexpr int32_t kCursorNone = -1;
inline constexpr int32_t kCursorUpArrow = 1;
inline constexpr int32_t kCursorDownArrow = 2;
inline constexpr int32_t kCursorHand = 5;

inline constexpr uint32_t kMouseLeftSingle = 0x20000000;
inline constexpr uint32_t kMouseLeftRepeat = 0x20200000;  // repeats while the button is held

using MouseHandler = int32_t(GAUGE_CALL*)(const PixelPoint* point, uint32_t mouseFlags);

struct MouseRect {
    MouseRectKind kind{};
    int32_t left{};
    int32_t top{};
    int32_t width{};
    int32_t height{};
    int32_t cursor{};
    uint32_t helpId{};
    uint32_t trigger{};
    uint32_t keyEventId{};
    MouseHandler handler{};
    void* apiData{};
};

// Gauge headers (layout version 800).
inline constexpr uint32_t kGaugeHeaderVersion = 800;
using GaugeCallback = void(GAUGE_CALL*)(GaugeHeader* gauge, int32_t service, uint32_t extra);

inline constexpr int kGaugeUserAreaDoubles = 10;

struct GaugeHeader {
    uint32_t version{};
    const char* name{};
    ElementHeader** elementList{};
    void(GAUGE_CALL* query)() = nullptr;
    void(GAUGE_CALL* install)(void* resources) = nullptr;
    void(GAUGE_CALL* initialize)() = nullptr;
    void(GAUGE_CALL* update)() = nullptr;
    void(GAUGE_CALL* generate)(uint32_t phase) = nullptr;
    void(GAUGE_CALL* draw)() = nullptr;
    void(GAUGE_CALL* kill)() = nullptr;
    void* reserved1{};
    uint32_t widthMm{};
    uint32_t heightMm{};
    float xAdjust{};
    float yAdjust{};
    void* reserved2{};
    void* reserved3{};
    PixelPoint position{};
    void* reserved4{};
    MouseRect* mouseTable{};
    GaugeCallback callback{};
    uint32_t userData{};
    const char* parameters{};  // host-owned: the panel configuration's
    const char* usage{};
    int32_t reserved5{};
    void* reserved6{};
    PixelPoint size{};
    double userArea[kGaugeUserAreaDoubles]{};
    uint32_t flags{};
    void* reserved7{};
    uint8_t guid[16]{};
    uint32_t keyId{};
    void* serializeSize{};
    void* serialize{};
    void* deserialize{};
    void* eventSize{};
    void* processEvent{};
    PixelPoint originalPosition{};
};

// A module's linkage record: its head, then the gauges it provides, null-terminated,
// inside the record. Each module declares it with its own gauge count.
inline constexpr uint32_t kModuleLinkVersion = 0x0900;  // the 2004 link version
inline constexpr uint32_t kGaugeModuleId = 0x13;          // every gauge module's id

template <size_t GaugeCount>
struct ModuleLinkage {
    ModuleHead head{};
    GaugeHeader* gauges[GaugeCount + 1]{};
};

// A linkage as a host reads it, whatever the module's gauge count: the gauge list
// starts at the first byte after the head.
inline GaugeHeader* const* linkageGauges(const ModuleHead* linkage) {
    return reinterpret_cast<GaugeHeader* const*>(reinterpret_cast<const char*>(linkage) +
                                                 sizeof(ModuleHead));
}

// An entry of the import table, where the host deposits its services table.
struct ImportEntry {
    uint32_t id{};
    const PanelServices* table{};
};

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)

// The 32-bit layout the panel system reads.
static_assert(sizeof(PixelPoint) == 8 && sizeof(PixelSize) == 8 && sizeof(RgbColour) == 4 && sizeof(ImageSet) == 16 &&
              sizeof(FailureRecord) == 12 && sizeof(NonlinearityPoint) == 24);
static_assert(sizeof(ElementHeader) == 60);
static_assert(offsetof(ElementHeader, bitmapId) == 4 && offsetof(ElementHeader, position) == 8 &&
              offsetof(ElementHeader, previousPosition) == 16 &&
              offsetof(ElementHeader, offset) == 24 && offsetof(ElementHeader, gauge) == 32 &&
              offsetof(ElementHeader, previous) == 36 && offsetof(ElementHeader, children) == 40 &&
              offsetof(ElementHeader, failures) == 44 && offsetof(ElementHeader, imageFlags) == 48 &&
              offsetof(ElementHeader, instrumentationFlags) == 52 &&
              offsetof(ElementHeader, reserved) == 56);

static_assert(sizeof(StaticImageElement) == 96);
static_assert(offsetof(StaticImageElement, images) == 60 &&
              offsetof(StaticImageElement, saveBuffer) == 76 &&
              offsetof(StaticImageElement, deviceContext) == 80 &&
              offsetof(StaticImageElement, bitmapHandle) == 84 &&
              offsetof(StaticImageElement, reserved1) == 88 &&
              offsetof(StaticImageElement, reserved2) == 92);

static_assert(sizeof(NeedleElement) == 236);
static_assert(offsetof(NeedleElement, source) == 60 &&
              offsetof(NeedleElement, sourceCallback) == 88 &&
              offsetof(NeedleElement, displayValue) == 92 && offsetof(NeedleElement, angle) == 96 &&
              offsetof(NeedleElement, lag) == 100 && offsetof(NeedleElement, reference) == 104 &&
              offsetof(NeedleElement, nonlinearity) == 112 &&
              offsetof(NeedleElement, nonlinearityCount) == 116 &&
              offsetof(NeedleElement, maxDegreesPerTick) == 120 &&
              offsetof(NeedleElement, readoutGoal) == 124 &&
              offsetof(NeedleElement, thetaGoal) == 132 && offsetof(NeedleElement, theta) == 140 &&
              offsetof(NeedleElement, referenceOld) == 148 &&
              offsetof(NeedleElement, corners) == 156 &&
              offsetof(NeedleElement, needleImages) == 188 &&
              offsetof(NeedleElement, textureData) == 204 &&
              offsetof(NeedleElement, textureHandle) == 208 &&
              offsetof(NeedleElement, saveBuffer) == 212 &&
              offsetof(NeedleElement, savePosition) == 216 &&
              offsetof(NeedleElement, callback) == 224 && offsetof(NeedleElement, saveSize) == 228);

static_assert(sizeof(SpriteElement) == 352);
static_assert(offsetof(SpriteElement, sourceX) == 60 &&
              offsetof(SpriteElement, sourceXCallback) == 88 &&
              offsetof(SpriteElement, scaleX) == 92 && offsetof(SpriteElement, sourceY) == 100 &&
              offsetof(SpriteElement, sourceYCallback) == 128 &&
              offsetof(SpriteElement, scaleY) == 132 &&
              offsetof(SpriteElement, sourceRotation) == 140 &&
              offsetof(SpriteElement, sourceRotationCallback) == 168 &&
              offsetof(SpriteElement, rotationScale) == 172 &&
              offsetof(SpriteElement, textureScaleX) == 180 &&
              offsetof(SpriteElement, textureScaleY) == 184 &&
              offsetof(SpriteElement, reference) == 188 &&
              offsetof(SpriteElement, referenceOld) == 196 &&
              offsetof(SpriteElement, corners) == 204 &&
              offsetof(SpriteElement, textureCorners) == 236 &&
              offsetof(SpriteElement, spriteImages) == 268 &&
              offsetof(SpriteElement, textureData) == 284 &&
              offsetof(SpriteElement, textureHandle) == 288 &&
              offsetof(SpriteElement, maskImages) == 292 &&
              offsetof(SpriteElement, maskData) == 308 &&
              offsetof(SpriteElement, saveBuffer) == 312 &&
              offsetof(SpriteElement, xCallback) == 316 &&
              offsetof(SpriteElement, yCallback) == 320 &&
              offsetof(SpriteElement, rotationCallback) == 324 &&
              offsetof(SpriteElement, previousX) == 328 &&
              offsetof(SpriteElement, previousY) == 336 &&
              offsetof(SpriteElement, previousRotation) == 344);

static_assert(sizeof(SliderElement) == 192);
static_assert(offsetof(SliderElement, sourceX) == 60 && offsetof(SliderElement, sourceXCallback) == 88 &&
              offsetof(SliderElement, scaleX) == 92 && offsetof(SliderElement, lagX) == 100 &&
              offsetof(SliderElement, sourceY) == 104 && offsetof(SliderElement, sourceYCallback) == 132 &&
              offsetof(SliderElement, scaleY) == 136 && offsetof(SliderElement, lagY) == 144 &&
              offsetof(SliderElement, sliderImages) == 148 && offsetof(SliderElement, saveBuffer) == 164 &&
              offsetof(SliderElement, xCallback) == 168 && offsetof(SliderElement, yCallback) == 172 &&
              offsetof(SliderElement, previousX) == 176 && offsetof(SliderElement, previousY) == 184);

static_assert(sizeof(MovingImageElement) == 268);
static_assert(offsetof(MovingImageElement, sourceX) == 60 &&
              offsetof(MovingImageElement, sourceXCallback) == 88 &&
              offsetof(MovingImageElement, minX) == 92 && offsetof(MovingImageElement, maxX) == 100 &&
              offsetof(MovingImageElement, lagX) == 108 && offsetof(MovingImageElement, sourceY) == 112 &&
              offsetof(MovingImageElement, sourceYCallback) == 140 &&
              offsetof(MovingImageElement, minY) == 144 && offsetof(MovingImageElement, maxY) == 152 &&
              offsetof(MovingImageElement, lagY) == 160 && offsetof(MovingImageElement, scaleX) == 164 &&
              offsetof(MovingImageElement, scaleY) == 172 && offsetof(MovingImageElement, offsetX) == 180 &&
              offsetof(MovingImageElement, offsetY) == 188 &&
              offsetof(MovingImageElement, savePosition) == 196 &&
              offsetof(MovingImageElement, images) == 204 && offsetof(MovingImageElement, maskImages) == 220 &&
              offsetof(MovingImageElement, maskData) == 236 && offsetof(MovingImageElement, saveBuffer) == 240 &&
              offsetof(MovingImageElement, xCallback) == 244 && offsetof(MovingImageElement, yCallback) == 248 &&
              offsetof(MovingImageElement, previousX) == 252 && offsetof(MovingImageElement, previousY) == 260);

static_assert(sizeof(IconElement) == 140);
static_assert(offsetof(IconElement, source) == 60 && offsetof(IconElement, sourceCallback) == 88 &&
              offsetof(IconElement, switchType) == 92 && offsetof(IconElement, switchCount) == 96 &&
              offsetof(IconElement, scale) == 100 && offsetof(IconElement, offset) == 108 &&
              offsetof(IconElement, imageCount) == 112 &&
              offsetof(IconElement, currentImage) == 116 &&
              offsetof(IconElement, destinationImage) == 120 &&
              offsetof(IconElement, images) == 124 && offsetof(IconElement, saveBuffer) == 128 &&
              offsetof(IconElement, callback) == 132 && offsetof(IconElement, reserved) == 136);

static_assert(sizeof(StringElement) == 324);
static_assert(offsetof(StringElement, sources) == 60 &&
              offsetof(StringElement, savedValues) == 144 &&
              offsetof(StringElement, sourceCallbacks) == 168 &&
              offsetof(StringElement, sourceFunction) == 180 &&
              offsetof(StringElement, text) == 184 && offsetof(StringElement, oldText) == 188 &&
              offsetof(StringElement, box) == 192 && offsetof(StringElement, stringImage) == 200 &&
              offsetof(StringElement, saveBuffer) == 204 &&
              offsetof(StringElement, foreground) == 208 &&
              offsetof(StringElement, background) == 212 &&
              offsetof(StringElement, highlight) == 216 &&
              offsetof(StringElement, deviceContext) == 220 &&
              offsetof(StringElement, brush) == 240 && offsetof(StringElement, reserved3) == 244 &&
              offsetof(StringElement, fontName) == 248 &&
              offsetof(StringElement, fontWeight) == 280 &&
              offsetof(StringElement, charSet) == 284 &&
              offsetof(StringElement, drawFlags) == 288 &&
              offsetof(StringElement, maxChars) == 292 &&
              offsetof(StringElement, charWidth) == 294 &&
              offsetof(StringElement, selectionStart) == 296 &&
              offsetof(StringElement, selectionEnd) == 298 &&
              offsetof(StringElement, highlightList) == 300 &&
              offsetof(StringElement, savedGlobalSequence) == 304 &&
              offsetof(StringElement, charHeight) == 308 &&
              offsetof(StringElement, callback) == 312 &&
              offsetof(StringElement, useUserColour) == 316 &&
              offsetof(StringElement, userColour) == 320);

static_assert(sizeof(MouseRect) == 44);
static_assert(offsetof(MouseRect, left) == 4 && offsetof(MouseRect, top) == 8 &&
              offsetof(MouseRect, width) == 12 && offsetof(MouseRect, height) == 16 &&
              offsetof(MouseRect, cursor) == 20 && offsetof(MouseRect, helpId) == 24 &&
              offsetof(MouseRect, trigger) == 28 && offsetof(MouseRect, keyEventId) == 32 &&
              offsetof(MouseRect, handler) == 36 && offsetof(MouseRect, apiData) == 40);

static_assert(sizeof(GaugeHeader) == 252);
static_assert(offsetof(GaugeHeader, name) == 4 && offsetof(GaugeHeader, elementList) == 8 &&
              offsetof(GaugeHeader, query) == 12 && offsetof(GaugeHeader, install) == 16 &&
              offsetof(GaugeHeader, initialize) == 20 && offsetof(GaugeHeader, update) == 24 &&
              offsetof(GaugeHeader, generate) == 28 && offsetof(GaugeHeader, draw) == 32 &&
              offsetof(GaugeHeader, kill) == 36 && offsetof(GaugeHeader, reserved1) == 40 &&
              offsetof(GaugeHeader, widthMm) == 44 && offsetof(GaugeHeader, heightMm) == 48 &&
              offsetof(GaugeHeader, xAdjust) == 52 && offsetof(GaugeHeader, yAdjust) == 56 &&
              offsetof(GaugeHeader, reserved2) == 60 && offsetof(GaugeHeader, reserved3) == 64 &&
              offsetof(GaugeHeader, position) == 68 && offsetof(GaugeHeader, reserved4) == 76 &&
              offsetof(GaugeHeader, mouseTable) == 80 && offsetof(GaugeHeader, callback) == 84 &&
              offsetof(GaugeHeader, userData) == 88 && offsetof(GaugeHeader, parameters) == 92 &&
              offsetof(GaugeHeader, usage) == 96 && offsetof(GaugeHeader, reserved5) == 100 &&
              offsetof(GaugeHeader, reserved6) == 104 && offsetof(GaugeHeader, size) == 108 &&
              offsetof(GaugeHeader, userArea) == 116 && offsetof(GaugeHeader, flags) == 196 &&
              offsetof(GaugeHeader, reserved7) == 200 && offsetof(GaugeHeader, guid) == 204 &&
              offsetof(GaugeHeader, keyId) == 220 && offsetof(GaugeHeader, serializeSize) == 224 &&
              offsetof(GaugeHeader, processEvent) == 240 &&
              offsetof(GaugeHeader, originalPosition) == 244);

static_assert(sizeof(ImportEntry) == 8);
static_assert(sizeof(ModuleLinkage<4>) == 44);
static_assert(offsetof(ModuleLinkage<4>, gauges) == 24);
#endif
