// Actor queries: the 23 match actors and the per-side run-state bytes.
#include "commentary/queries.h"

#include "football/position_ratings.h"
#include "match/match_actors.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"

namespace {

const MatchRunState& run() { return gwbGet()->run; }
// Dereferences at once, so it relies on mchActor finding an actor for whatever number comes in.
// Queries that must refuse a number have to test it before calling this.
const MatchActor& act(u32 a) { return *mchActor(a); }
// 22 is the last real actor and 23 the first absent one, yet 255 passes because it stands for
// actor 1.
bool strictAbsent(u32 a) { return a == 0 || (a >= 23 && a != 255); }
// Masked to one bit because the result indexes arrays with two sides.
u32 sideOf(u32 a) { return act(a).side & 1u; }

}  // namespace

u8 cmqGetActorTeam(u32 actor) {
    // Without this test 255 would become actor 1 and return his team.
    if (actor == 255) return 255;   // not normalised
    return act(actor).team;
}

u8 cmqGetActorSide(u32 actor) { return act(actor).side; }
u8 cmqGetActorSlot(u32 actor) { return act(actor).slot; }

int cmqGetActorTeamSlot(u8* team, u8* slot, u32 actor) {
    if (strictAbsent(actor)) {
        *team = *slot = 255;
        return 0;
    }
    *team = act(actor).team;
    *slot = act(actor).slot;
    return 1;
}

int cmqIsGoalkeeper(u32 actor) { return actor == 1 || actor == 12; }

// Only actor 1's team is compared; actor 12 is the answer for everything else.
int cmqGetTeamKeeper(u8* out, u32 team) {
    *out = act(1).team == team ? 1 : 12;
    return 1;
}

u8 cmqGetActorLine(u32 actor) { return u8(pabPositionLine(act(actor).posCode)); }

int cmqGetActorPositionCode(u8* out, u32 actor) {
    *out = act(actor).posCode;
    return 1;
}

int cmqLineOfPositionCode(u8* out, u32 code) {
    *out = u8(pabPositionLine(int(code)));
    return 1;
}

int cmqLineOfRegisteredPosition(u8* out, u32 registered) {
    *out = u8(pabRegisteredLine(int(registered)));
    return 1;
}

// The side factor turns the stored coordinate into the actor's own direction: 10 with a factor of
// -1 becomes -10.
int cmqGetActorPitchX(f32* out, u32 actor) {
    *out = act(actor).pos[0] * f32(act(actor).sideFactor);
    return 1;
}

int cmqGetActorPitchZ(f32* out, u32 actor) {
    *out = act(actor).pos[2] * f32(act(actor).sideFactor);
    return 1;
}

int cmqGetActorPitchXZ(f32* x, f32* z, u32 actor) {
    cmqGetActorPitchX(x, actor);
    return cmqGetActorPitchZ(z, actor);
}

// The result carries two factors, so b = -1 turns the scaled value round once more.
f32 cmqScaleBySide(u32 actor, s32 b, f32 v) { return f32(b) * (v * f32(act(actor).sideFactor)); }

u16 cmqGetActorFacing(u32 actor) { return act(actor).facing; }

u16 cmqGetActorHeading(u32 actor, int withOffset) {
    const MatchActor& a = act(actor);
    // The cast keeps the angle within one 16-bit turn: a sum of 70000 becomes 4464.
    return u16(a.runDir + (withOffset ? a.sideAngle : 0));
}

u16 cmqGetActorBallAngle(u32 actor) { return u16(act(actor).sideAngle + balGet()->dir); }

int cmqIsActorInState(u32 actor, u32 state) { return act(actor).actionState == state; }
int cmqIsActorState20(u32 actor) { return cmqIsActorInState(actor, 20); }

int cmqIsActorPairMotion(u32 a, u32 b) {
    const MotionController* m = act(b).controller.get();
    // The controller belongs to b and may be missing, so it is tested before its motion is read.
    return act(a).actionState == 13 && m && m->motion == 591;
}

s32 cmqGetActorStateValue(u32 actor) { return act(actor).stateValue; }
s32 cmqGetActorValue(u32 actor) { return act(actor).valueWord; }
u8 cmqGetActorModeByte(u32 actor) { return act(actor).modeByte; }
// The actor's own side chooses the row, and the remainder keeps the index inside its 11 entries.
u8 cmqGetActorSideEntry(u32 actor, u32 i) { return act(actor).sideEntries[sideOf(actor)][i % 11]; }

u8 cmqGetActorMotionByte(u32 actor) {
    const MotionController* m = act(actor).controller.get();
    return m ? m->variant : 0;
}

u8 cmqGetActorMotionFlag(u32 actor) {
    const MotionController* m = act(actor).controller.get();
    // Both links can be empty, and the read below needs both.
    if (!m || !m->character) return 0;
    // The flag is the first byte of the character data.
    return *Ptr32<const u8>{m->character}.get();
}

u8 cmqQueryActor(u32 actor) {
    // Here 255 does not mean actor 1; like 0 it gets a fixed answer.
    if (actor == 0 || actor == 255) return 1;
    return gmoBodyLinkA(u8(actor));
}

u8 cmqGetLinkedActorB(u32 actor) { return gmoBodyLinkB(u8(actor)); }
// These body queries take the actor record, while cmqGetActorMetric passes an index from
// mchActorIndex and the link queries pass the number unchanged.
s32 cmqQueryActorC(u32 actor, s32 x, s32 y) { return gmoBodyQueryC(&act(actor), x, y); }
s32 cmqQueryActorD(u32 actor, s32 x, s32 y) { return gmoBodyQueryD(&act(actor), x, y); }
s32 cmqQueryActorE(u32 actor) { return gmoBodyQueryE(&act(actor)); }
s32 cmqGetActorMetric(u32 actor) { return gmoBodyMetric(u8(mchActorIndex(actor))); }
f32 cmqGetActorOverlayMetric(u32 actor) { return f32(gmoBodyMeasureB(&act(actor))); }

int cmqGetMarkedActor(u8* out) {
    // 0 means that no actor is marked, so it is never handed out as an actor number.
    const u8 m = run().markedActor;
    if (m == 0) return 0;
    *out = m;
    return 1;
}

int cmqGetOpposingLeadActor(u8* out, u32 actor) {
    // Flipping the low bit gives the opposing side.
    const u32 o = sideOf(actor) ^ 1;
    const u8 first = run().sideLeadActors[o][0];
    // If the first lead actor is in state 16, 17 or 20 the second one is taken instead. The second
    // one's own state is not checked, so he may be in one of those states too.
    const u8 st = act(first).actionState;
    *out = st == 16 || st == 17 || st == 20 ? run().sideLeadActors[o][1] : first;
    return 1;
}

u8 cmqGetEventActor(u8* out, u32 kind) {
    u8 v;
    switch (kind) {
    case 1:
    // Kinds 1 and 2 map to entries 0 and 1.
    case 2: v = gmoMatchState()->eventActor[kind - 1]; break;
    case 3:
    case 4: v = gmoEventBody(); break;
    case 10: v = run().markedActor3; break;
    // Every kind without a case of its own, 0 included, reads this marked actor.
    default: v = run().markedActor2; break;
    }
    if (v == 0 || v == 255) v = 3;
    if (out) *out = v;
    return v;
}

int cmqGetEventActorB(u8* out) {
    const u8 a = gmoEventActorB();
    if (a == 0 || a > 22) {
        *out = 255;
        return 0;
    }
    *out = a;
    return 1;
}

// The side chooses whose line actor is read, and his stored x is returned without the side factor.
f32 cmqGetSideLineActorX(u32 actor) { return act(run().sideLineActors[sideOf(actor)]).pos[0]; }

// The line is the side's, but the factor comes from the actor asked about, which puts it on the
// same scale as cmqGetActorPitchX.
f32 cmqGetSideLineXA(u32 actor) { return run().sideLineA[sideOf(actor)] * f32(act(actor).sideFactor); }
f32 cmqGetSideLineXB(u32 actor) { return run().sideLineB[sideOf(actor)] * f32(act(actor).sideFactor); }
u8 cmqGetSidePlayFlag(u32 actor) { return run().sidePlayFlags[sideOf(actor)]; }
u8 cmqGetSideFlagB(u32 actor) { return run().sideFlagsB[sideOf(actor)]; }
