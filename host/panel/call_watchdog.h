// Module code that never returns. While the host is in a module's code, a watchdog
// thread of its own watches: after kUnreturnedCallSeconds in one call it says once,
// on standard error, which gauge and which service or callback has not returned; and
// a signal that asks the host to stop (catchInterrupts) ends the run even then, the
// temporaries removed and the process ended as the signal ends it. Outside module
// code the host stops at its own checks, as before. The module is called from one
// thread only; the watchdog reads what that thread publishes, and whether to end the
// process in module code is decided on that thread itself, stopped for the question.
#pragma once

#include <string>

// How long one call may run before the host says so; the environment variable
// PANELHOST_UNRETURNED_CALL_SECONDS, read once, may set it otherwise (tests do).
inline constexpr double kUnreturnedCallSeconds = 5.0;

// A stable copy of `label` that lives as long as the process, for the watchdog to
// name a gauge by ("gauge 0 (DMK) of remote_compass.so") whatever becomes of what
// named it.
const char* callLabel(const std::string& label);

// The host is in module code from construction to destruction (nested: the
// outermost counts). now() names the call it makes next: the gauge's label and the
// service or callback ("service 6 (pre update)"), both of the process's lifetime.
class ModuleCalls {
public:
    ModuleCalls();
    // In module code for the one call named.
    ModuleCalls(const char* gauge, const char* call) : ModuleCalls() { now(gauge, call); }
    ~ModuleCalls();
    ModuleCalls(const ModuleCalls&) = delete;
    ModuleCalls& operator=(const ModuleCalls&) = delete;

    void now(const char* gauge, const char* call) const;

private:
    [[maybe_unused]] bool outermost_;
};
