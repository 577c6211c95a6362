#include "players/player_model.h"

#include "console/memory.h"
#include "gfx3d/model_passes.h"
#include "match/match_actors.h"
#include "players/character_record.h"

// The actors' half of the player models' start-up: each match actor gets its
// controller and a kept character record of its own number.
void pmdInitActors() {
    mdiInit();
    chrResetList();
    MatchActor* all = mchActors();
    for (int i = 0; i < kActorCount; ++i) {
        MatchActor& a = all[i];
        a.id = u8(i);
        MotionController* m = a.controller.get();
        CharacterRecord* c = chrCreate(u32(i));
        if (c) c->kept = 1;
        if (m) {
            m->character = mem::addrOf(c);
            m->header.set(nullptr);
        }
    }
}
void pmdInitDefaults() {}
void pmdBallFrameTask() {}
void pmdPoseTask() {}
void pmdLookTask() {}
void pmdEyeTextureTask() {}
