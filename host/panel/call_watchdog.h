// Module code that never returns. While the host is in a module's code, a watchdog
// thread of its own watches: after kUnreturnedCallSeconds in one call it says once,
// on standard error, which gauge and which service or callback has not returned; and
// a signal that asks the host to stop (catchInterrupts) ends the run even then, the
// temporaries removed and the process ended as the signal ends it. Outside module
// code the host stops at its own checks, as before. The module is called from one
// thread only; the watchdog reads what that thread publishes, and whether to end the
// process in module code is decided on that thread itself, stopped for the question.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// How long one call may run before the host says so; the environment variable
// PANELHOST_UNRETURNED_CALL_SECONDS, read once, may set it otherwise (tests do).
inline constexpr double kUnreturnedCallSeconds = 5.0;

// A stable copy of `label` that lives as long as the process, for the watchdog to
// name a gauge by ("gauge 0 (DMK) of remote_compass.so") whatever becomes of what
// named it.
const char* callLabel(const std::string& label);

// What the module's thread publishes for the watchdog, with plain stores, and its own
// depth: inline, for the guard costs a gauge update next to nothing.
namespace call_watch {
// Odd while the host is in module code, moved on at each entry and each leaving.
extern std::atomic<uint64_t> region;
// Moves on with each call named, which gauge and call name.
extern std::atomic<uint64_t> step;
extern std::atomic<const char*> gauge;
extern std::atomic<const char*> call;
// Set on the module's thread itself (its signal handler, or the watchdog while that
// thread is suspended) when the watchdog is to end the process in module code.
extern std::atomic<bool> claimed;
// The module's thread's own.
extern int depth;
extern uint64_t entered;
extern bool started;
void start();  // the watchdog thread, once, before the first call into a module
[[noreturn]] void awaitTheEnd();
}  // namespace call_watch

// The host is in module code from construction to destruction (nested: the
// outermost counts). now() names the call it makes next: the gauge's label and the
// service or callback ("service 6 (pre update)"), both of the process's lifetime.
class ModuleCalls {
public:
    ModuleCalls() : outermost_(call_watch::depth++ == 0) {
#if !defined(__wasi__)
        if (!outermost_) return;
        if (!call_watch::started) call_watch::start();
        call_watch::entered = call_watch::region.load(std::memory_order_relaxed) + 1;
        call_watch::region.store(call_watch::entered, std::memory_order_release);
#endif
    }
    // In module code for the one call named.
    ModuleCalls(const char* gauge, const char* call) : ModuleCalls() { now(gauge, call); }
    ~ModuleCalls() {
        --call_watch::depth;
#if !defined(__wasi__)
        if (!outermost_) return;
        call_watch::region.store(call_watch::entered + 1, std::memory_order_release);
        // A claim made on this thread before the store is seen here; one after it found
        // the host out of module code and was declined.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (call_watch::claimed.load(std::memory_order_relaxed)) call_watch::awaitTheEnd();
#endif
    }
    ModuleCalls(const ModuleCalls&) = delete;
    ModuleCalls& operator=(const ModuleCalls&) = delete;

    void now(const char* gauge, const char* call) const {
#if !defined(__wasi__)
        call_watch::gauge.store(gauge, std::memory_order_relaxed);
        call_watch::call.store(call, std::memory_order_relaxed);
        call_watch::step.store(call_watch::step.load(std::memory_order_relaxed) + 1, std::memory_order_release);
#else
        (void)gauge;
        (void)call;
#endif
    }

private:
    [[maybe_unused]] bool outermost_;
};
