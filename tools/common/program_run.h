// A run of the whole program headless on a fresh console over a disc folder:
// the tools' and the whole-program tests' one way of booting it.
#pragma once

#include "console/types.h"
#include "program/startup.h"

#include <string>

namespace progrun {

// Runs the program over `disc` for at most `frames` frames, calling `hook`
// after each; answers what the program returned.
int run(const std::string& disc, u32 frames, SysHostFrameHook hook);

}  // namespace progrun
