// Must not compile: a program's code sees the machine and the run time, not
// the host, since the program's libraries do not link it (cmake/Headers.cmake).
#include "platform/host/options/options.h"
