// The signal that asks a run to stop, kept for the loops that wait on files; catching it
// and ending by it are each system's own (system_*.cpp).
#include "interrupts.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t receivedSignal = 0;

}  // namespace

Interrupted::Interrupted(int s) : std::runtime_error("interrupted"), signal(s) {}

int caughtSignal() { return receivedSignal; }

void noteInterrupt(int signal) { receivedSignal = signal; }

void throwIfInterrupted() {
    if (receivedSignal != 0) throw Interrupted(receivedSignal);
}
