// Mode data blocks laid in console memory the way the mode overlays lay
// them: block A in the career's areas 5-7, block B at its fixed place in
// area 6, with the pointer words the accessors read.
#pragma once

#include "competition/mode_blocks.h"
#include "console/memory.h"
#include "net/online.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <gtest/gtest.h>

#include <cstring>

namespace moderig {

inline constexpr u32 kBlockAAt = 0x5500;       // from the base of area 5, its fixed place
inline constexpr u32 kCompanionBAt = 0x40;     // from the base of area 6, below block B
inline constexpr u32 kStageRefsBAt = 0xDB000;  // from the base of area 6, past block B

inline u32 areaBase(int a) { return ovlAreaFixedBase(a); }
inline u32 blockAAddr() { return areaBase(5) + kBlockAAt; }
inline u32 blockBAddr() { return areaBase(6) + kModeBlockBOffset; }

inline void setWord(u32 addr, u32 v) { wrU32(mem::ptr(addr), v); }

// Both blocks cleared and present (block A left out while another overlay
// holds area 5); no online session; game mode 0.
inline void layBlocks(bool blockA = true) {
    mem::init();
    onlSetOnline(0);
    gwbSetGameMode(0);
    if (blockA) std::memset(mem::ptr(blockAAddr()), 0, kModeBlockASize);
    std::memset(mem::ptr(blockBAddr()), 0, kModeBlockBSize);
    std::memset(mem::ptr(areaBase(6) + kCompanionBAt), 0, 64);
    if (blockA) {
        for (int w = 0; w < 4; ++w) setWord(areaBase(5) + kModeBlockAPointersOffset + 8 * w, 0);
        setWord(areaBase(5) + kModeBlockAPointersOffset, blockAAddr());
    }
    setWord(areaBase(6) + kModeBlockBPointersOffset, blockBAddr());
    setWord(areaBase(6) + kModeBlockBPointersOffset + 8, areaBase(6) + kCompanionBAt);
    setWord(areaBase(6) + kModeBlockBPointersOffset + 16, areaBase(6) + kStageRefsBAt);
}

inline u8* a(u32 offset) { return mem::ptr(blockAAddr() + offset); }
inline u8* b(u32 offset) { return mem::ptr(blockBAddr() + offset); }

class Fixture : public ::testing::Test {
protected:
    void SetUp() override { layBlocks(); }
    void TearDown() override { onlSetOnline(0); }
};

}  // namespace moderig
