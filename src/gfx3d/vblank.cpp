/*
 * Keeps a fixed table of callbacks and runs the filled slots, in slot order, from the vertical
 * blank interrupt. vblInit empties the table and installs the handler, so callbacks are added
 * after it. vblAdd fills slots while vblDispatch may be reading them, which is why they are
 * atomic.
 */
#include "gfx3d/vblank.h"

#include "console/display.h"
#include "runtime/platform.h"

#include <atomic>

namespace {

struct Slot {
    std::atomic<VblCallback> callback{nullptr};
    std::atomic<u32> userData{0};
};

Slot gSlots[kVblSlots];

int handler(int, void*) {
    vblDispatch();
    return 0;
}

}  // namespace

void vblInit() {
    for (Slot& s : gSlots) {
        s.callback.store(nullptr, std::memory_order_release);
        s.userData.store(0, std::memory_order_relaxed);
    }
    vblRemove();
    vblInstall();
}

int vblAdd(VblCallback fn, u32 userData) {
    for (Slot& s : gSlots) {
        if (s.callback.load(std::memory_order_acquire)) continue;
        // The argument is in place before the interrupt can see the callback.
        s.userData.store(userData, std::memory_order_relaxed);
        // Pairs with the acquire load in vblDispatch: whoever sees fn also sees its userData.
        s.callback.store(fn, std::memory_order_release);
        return 0;
    }
    return 1;
}

void vblDispatch() {
    for (Slot& s : gSlots) {
        VblCallback fn = s.callback.load(std::memory_order_acquire);
        if (fn) fn(s.userData.load(std::memory_order_relaxed));
    }
}

void vblInstall() { pltSetVblankHandler(0, reinterpret_cast<void*>(&handler), nullptr); }
void vblRemove() { pltSetVblankHandler(0, nullptr, nullptr); }

int vblGetVcount() { return sceDisplayGetVcount(); }
