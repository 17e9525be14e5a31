// The signal that asks a run to stop, kept for the loops that wait on files; catching it
// and ending by it are each system's own (system_*.cpp).
#include "interrupts.h"

#if !defined(__wasi__)
#include <csignal>
#endif

namespace {

#if defined(__wasi__)
using SignalNumber = int;  // WASI has no signals: nothing but this program sets it
#else
using SignalNumber = std::sig_atomic_t;
#endif
volatile SignalNumber receivedSignal = 0;

}  // namespace

Interrupted::Interrupted(int s) : std::runtime_error("interrupted"), signal(s) {}

int caughtSignal() { return receivedSignal; }

void noteInterrupt(int signal) { receivedSignal = signal; }

void throwIfInterrupted() {
    if (receivedSignal != 0) throw Interrupted(receivedSignal);
}
