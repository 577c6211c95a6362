#include "app/program.h"

#include "runtime/settings.h"
#include "program/startup.h"

#include <atomic>

namespace {
std::atomic<bool> gQuit{false};
}  // namespace

// The runtime's exit flag makes the frame loop end and the ordered shutdown run.
void appRequestQuit() {
    gQuit.store(true);
    sysRequestExit();
}

bool appQuitRequested() { return gQuit.load(); }

int appRunProgram() { return sysMain(); }

std::string appFailure() { return sysFatalMessage(); }
