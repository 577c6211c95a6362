/*
 * Looks up the match-wide work record on first use, keeps the pointer, and clears the record on
 * request before calling one installable hook.
 */
#include "runtime/game_work.h"

#include "console/memory.h"

#include <cstring>

namespace {

GameWorkBlock* gBlock = nullptr;
GwbResetHook gResetHook = nullptr;

}  // namespace

GameWorkBlock* gwbGet() {
    if (!gBlock) gBlock = mem::staticRecord<GameWorkBlock>();
    return gBlock;
}

u8 gwbGameMode() { return gwbGet()->gameMode; }
void gwbSetGameMode(u8 mode) { gwbGet()->gameMode = mode; }

void gwbSetResetHook(GwbResetHook fn) { gResetHook = fn; }

void gwbReset() {
    GameWorkBlock* g = gwbGet();
    u8* bytes = reinterpret_cast<u8*>(g);
    std::memset(bytes + kGwbHeadSize, 0, kGwbTailSize);
    std::memset(bytes, 0, kGwbHeadSize);

    // Must follow both clears, or they would wipe start values written to the block.
    if (gResetHook) gResetHook();
}
