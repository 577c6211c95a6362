// The football beside the engine's ball play: offside at the pass, the aim of
// a shot, clearances and crosses, what a ball in flight meets (a defender's
// block, the keeper's catch, parry or punch, a head in the box) and advantage.
#include "overlays/game/game_football.h"

#include "overlays/game/game.h"
#include "overlays/game/game_entries.h"

#include "console/log.h"
#include "football/position_ratings.h"
#include "match/ball_step.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "players/match_rate.h"
#include "matchview/ball_trail.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kLineX = 13465.0f;
constexpr f32 kTouchZ = 8729.0f;
constexpr f32 kPostZ = 940.0f;

// Ability bytes the play reads: shooting, passing and crossing, tackling, keeping.
constexpr u32 kShooting = 16, kPassing = 14, kKeeping = 24;

bool onPitch(const MatchActor& a) { return a.controller->active != 0; }

u32 R(u32 n) { return gmoRandom(n); }

u32 abilityOf(const MatchActor* a, u32 k) {
    const MatchPlayer* p = a && a->team < 2 ? mchPlayer(a->team, a->slot) : nullptr;
    return p ? std::min<u32>(mchAbility(p->abilities, k), 99) : 50;
}

f32 dist(f32 ax, f32 az, f32 bx, f32 bz) { return std::sqrt((bx - ax) * (bx - ax) + (bz - az) * (bz - az)); }

MatchActor* keeperOf(u8 team) {
    for (u32 id = 1; id <= 22; ++id)
        if (MatchActor* a = mchActor(id); onPitch(*a) && a->team == team && a->posCode == 0) return a;
    return nullptr;
}

// The nearest player of `team` to the ball, keepers left out unless asked.
MatchActor* nearestToBall(u8 team, bool keepers, f32* d) {
    const BallState* b = balGet();
    MatchActor* best = nullptr;
    *d = 1.0e9f;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* a = mchActor(id);
        if (!onPitch(*a) || a->team != team || (!keepers && a->posCode == 0)) continue;
        const f32 dd = dist(a->pos[0], a->pos[2], b->x, b->z);
        if (dd < *d) {
            *d = dd;
            best = a;
        }
    }
    return best;
}

GmoPlayWork& W(GmoEngine* e) { return e->play; }

f32 sf0(const MatchActor* a) { return f32(a->sideFactor); }

void kickAway(MatchActor* by, f32 tx, f32 tz, s32 speed, s32 lift, u8 type) {
    const BallState* b = balGet();
    const u16 dir = gmoAngleOf(tx - b->x, tz - b->z);
    gmoPostKick(by, nullptr, type, tx, tz, true, lift != 0);
    balLaunch(by, dir, speed, lift, 1);
    by->touchCooldown = u8(mchRun()->frameTable60[16]);
}

// How far up the pitch, in the attack direction `sf` of `team`, the
// second-last player of the other team stands (the keeper counts).
f32 secondLastOpponent(u8 team, f32 sf) {
    f32 last = -1.0e9f, second = -1.0e9f;
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* o = mchActor(id);
        if (!onPitch(*o) || o->team == team || o->team > 1) continue;
        const f32 v = sf * o->pos[0];
        if (v > last) {
            second = last;
            last = v;
        } else if (v > second) {
            second = v;
        }
    }
    return second;
}

}  // namespace

s32 gmoLiftFor(f32 distance, s32 speed) {
    // a lofted ball covers about speed / 256 units a step and stays up about
    // 2.4 steps for each unit of lift; the bounce and roll carry it on a little
    const f32 steps = distance / std::max(f32(speed) / 256.0f, 1.0f);
    return std::clamp(s32(steps / 2.4f * 0.75f), 3, 40);
}

bool gmoOffsideAt(const MatchActor* passer, const MatchActor* receiver, f32 ballX) {
    if (!passer || !receiver || passer->team != receiver->team || passer == receiver) return false;
    const f32 sf = f32(passer->sideFactor);
    const f32 rx = sf * receiver->pos[0];
    if (rx <= 0.0f || rx <= sf * ballX) return false;   // in his own half, or not beyond the ball
    const f32 second = secondLastOpponent(passer->team, sf);
    return rx > second;
}

bool gmoRestartKeepsOnside(u8 restartKind) {
    return restartKind == GMO_RESTART_THROW_IN || restartKind == GMO_RESTART_GOAL_KICK ||
           restartKind == GMO_RESTART_CORNER;
}

bool gmoShotAim(const MatchActor* h, f32* tz, s32* lift, s32* speed) {
    const f32 sf = f32(h->sideFactor);
    const f32 range = dist(h->pos[0], h->pos[2], kLineX * sf, 0.0f);
    const f32 near = h->pos[2] > 0.0f ? 1.0f : -1.0f;
    // the finisher's skill against the distance: on target a little over a third of the time
    const s32 chance = std::clamp(s32(abilityOf(h, kShooting)) / 2 + 30 - s32(range / 400.0f), 20, 80);
    // struck to reach the line: low and hard, landing short of it and running on;
    // from far out it must land nearer, or it dies before the line
    *speed = std::min(s32(26000 + R(6000)) + s32(std::max(range - 5000.0f, 0.0f) * 1.2f), 38000);
    const s32 carry = gmoLiftFor(std::max(range * 0.55f, range - 2500.0f), *speed);
    if (s32(R(100)) < chance) {
        const f32 side = R(3) ? -near : near;   // the far post more often
        *tz = side * f32(300 + R(560));
        *lift = range > 2500.0f ? carry : s32(R(4));
        return true;
    }
    if (R(3) == 0) {   // over the bar
        *tz = (R(2) ? 1.0f : -1.0f) * f32(R(800));
        *lift = gmoLiftFor(range * 1.2f, *speed) + 2;
        return false;
    }
    // wide of a post, struck a little harder: it runs on over the line
    const f32 side = R(2) ? -near : near;
    *tz = side * f32(kPostZ + 150 + R(1800));
    *speed = std::min(*speed + 5000, 40000);
    *lift = gmoLiftFor(std::max(range * 0.55f, range - 2500.0f), *speed);
    return false;
}

u16 gmoKickSpread(const MatchActor* a, u16 dir, u32 range) {
    const s32 skill = s32(abilityOf(a, kPassing));
    const s32 spread = std::max<s32>(300, (110 - skill) * 34 + s32(range / 3));
    return gmoAngleSpread(dir, spread);
}

bool gmoClearOrCross(GmoEngine* e, MatchActor* h, f32 pressed) {
    const f32 sf = f32(h->sideFactor);
    const f32 ax = sf * h->pos[0];   // up the pitch in his attack direction
    const int line = h->posCode == 0 ? 0 : pabPositionLine(h->posCode);
    // a defender pressed near his own goal clears it anywhere
    if (ax < -2400.0f && pressed < 2000.0f && line <= 2 && R(2) == 0) {
        f32 tx, tz;
        const u32 pick = R(10);
        const bool deep = ax < -8000.0f;
        if (pick < (deep ? 5u : 7u)) {   // into touch
            tx = h->pos[0] + sf * f32(1500 + R(3500));
            tz = (h->pos[2] >= 0.0f ? 1.0f : -1.0f) * (kTouchZ + 900.0f);
        } else if (deep && pick < 8) {   // behind, anything but in
            tx = -sf * (kLineX + 800.0f);
            tz = (h->pos[2] >= 0.0f ? 1.0f : -1.0f) * f32(3000 + R(4000));
        } else if (R(3) == 0) {   // long over the top, often on to the far line
            tx = sf * f32(11000 + R(4000));
            tz = f32(s32(R(9000)) - 4500);
        } else {
            tx = sf * f32(1500 + R(6000));
            tz = h->pos[2] * 0.5f + f32(s32(R(9000)) - 4500);
        }
        W(e).flight = 3;
        W(e).kicker = h->id;
        const f32 d = dist(h->pos[0], h->pos[2], tx, tz);
        const s32 speed = std::clamp(s32(d * 1.4f) + 9000, 14000, 28000);
        kickAway(h, tx, tz, speed, gmoLiftFor(d, speed), GMO_KICK_CLEARANCE);
        gmoCameraKick(h, 1);
        return true;
    }
    // a wide man in the attacking third crosses into the box
    if (ax > 6400.0f && std::fabs(h->pos[2]) > 2800.0f && R(2) == 0) {
        const f32 wing = h->pos[2] > 0.0f ? 1.0f : -1.0f;
        // his marker's block: behind for a corner or off him into touch
        f32 md = 0.0f;
        if (MatchActor* m = nearestToBall(u8(h->team ^ 1), false, &md); m && md < 450.0f && R(3) == 0) {
            W(e).flight = 3;
            W(e).kicker = m->id;
            const bool behind = R(3) != 0;
            const f32 bx = behind ? sf * (kLineX + 900.0f) : h->pos[0] + sf * f32(R(1500));
            const f32 bz = behind ? h->pos[2] + wing * f32(R(1500)) : wing * (kTouchZ + 700.0f);
            kickAway(m, bx, bz, 9000, 2, GMO_KICK_CLEARANCE);
            gmoCameraKick(h, 1);
            logf("game: the cross is blocked");
            return true;
        }
        // now and then he overhits it beyond the far post
        const bool over = R(10) == 0;
        const f32 tx = over ? sf * (kLineX + 1200.0f) : sf * (kLineX - f32(700 + R(1500)));
        const f32 tz = over ? -wing * f32(1500 + R(4000))
                            : -wing * f32(R(2400)) + wing * 400.0f;
        const u16 dir = gmoKickSpread(h, gmoAngleOf(tx - h->pos[0], tz - h->pos[2]), 3000);
        const f32 d = dist(h->pos[0], h->pos[2], tx, tz);
        W(e).flight = 2;
        W(e).kicker = h->id;
        gmoLogEvent(GMO_EV_PASS, u8(h->team * 32 + h->slot), nullptr);
        if (h->team < 2) {
            e->passes[h->team]++;
            e->stats.own[h->team][3]++;
        }
        gmoPostKick(h, nullptr, GMO_KICK_LONG, tx, tz, false, true);
        const s32 speed = std::clamp(s32(d * 1.3f) + 6000, 12000, 22000);
        balLaunch(h, dir, speed, gmoLiftFor(d, speed), 1);
        h->touchCooldown = u8(mchRun()->frameTable60[16]);
        gmoCameraKick(h, 1);
        return true;
    }
    return false;
}

void gmoFlightStep(GmoEngine* e) {
    GmoPlayWork& w = W(e);
    BallState* b = balGet();
    if (!w.flight) return;
    if (b->state == BALL_HELD || b->speed < 1500) {
        w.flight = 0;
        return;
    }
    const MatchActor* k = w.kicker ? mchActor(w.kicker) : nullptr;
    if (!k || k->team > 1) {
        w.flight = 0;
        return;
    }
    const u8 defending = u8(k->team ^ 1);
    const f32 kickerDist = dist(k->pos[0], k->pos[2], b->x, b->z);
    if (w.flight == 1) {
        // the keeper comes to a shot within his reach below the bar
        if (MatchActor* g = keeperOf(defending); g && b->y > -600.0f) {
            const f32 dd = dist(g->pos[0], g->pos[2], b->x, b->z);
            if (dd < 600.0f) {   // his dive's reach
                w.flight = 0;
                const s32 save = std::clamp(s32(abilityOf(g, kKeeping)) / 3 + 66 - std::min(s32(b->speed / 1500), 18) - s32(dd / 40.0f), 30, 90);
                if (s32(R(100)) >= save) return;   // beaten
                const f32 sf = f32(g->sideFactor);
                if (b->speed < 21000 && R(3) == 0) {   // held
                    balGiveToActor(g);
                    mchPushHolder(g->id);
                    gmoPostControl(g, b->y < -40.0f);
                    logf("game: the keeper holds the shot");
                    return;
                }
                // parried or punched: wide of the post and mostly behind, with the
                // pace of the shot still on it
                const f32 away = b->z >= 0.0f ? 1.0f : -1.0f;
                const f32 tx = R(5) < 4 ? -sf * (kLineX + 900.0f) : -sf * (kLineX - f32(1500 + R(3000)));
                const f32 tz = away * f32(2200 + R(4000));
                const s32 pace = std::clamp(b->speed / 2, 11000, 17000);
                kickAway(g, tx, tz, pace, gmoLiftFor(dist(b->x, b->z, tx, tz) * 0.6f, pace), GMO_KICK_LONG);
                logf("game: the keeper parries the shot");
                return;
            }
        }
        // a defender in the lane blocks it early in its flight
        f32 d = 0.0f;
        if (MatchActor* blk = nearestToBall(defending, false, &d);
            blk && d < 200.0f && kickerDist > 300.0f && b->y > -240.0f && R(5) == 0) {
            w.flight = 0;
            const f32 sf = f32(k->sideFactor);
            const f32 tx = R(3) ? sf * (kLineX + 900.0f) : b->x - sf * f32(800 + R(2500));
            const f32 tz = b->z + f32(s32(R(7000)) - 3500);
            const s32 pace = std::clamp(b->speed / 2, 9000, 16000);
            kickAway(blk, tx, tz, pace, gmoLiftFor(dist(b->x, b->z, tx, tz) * 0.6f, pace), GMO_KICK_LONG);
            logf("game: the shot is blocked");
        }
        return;
    }
    if (w.flight == 2 && b->y >= -90.0f && sf0(k) * b->x > kLineX - 4200.0f) {
        // a low cross in the box: a defender's toe turns it behind or away
        f32 dd = 0.0f;
        if (MatchActor* def = nearestToBall(defending, false, &dd); def && dd < 160.0f && R(2) == 0) {
            w.flight = 3;
            w.kicker = def->id;
            const f32 sf = sf0(k);
            const f32 tx = R(3) ? sf * (kLineX + 600.0f) : b->x - sf * f32(1500 + R(3000));
            kickAway(def, tx, b->z + f32(s32(R(3000)) - 1500), std::max(b->speed / 2, 5000), s32(R(3)), GMO_KICK_CLEARANCE);
            return;
        }
    }
    if (w.flight == 2 && b->y > -330.0f && b->y < -90.0f) {
        // a cross at head height in the box: a head for each side
        f32 da = 0.0f, dd = 0.0f;
        MatchActor* att = nearestToBall(k->team, false, &da);
        MatchActor* def = nearestToBall(defending, false, &dd);
        const f32 sf = f32(k->sideFactor);
        if (att && att != k && da < 160.0f && (!def || da < dd) && sf * b->x > kLineX - 3000.0f && R(2) == 0) {
            w.flight = 1;
            w.kicker = att->id;
            f32 tz = 0.0f;
            s32 lift = 0;
            s32 speed = 0;
            const bool on = gmoShotAim(att, &tz, &lift, &speed);
            const u8 type = R(3) ? GMO_KICK_HEADER : GMO_KICK_VOLLEY;
            gmoShotTaken(att, on, type, kLineX * sf, tz);
            balLaunch(att, gmoAngleOf(kLineX * sf - b->x, tz - b->z), speed * 2 / 3, on ? 1 : 3, 1);
            trlStart();
            return;
        }
        if (def && dd < 170.0f && R(2) == 0) {   // headed clear, often behind or into touch
            w.flight = 3;
            w.kicker = def->id;
            const f32 tx = R(2) == 0 ? sf * (kLineX + 600.0f) : b->x - sf * f32(2500 + R(5000));
            const f32 tz = (b->z >= 0.0f ? 1.0f : -1.0f) * f32(2000 + R(8000));
            kickAway(def, tx, tz, s32(9000 + R(6000)), s32(6 + R(6)), GMO_KICK_CLEARANCE);
        }
    }
}

bool gmoAdvantage(GmoEngine* e, const MatchActor* fouled, bool penalty) {
    if (penalty || !fouled || fouled->team > 1) return false;
    // the fouled side has the ball and room: play on
    f32 d = 0.0f;
    const MatchActor* mate = nearestToBall(fouled->team, false, &d);
    f32 od = 0.0f;
    nearestToBall(u8(fouled->team ^ 1), false, &od);
    if (!mate || od < 500.0f || f32(fouled->sideFactor) * fouled->pos[0] < 0.0f || R(3) != 0) return false;
    W(e).advantage = u8(3 * (gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30));
    W(e).advTeam = fouled->team;
    logf("game: advantage to team %u", u32(fouled->team));
    return true;
}

f32 gmoForwardRunX(const MatchActor* a, f32 tx, u32) {
    if (a->posCode == 0 || pabPositionLine(a->posCode) != 3) return tx;
    const f32 sf = f32(a->sideFactor);
    const f32 second = secondLastOpponent(a->team, sf);
    if (second < 0.0f) return tx;   // the line is in his own half: nothing to run at
    // he goes early, beyond the line, for the ball played through
    const f32 want = second + 600.0f;
    return sf * std::max(sf * tx, std::min(want, kLineX - 1500.0f));
}

bool gmoTacklePoke(GmoEngine* e, MatchActor* by) {
    if (R(100) >= 45) return false;
    const BallState* b = balGet();
    if (std::fabs(b->z) > 5800.0f && R(2) == 0) {   // on the wing: into touch, safe
        const f32 tz = (b->z > 0.0f ? 1.0f : -1.0f) * (kTouchZ + 700.0f);
        const f32 tx = b->x + f32(s32(R(3000)) - 1500);
        W(e).flight = 0;
        kickAway(by, tx, tz, 9000, gmoLiftFor(dist(b->x, b->z, tx, tz), 9000), GMO_KICK_CLEARANCE);
        return true;
    }
    // away from his own goal, anywhere across
    const f32 sf = f32(by->sideFactor);
    const f32 tx = b->x + sf * f32(s32(R(5000)) - 1200), tz = b->z + f32(s32(R(9000)) - 4500);
    W(e).flight = 0;
    kickAway(by, tx, tz, s32(5000 + R(7000)), s32(R(3)), GMO_KICK_PASS);
    return true;
}

bool gmoBallRunningOut() {
    const BallState* b = balGet();
    if (b->state == BALL_HELD || b->speed < 800) return false;
    // a rolling ball loses a thirty-second of its pace a step: it runs on about speed / 8
    const s32 travel = b->speed / 8;
    const f32 px = b->x + f32(gmoPolarX(b->dir, travel)), pz = b->z + f32(gmoPolarZ(b->dir, travel));
    const bool overTouch = std::fabs(pz) > kTouchZ + 150.0f && std::fabs(b->z) > kTouchZ - 2500.0f;
    const bool overGoalLine = std::fabs(px) > kLineX + 150.0f && std::fabs(b->x) > kLineX - 2500.0f &&
                              std::fabs(b->z) > kPostZ + 200.0f;
    return overTouch || overGoalLine;
}

MatchActor* gmoThroughBallTarget(const MatchActor* h) {
    const f32 sf = f32(h->sideFactor);
    const f32 line = secondLastOpponent(h->team, sf);
    MatchActor* best = nullptr;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* m = mchActor(id);
        if (m == h || !onPitch(*m) || m->team != h->team || m->posCode == 0 || pabPositionLine(m->posCode) != 3) continue;
        const f32 ax = sf * m->pos[0];
        const f32 d = dist(h->pos[0], h->pos[2], m->pos[0], m->pos[2]);
        if (ax < sf * h->pos[0] + 1500.0f || ax < line - 500.0f || d > 11000.0f) continue;
        if (!best || ax > sf * best->pos[0]) best = m;
    }
    return best && R(5) != 0 ? best : nullptr;
}

bool gmoHeavyTouch(GmoEngine* e, MatchActor* o) {
    const BallState* b = balGet();
    if (std::fabs(b->z) < 6800.0f || b->speed < 6000 || o->posCode == 0) return false;
    // the better his touch, the less often
    if (s32(R(100)) >= std::max(8, (110 - s32(abilityOf(o, kPassing))) / 2)) return false;
    const f32 tz = (b->z > 0.0f ? 1.0f : -1.0f) * (kTouchZ + 600.0f);
    const f32 tx = b->x + f32(s32(R(2400)) - 1200);
    W(e).flight = 0;
    kickAway(o, tx, tz, std::clamp(b->speed / 2, 4000, 8000), 0, GMO_KICK_PASS);
    return true;
}

void gmoAdvantageStep(GmoEngine* e) {
    if (W(e).advantage) W(e).advantage--;
}

void gmoKeepPlaces(GmoEngine* e) {
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* a = mchActor(id);
        W(e).places[id - 1][0] = a->pos[0];
        W(e).places[id - 1][1] = a->pos[2];
    }
    W(e).placesKept = 1;
}

void gmoRestorePlaces(GmoEngine* e) {
    if (!W(e).placesKept) return;
    W(e).placesKept = 0;
    if (e->restartKind == GMO_RESTART_KICKOFF) return;
    // the other side stands off the ball: ten yards from a free kick or a corner, two from a throw
    const f32 off = e->restartKind == GMO_RESTART_THROW_IN ? 520.0f : 2350.0f;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* a = mchActor(id);
        if (!onPitch(*a)) continue;
        f32 x = W(e).places[id - 1][0], z = W(e).places[id - 1][1];
        const f32 d = dist(x, z, e->restartX, e->restartZ);
        if (a->team != e->restartTeam && d < off) {
            const f32 k = off / std::max(d, 1.0f);
            x = e->restartX + (d < 1.0f ? -f32(a->sideFactor) * off : (x - e->restartX) * k);
            z = e->restartZ + (d < 1.0f ? 0.0f : (z - e->restartZ) * k);
        }
        a->pos[0] = std::clamp(x, -13300.0f, 13300.0f);
        a->pos[2] = std::clamp(z, -8600.0f, 8600.0f);
    }
}

void gmoMisplacedPass(const MatchActor* h, bool through, f32* tx, f32* tz) {
    const s32 skill = s32(abilityOf(h, kPassing));
    const f32 sf = f32(h->sideFactor);
    if (through && s32(R(100)) < std::max(15, 75 - skill / 2)) {   // too much on it: through to the line
        *tx = sf * (kLineX + 1000.0f);
        return;
    }
    if (std::fabs(*tz) > 5000.0f && s32(R(100)) < std::max(10, (125 - skill) / 2)) {
        *tz = (*tz > 0.0f ? 1.0f : -1.0f) * (kTouchZ + 800.0f);
        *tx += sf * f32(R(1500));
    }
}

bool gmoOffsideInvolved(const MatchActor* o) {
    const BallState* b = balGet();
    const f32 d = dist(o->pos[0], o->pos[2], b->x, b->z);
    if (d < 900.0f) return true;
    const MatchRunState* r = mchRun();
    return d < 4000.0f && o->side < 2 && (r->nearPair[o->side][0] == o->id || r->nearPair[o->side][1] == o->id);
}

bool gmoWingDuel(GmoEngine* e, MatchActor* h, MatchActor* marker, f32 pressed) {
    if (!marker || pressed > 350.0f || marker->touchCooldown || R(6) != 0) return false;
    const f32 wing = h->pos[2] > 0.0f ? 1.0f : -1.0f;
    const f32 sf = f32(h->sideFactor);
    // the marker puts it out, or the winger runs it over the line himself
    MatchActor* by = R(3) ? marker : h;
    if (sf * h->pos[0] > kLineX - 2200.0f && std::fabs(h->pos[2]) > kPostZ + 1200.0f) {   // at the goal line
        W(e).flight = 0;
        kickAway(by, sf * (kLineX + 600.0f), h->pos[2] + wing * f32(R(800)), 6000, 0, GMO_KICK_CLEARANCE);
        return true;
    }
    if (std::fabs(h->pos[2]) < 6200.0f) return false;
    const f32 tx = h->pos[0] + f32(s32(R(1600)) - 800);
    W(e).flight = 0;
    kickAway(by, tx, wing * (kTouchZ + 600.0f), 6000, 0, GMO_KICK_CLEARANCE);
    return true;
}
