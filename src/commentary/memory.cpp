#include "commentary/memory.h"

#include "commentary/lines_entries.h"
#include "commentary/match_info.h"
#include "competition/competition_predicates.h"
#include "competition/memory_flag_least.h"
#include "competition/mode_blocks.h"
#include "runtime/game_work.h"

#include <cstring>

static_assert(sizeof(CmiPlayerMemo) == 32);
static_assert(sizeof(CmiSideInfo) == 64);
static_assert(sizeof(CmiGroupRow) * 4 == 48);
static_assert(32 * sizeof(CmiPlayerMemo) == kSavedMemorySide);

namespace {

bool career() { return gwbGameMode() == GAME_MODE_CAREER; }

}  // namespace

u8* cmtSavedMemory() {
    u8* m = career() ? mdaAt(76) : mdbAt(72);
    // The whole record must lie in the block.
    const u32 size = career() ? kModeBlockASize : kModeBlockBSize;
    return m && (career() ? 76u : 72u) + kSavedMemorySize <= size ? m : nullptr;
}

int cmtSavedMemoryUsable() {
    if (!cmtSavedMemory()) return 0;
    return career() ? mdaMemoryStale() == 0 : mdbOnlyOneEntry() != 0;
}

int cmtMemoryRestore(CommentaryMatchInfo* info, u32 side) {
    const u8* m = cmtSavedMemory();
    if (!info || !m || side > 1) return 0;
    std::memcpy(&info->side[side], m + kSavedMemorySide, sizeof(CmiSideInfo));
    std::memcpy(&info->firstLegBits[side], m + kSavedMemoryFirstLeg, 4);
    std::memcpy(info->players[side], m + kSavedMemoryEntries, sizeof info->players[side]);
    cmiMemoRestore(info, side);
    std::memcpy(info->group, m + kSavedMemoryGroups, sizeof info->group);
    return 1;
}

int cmtMemorySave(CommentaryMatchInfo* info, const LeadTracker* tracker, u32 side) {
    u8* m = cmtSavedMemory();
    if (!info || !m || side > 1) return 0;
    cmiSideMatchEnd(info, tracker, side);
    info->side[side].savedObjective = info->objective[side];
    std::memcpy(m + kSavedMemorySide, &info->side[side], sizeof(CmiSideInfo));
    std::memcpy(m + kSavedMemoryFirstLeg, &info->firstLegBits[side], 4);
    cmiMemoMatchEnd(info, tracker, side);
    std::memcpy(m + kSavedMemoryEntries, info->players[side], sizeof info->players[side]);
    std::memcpy(m + kSavedMemoryGroups, info->group, sizeof info->group);
    return 1;
}
