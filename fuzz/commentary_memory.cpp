// Fuzz target: the commentary's saved memory comes back from the running
// mode data. Byte 0 picks the block (bit 0: block A of the career, else block
// B) and the side (bit 1); bytes 1-64 are the 32 squad player ids of both
// sides (low bytes); the rest is laid into the block from the memory's
// offset on, where the restore reads and mends it and the save writes it
// back.
#include "support/fuzz_console.h"

#include "commentary/lines_entries.h"
#include "commentary/match_info.h"
#include "commentary/memory.h"
#include "commentary/records.h"
#include "competition/mode_blocks.h"
#include "match/match_players.h"
#include "net/online.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr u32 kBlockAAt = 0x5500;   // block A's fixed place in area 5

void wr(u32 addr, u32 v) { std::memcpy(mem::ptr<u8>(addr), &v, 4); }

void layBlocks() {
    const u32 a5 = ovlAreaFixedBase(5), a6 = ovlAreaFixedBase(6);
    std::memset(mem::ptr<u8>(a5 + kBlockAAt), 0, kModeBlockASize);
    std::memset(mem::ptr<u8>(a6 + kModeBlockBOffset), 0, kModeBlockBSize);
    for (int w = 0; w < 4; ++w) wr(a5 + kModeBlockAPointersOffset + 8 * w, 0);
    wr(a5 + kModeBlockAPointersOffset, a5 + kBlockAAt);
    wr(a6 + kModeBlockBPointersOffset, a6 + kModeBlockBOffset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::mapMemory();
    if (size < 65) return 0;
    onlSetOnline(0);
    layBlocks();
    const bool career = data[0] & 1;
    const u32 side = data[0] >> 1 & 1;
    gwbSetGameMode(career ? GAME_MODE_CAREER : GAME_MODE_LEAGUE);
    for (u32 s = 0; s < 2; ++s)
        for (u32 k = 0; k < 32; ++k) mchPlayer(s, k)->playerId = data[1 + s * 32 + k];
    u8* m = cmtSavedMemory();
    if (!m) return 0;
    const size_t n = size - 65 < kSavedMemorySize ? size - 65 : kSavedMemorySize;
    std::memcpy(m, data + 65, n);
    static CommentaryMatchInfo info;
    std::memset(&info, 0, sizeof info);
    cmtMemoryRestore(&info, side);
    LeadTracker lead{};
    cmtMemorySave(&info, &lead, side);
    return 0;
}
