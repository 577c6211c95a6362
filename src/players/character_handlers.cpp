// Least form until the character records land: locks are kept per record
// address, and characters have no handler table yet, so no handler runs.
#include "players/character_handlers.h"

namespace {
constexpr int kSlots = 32;
u32 gLocked[kSlots];
}

void chrSetSetupLock(u32 character, int on) {
    if (!character) return;
    for (u32& s : gLocked)
        if (s == character) {
            if (!on) s = 0;
            return;
        }
    if (!on) return;
    for (u32& s : gLocked)
        if (!s) {
            s = character;
            return;
        }
}

int chrSetupLock(u32 character) {
    for (u32 s : gLocked)
        if (character && s == character) return 1;
    return 0;
}

void chrCallHandler(u32, int) {}
