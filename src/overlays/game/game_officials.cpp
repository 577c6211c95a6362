/*
 * Keeps the officials' data in one static table and runs the referee, actor 0, from it. Callers
 * fill a slot through the pointers handed out here, and gmoBuildReferee then dresses the character
 * from slot 0 and requests his model. gmoRefereeStep does nothing while the model state is 0;
 * after that it steers him toward the spot gmoRefereePlace works out from the ball.
 */
#include "overlays/game/game_officials.h"

#include "console/log.h"
#include "match/match_actors.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "players/body_shape.h"
#include "players/character_record.h"
#include "players/match_characters.h"
#include "players/match_rate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
struct OfficialSlot {
    u8 header[20];
    u8 appearance[44];
    u8 params[36];
    u32 kit;
};
OfficialSlot gSlots[kGmoOfficialSlots] = {};

OfficialSlot* slotAt(u32 slot) { return slot < kGmoOfficialSlots ? &gSlots[slot] : nullptr; }
}  // namespace

u8* gmoOfficialHeader(u32 slot) { return slotAt(slot) ? slotAt(slot)->header : nullptr; }
u8* gmoOfficialAppearance(u32 slot) { return slotAt(slot) ? slotAt(slot)->appearance : nullptr; }
u8* gmoOfficialParams(u32 slot) { return slotAt(slot) ? slotAt(slot)->params : nullptr; }
u32* gmoOfficialKit(u32 slot) { return slotAt(slot) ? &slotAt(slot)->kit : nullptr; }

void gmoBuildReferee() {
    CharacterRecord* c = chrByIndex(0);
    if (!c) return;
    // The first two bytes, read as a little-endian u16, mark a filled slot; zero leaves the
    // character untouched.
    const u8* look = gSlots[0].appearance;
    // before any copy the slot is empty: the referee keeps the look he has
    if ((look[0] | look[1] << 8) == 0) return;
    chrSetAppearance(c, look);
    c->side = 0;
    // the model kinds released his model: it is asked for again
    if (c->modelState == 0) c->modelState = 1;
    logf("gmo: referee from official slot 0: actor 0, kind %u, kit %u", unsigned(c->kind), unsigned(c->kitModelId));
}

// The offsets point toward the centre and the clamp bounds the result: a ball at x 13400 gives
// 11900, held to 11500. A ball at exactly 0 takes the positive offset.
void gmoRefereePlace(f32 bx, f32 bz, f32* x, f32* z) {
    // behind the ball as the side at the nearer end attacks, and inside it
    *x = std::clamp(bx + (bx > 0.0f ? -1500.0f : 1500.0f), -11500.0f, 11500.0f);
    *z = std::clamp(bz + (bz > 0.0f ? -2200.0f : 2200.0f), -7600.0f, 7600.0f);
}

void gmoRefereeStep() {
    if (!gmoEngine("gmoRefereeStep")) return;
    MatchActor& a = *mchActor(0);
    MotionController* m = a.controller.get();
    CharacterRecord* c = chrMatchCharacter(0);
    if (!m || !c || c->modelState == 0) return;
    const BallState* b = balGet();
    f32 tx, tz;
    gmoRefereePlace(b->x, b->z, &tx, &tz);
    // An inactive referee is put straight on his spot, since running there would start from a
    // stale position.
    if (!m->active) {
        m->active = 1;
        chrSetShown(c, 1);
        a.pos[0] = tx, a.pos[2] = tz;
        a.facing = a.runDir = gmoActorAngleToPoint(&a, b->x, b->z);
        a.runSpeed = 0;
        return;
    }
    const f32 dx = tx - a.pos[0], dz = tz - a.pos[2], d = std::sqrt(dx * dx + dz * dz);
    // Within 120 units he stands and only turns, so small ball movements don't set him jittering.
    if (d < 120.0f) {
        a.runSpeed = 0;
        a.facing = gmoAngleApproach(a.facing, gmoActorAngleToPoint(&a, b->x, b->z), s32(4096 * mchFrameFactor()));
        a.runDir = a.facing;
        return;
    }
    a.runDir = gmoAngleApproach(a.runDir, gmoActorAngleToPoint(&a, tx, tz), s32(6144 * mchFrameFactor()));
    a.facing = a.runDir;
    // Speed falls with distance: the 4200 cap holds from 525 units out, and at 120 it is 960.
    a.runSpeed = std::min(4200, s32(d * 8.0f));
    const f32 F = mchFrameFactor();
    // moveActors covers actors 1 to 22, so the referee's position is advanced here, with the same
    // scaling.
    a.pos[0] += F * f32(gmoPolarX(a.runDir, a.runSpeed)) / 256.0f;
    a.pos[2] += F * f32(gmoPolarZ(a.runDir, a.runSpeed)) / 256.0f;
}

// With slot 0 zeroed, gmoBuildReferee returns early again until a new look is copied in.
void gmoOfficialsResetForTest() { std::memset(gSlots, 0, sizeof gSlots); }
