// The names of the panel services table's slots, slot n at byte 24 + 4n of the
// 32-bit table (host_services.h): beside the table, for the host's messages and notes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "panels/host_services.h"

inline constexpr std::array<const char*, kServiceSlotCount> kServiceSlotNames = {
    "reserved1", "reserved2", "reserved3", "reserved4", "reserved5",
    "is_panel_window_visible_ident", "tooltip_units_getset", "reserved7", "reserved8",
    "reserved9", "reserved10", "reserved11", "reserved12", "reserved13", "reserved14",
    "reserved15", "reserved16", "reserved17", "element_list_query", "element_list_install",
    "element_list_initialize", "element_list_update", "element_list_generate",
    "element_list_plot", "element_list_erase", "element_list_kill", "mouse_list_install",
    "mouse_list_register", "mouse_list_unregister", "panel_window_toggle", "trigger_key_event",
    "register_var_by_name", "initialize_var", "initialize_var_by_name", "lookup_var",
    "unregister_var_by_name", "unregister_all_named_vars", "reserved18", "reserved19",
    "panel_window_close_ident", "panel_window_open_ident", "panel_window_toggle_hud_color",
    "panel_window_toggle_hud_units", "radio_stack_popup", "radio_stack_autoclose",
    "check_named_variable", "register_named_variable", "get_named_variable_value",
    "get_named_variable_typed_value", "set_named_variable_value",
    "set_named_variable_typed_value", "reserved26", "reserved27", "get_name_of_named_variable",
    "reserved29", "panel_resource_string_get", "panel_window_toggle_menu_id", "reserved30",
    "reserved31", "element_use_color", "set_gauge_flags", "get_gauge_flags",
    "gauge_calculator_code_precompile", "execute_calculator_code", "format_calculator_string",
    "reserved32", "reserved33", "get_units_enum", "get_aircraft_var_enum", "aircraft_varget",
    "panel_register_c_callback", "panel_get_registered_c_callback",
    "panel_get_aircraft_c_callback", "send_key_event", "register_key_event_handler",
    "unregister_key_event_handler", "reserved34", "reserved35", "process_shared_event_out",
    "is_master",
};

// The byte offset of slot n in the 32-bit table.
constexpr uint32_t serviceSlotOffset(size_t slot) { return 24 + 4 * static_cast<uint32_t>(slot); }

// Whether slot n is a placeholder that no gauge may call.
constexpr bool isReservedSlot(size_t slot) {
    return std::string_view(kServiceSlotNames[slot]).starts_with("reserved");
}
