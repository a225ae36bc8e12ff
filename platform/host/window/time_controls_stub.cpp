// The window's time controls before the run's pause, step, speed steps and
// saved runs are joined to the window: the keys reach these and change nothing.
#include "platform/host/window/window_host.h"

namespace platform::host {

void WindowHost::TogglePause() {}
void WindowHost::StepOneScanOut() {}
void WindowHost::ChangeSpeed(int) {}
std::string WindowHost::SaveRunSoFar() { return ""; }
WindowHost::RunState WindowHost::run_state() const { return {false, options_.speed}; }

}  // namespace platform::host
