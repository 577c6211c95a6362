#include "runtime/ms_monitor.h"

#include "console/io.h"
#include "console/kernel.h"
#include "runtime/platform.h"

namespace { s32 gChanged[3] = {}; }

void msMonStartup() {
    msMonInit();
    while (pltMcPortCheck(2) != 1) {}
    while (pltMcPortCheck(3) != 1) {}
}
void msMonInit() {
    // Results are not looked at: without a card service the flags just stay clear.
    SceUID cb = sceKernelCreateCallback("memory stick", msMonCallback, nullptr);
    sceIoDevctl("fatms0:", 0x02415821, &cb, 4, nullptr, 0);
    gChanged[0] = gChanged[1] = gChanged[2] = 0;
}
int msMonCallback(int, int notification, void*) {
    if (notification & 2) gChanged[0] = gChanged[1] = gChanged[2] = 1;
    return 0;
}
void msMonFrame() {}
int msMonGetChanged(int i) { return u32(i) < 3 ? gChanged[i] : 0; }
void msMonClearChanged(int i) {
    if (u32(i) < 3) gChanged[i] = 0;
}
