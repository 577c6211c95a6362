// Least form of the engine's presentation history until the engine keeps it:
// an empty history in console memory.
#include "overlays/game/presentation_history.h"

#include "console/memory.h"

u8* gmoPresentationHistory() {
    static u32 at = 0;
    if (!at || !mem::contains(at, (kGmoHistoryEntries + 1) * kGmoHistoryEntrySize))
        at = mem::addrOf(mem::staticAlloc((kGmoHistoryEntries + 1) * kGmoHistoryEntrySize));
    return mem::ptr<u8>(at);
}
