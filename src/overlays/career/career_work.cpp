// The career's work overlay (overlay 16, area 5): it holds block A over
// areas 5-7 and writes block A's four pointer words when it starts.
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/mode_blocks.h"
#include "console/memory.h"
#include "overlays/common/standin.h"
#include "runtime/overlay.h"

#include <cstring>

namespace {

constexpr s32 kWorkOverlay = 16, kWorkArea = 5;
constexpr u32 kBlockAt = 0x5500;       // block A's fixed place in the area
constexpr u32 kCompanionAt = 0x5300;   // the companion record below it

struct WorkState {
    u32 starts;
};

void dwoInit() {
    const u32 base = ovlAreaFixedBase(kWorkArea);
    const u32 block = base + kBlockAt;
    const u32 words[4] = {block, base + kCompanionAt, block + kCompRecordOffset, block + kCupBracketOffset};
    for (u32 w = 0; w < 4; ++w) wrU32(mem::ptr(base + kModeBlockAPointersOffset + 8 * w), words[w]);
    std::memset(mem::ptr(base + kCompanionAt), 0, 64);
}

const StandInFn kWorkFns[] = {STI_FN(dwoInit)};
const u8 kWorkInits[] = {0};

}  // namespace

extern const StandIn kCareerWorkStandIn{"darozazedu_work", kWorkOverlay, kWorkArea, kWorkFns, 1, kWorkInits, 1,
                                        sizeof(WorkState), 0, nullptr};
