// Least form of the cut-scene engine until the scripts land: it keeps what the
// event scene hands it and counts one shot a second of frames.
#include "matchview/cutscene_engine.h"

#include <cstring>

namespace {
struct Evs {
    f32 maxShotTime;
    const char* scripts;
    u8 side;
    u32 flagWord;
    u8 base[kEvsActors];
    s32 weight[kEvsActors];
    u32 exclusion;
    u32 frames;
    u32 shots;
} g;
}  // namespace

void evsReset() { g = Evs{}; }
void evsSetMaxShotTime(f32 seconds) { g.maxShotTime = seconds; }
void evsSetScriptList(const char* name) { g.scripts = name; }
void evsSetSide(u8 side) { g.side = side; }
void evsSetFlagWord(u32 v) { g.flagWord = v; }
void evsLoadBaseValues(const u8* sideTable) {
    if (sideTable) std::memcpy(g.base, sideTable, kEvsActors);
    else std::memset(g.base, 0, kEvsActors);
}
u8 evsBaseValue(u32 actor) { return actor < kEvsActors ? g.base[actor] : 0; }
void evsSetWeight(u32 actor, s32 weight) {
    if (actor < kEvsActors) g.weight[actor] = weight;
}
s32 evsWeight(u32 actor) { return actor < kEvsActors ? g.weight[actor] : 0; }
void evsSetExclusionMask(u32 mask) { g.exclusion = mask; }
u32 evsExclusionMask() { return g.exclusion; }
void evsFrame() {
    if (++g.frames % 30 == 0) ++g.shots;
}
u32 evsShotCount() { return g.shots; }
