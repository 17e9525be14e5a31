#include "call_watchdog.h"

#include <cstdlib>
#include <set>

#if !defined(__wasi__)
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <time.h>
#endif

#include "host/files/files.h"
#endif

const char* callLabel(const std::string& label) {
    static auto* labels = new std::set<std::string>;  // never freed: the watchdog may read one at exit
    return labels->insert(label).first->c_str();
}

namespace call_watch {
std::atomic<uint64_t> region{0};
std::atomic<uint64_t> step{0};
std::atomic<const char*> gauge{nullptr};
std::atomic<const char*> call{nullptr};
std::atomic<bool> claimed{false};
int depth = 0;
uint64_t entered = 0;
bool started = false;
}  // namespace call_watch

#if defined(__wasi__)
// No threads, no signals: nothing to watch.
void call_watch::start() {}
void call_watch::awaitTheEnd() { std::abort(); }
#else

namespace {

constexpr int kTickMs = 20;

double unreturnedCallSeconds() {
    const char* text = std::getenv("PANELHOST_UNRETURNED_CALL_SECONDS");
    if (text == nullptr) return kUnreturnedCallSeconds;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    const bool valid = end != text && *end == '\0' && std::isfinite(seconds) && seconds > 0 && seconds <= 1e6;
    return valid ? seconds : kUnreturnedCallSeconds;
}

void sleepTick() {
#if defined(_WIN32)
    Sleep(kTickMs);
#else
    const timespec tick{0, kTickMs * 1000000L};
    nanosleep(&tick, nullptr);
#endif
}

#if !defined(_WIN32)
// The signals catchInterrupts catches: the watchdog leaves them to the module's thread,
// whose blocked reads and writes they interrupt.
sigset_t caughtSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&set, s);
    return set;
}
#endif

// Read without an exception: the watchdog runs on while the process exits, when the
// runtime's exception machinery may already be gone.
int pendingSignal() { return caughtSignal(); }

#if defined(_WIN32)
HANDLE gModuleThread = nullptr;

// Whether the module's thread is still in module code `region`: asked with that thread
// suspended, so that what it last published is what it does; claimed so.
bool claimInModule(uint64_t region) {
    if (gModuleThread == nullptr || SuspendThread(gModuleThread) == static_cast<DWORD>(-1)) return false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(gModuleThread, &context);  // returns once the thread is stopped
    const bool claimed = call_watch::region.load(std::memory_order_acquire) == region;
    if (claimed) call_watch::claimed.store(true, std::memory_order_release);
    ResumeThread(gModuleThread);
    return claimed;
}
#else
pthread_t gModuleThread;
bool gModuleThreadKnown = false;
// The question put to the module's thread in its handler, and its answer.
std::atomic<uint64_t> gAsked{0};
std::atomic<int> gAnswer{0};  // 0 none yet, 1 claimed, 2 declined
int claimSignal() { return SIGRTMIN; }

void onClaim(int) {
    const bool claimed = call_watch::region.load(std::memory_order_relaxed) == gAsked.load(std::memory_order_seq_cst);
    if (claimed) call_watch::claimed.store(true, std::memory_order_relaxed);
    gAnswer.store(claimed ? 1 : 2, std::memory_order_release);
}

bool claimInModule(uint64_t region) {
    if (!gModuleThreadKnown) return false;
    gAnswer.store(0, std::memory_order_seq_cst);
    gAsked.store(region, std::memory_order_seq_cst);
    if (pthread_kill(gModuleThread, claimSignal()) != 0) return false;
    // The handler runs at once but for scheduling; a thread that has not answered in
    // a second is asked again at the next signal's tick.
    for (int ms = 0; ms < 1000; ++ms) {
        if (const int answer = gAnswer.load(std::memory_order_acquire); answer != 0) return answer == 1;
        const timespec wait{0, 1000000L};
        nanosleep(&wait, nullptr);
    }
    return false;
}
#endif

// The module's code has not returned since the signal came: the host ends here, as it
// would once the code returned. Should the code return first, the host stops itself.
void endWhileInModule(uint64_t region, int signal) {
    if (!claimInModule(region)) return;
    std::fputs("panelhost: stopped by a signal; unfinished output removed\n", stderr);
    std::fflush(stderr);
    removeTemporaries();
#if !defined(_WIN32)
    const sigset_t set = caughtSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // for the signal raised again to end the process
#endif
    endByInterrupt(Interrupted(signal));
}

void watch() {
    using Clock = std::chrono::steady_clock;
    const double limit = unreturnedCallSeconds();
    uint64_t seenRegion = 0, seenStep = 0, signalledIn = 0;
    Clock::time_point since = Clock::now();
    bool said = false;
    for (;;) {
        sleepTick();
        const uint64_t region = call_watch::region.load(std::memory_order_acquire);
        const uint64_t step = call_watch::step.load(std::memory_order_relaxed);
        const bool inModule = region % 2 == 1;
        if (region != seenRegion || step != seenStep) {
            seenRegion = region;
            seenStep = step;
            since = Clock::now();
            said = false;
        }
        const std::chrono::duration<double> held = Clock::now() - since;
        if (inModule && !said && held.count() >= limit) {
            const char* gauge = call_watch::gauge.load(std::memory_order_relaxed);
            const char* call = call_watch::call.load(std::memory_order_relaxed);
            std::fprintf(stderr, "panelhost: %s has not returned from %s in %g s\n",
                         gauge != nullptr ? gauge : "a gauge", call != nullptr ? call : "its code", limit);
            std::fflush(stderr);
            said = true;
        }
        // A signal is the module thread's to act on; the watchdog acts only when that
        // thread has stayed in the same module code for a whole tick since.
        if (const int signal = pendingSignal(); signal != 0) {
            if (inModule && region == signalledIn) endWhileInModule(region, signal);
            signalledIn = inModule ? region : 0;
        }
    }
}

#if defined(_WIN32)
DWORD WINAPI watchThread(LPVOID) {
    watch();
    return 0;
}
#else
void* watchThread(void*) {
    watch();
    return nullptr;
}
#endif

}  // namespace

// Once, from the module's thread, before its first call into a module.
void call_watch::start() {
    if (started) return;
    started = true;
#if defined(_WIN32)
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gModuleThread,
                    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0);
    if (HANDLE thread = CreateThread(nullptr, 0, watchThread, nullptr, 0, nullptr)) CloseHandle(thread);
#else
    gModuleThread = pthread_self();
    struct sigaction action {};
    action.sa_handler = onClaim;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a call the module's code is blocked in goes on
    gModuleThreadKnown = sigaction(claimSignal(), &action, nullptr) == 0;
    // The thread starts with these signals blocked, the mask it inherits.
    const sigset_t set = caughtSignals();
    sigset_t was;
    pthread_sigmask(SIG_BLOCK, &set, &was);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watchThread, nullptr) == 0) pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
#endif
}

void call_watch::awaitTheEnd() {
    for (;;) sleepTick();
}

#endif
