/*
 * Answers joint and look requests from the actor's own fields without a skeleton, so a joint's
 * height is one of two constants: -140 for joint 16, otherwise -28.
 */
#include "players/motion.h"

#include "match/match_actors.h"
#include "overlays/game/game.h"

void pmdGetJointPos(const MatchActor* a, u32 joint, f32 out[3]) {
    out[0] = a->pos[0];
    out[1] = joint == 16 ? -140.0f : -28.0f;
    out[2] = a->pos[2];
}

int balTouchOnRunCheck(const MatchActor* a, u16 dir) {
    return a->runSpeed > 4096 && gmoAngleDiffCoarse(a->facing, dir) < 33 ? 1 : 0;
}

void pmdSetLookMode(MatchActor* a, u8 mode) { a->controller->lookMode = mode; }
void pmdSetLookTarget(MatchActor* a, u8 target) { a->controller->lookTarget = target; }
