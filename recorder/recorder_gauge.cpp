// "FlightRecorder": a push-button with a lamp. A click anywhere on it starts a
// recording of the simulator's own variables in the replay format, one row per
// update; the next click stops it. The lamp is lit while recording, and blinks
// after a recording stopped because its file could not be written, until the next
// click.
//
// An update only reads the variables and formats a row into a fixed buffer; the
// buffer goes to the file about once a second, or when nearly full, in one write.
// Files are opened by a click and closed by a click, by the gauge's kill or the
// panel's close, or by the module's deinit.
#include "panels/gauge_header.h"
#include "panels/record_builders.h"
#include "recording_clock.h"
#include "recorded_tokens.h"
#include "recording_file.h"
#include "recording_rows.h"

#include <array>
#include <utility>

namespace {

constexpr uint32_t kBitmapButton = 0x3000;   // the button, its lamp dark
constexpr uint32_t kBitmapLampLit = 0x3010;  // the lamp's lit lens, over it

// The buffer is written at least this often while recording.
constexpr uint32_t kWriteEveryMs = 1000;
// A failed recording's lamp: this many updates lit, as many dark.
constexpr uint32_t kBlinkUpdates = 9;

struct Recorder {
    bool recording;
    bool connected;      // the window has been connected (service 14)
    bool attachPending;  // ... since the last row
    bool failed;         // the last recording stopped on a write failure
    uint32_t blinkPhase;
    uint32_t lastWriteMs;
    RecordingFile file;
    RowBuffer rows;
};

constinit Recorder gRecorder{};

// The variables, in the columns' order.
template <size_t... I>
constexpr auto servedVariables(std::index_sequence<I...>) {
    return std::array<ModuleVar, sizeof...(I)>{ModuleVar{.token = kFlightVariables[I].token}...};
}
constinit std::array<ModuleVar, kFlightColumnCount> gVariables =
    servedVariables(std::make_index_sequence<kFlightColumnCount>());
// Those the gauge's parameters name beside them, read when its window is connected.
constinit OtherTokens gOthers{};

}  // namespace

namespace {

void stopRecording(bool failed);

// The buffer to the file; a failure stops the recording.
void writeBuffer() {
    Recorder& r = gRecorder;
    r.lastWriteMs = monotonicMilliseconds();
    if (r.rows.used == 0) return;
    const bool written = writeRows(r.file, r.rows.bytes, r.rows.used);
    r.rows.used = 0;
    if (!written) stopRecording(true);
}

void stopRecording(bool failed) {
    Recorder& r = gRecorder;
    if (r.recording && !failed) writeBuffer();
    if (!r.recording) return;
    closeRecording(r.file);
    r.recording = false;
    r.failed = r.failed || failed;
    r.rows.used = 0;
}

void startRecording() {
    Recorder& r = gRecorder;
    r.failed = false;
    r.rows.used = 0;
    if (!openRecording(r.file, r.connected) || !appendHeader(r.rows, gOthers.columns)) {
        closeRecording(r.file);
        r.failed = true;
        return;
    }
    r.recording = true;
    // Begun after the window was connected: the first row connects it again.
    r.attachPending = r.connected;
    r.lastWriteMs = monotonicMilliseconds();
}

void recordRow() {
    Recorder& r = gRecorder;
    double values[kFlightColumnCount];
    for (size_t i = 0; i < kFlightColumnCount; ++i) {
        if (const PanelServices* host = hostServices()) host->lookup_var(&gVariables[i]);
        values[i] = gVariables[i].value;
    }
    double others[kMaxOtherTokens];
    for (size_t i = 0; i < gOthers.columns.count; ++i) {
        if (const PanelServices* host = hostServices()) host->lookup_var(&gOthers.vars[i]);
        others[i] = gOthers.vars[i].value;
    }
    // A row always fits: the buffer is written as soon as the next one might not.
    appendRow(r.rows, values, r.attachPending, others, gOthers.columns.count);
    r.attachPending = false;
    if (!hasRoomForRow(r.rows) || monotonicMilliseconds() - r.lastWriteMs >= kWriteEveryMs)
        writeBuffer();
}

void GAUGE_CALL recorderCallback(GaugeHeader* gauge, int32_t service, uint32_t) {
    Recorder& r = gRecorder;
    switch (service) {
        case kServiceConnectToWindow:
            // A recording under way keeps its columns.
            if (!r.recording) readOtherTokens(gauge->parameters, gOthers);
            r.connected = true;
            r.attachPending = r.recording;
            break;
        case kServiceDisconnect:
            r.connected = false;
            break;
        case kServicePreUpdate:
            ++r.blinkPhase;
            if (r.recording) recordRow();
            break;
        case kServicePreKill:
        case kServicePanelClose:
            stopRecording(false);
            r.connected = false;
            break;
        default:
            break;
    }
}

int32_t GAUGE_CALL recorderClick(const PixelPoint*, uint32_t) {
    if (gRecorder.recording) {
        stopRecording(false);
    } else {
        startRecording();
    }
    return 1;
}

// Lit while recording; after a failure, lit and dark by turns.
double GAUGE_CALL lampImage(ElementHeader*) {
    const Recorder& r = gRecorder;
    if (r.recording) return 0.0;
    if (r.failed && (r.blinkPhase / kBlinkUpdates) % 2 == 0) return 0.0;
    return -1.0;
}

void GAUGE_CALL moduleInit() {}
void GAUGE_CALL moduleDeinit() { stopRecording(false); }

}  // namespace

extern GaugeHeader gFlightRecorder;

namespace {

constinit IconElement gLamp =
    icon(kBitmapLampLit, {0, 0}, 1, &gFlightRecorder, kLitLensFlags, lampImage, nullptr);
constinit ElementHeader* gLampList[] = {&gLamp.header, nullptr};
constinit StaticImageElement gButton =
    staticImage(kBitmapButton, &gFlightRecorder, kFaceFlags, gLampList);
constinit ElementHeader* gElements[] = {&gButton.header, nullptr};

// One area, the whole button (its bitmap's 60 x 64).
constinit MouseRect gMouse[] = {
    parentArea(),
    area(0, 0, 60, 64, kCursorHand, kMouseLeftSingle, recorderClick),
    endParent(),
    endOfList(),
};

// Killed, the gauge closes its recording first.
void stopRecordingOnKill() { stopRecording(false); }

}  // namespace

constinit GaugeHeader gFlightRecorder =
    gaugeHeader<gElements, stopRecordingOnKill>(kRecorderGaugeName, 25, gMouse, recorderCallback);

extern "C" {
GAUGE_EXPORT constinit ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
GAUGE_EXPORT constinit ModuleLinkage<1> Linkage = {
    .head = gaugeModuleHead(moduleInit, moduleDeinit),
    .gauges = {&gFlightRecorder, nullptr},
};
}

#if defined(_WIN32)
#include <windows.h>

// Unloaded without the panel's close (the simulator ending), the recording is
// closed all the same.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) stopRecording(false);
    return TRUE;
}
#endif
