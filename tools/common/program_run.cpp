/*
 * Resets the console and the program's settings, runs the program once and halts the kernel. The
 * hook and frame limit are cleared afterwards so that they do not carry over into later use.
 */
#include "program_run.h"

#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "runtime/settings.h"

namespace progrun {

int run(const std::string& disc, u32 frames, SysHostFrameHook hook) {
    mem::init();
    mem::reset();
    kernel::boot();
    io::reset();
    sysStartupResetForTest();
    sysSettingsResetForTest();
    io::setRoot("disc0:", disc);
    sysSetFrameLimit(frames);
    sysSetHostFrameHook(hook);
    const int result = sysMain();
    sysSetHostFrameHook(nullptr);
    sysSetFrameLimit(0);
    kernel::halt();
    return result;
}

}  // namespace progrun
