#include "match/match_input.h"

#include "console/log.h"
#include "match/match_actors.h"
#include "match/match_users.h"
#include "overlays/game/game.h"
#include "overlays/game/game_net_input.h"
#include "runtime/sys_utils.h"

namespace {

// A run the pad holds, logged when it ends, so a log shows where it went.
struct Spell {
    u32 actor = 0;
    u32 steps = 0;
    f32 x = 0, z = 0;
};
Spell gSpells[kMatchUsers];

bool outfield(const MatchActor* a) { return a && a->controller && a->controller->active && a->posCode != 0; }

// Pad bits 4-7 (up, right, down, left), from the d-pad or the stick.
u16 directionBits(int u) {
    const GmoUserInputRecord* r = gmoUserInput(u);
    return u16(((r ? r->direction : 0) | gmoUserInputA(u)) & 0xF0);
}

void endSpell(int u) {
    Spell& s = gSpells[u];
    if (!s.actor) return;
    if (const MatchActor* a = mchActor(s.actor))
        logf("match: pad %u ran actor %u from %.0f %.0f to %.0f %.0f over %u steps", u32(mchGetUserPad(u)), s.actor, s.x,
             s.z, a->pos[0], a->pos[2], s.steps);
    s = Spell{};
}

}  // namespace

u32 mchPadActor(int user) {
    const MatchUser* mu = mchUser(user);
    if (!mu || mu->userNo > 7 || mu->side > 1) return 0;
    const u8 own = mchGetUserActor(user);
    if (own >= 1 && own <= 22) return own;
    // A locked user whose player is off the pitch (on the bench, sent off)
    // would steer nobody: he switches like the others until it comes on.
    // A run the pad holds keeps its player.
    if (const u32 held = gSpells[user].actor; held && outfield(mchActor(held))) return held;
    const BallState* b = balGet();
    if (!b) return 0;
    u32 best = 0;
    f32 bd = 0;
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* a = mchActor(id);
        if (!outfield(a) || a->team != mu->side) continue;
        const f32 dx = a->pos[0] - b->x, dz = a->pos[2] - b->z, d = dx * dx + dz * dz;
        if (!best || d < bd) best = id, bd = d;
    }
    return best;
}

bool mchPadSteer(const MatchActor& a, u16* dir) {
    if (!sysIsNetSession()) return false;
    for (int u = 0; u < kMatchUsers; ++u) {
        if (mchPadActor(u) != a.id) {
            if (gSpells[u].actor == a.id) endSpell(u);
            continue;
        }
        const u16 bits = directionBits(u);
        if (!bits) {
            endSpell(u);
            continue;
        }
        const f32 dx = f32((bits & 0x20 ? 1 : 0) - (bits & 0x80 ? 1 : 0));
        const f32 dz = f32((bits & 0x40 ? 1 : 0) - (bits & 0x10 ? 1 : 0));
        if (dx == 0 && dz == 0) continue;
        Spell& s = gSpells[u];
        if (!s.actor) s = Spell{a.id, 0, a.pos[0], a.pos[2]};
        s.steps++;
        *dir = gmoAngleOf(dx, dz);
        return true;
    }
    return false;
}
