// Stopping cleanly on any signal that ends a run.
//
// SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE received (on Windows Ctrl-C, Ctrl-Break
// or the console closed): the command stops, drops what it had not finished writing
// and ends as the signal would have ended it.
#pragma once

#include <stdexcept>

struct Interrupted : std::runtime_error {
    explicit Interrupted(int signal);
    int signal;
};

// Catches those signals so that a command can stop cleanly.
void catchInterrupts();
// The signal caught, 0 while none has come.
int caughtSignal();
// Notes a signal as caught: for a handler of the host's own (async-signal-safe).
void noteInterrupt(int signal);
// Throws Interrupted once a caught signal arrived.
void throwIfInterrupted();
// Ends the process as the signal of `e` would have.
[[noreturn]] void endByInterrupt(const Interrupted& e);
