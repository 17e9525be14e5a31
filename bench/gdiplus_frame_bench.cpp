// A frame of the default panel drawn by the GDI+ executor (host/render), as
// BM_PanelFrame draws it with Cairo: the panel after the sample flight, readouts
// shown. Run under Wine by gdiplus_frame_bench.mjs, which sets it beside the Cairo
// frame. Ten batches of frames after a warming batch (which prepares the bitmaps, as
// the executor keeps them between frames); prints the least time a frame of a batch,
// in microseconds: "gdiplus_panel_frame_us N".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>

#include "host/render/panel_picture.h"
#include "sample_flight_panel.h"

int main() {
    constexpr int kBatches = 10;
    constexpr int kFramesPerBatch = 20;
    try {
        SampleFlightPanel p;
        for (int i = 0; i < kFramesPerBatch; ++i) drawPanel(p.painter, p.layout);
        double least = std::numeric_limits<double>::infinity();
        for (int b = 0; b < kBatches; ++b) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kFramesPerBatch; ++i) drawPanel(p.painter, p.layout);
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            least = std::min(least, took.count() / kFramesPerBatch);
        }
        std::printf("gdiplus_panel_frame_us %.1f\n", least);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gdiplus_frame_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
