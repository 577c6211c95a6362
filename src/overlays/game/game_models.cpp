/*
 * Copies the motion an actor's controller is playing onto his model's skeleton, and sets two look
 * limits, in radians, in the tuning the player models share. The two phase hooks do nothing beyond
 * their gmoEngine call.
 */
#include "overlays/game/game_models.h"

#include "gfx3d/model_instance.h"
#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "players/player_pose.h"
#include "players/look_at.h"

void gmoPhaseStartHook(s32) { gmoEngine("gmoPhaseStartHook"); }
void gmoPhaseWaitHook(s32) { gmoEngine("gmoPhaseWaitHook"); }

void gmoPoseOverrideActor(u32 actor, ModelInstance* instance) {
    if (!gmoEngine("gmoPoseOverrideActor") || !instance || actor >= u32(kActorCount)) return;
    const MatchActor* a = mchActor(actor);
    const MotionController* m = a->controller.get();
    MdiSkelSlot* slot = instance->curSkel.get();
    Skeleton* s = slot ? slot->skeleton.get() : nullptr;
    // Without a controller or a skeleton the model keeps the pose it has.
    if (!m || !s) return;
    // The skeleton must be given the controller's motion, frame and variant before it is played.
    pmdStartSkeleton(s, m->header.get(), m->frame, m->variant);
    sklPlay(s, 0);
}

// Pitch limit 25 degrees for the ball looks, yaw limit 60 degrees for kind 4.
void gmoSetLookTuning() {
    if (!gmoEngine("gmoSetLookTuning")) return;
    LookTuning* t = pmdLookTuning();
    t->pitchLimitA = 0.4363f;
    t->yawLimitB = 1.0472f;
}
