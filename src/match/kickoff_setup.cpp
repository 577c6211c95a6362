#include "match/kickoff_setup.h"

#include "match/ball_step.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "players/match_rate.h"
#include "overlays/game/game.h"
#include "players/motion.h"

namespace {

// A flat four, four and two, from the keeper forward.
constexpr f32 kPlaces[11][2] = {{-12400, 0},    {-8800, -5200}, {-9200, -1800}, {-9200, 1800},
                                {-8800, 5200},  {-4800, -5400}, {-5200, -1800}, {-5200, 1800},
                                {-4800, 5400},  {-1400, -1600}, {-1400, 1600}};

}  // namespace

void mchFormationPlace(u32 k, f32* x, f32* z) {
    const u32 i = k < 11 ? k : 10;
    *x = kPlaces[i][0];
    *z = kPlaces[i][1];
}

void mchSetupActors() {
    MatchRunState* r = mchRun();
    MatchActor* all = mchActors();
    motInit(all[0].controller.get(), all[0].controller->character);
    all[0].controller->active = 0;
    for (u32 side = 0; side < 2; ++side) {
        const u8 team = u8(side ^ (r->endsSwapped & 1));
        for (u32 k = 0; k < 11; ++k) {
            MatchActor& a = all[1 + side * 11 + k];
            const u8 slot = gmoLineupSquadSlot(team, k);
            const MatchPlayer* p = mchPlayer(team, slot);
            MotionController* c = a.controller.get();
            motInit(c, c->character);
            c->active = p->playerId != 0 && p->inPlay ? 1 : 0;
            a.id = u8(1 + side * 11 + k);
            a.playerId = s16(p->playerId);
            a.posCode = u8(k);
            a.slot = slot;
            a.team = team;
            a.side = u8(side);
            a.sideFactor = side == 0 ? 1 : -1;
            a.sideAngle = u16(side * 32768);
            f32 x, z;
            mchFormationPlace(k, &x, &z);
            a.homeX = side == 0 ? x : -x;
            a.homeZ = side == 0 ? z : -z;
            a.pos[0] = a.homeX;
            a.pos[1] = 0.0f;
            a.pos[2] = a.homeZ;
            a.pos[3] = 0.0f;
            a.facing = a.runDir = a.aimDir = a.sideAngle;
            a.runSpeed = 0;
            a.actionState = 0;
            a.actionCounter = 0;
            a.stateTimer = 0;
            a.touchCooldown = 0;
            a.ballActionKind = 0;
            a.skillA = u8(mchPercentAbove(mchAbility(p->abilities, 2), 20));
            a.skillB = u8(mchPercentAbove(mchAbility(p->abilities, 4), 50));
            a.paceMax = u16(3072 + 24 * mchAbility(p->abilities, 3));
            a.paceA = a.paceB = a.paceMax;
            a.engineTimer = 0;
        }
    }
}

void mchResetForKickoff() {
    MatchRunState* r = mchRun();
    mchSetupActors();
    balReset();
    BallState* b = balGet();
    b->active = 1;
    b->touchKind = 0;
    b->touchLock = 0;
    b->contactDelay = 0;
    b->spin = 0;
    b->curveCount = 0;
    r->landingX = r->markerX = 32767;
    r->landingZ = r->markerZ = 32767;
    mchClearTouchHistory();
    r->ballHolder = r->ballOwner = 0;
    r->lastToucher = 0;
    r->possession[0] = r->possession[1] = 1;
    r->ballPlayTimer = 64.0f;
}
