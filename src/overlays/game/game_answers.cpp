/*
 * Gives the commentary its view of the match: fixed neutral replies for questions with no state
 * behind them, and live ones drawn from the game work block and the engine.
 * gmoCommentaryInputsStep derives leaders, defensive lines and ball actors from the actors'
 * positions and the touch history. It writes them to the shared run state and to the record and
 * kind bytes kept here, which callers reach by pointer and gmoCommentaryInputsReset clears.
 */
#include "overlays/game/game_answers.h"

#include "overlays/game/game_fouls.h"

#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"
#include "football/match_rules.h"
#include "runtime/game_work.h"

#include <cstring>

s32 gmoBodyQueryC(const MatchActor*, s32, s32) { return 0; }
s32 gmoBodyQueryD(const MatchActor*, s32, s32) { return 0; }
int gmoCountdownCue() { return gwbGet()->run.addedAnnounced && gwbGet()->run.periodStepsLeft > 0; }
s32 gmoBodyMeasureB(const MatchActor*) { return 0; }

u8 gmoMatchMinute() {
    // An override of 0 counts as a minute; only a negative one falls through to the low seven bits
    // of the engine's time code.
    if (const s32 m = gmoCondOverrides()->minute; m >= 0) return u8(m);
    return gmoEngine("gmoMatchMinute") ? u8(gmoMatchTimeCode() & 127) : 0;
}

s16 gmoPlayerValueA(u32, u32) { return 0; }
u8 gmoEventActorB() { return 0; }

int gmoSideControlAnswer(u32) { return 0; }

s32 gmoSideEventTotal(u32 side) {
    GmoEngine* e = gmoEngine("gmoSideEventTotal");
    return e && side < 2 ? s32(e->shots[side]) : 0;
}

u8 gmoByteA() { return 0; }
u8 gmoByteB(u32*, s32, s32) { return 255; }
u8 gmoByteC(s32, s32) { return 0; }
s8 gmoByteD() { return 0; }
u8 gmoTestA(s32) { return 0; }
u8 gmoTestB(s32) { return 0; }
s32 gmoMatchValueF() { return 0; }
s32 gmoForwardA(s32, s32) { return 0; }
s32 gmoForwardF(s32, s32) { return 0; }

namespace {
GmoMatchStateRecord gState;
u8 gKind[2];
}  // namespace

GmoMatchStateRecord* gmoMatchState() { return &gState; }
u8* gmoCommentaryKind() { return gKind; }

void gmoCommentaryInputsReset() {
    gState = GmoMatchStateRecord{};
    std::memset(gKind, 0, sizeof gKind);
}

void gmoCommentaryInputsStep() {
    // Without records the step leaves the previous step's values standing rather than clearing
    // them.
    if (!gmoRecords()) return;
    MatchRunState* r = mchRun();
    const u8 holder = r->touchHistory[0], prev = r->touchHistory[1];
    r->markedActor3 = holder;
    r->workActor = 255;
    // the work block's awarded result is the one source of the losing side
    const GameWorkBlock* g = gwbGet();
    r->forcedResultSide = g->forcedResult == 1 ? u8(g->forcedLoser & 1u) : 0;
    for (u32 side = 0; side < 2; ++side) {
        // The side's two most advanced outfield players lead; its deepest
        // outfield player holds its line.
        u8 lead[2] = {255, 255};
        f32 best[2] = {-1e9f, -1e9f};
        u8 deep = 255;
        f32 deepX = 1e9f;
        for (u32 a = 1; a < 23; ++a) {
            const MatchActor* m = mchActor(a);
            // Actors 1 and 12 are the keepers, who would otherwise always be the deepest.
            if (m->side != side || a == 1 || a == 12) continue;
            // The side factor turns x into progress along the side's own direction, so one
            // comparison serves both sides.
            const f32 x = m->pos[0] * f32(m->sideFactor);
            if (x > best[0]) {
                // The old leader moves down to second before being replaced: progress 100, 300,
                // 200 ends with 300 and 200.
                best[1] = best[0], lead[1] = lead[0];
                best[0] = x, lead[0] = u8(a);
            } else if (x > best[1]) {
                best[1] = x, lead[1] = u8(a);
            }
            if (x < deepX) deepX = x, deep = u8(a);
        }
        r->sideLeadActors[side][0] = lead[0];
        r->sideLeadActors[side][1] = lead[1];
        r->sideLineActors[side] = deep;
        // The line is stored as the plain pitch x, without the side factor, and is 0 when the side
        // has no outfield player.
        r->sideLineA[side] = r->sideLineB[side] = r->sideLineC[side] = deep != 255 ? mchActor(deep)->pos[0] : 0.0f;
        r->sideValues[side] = r->sideLineA[side];   // the line the other side plays beyond
        const u8 c = r->controlMode;
        r->sideUserFlags[side] = c == 3 || (side == 0 && (c == 1 || c == 4 || c == 5)) || (side == 1 && c == 2);
    }
    gState.eventActor[0] = holder;
    gState.eventActor[1] = prev;
    gState.focusActor[0] = holder;
    gState.focusActor[1] = prev;
    // 255 means no holder and must not be used as an actor index.
    gState.sideByte = holder != 255 ? mchActor(holder)->team & 1 : 0;
    gState.cameraByte[0] = holder;
    gmoFoulStep();
}
