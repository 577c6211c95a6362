/*
 * Keeps eight lock bytes per side and steps one member's slot from the pad, without checking
 * whether another member holds the same slot.
 */
#include "overlays/formation/formation_lock_least.h"

#include "runtime/pad.h"

#include <cstring>

namespace {
u8 gLock[2][8];
bool gInit = false;
}  // namespace

u8* fmoLockBytes(int side) {
    if (!gInit) std::memset(gLock, 0xFF, sizeof gLock), gInit = true;
    return gLock[side & 1];
}

int fmoLockScreenStep(int side, int member) {
    u8* row = fmoLockBytes(side);
    if (member < 0 || member > 7) return 0;
    const u32 p = padGetPressed(0);
    u8& slot = row[member];
    // An unset slot enters at 10 going up and 0 going down.
    if (p & PAD_UP) slot = slot == 0xFF || slot == 0 ? 10 : u8(slot - 1);
    if (p & PAD_DOWN) slot = slot == 0xFF || slot >= 10 ? 0 : u8(slot + 1);
    return (p & PAD_CROSS) ? 1 : 0;
}

void fmoLockListEnd() {}
