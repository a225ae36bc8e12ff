/*
 * Turns a stop signal into a number noted by the handler, which ordinary code later reads or turns
 * into a ProgramClosed exception, as a signal handler must not throw itself.
 */
#include "platform/host/run/stop_signals.h"

#include <signal.h>

#include <csignal>

#include "platform/machine/errors.h"

namespace platform::host {

namespace {

volatile std::sig_atomic_t received = 0;

#ifndef __EMSCRIPTEN__
extern "C" void NoteStopSignal(int signal) {
  if (received == 0) received = signal;
}
#endif

}  // namespace

void CatchStopSignals() {
#ifndef __EMSCRIPTEN__
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action = {};
    struct sigaction before = {};
    // The null action only queries the present handling, so an ignored signal is left untouched.
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // reads and writes go on; the hosts look at the note
    sigaction(signal, &action, nullptr);
  }
#endif
}

int StopSignal() { return received; }

void EndRunIfStopSignal() {
  if (received != 0) throw ProgramClosed{};
}

}  // namespace platform::host
