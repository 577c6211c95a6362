/*
 * Gives the teams of the current competition stage emblem textures under keys of their own. Fill
 * attaches team images to an image set, Register copies them to those keys and detaches them, and
 * the lookup by team then finds a copy through the entry table. The steps share one static record
 * and run as create, fill, register, release, free; release has to come before free, which clears
 * the flags release goes by.
 */
#include "football/stage_emblems.h"

#include "competition/career_clubs.h"
#include "competition/competition_predicates.h"
#include "competition/competition_record.h"
#include "console/memory.h"
#include "football/team_images.h"
#include "gfx2d/texture_handle.h"
#include "menu/common_cursor.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

constexpr int kClass = 2;
constexpr int kSize = 1;
constexpr s32 kCopyHeap = 15;

struct StageEmblemEntry {
    u8 flags;   // bit 0: holds an attached emblem
    u8 pad[3];
    u32 team;
    u32 imageId;
    u32 key;
};

struct StageEmblemSet {
    Ptr32<MnTeamImgSet> set;
    StageEmblemEntry entries[kStageEmblemEntries];
};
static_assert(sizeof(StageEmblemSet) == 324);

StageEmblemSet* gSet = nullptr;
StageEmblemSet* emblems() {
    if (!gSet) gSet = mem::staticRecord<StageEmblemSet>();
    return gSet;
}

bool careerMode() { return gwbGameMode() == GAME_MODE_CAREER; }
int eventKindFlag() { return careerMode() ? mdaEventKindFlag() : mdbEventKindFlag(); }
bool inUse() { return mstSetup()->entranceOn && eventKindFlag() == 0; }
// In use and its image set was made.
MnTeamImgSet* liveSet() { return inUse() ? emblems()->set.get() : nullptr; }

}  // namespace

// An earlier set must be freed first, since clearing the record drops its pointer.
void mtdCompEmblemSetCreate() {
    StageEmblemSet* s = emblems();
    std::memset(s, 0, sizeof *s);
    if (!inUse()) return;
    MnTeamImgSet* set = timgSetCreate(int(kStageEmblemEntries));
    timgSetClassOf(set, kClass);
    s->set.set(set);
}

void mtdCompEmblemSetFill() {
    MnTeamImgSet* set = liveSet();
    if (!set) return;
    u32 count = careerMode() ? compCupTeamCount(compCurrentStage()) : lpoCupTeamCount(lpoCurrentStage());
    if (count > kStageEmblemEntries) count = kStageEmblemEntries;
    for (u32 i = 0; i < count; ++i) {
        const u32 key = kStageEmblemKey + i;
        // A key that already has a texture is skipped, leaving its entry as it was.
        if (txhFind(key)) continue;
        const u32 team = careerMode() ? compStageTeamId(i) : lpoStageTeamId(i);
        timgSetClassOf(set, kClass);
        timgAttachTeam(set, kSize, team);
        timgSetClassOf(set, kClass);
        StageEmblemEntry& e = emblems()->entries[i];
        e.imageId = timgGetIdForTeam(set, kSize, team, nullptr, nullptr);
        // Cut to 16 bits because the lookup compares the low 16 bits alone.
        e.team = team & 0xffff;
        e.key = key;
        e.flags |= 1;
    }
}

int mtdCompEmblemSetRegister() {
    int result = eventKindFlag();
    MnTeamImgSet* set = liveSet();
    if (!set) return result;
    for (StageEmblemEntry& e : emblems()->entries) {
        if (!(e.flags & 1)) continue;
        // The copy comes before the detach, which gives up the set's hold on the source image.
        mnTexCopyOnHeap(e.imageId, e.key, kCopyHeap);
        timgSetClassOf(set, kClass);
        result = timgDetachTeam(set, kSize, e.team);
    }
    return result;
}

TexHandle* mtdCompEmblemByTeam(u32 team) {
    if (!liveSet()) return nullptr;
    // When a team fills several entries, the last one wins.
    const StageEmblemEntry* last = nullptr;
    for (const StageEmblemEntry& e : emblems()->entries)
        if ((e.flags & 1) && e.team == (team & 0xffff)) last = &e;
    return last ? txhFind(last->key) : nullptr;
}

void mtdCompEmblemSetRelease() {
    for (StageEmblemEntry& e : emblems()->entries) {
        if (!(e.flags & 1)) continue;
        if (TexHandle* t = txhFind(e.key)) txhRelease(t);
        // A cleared flag keeps a second release from touching the key again.
        e.flags &= u8(~1u);
    }
}

void mtdCompEmblemSetFree() {
    StageEmblemSet* s = emblems();
    if (s->set.isNull()) return;
    timgSetFree(s->set.get());
    std::memset(s, 0, sizeof *s);
}
