#include "linked_compass.h"

#include "gauge/module/exports.h"

// Written by add_gauge_module() from the module's bitmap list.
extern const unsigned char remote_compass_bitmaps[];
extern const std::size_t remote_compass_bitmaps_size;

GaugeModule linkedCompass() {
    return GaugeModule::linkedIn("remote_compass", ImportTable, &Linkage.head,
                                 {remote_compass_bitmaps, remote_compass_bitmaps_size});
}
