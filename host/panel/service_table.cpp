// The services table the host writes into every module's import table: each listed
// service at its offset, routed to the panel serving the call; a trap in each
// reserved slot.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "host/files/files.h"
#include "module_call.h"
#include "panel.h"
#include "panels/service_slots.h"

namespace {

// A gauge that calls a reserved slot has been handed a wrong table or reads it at a
// wrong offset: nothing it then does can be trusted, and unwinding through its
// frames is not possible, so the host ends here, with its temporaries removed.
[[noreturn]] void trapped(size_t slot) {
    std::fprintf(stderr,
                 "panelhost: the module called the panel service slot %s, which no gauge of "
                 "it may call\n",
                 serviceSlotName(slot).c_str());
    std::fflush(stderr);
    removeTemporaries();
    std::_Exit(kTrappedServiceExit);
}

template <size_t Slot>
void GAUGE_CALL trap() {
    trapped(Slot);
}

template <size_t... Slots>
PanelServices trappedTable(std::index_sequence<Slots...>) {
    PanelServices table{};
    const ServiceSlot traps[] = {trap<Slots>...};
    static_assert(sizeof traps == sizeof table - kServiceSlotsOffset);
    std::memcpy(reinterpret_cast<unsigned char*>(&table) + kServiceSlotsOffset, traps,
                sizeof traps);
    return table;
}

#define SLOT(field) ((offsetof(PanelServices, field) - kServiceSlotsOffset) / sizeof(ServiceSlot))

// The panel serving the call; none when the module calls outside the host's calls
// into it (its own thread, a routine kept past its panel): then the service does
// nothing and says so once, for each slot.
Panel* serving(size_t slot) {
    Panel* panel = currentCall().panel;
    if (panel != nullptr) return panel;
    static bool noted[kServiceSlotCount];
    if (!noted[slot]) {
        noted[slot] = true;
        std::fprintf(stderr, "panelhost: a module called %s when no panel was serving it; it did nothing\n",
                     serviceSlotName(slot).c_str());
    }
    return nullptr;
}

// The services whose effect lies outside a panel host: noted, then zero, false or
// nothing.
template <size_t Slot, typename Result, typename... Args>
Result GAUGE_CALL harmless(Args...) {
    if (Panel* p = serving(Slot)) p->answerHarmlessly(Slot);
    if constexpr (!std::is_void_v<Result>) return Result{};
}
// The same for a service whose result is text: an empty one, never a null pointer.
template <size_t Slot, typename... Args>
const char* GAUGE_CALL harmlessText(Args...) {
    if (Panel* p = serving(Slot)) p->answerHarmlessly(Slot);
    return "";
}

// The one service a gauge calls many times an update: its usual case first.
void GAUGE_CALL lookupVar(ModuleVar* var) {
    Panel* now = currentCall().panel;
    if (now != nullptr && now->lookUpGivenToken(var)) return;
    if (Panel* p = serving(SLOT(lookup_var))) p->lookUp(var);
}
void GAUGE_CALL initializeVar(ModuleVar* var) {
    if (Panel* p = serving(SLOT(initialize_var))) p->initializeVar(var);
}
void GAUGE_CALL initializeVarByName(ModuleVar* var, const char* name) {
    if (Panel* p = serving(SLOT(initialize_var_by_name))) p->initializeVarByName(var, name);
}
void GAUGE_CALL registerVarByName(void* storage, uint32_t type, const char* name) {
    if (Panel* p = serving(SLOT(register_var_by_name))) p->registerVarByName(storage, type, name);
}
void GAUGE_CALL unregisterVarByName(const char* name) {
    if (Panel* p = serving(SLOT(unregister_var_by_name))) p->unregisterVarByName(name);
}
void GAUGE_CALL unregisterAllNamedVars() {
    if (Panel* p = serving(SLOT(unregister_all_named_vars))) p->unregisterAllNamedVars();
}
int32_t GAUGE_CALL checkNamedVariable(const char* name) {
    Panel* p = serving(SLOT(check_named_variable));
    return p != nullptr ? p->checkNamedVariable(name) : kUnknownNamedVariable;
}
int32_t GAUGE_CALL registerNamedVariable(const char* name) {
    Panel* p = serving(SLOT(register_named_variable));
    return p != nullptr ? p->registerNamedVariable(name) : kUnknownNamedVariable;
}
double GAUGE_CALL namedVariableValue(int32_t id) {
    Panel* p = serving(SLOT(get_named_variable_value));
    return p != nullptr ? p->namedVariableValue(id) : 0.0;
}
// Units have no list the host could convert by: a typed get or set is the plain one.
double GAUGE_CALL namedVariableTypedValue(int32_t id, int32_t) {
    Panel* p = serving(SLOT(get_named_variable_typed_value));
    return p != nullptr ? p->namedVariableValue(id) : 0.0;
}
void GAUGE_CALL setNamedVariableValue(int32_t id, double value) {
    if (Panel* p = serving(SLOT(set_named_variable_value))) p->setNamedVariableValue(id, value);
}
void GAUGE_CALL setNamedVariableTypedValue(int32_t id, double value, int32_t) {
    if (Panel* p = serving(SLOT(set_named_variable_typed_value))) p->setNamedVariableValue(id, value);
}
const char* GAUGE_CALL nameOfNamedVariable(int32_t id) {
    Panel* p = serving(SLOT(get_name_of_named_variable));
    return p != nullptr ? p->nameOfNamedVariable(id) : "";
}
uint32_t GAUGE_CALL triggerKeyEvent(uint32_t id, uint32_t value) {
    Panel* p = serving(SLOT(trigger_key_event));
    return p != nullptr ? p->triggerKeyEvent(id, value) : 0;
}
void GAUGE_CALL sendKeyEvent(uint32_t id, uint32_t value) {
    if (Panel* p = serving(SLOT(send_key_event))) p->triggerKeyEvent(id, value);
}
int32_t GAUGE_CALL windowVisible(uint32_t ident) {
    Panel* p = serving(SLOT(is_panel_window_visible_ident));
    return p != nullptr && p->windowVisible(ident);
}
int32_t GAUGE_CALL toggleWindow(uint32_t ident) {
    Panel* p = serving(SLOT(panel_window_toggle));
    return p != nullptr && p->toggleWindow(ident);
}
int32_t GAUGE_CALL openWindow(uint32_t ident) {
    Panel* p = serving(SLOT(panel_window_open_ident));
    return p != nullptr && p->setWindowOpen(ident, true);
}
int32_t GAUGE_CALL closeWindow(uint32_t ident) {
    Panel* p = serving(SLOT(panel_window_close_ident));
    return p != nullptr && p->setWindowOpen(ident, false);
}
void GAUGE_CALL useColour(ElementHeader* element, int32_t override, uint32_t colour) {
    if (Panel* p = serving(SLOT(element_use_color))) p->useColour(element, override, colour);
}

// The element-list services act only on elements of the trees the loader checked.
void GAUGE_CALL elementListQuery(ElementHeader* first) {
    if (Panel* p = serving(SLOT(element_list_query))) p->acceptsElement("element_list_query", first);
}
void GAUGE_CALL elementListInstall(ElementHeader* first, void* resources) {
    Panel* p = serving(SLOT(element_list_install));
    if (p != nullptr && p->acceptsElement("element_list_install", first)) p->install(first, resources);
}
void GAUGE_CALL elementListInitialize(ElementHeader* first) {
    Panel* p = serving(SLOT(element_list_initialize));
    if (p != nullptr && p->acceptsElement("element_list_initialize", first)) p->initialize(first);
}
void GAUGE_CALL elementListUpdate(ElementHeader* first) {
    Panel* p = serving(SLOT(element_list_update));
    if (p != nullptr && p->acceptsElement("element_list_update", first)) p->updateElements(first);
}
// The host draws a gauge's tree itself when a picture of it is asked for (the
// renderer reads the panel for that): a gauge's own draw routines add nothing.
void GAUGE_CALL elementListGenerate(ElementHeader* first, uint32_t) {
    if (Panel* p = serving(SLOT(element_list_generate))) p->acceptsElement("element_list_generate", first);
}
void GAUGE_CALL elementListPlot(ElementHeader* first) {
    if (Panel* p = serving(SLOT(element_list_plot))) p->acceptsElement("element_list_plot", first);
}
void GAUGE_CALL elementListErase(ElementHeader* first) {
    if (Panel* p = serving(SLOT(element_list_erase))) p->acceptsElement("element_list_erase", first);
}
void GAUGE_CALL elementListKill(ElementHeader* first) {
    Panel* p = serving(SLOT(element_list_kill));
    if (p != nullptr && p->acceptsElement("element_list_kill", first)) p->kill(first);
}

#define HARMLESS(field, Result) table.field = harmless<SLOT(field), Result>

PanelServices panelServices() {
    PanelServices table = trappedTable(std::make_index_sequence<kServiceSlotCount>{});
    table.head.id = kPanelsModuleId;
    table.head.version = kModuleLinkVersion;
    table.is_panel_window_visible_ident = windowVisible;
    HARMLESS(tooltip_units_getset, int32_t);
    table.element_list_query = elementListQuery;
    table.element_list_install = elementListInstall;
    table.element_list_initialize = elementListInitialize;
    table.element_list_update = elementListUpdate;
    table.element_list_generate = elementListGenerate;
    table.element_list_plot = elementListPlot;
    table.element_list_erase = elementListErase;
    table.element_list_kill = elementListKill;
    // The host drives every gauge's mouse table itself, as it was at load.
    HARMLESS(mouse_list_install, void);
    HARMLESS(mouse_list_register, void);
    HARMLESS(mouse_list_unregister, void);
    table.panel_window_toggle = toggleWindow;
    table.trigger_key_event = triggerKeyEvent;
    table.register_var_by_name = registerVarByName;
    table.initialize_var = initializeVar;
    table.initialize_var_by_name = initializeVarByName;
    table.lookup_var = lookupVar;
    table.unregister_var_by_name = unregisterVarByName;
    table.unregister_all_named_vars = unregisterAllNamedVars;
    table.panel_window_close_ident = closeWindow;
    table.panel_window_open_ident = openWindow;
    HARMLESS(panel_window_toggle_hud_color, void);
    HARMLESS(panel_window_toggle_hud_units, void);
    HARMLESS(radio_stack_popup, void);
    HARMLESS(radio_stack_autoclose, void);
    table.check_named_variable = checkNamedVariable;
    table.register_named_variable = registerNamedVariable;
    table.get_named_variable_value = namedVariableValue;
    table.get_named_variable_typed_value = namedVariableTypedValue;
    table.set_named_variable_value = setNamedVariableValue;
    table.set_named_variable_typed_value = setNamedVariableTypedValue;
    table.get_name_of_named_variable = nameOfNamedVariable;
    table.panel_resource_string_get = harmlessText<SLOT(panel_resource_string_get), uint32_t>;
    HARMLESS(panel_window_toggle_menu_id, int32_t);
    table.element_use_color = useColour;
    HARMLESS(set_gauge_flags, void);
    HARMLESS(get_gauge_flags, uint32_t);
    HARMLESS(gauge_calculator_code_precompile, int32_t);
    HARMLESS(execute_calculator_code, int32_t);
    HARMLESS(format_calculator_string, int32_t);
    HARMLESS(get_units_enum, int32_t);
    HARMLESS(get_aircraft_var_enum, int32_t);
    HARMLESS(aircraft_varget, double);
    HARMLESS(panel_register_c_callback, int32_t);
    // No C++ callback is registered: null is what a gauge checks for. A stand-in
    // object would have it call methods of a layout the facts do not give.
    HARMLESS(panel_get_registered_c_callback, void*);
    HARMLESS(panel_get_aircraft_c_callback, void*);
    table.send_key_event = sendKeyEvent;
    // Handlers are kept by no one: the host has no key events of its own to send them.
    HARMLESS(register_key_event_handler, void);
    HARMLESS(unregister_key_event_handler, void);
    HARMLESS(process_shared_event_out, bool);
    HARMLESS(is_master, bool);
    return table;
}

}  // namespace

const PanelServices Panel::kServices = panelServices();

std::string serviceSlotName(size_t slot) {
    const std::string name = slot < kServiceSlotCount ? kServiceSlotNames[slot] : "past the table";
    return name + " (offset " + std::to_string(serviceSlotOffset(slot)) + ")";
}
