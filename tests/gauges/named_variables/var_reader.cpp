// A test module that reads the named variables of another module of its panel (the
// tests' var_owner) by name, as a gauge of the platform does: its text shows
// "updates U mode M tenfold T id I name N", read through initialize_var_by_name and
// lookup_var, and through check_named_variable, get_named_variable_value and
// get_name_of_named_variable; "unknown" reads what a name none registered gives.
#include "tests/gauges/test_gauge.h"

namespace {

ModuleVar gUpdates{};
ModuleVar gMode{};
ModuleVar gUnknown{};
bool gLinked = false;

void GAUGE_CALL quietCallback(GaugeHeader*, int32_t, uint32_t) {}

double GAUGE_CALL namedValues(ElementHeader* e) {
    const PanelServices* host = hostServices();
    if (!gLinked) {  // once: the owner registered its variables as it was installed
        host->initialize_var_by_name(&gUpdates, "owner_updates");
        host->initialize_var_by_name(&gMode, "owner_mode");
        host->initialize_var_by_name(&gUnknown, "no_such_variable");
        gLinked = true;
    }
    host->lookup_var(&gUpdates);
    host->lookup_var(&gMode);
    const int32_t id = host->check_named_variable("owner_tenfold");
    const double unknownThroughPointer = *static_cast<const double*>(gUnknown.hostVariable);
    char text[160];
    std::snprintf(text, sizeof text, "updates %g mode %g tenfold %g id %d name %s unknown %g %d",
                  gUpdates.value, gMode.value, host->get_named_variable_value(id),
                  static_cast<int>(host->check_named_variable("no_such_variable")),
                  host->get_name_of_named_variable(id), unknownThroughPointer,
                  static_cast<int>(host->get_name_of_named_variable(-1)[0]));
    show(e, text);
    return gUpdates.value;
}

}  // namespace

extern GaugeHeader gReader;

namespace {
StringElement gText = textElement(gReader, 150, namedValues);
ElementHeader* gReaderChildren[] = {&gText.header, nullptr};
StaticImageElement gReaderPlate = plate(gReader, gReaderChildren);
ElementHeader* gReaderElements[] = {&gReaderPlate.header, nullptr};
}  // namespace

GaugeHeader gReader = {.version = kGaugeHeaderVersion, .name = "Reader",
                       .elementList = gReaderElements, .mouseTable = gNoMouse,
                       .callback = quietCallback};

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {
    .head = {.id = 0x13, .init = nothing, .deinit = nothing, .version = kModuleLinkVersion},
    .gauges = {&gReader, nullptr},
};
}
