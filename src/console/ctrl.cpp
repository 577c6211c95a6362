/*
 * Keeps the latest pad state, fed by ctrl::setInput, and hands out copies of it on demand. A
 * single mutex guards the input and the sampling settings, so a host thread can feed the pad while
 * the program reads it.
 */
#include "console/ctrl.h"

#include "console/kernel.h"

#include <mutex>

namespace {

constexpr int kMaxSamples = 64;

std::mutex gM;
u32 gButtons = 0;
u8 gX = 128, gY = 128;
int gCycle = 0;
int gMode = PSP_CTRL_MODE_DIGITAL;

// Never waits for a new sample. A count of 100 is cut to 64, and all entries returned are the same
// snapshot with one time stamp.
int readSample(SceCtrlData* data, int count) {
    if (!data || count <= 0) return SCE_CTRL_ERROR_INVALID_ARG;
    if (count > kMaxSamples) count = kMaxSamples;
    SceCtrlData d{};
    d.TimeStamp = sceKernelGetSystemTimeLow();
    {
        std::lock_guard<std::mutex> g(gM);
        d.Buttons = gButtons;
        bool stick = !(gButtons & PSP_CTRL_HOLD);  // HOLD locks the stick at the centre
        // Buttons are still reported under HOLD; only the stick is replaced.
        d.Lx = stick ? gX : 128;
        d.Ly = stick ? gY : 128;
    }
    for (int i = 0; i < count; i++) data[i] = d;
    return count;
}

}  // namespace

int sceCtrlSetSamplingCycle(int cycle) {
    // 0 samples at every vblank; otherwise 5555..20000 microseconds.
    if (cycle != 0 && (cycle < 5555 || cycle > 20000)) return SCE_CTRL_ERROR_INVALID_ARG;
    std::lock_guard<std::mutex> g(gM);
    int prev = gCycle;
    gCycle = cycle;
    return prev;
}

int sceCtrlSetSamplingMode(int mode) {
    if (mode != PSP_CTRL_MODE_DIGITAL && mode != PSP_CTRL_MODE_ANALOG) return SCE_CTRL_ERROR_INVALID_ARG;
    std::lock_guard<std::mutex> g(gM);
    int prev = gMode;
    gMode = mode;
    return prev;
}

int sceCtrlGetSamplingCycle(int* cycle) {
    // A null pointer is accepted and simply skipped.
    std::lock_guard<std::mutex> g(gM);
    if (cycle) *cycle = gCycle;
    return 0;
}

int sceCtrlGetSamplingMode(int* mode) {
    std::lock_guard<std::mutex> g(gM);
    if (mode) *mode = gMode;
    return 0;
}

int sceCtrlReadBufferPositive(SceCtrlData* data, int count) { return readSample(data, count); }
int sceCtrlPeekBufferPositive(SceCtrlData* data, int count) { return readSample(data, count); }

namespace ctrl {

// Buttons and stick change under one lock, so a read cannot pair new buttons with an old stick
// position.
void setInput(u32 buttons, u8 x, u8 y) {
    std::lock_guard<std::mutex> g(gM);
    gButtons = buttons;
    gX = x;
    gY = y;
}

void reset() {
    std::lock_guard<std::mutex> g(gM);
    gButtons = 0;
    gX = gY = 128;
    gCycle = 0;
    gMode = PSP_CTRL_MODE_DIGITAL;
}

}  // namespace ctrl
