// SIGINT, SIGTERM and SIGHUP as a request to end the run: the handler only
// notes the signal, and the hosts look at the note wherever they look whether
// the window was closed, so that the run ends as a close ends it (outputs
// written, the recording finished) and the session gives status 128 + N.
#pragma once

namespace platform::host {

// Installs the handler for the three signals, except for one that was ignored
// when the program started (nohup, a background job of a shell): that stays
// ignored. A no-op in the browser build.
void CatchStopSignals();

// The signal received since CatchStopSignals (the first one), 0 for none.
int StopSignal();

// Throws ProgramClosed when a stop signal has been received.
void EndRunIfStopSignal();

}  // namespace platform::host
