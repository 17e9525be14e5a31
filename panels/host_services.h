// The panel services the host hands to the module, and the module variable record
// through which the host serves simulator values. Shared by the module and the host.
//
// Both follow the panel system's own 32-bit layout: records packed at 4, the
// services table opening with the panels module's linkage prefix and every service
// at its fixed byte offset, which is how a gauge reaches it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "panels/platform.h"

struct ElementHeader;
struct GaugeHeader;
struct MouseRect;
struct PixelPoint;

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 4)
#endif

// A simulator variable: the module sets the token, the host owns every other field
// and writes the current value on each lookup.
struct ModuleVar {
    uint32_t token{};
    void* hostVariable{};    // the host's own record of the quantity
    uint32_t hostVarType{};  // how the host keeps it
    double value{};          // at byte 12, as the panel system lays it out
    double previousValue{};
};

// The head that every module's linkage opens with: the panels module's services
// table and this module's own linkage alike.
struct ModuleHead {
    uint32_t id{};
    void(GAUGE_CALL* init)() = nullptr;
    void(GAUGE_CALL* deinit)() = nullptr;
    uint32_t flags{};
    uint32_t priority{};
    uint32_t version{};
};

// A service slot the module never calls: the host fills it, the module only keeps
// every other slot in its place.
using ServiceSlot = void(GAUGE_CALL*)();

// The host's panel services. The prefix is the panels module's own linkage; the
// slots follow from byte 24, four bytes each in the 32-bit build.
struct PanelServices {
    ModuleHead head{};

    ServiceSlot reserved1[5]{};                   // 24
    ServiceSlot is_panel_window_visible_ident{};  // 44
    ServiceSlot tooltip_units_getset{};           // 48
    ServiceSlot reserved7[11]{};                  // 52
    void(GAUGE_CALL* element_list_query)(ElementHeader* first) = nullptr;                     // 96
    void(GAUGE_CALL* element_list_install)(ElementHeader* first, void* resources) = nullptr;  // 100
    void(GAUGE_CALL* element_list_initialize)(ElementHeader* first) = nullptr;                // 104
    void(GAUGE_CALL* element_list_update)(ElementHeader* first) = nullptr;                    // 108
    void(GAUGE_CALL* element_list_generate)(ElementHeader* first, uint32_t phase) = nullptr;  // 112
    void(GAUGE_CALL* element_list_plot)(ElementHeader* first) = nullptr;                      // 116
    void(GAUGE_CALL* element_list_erase)(ElementHeader* first) = nullptr;                     // 120
    void(GAUGE_CALL* element_list_kill)(ElementHeader* first) = nullptr;                      // 124
    ServiceSlot mouse_list_install{};             // 128
    ServiceSlot mouse_list_register{};            // 132
    ServiceSlot mouse_list_unregister{};          // 136
    ServiceSlot panel_window_toggle{};            // 140
    ServiceSlot trigger_key_event{};              // 144
    ServiceSlot register_var_by_name{};           // 148
    ServiceSlot initialize_var{};                 // 152
    ServiceSlot initialize_var_by_name{};         // 156
    void(GAUGE_CALL* lookup_var)(ModuleVar* var) = nullptr;  // 160
    ServiceSlot unregister_var_by_name{};         // 164
    ServiceSlot unregister_all_named_vars{};      // 168
    ServiceSlot reserved18[2]{};                  // 172
    ServiceSlot panel_window_close_ident{};       // 180
    ServiceSlot panel_window_open_ident{};        // 184
    ServiceSlot later[39]{};                      // 188 to 340: later services
};

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)
#endif

// The slots, from the first reserved one to the end of the table.
inline constexpr size_t kServiceSlotsOffset = offsetof(PanelServices, reserved1);
inline constexpr size_t kServiceSlotCount =
    (sizeof(PanelServices) - kServiceSlotsOffset) / sizeof(ServiceSlot);
static_assert(kServiceSlotCount == 80);
static_assert(sizeof(PanelServices) - kServiceSlotsOffset == kServiceSlotCount * sizeof(ServiceSlot),
              "the slots follow one another with nothing between them");

// The panels module's id, which the import table asks for and the table carries.
inline constexpr uint32_t kPanelsModuleId = 0x0F;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ModuleVar) == 28);
static_assert(offsetof(ModuleVar, hostVariable) == 4 && offsetof(ModuleVar, hostVarType) == 8 &&
              offsetof(ModuleVar, value) == 12 && offsetof(ModuleVar, previousValue) == 20);
static_assert(sizeof(PanelServices) == 344);
static_assert(sizeof(ModuleHead) == 24 && offsetof(ModuleHead, init) == 4 &&
              offsetof(ModuleHead, deinit) == 8 && offsetof(ModuleHead, flags) == 12 &&
              offsetof(ModuleHead, priority) == 16 && offsetof(ModuleHead, version) == 20);
static_assert(kServiceSlotsOffset == 24);
static_assert(offsetof(PanelServices, is_panel_window_visible_ident) == 44 &&
              offsetof(PanelServices, tooltip_units_getset) == 48 &&
              offsetof(PanelServices, reserved7) == 52);
static_assert(offsetof(PanelServices, element_list_query) == 96 &&
              offsetof(PanelServices, element_list_install) == 100 &&
              offsetof(PanelServices, element_list_initialize) == 104 &&
              offsetof(PanelServices, element_list_update) == 108 &&
              offsetof(PanelServices, element_list_generate) == 112 &&
              offsetof(PanelServices, element_list_plot) == 116 &&
              offsetof(PanelServices, element_list_erase) == 120 &&
              offsetof(PanelServices, element_list_kill) == 124);
static_assert(offsetof(PanelServices, mouse_list_install) == 128 &&
              offsetof(PanelServices, mouse_list_unregister) == 136 &&
              offsetof(PanelServices, trigger_key_event) == 144 &&
              offsetof(PanelServices, initialize_var_by_name) == 156);
static_assert(offsetof(PanelServices, lookup_var) == 160 &&
              offsetof(PanelServices, unregister_all_named_vars) == 168 &&
              offsetof(PanelServices, panel_window_close_ident) == 180 &&
              offsetof(PanelServices, later) == 188);
#endif
