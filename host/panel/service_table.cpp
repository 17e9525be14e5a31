#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/files/files.h"
#include "panel.h"
#include "served_panel.h"

Panel* gServed = nullptr;

namespace {

// Names of the slots of the panel system's table, by their offset in its 32-bit form.
struct SlotName {
    uint32_t offset;
    const char* name;
};
constexpr SlotName kSlotNames[] = {
    {44, "is_panel_window_visible_ident"}, {48, "tooltip_units_getset"},
    {96, "element_list_query"},             {100, "element_list_install"},
    {104, "element_list_initialize"},       {108, "element_list_update"},
    {112, "element_list_generate"},         {116, "element_list_plot"},
    {120, "element_list_erase"},            {124, "element_list_kill"},
    {128, "mouse_list_install"},            {132, "mouse_list_register"},
    {136, "mouse_list_unregister"},         {140, "panel_window_toggle"},
    {144, "trigger_key_event"},             {148, "register_var_by_name"},
    {152, "initialize_var"},                {156, "initialize_var_by_name"},
    {160, "lookup_var"},                    {164, "unregister_var_by_name"},
    {168, "unregister_all_named_vars"},     {180, "panel_window_close_ident"},
    {184, "panel_window_open_ident"},
};

constexpr uint32_t kFirstSlotOffset = 24;
constexpr uint32_t kSlotBytes = 4;
constexpr uint32_t kFirstLaterSlot = 188;

// A gauge that calls a service this host does not serve has been handed a wrong
// table or reads it at a wrong offset: nothing it then does can be trusted, and
// unwinding through its frames is not possible, so the host ends here, with its
// temporaries removed.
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

PanelServices panelServices() {
    PanelServices table = trappedTable(std::make_index_sequence<kServiceSlotCount>{});
    table.head.id = kPanelsModuleId;
    table.head.version = kModuleLinkVersion;
    table.element_list_query = Panel::elementListQuery;
    table.element_list_install = Panel::elementListInstall;
    table.element_list_initialize = Panel::elementListInitialize;
    table.element_list_update = Panel::elementListUpdate;
    table.element_list_generate = Panel::elementListGenerate;
    table.element_list_plot = Panel::elementListPlot;
    table.element_list_kill = Panel::elementListKill;
    table.lookup_var = Panel::lookupVar;
    return table;
}

}  // namespace

const PanelServices Panel::kServices = panelServices();

std::string serviceSlotName(size_t slot) {
    const uint32_t offset = kFirstSlotOffset + static_cast<uint32_t>(slot) * kSlotBytes;
    std::string name = offset >= kFirstLaterSlot ? "of a later service" : "reserved";
    for (const SlotName& s : kSlotNames) {
        if (s.offset == offset) name = s.name;
    }
    return name + " (offset " + std::to_string(offset) + ")";
}

// The host reads the token alone: every other field of the variable is its own to
// write, so what the module left there is never followed.
void GAUGE_CALL Panel::lookupVar(ModuleVar* var) {
    if (gServed->acceptsVariable("lookup_var", var)) var->value = gServed->variable(var->token);
}

// The element-list services act only on elements of the trees the loader checked.
void GAUGE_CALL Panel::elementListQuery(ElementHeader* first) {
    gServed->acceptsElement("element_list_query", first);
}

void GAUGE_CALL Panel::elementListInstall(ElementHeader* first, void* resources) {
    if (gServed->acceptsElement("element_list_install", first)) gServed->install(first, resources);
}

void GAUGE_CALL Panel::elementListInitialize(ElementHeader* first) {
    if (gServed->acceptsElement("element_list_initialize", first)) gServed->initialize(first);
}

void GAUGE_CALL Panel::elementListUpdate(ElementHeader* first) {
    if (gServed->acceptsElement("element_list_update", first)) gServed->updateElements(first);
}

// The host draws a gauge's tree itself when a picture of it is asked for (the
// renderer reads the panel for that): a gauge's own draw routines add nothing.
void GAUGE_CALL Panel::elementListGenerate(ElementHeader* first, uint32_t) {
    gServed->acceptsElement("element_list_generate", first);
}

void GAUGE_CALL Panel::elementListPlot(ElementHeader* first) {
    gServed->acceptsElement("element_list_plot", first);
}

void GAUGE_CALL Panel::elementListKill(ElementHeader* first) {
    if (gServed->acceptsElement("element_list_kill", first)) gServed->kill(first);
}
