// The call protocol: one input buffer the page fills, one result it reads.
#include "live_engine.h"

std::unique_ptr<Live> gLive;
std::string gInput;
std::string gResult;

Live& live() {
    if (!gLive) throw std::runtime_error("the live panel is not made yet (live_create)");
    return *gLive;
}

// Room for `bytes` of input text, which the page then writes.
LIVE_EXPORT(live_input) char* liveInput(uint32_t bytes) {
    gInput.assign(bytes, '\0');
    return gInput.data();
}

LIVE_EXPORT(live_result) const char* liveResult() { return gResult.data(); }
LIVE_EXPORT(live_result_bytes) uint32_t liveResultBytes() {
    return static_cast<uint32_t>(gResult.size());
}
