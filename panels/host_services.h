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

// A reserved slot: the host fills it with a trap, the module only keeps every other
// slot in its place.
using ServiceSlot = void(GAUGE_CALL*)();

// An element header, a gauge header, a name: what the services take.
using ElementList = ElementHeader*;
using VarName = const char*;

// The host's panel services. The prefix is the panels module's own linkage; the
// slots follow from byte 24, four bytes each in the 32-bit build, with the
// signatures the panel system gives them (results in 32-bit BOOL, ID and FLAGS as
// the platform's plain ints; FLOAT64 in ST(0)).
struct PanelServices {
    ModuleHead head{};

    ServiceSlot reserved1[5]{};                                                           // 24
    int32_t(GAUGE_CALL* is_panel_window_visible_ident)(uint32_t ident) = nullptr;         // 44
    int32_t(GAUGE_CALL* tooltip_units_getset)(int32_t action, int32_t type) = nullptr;    // 48
    ServiceSlot reserved7[11]{};                                                          // 52
    void(GAUGE_CALL* element_list_query)(ElementList first) = nullptr;                    // 96
    void(GAUGE_CALL* element_list_install)(ElementList first, void* resources) = nullptr; // 100
    void(GAUGE_CALL* element_list_initialize)(ElementList first) = nullptr;               // 104
    void(GAUGE_CALL* element_list_update)(ElementList first) = nullptr;                   // 108
    void(GAUGE_CALL* element_list_generate)(ElementList first, uint32_t phase) = nullptr; // 112
    void(GAUGE_CALL* element_list_plot)(ElementList first) = nullptr;                     // 116
    void(GAUGE_CALL* element_list_erase)(ElementList first) = nullptr;                    // 120
    void(GAUGE_CALL* element_list_kill)(ElementList first) = nullptr;                     // 124
    void(GAUGE_CALL* mouse_list_install)(MouseRect* rects, GaugeHeader* gauge,
                                         PixelPoint* size) = nullptr;                     // 128
    void(GAUGE_CALL* mouse_list_register)(MouseRect* rects, GaugeHeader* gauge) = nullptr;    // 132
    void(GAUGE_CALL* mouse_list_unregister)(MouseRect* rects, GaugeHeader* gauge) = nullptr;  // 136
    int32_t(GAUGE_CALL* panel_window_toggle)(uint32_t ident) = nullptr;                   // 140
    uint32_t(GAUGE_CALL* trigger_key_event)(uint32_t event, uint32_t value) = nullptr;    // 144
    void(GAUGE_CALL* register_var_by_name)(void* storage, uint32_t type, VarName name) = nullptr;  // 148
    void(GAUGE_CALL* initialize_var)(ModuleVar* var) = nullptr;                           // 152
    void(GAUGE_CALL* initialize_var_by_name)(ModuleVar* var, VarName name) = nullptr;     // 156
    void(GAUGE_CALL* lookup_var)(ModuleVar* var) = nullptr;                               // 160
    void(GAUGE_CALL* unregister_var_by_name)(VarName name) = nullptr;                     // 164
    void(GAUGE_CALL* unregister_all_named_vars)() = nullptr;                              // 168
    ServiceSlot reserved18[2]{};                                                          // 172
    int32_t(GAUGE_CALL* panel_window_close_ident)(uint32_t ident) = nullptr;              // 180
    int32_t(GAUGE_CALL* panel_window_open_ident)(uint32_t ident) = nullptr;               // 184
    void(GAUGE_CALL* panel_window_toggle_hud_color)() = nullptr;                          // 188
    void(GAUGE_CALL* panel_window_toggle_hud_units)() = nullptr;                          // 192
    void(GAUGE_CALL* radio_stack_popup)() = nullptr;                                      // 196
    void(GAUGE_CALL* radio_stack_autoclose)() = nullptr;                                  // 200
    int32_t(GAUGE_CALL* check_named_variable)(VarName name) = nullptr;                    // 204
    int32_t(GAUGE_CALL* register_named_variable)(VarName name) = nullptr;                 // 208
    double(GAUGE_CALL* get_named_variable_value)(int32_t id) = nullptr;                   // 212
    double(GAUGE_CALL* get_named_variable_typed_value)(int32_t id, int32_t units) = nullptr;  // 216
    void(GAUGE_CALL* set_named_variable_value)(int32_t id, double value) = nullptr;       // 220
    void(GAUGE_CALL* set_named_variable_typed_value)(int32_t id, double value,
                                                     int32_t units) = nullptr;            // 224
    ServiceSlot reserved26[2]{};                                                          // 228
    const char*(GAUGE_CALL* get_name_of_named_variable)(int32_t id) = nullptr;            // 236
    ServiceSlot reserved29[1]{};                                                          // 240
    const char*(GAUGE_CALL* panel_resource_string_get)(uint32_t id) = nullptr;            // 244
    int32_t(GAUGE_CALL* panel_window_toggle_menu_id)(uint32_t menu) = nullptr;            // 248
    ServiceSlot reserved30[2]{};                                                          // 252
    void(GAUGE_CALL* element_use_color)(ElementList element, int32_t override,
                                        uint32_t colour) = nullptr;                       // 260
    void(GAUGE_CALL* set_gauge_flags)(const char* gauge, uint32_t flags) = nullptr;       // 264
    uint32_t(GAUGE_CALL* get_gauge_flags)(const char* gauge) = nullptr;                   // 268
    int32_t(GAUGE_CALL* gauge_calculator_code_precompile)(const char** compiled, uint32_t* size,
                                                          const char* source) = nullptr;  // 272
    int32_t(GAUGE_CALL* execute_calculator_code)(const char* code, double* number,
                                                 int32_t* integer,
                                                 const char** text) = nullptr;            // 276
    int32_t(GAUGE_CALL* format_calculator_string)(char* result, uint32_t size,
                                                  const char* format) = nullptr;          // 280
    ServiceSlot reserved32[2]{};                                                          // 284
    int32_t(GAUGE_CALL* get_units_enum)(const char* unit) = nullptr;                      // 292
    int32_t(GAUGE_CALL* get_aircraft_var_enum)(const char* variable) = nullptr;           // 296
    double(GAUGE_CALL* aircraft_varget)(int32_t variable, int32_t units, int32_t index) = nullptr;  // 300
    int32_t(GAUGE_CALL* panel_register_c_callback)(const char* name, void* callback) = nullptr;     // 304
    void*(GAUGE_CALL* panel_get_registered_c_callback)(const char* name) = nullptr;       // 308
    void*(GAUGE_CALL* panel_get_aircraft_c_callback)(const char* name) = nullptr;         // 312
    void(GAUGE_CALL* send_key_event)(uint32_t event, uint32_t value) = nullptr;           // 316
    void(GAUGE_CALL* register_key_event_handler)(void* handler, void* user) = nullptr;    // 320
    void(GAUGE_CALL* unregister_key_event_handler)(void* handler, void* user) = nullptr;  // 324
    ServiceSlot reserved34[2]{};                                                          // 328
    bool(GAUGE_CALL* process_shared_event_out)(GaugeHeader* gauge, uint8_t* buffer,
                                               uint32_t size) = nullptr;                  // 336
    bool(GAUGE_CALL* is_master)() = nullptr;                                              // 340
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
              offsetof(PanelServices, panel_window_toggle_hud_color) == 188);
static_assert(offsetof(PanelServices, check_named_variable) == 204 &&
              offsetof(PanelServices, set_named_variable_typed_value) == 224 &&
              offsetof(PanelServices, get_name_of_named_variable) == 236 &&
              offsetof(PanelServices, panel_resource_string_get) == 244 &&
              offsetof(PanelServices, element_use_color) == 260 &&
              offsetof(PanelServices, reserved32) == 284 &&
              offsetof(PanelServices, get_units_enum) == 292 &&
              offsetof(PanelServices, send_key_event) == 316 &&
              offsetof(PanelServices, reserved34) == 328 &&
              offsetof(PanelServices, is_master) == 340);
#endif
