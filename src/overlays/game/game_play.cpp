// The match engine's play: a small game of football over the resident ball
// play.
#include "matchview/event_shot.h"
#include "overlays/game/game.h"
#include "overlays/game/game_blocks.h"
#include "overlays/game/game_changes.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_entries.h"
#include "overlays/game/game_presentation.h"
#include "overlays/game/game_shootout.h"
#include "overlays/game/game_stoppage_show.h"
#include "overlays/game/game_fouls.h"
#include "overlays/game/game_football.h"
#include "overlays/game/game_net.h"
#include "overlays/game/game_stats.h"
#include "overlays/netlib/netlib_match.h"
#include "net/match_sync_events.h"
#include "net/match_sync.h"

#include "console/audio.h"
#include "console/codemap.h"
#include "console/log.h"
#include "football/match_team_data.h"
#include "football/position_ratings.h"
#include "football/team_strategy.h"
#include "football/teams.h"
#include "gfx3d/fade.h"
#include "match/ball_step.h"
#include "match/injuries.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_length.h"
#include "match/match_input.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "matchview/ball_trail.h"
#include "players/character_resource.h"
#include "overlays/game/game_commentary_gate.h"
#include "overlays/game/game_models.h"
#include "overlays/game/game_officials.h"
#include "players/match_rate.h"
#include "players/motion.h"
#include "runtime/game_work.h"
#include "runtime/sys_utils.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/setup_flow.h"
#include "stadium/collision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kGoalHalfWidth = 940.0f;
constexpr f32 kCrossbarY = -650.0f;
constexpr u32 kTimeUpSeconds = 6;   // the time-up scene's length
constexpr u32 kFoulShare = 45;   // of the challenges at the holder's feet, in percent
constexpr u32 kLateChallengeOdds = 6;   // one step in this many, a marker close by fouls the holder

MatchRunState* run() { return mchRun(); }
u32 R(u32 n) { return gmoRandom(n); }

u8 playerKey(const MatchActor* a) { return a && a->team < 2 ? u8(a->team * 32 + a->slot) : 255; }

// Team whose side is side s (actors 1-11 or 12-22) under the current ends.
u8 teamOfSide(u32 s) { return u8((s ^ (run()->endsSwapped & 1)) & 1); }
u32 sideOfTeam(u32 t) { return (t ^ (run()->endsSwapped & 1)) & 1; }

f32 distSq(f32 ax, f32 az, f32 bx, f32 bz) {
    const f32 dx = bx - ax, dz = bz - az;
    return dx * dx + dz * dz;
}

u16 positionCell(f32 x, f32 z) {
    s32 c = s32((x + 13465.0f) / 86.591637f), r = s32((z + 8729.0f) / 83.531097f);
    c = std::clamp(c, 0, 311);
    r = std::clamp(r, 0, 208);
    return u16(c + 312 * r);
}

// Record bytes 2-15 of an event at a place: the cell, the detail and outcome bytes.
struct Rest {
    u8 b[14];
};
Rest at(f32 x, f32 z, u8 detail = 0, u8 outcome = 0) {
    Rest r{};
    wrU16(r.b, positionCell(x, z));
    r.b[2] = detail;
    r.b[3] = outcome;
    return r;
}
u8* record(GmoEngine* e, u32 i) { return i < e->eventCount ? &e->events[i].kind : nullptr; }

bool active(const MatchActor& a) { return a.controller->active != 0; }

// The line value of a line-up place: keeper 0, defence 1, midfield 2, attack 3.
u8 placeLine(u32 k) { return u8(k == 0 ? 0 : k < 5 ? 1 : k < 9 ? 2 : 3); }

void logLineups(GmoEngine* e) {
    (void)e;
    for (u32 team = 0; team < 2; ++team) {
        Rest r{};
        for (u32 k = 0; k < 11; ++k) r.b[2 + k] = u8(gmoLineupSquadSlot(team, k) | placeLine(k) << 5);
        gmoLogEvent(GMO_EV_LINEUP, u8(team), r.b);
    }
}

bool followsHost() { return gmoFollowsHost() != 0; }

void minuteReached(GmoEngine* e, u8 tb) {
    e->lastMinute = tb;
    for (u32 fn : e->minuteHandlers)
        if (fn) codemap::call<void, u32>(fn, u32(tb));
    u8* rec = e->stats.timeRecord;
    std::memset(rec, 0, sizeof e->stats.timeRecord);
    rec[0] = tb;
    rec[2] = u8((tb & 127) + 1);
    gmoNotifyPostA(2, rec);
}

void timeStamp(GmoEngine* e) {
    if (followsHost()) return;
    const u8 tb = gmoCurrentTimeCode();
    if (tb == e->lastMinute) return;
    gmoLogEvent(GMO_EV_TIME, tb, nullptr);
    minuteReached(e, tb);
}

// A stop of play: a shot or pass still open no longer leads anywhere.
void playStops(GmoEngine* e) {
    e->play.offsideBy = 0;
    e->play.receiver = 0;
    e->play.flight = 0;
    e->stats.lastShot[0] = e->stats.lastShot[1] = 0xffffffffu;
    e->stats.lastPass = 0xffffffffu;
    e->stats.assistFor[0] = e->stats.assistFor[1] = 255;
}

// A pass in flight ends with whoever collects the ball.
void passReceived(GmoEngine* e, const MatchActor* by) {
    GmoStats& s = e->stats;
    u8* rec = s.lastPass != 0xffffffffu ? record(e, s.lastPass) : nullptr;
    s.lastPass = 0xffffffffu;
    if (!by || by->team > 1) return;
    const u32 team = by->team & 1u;
    s.lastShot[team ^ 1] = 0xffffffffu;
    if (!rec) return;
    const u8 passer = rec[1];
    if (passer == playerKey(by)) return;
    const bool mate = passer != 255 && (passer >> 5) == team;
    rec[5] = u8((rec[5] & ~3u) | (mate ? 1u : 2u));
    s.assistFor[team] = mate ? passer : 255;
    s.receiver[team] = playerKey(by);
    if (!mate) s.assistFor[team ^ 1] = 255;
}

void restartAt(GmoEngine* e, GmoRestart kind, u8 team, f32 x, f32 z, u8 evKind, u8 key) {
    if (kind != GMO_RESTART_KICKOFF) gmoKeepPlaces(e);
    else e->play.placesKept = 0;
    e->restartKind = kind;
    e->restartTeam = team;
    e->restartX = x;
    e->restartZ = z;
    playStops(e);
    trlClear();   // a dead ball leaves no trail
    if (evKind) gmoLogEvent(evKind, key, at(x, z).b);
    // a foul's or a treatment's stoppage is seen in play first; its hold begins the restart
    if (gmoFoulHoldsRestart() || gmoTreatmentHoldsRestart()) return;
    gmoFlowSet(0, 3);
    gmoFlowSet(1, 0);
}

// The player being treated, 0 none.
u8 downActor() {
    const GmoEngine* e = gmoEngine("nearestOfTeam");
    return e && e->injuryStage ? e->fallen : 0;
}

MatchActor* nearestOfTeam(u8 team, f32 x, f32 z, bool keeperOnly) {
    MatchActor* best = nullptr;
    f32 bd = 0.0f;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* a = mchActor(id);
        if (!active(*a) || a->team != team || (keeperOnly && a->posCode != 0)) continue;
        if (!keeperOnly && a->posCode == 0) continue;
        if (downActor() == id) continue;   // nobody restarts play while he is treated
        const f32 dd = distSq(a->pos[0], a->pos[2], x, z);
        if (!best || dd < bd) {
            best = a;
            bd = dd;
        }
    }
    return best;
}

void holdFor(GmoEngine* e) {
    e->holdSteps = 0;
    e->holdLimit = 10 + R(30);
}

void steer(MatchActor& a, f32 tx, f32 tz, s32 speed) {
    const u16 want = gmoActorAngleToPoint(&a, tx, tz);
    a.runDir = gmoAngleApproach(a.runDir, want, s32(6144 * mchFrameFactor()));
    a.facing = a.runDir;
    a.runSpeed = speed;
}

// Run speeds from the kick-off paces: a carrier runs on paceA, a chaser on
// paceB, and neither beyond a share of paceMax.
s32 carrySpeed(const MatchActor& a) { return std::min(a.paceA * 4 / 5, s32(a.paceMax) / 5); }
s32 chaseSpeed(const MatchActor& a) { return std::min(a.paceB * 9 / 20, s32(a.paceMax) / 6); }

// How far a line stands up the pitch: the side's strategy level of the line
// (0-2, 1 the middle) moves it 900 units back or forward.
f32 pushUp(const MatchActor& a) {
    const int line = pabPositionLine(a.posCode);
    if (line == 0) return 0.0f;
    const int level = line == 1 ? stgLevel1(a.team) : line == 2 ? stgLevel2(a.team) : stgLevel3(a.team);
    return 900.0f * f32(level - 1);
}

void moveActors(GmoEngine* e) {
    MatchRunState* r = run();
    BallState* b = balGet();
    const f32 F = mchFrameFactor();
    const MatchActor* holder = r->ballHolder ? mchActor(r->ballHolder) : nullptr;
    const u32 ahead = std::min<u32>(u32(evsFramesFor60Hz(16)), kPredFrames - 1);
    const f32 bx = b->state == BALL_HELD ? b->x : b->predX[ahead], bz = b->state == BALL_HELD ? b->z : b->predZ[ahead];
    const bool runningOut = !holder && gmoBallRunningOut();   // nobody runs after a ball going out
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor& a = *mchActor(id);
        if (!active(a)) continue;
        if (a.stateTimer) a.stateTimer--;
        if (a.touchCooldown) a.touchCooldown--;
        const f32 sf = f32(a.sideFactor);
        const bool chaser = r->nearPair[a.side][0] == id || r->nearPair[a.side][1] == id;
        if (holder == &a) {
            // a wide man runs down his wing, the others cut in toward goal
            const bool wide = std::fabs(a.homeZ) > 2500.0f && sf * a.pos[0] < 9000.0f;
            steer(a, 13465.0f * sf, wide ? std::clamp(a.pos[2] * 1.08f, -8300.0f, 8300.0f) : a.pos[2] * 0.6f, carrySpeed(a));
        } else if (!holder && e->play.receiver == id && !runningOut) {
            // the man a pass is meant for comes to meet it where it comes down
            const u32 far = std::min<u32>(u32(evsFramesFor60Hz(40)), kPredFrames - 1);
            steer(a, b->predX[far], b->predZ[far], chaseSpeed(a));
        } else if (chaser && a.posCode != 0 && !(holder && holder->team == a.team) && !runningOut) {
            steer(a, bx, bz, chaseSpeed(a));
        } else {
            // The formation's places are those of the kick-off, in the own
            // half: in play they stretch over the pitch and follow the ball.
            const f32 stretched = (sf * a.homeX + 13465.0f) * 1.6f - 13465.0f;
            const f32 along = std::clamp(stretched * 0.65f + sf * b->x * 0.45f + pushUp(a), -12600.0f, 12600.0f);
            // the side with the ball spreads wide, the other one closes in
            const bool attacking = holder && holder->team == a.team;
            f32 tx = sf * along,
                tz = std::clamp(a.homeZ * (attacking ? 1.35f : 0.85f) + b->z * 0.3f, -8300.0f, 8300.0f);
            // forwards go on running while a team-mate's pass is on its way
            const MatchActor* lastTouch = r->touchHistory[0] && r->touchHistory[0] != 255 ? mchActor(r->touchHistory[0]) : nullptr;
            if (attacking || (!holder && lastTouch && lastTouch->team == a.team)) tx = gmoForwardRunX(&a, tx, r->stepCount);
            if (a.posCode == 0) {
                tx = a.homeX + sf * std::clamp((b->x * sf + 13465.0f) * 0.05f, 0.0f, 900.0f);
                tz = std::clamp(b->z * 0.12f, -700.0f, 700.0f);
                // he comes off his line for a loose ball, not for a shot going wide
                const bool wide = e->play.flight == 1 && !e->play.shotOn;
                if (distSq(a.pos[0], a.pos[2], b->x, b->z) < 2200.0f * 2200.0f && !holder && !wide) {
                    tx = b->x;
                    tz = b->z;
                }
            }
            const f32 dd = std::sqrt(distSq(a.pos[0], a.pos[2], tx, tz));
            // a forward of the side with the ball sprints for the last line; the others jog into place
            const bool runner = attacking && a.posCode != 0 && pabPositionLine(a.posCode) == 3;
            const s32 speed = std::min(chaseSpeed(a) * (runner ? 10 : 6) / 10, s32(dd * 12.0f));
            if (dd < 24.0f) a.runSpeed = 0;
            else steer(a, tx, tz, speed);
        }
        if (u16 d = 0; mchPadSteer(a, &d)) {   // a user's pad runs its player
            a.facing = a.runDir = d;
            a.runSpeed = carrySpeed(a);
        }
        a.aimDir = gmoActorAngleToPoint(&a, 13465.0f * sf, 0.0f);
        a.pos[0] += F * f32(gmoPolarX(a.runDir, a.runSpeed)) / 256.0f;
        a.pos[2] += F * f32(gmoPolarZ(a.runDir, a.runSpeed)) / 256.0f;
        a.pos[0] = std::clamp(a.pos[0], -13900.0f, 13900.0f);
        a.pos[2] = std::clamp(a.pos[2], -9100.0f, 9100.0f);
    }
}

void measure() {
    MatchRunState* r = run();
    BallState* b = balGet();
    MatchActor* all = mchActors();
    for (u32 i = 0; i < u32(kActorCount); ++i) {
        MatchActor& a = all[i];
        for (u32 j = 0; j < u32(kActorCount); ++j) {
            const MatchActor& o = all[j];
            a.angleTo[j] = gmoActorAngleToPoint(&a, o.pos[0], o.pos[2]);
            const f32 dd = distSq(a.pos[0], a.pos[2], o.pos[0], o.pos[2]);
            a.distSqTo[j] = dd >= 4.0e9f ? 0xffffffffu : u32(dd);
        }
        const f32 bd = distSq(a.pos[0], a.pos[2], b->x, b->z);
        a.ballRange = u32(std::sqrt(bd));
        a.engineRange = bd >= 4.0e9f ? 0xffffffffu : u32(bd);
    }
    BallPlayValues* v = mchBallPlay();
    for (u32 side = 0; side < 2; ++side) {
        u8 n0 = 0, n1 = 0;
        for (u32 id = 1 + side * 11; id <= 11 + side * 11; ++id) {
            if (!active(all[id]) || all[id].posCode == 0) continue;
            if (!n0 || all[id].ballRange < all[n0].ballRange) {
                n1 = n0;
                n0 = u8(id);
            } else if (!n1 || all[id].ballRange < all[n1].ballRange) {
                n1 = u8(id);
            }
        }
        r->nearPair[side][0] = v->nearPairB[side][0] = n0;
        r->nearPair[side][1] = v->nearPairB[side][1] = n1;
    }
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor& a = all[id];
        const bool chaser = r->nearPair[a.side][0] == id || r->nearPair[a.side][1] == id;
        if (a.touchCooldown) a.ballActionKind = 0;
        else if (a.posCode == 0) a.ballActionKind = 6;
        else if (chaser || a.ballRange < 300) a.ballActionKind = 1;
        else a.ballActionKind = 0;
    }
}

// The nearest outfield player of the other team to a, and his distance.
MatchActor* nearestOpponent(const MatchActor* a, f32* dist) {
    MatchActor* best = nullptr;
    f32 bd = 0.0f;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* m = mchActor(id);
        if (!active(*m) || m->team == a->team || m->posCode == 0) continue;
        const f32 dd = distSq(a->pos[0], a->pos[2], m->pos[0], m->pos[2]);
        if (!best || dd < bd) {
            best = m;
            bd = dd;
        }
    }
    *dist = best ? std::sqrt(bd) : 1.0e9f;
    return best;
}

// A shot: from the spot (`type` a penalty), a free kick at goal, or open play.
void shoot(MatchActor* h, u8 type = 0) {
    const f32 sf = f32(h->sideFactor);
    f32 tz = 0.0f;
    s32 lift = 0, speed = s32(23000 + R(6000));
    bool onTarget;
    if (type == GMO_KICK_PENALTY) {
        onTarget = R(100) < 82;
        tz = (R(2) ? 1.0f : -1.0f) * f32(onTarget ? 250 + R(600) : 1000 + R(500));
        lift = s32(R(3));
    } else {
        onTarget = gmoShotAim(h, &tz, &lift, &speed);
        if (!type) type = onTarget ? GMO_KICK_SHOT_ON : GMO_KICK_SHOT_OFF;
    }
    const u16 dir = gmoActorAngleToPoint(h, 13465.0f * sf, tz);
    gmoShotTaken(h, onTarget, type, 13465.0f * sf, tz);
    balLaunchWithSpin(h, dir, speed, lift);
    balRecordTouch(5);
    trlStart();   // a shot at goal leaves the rainbow trail
    gmoCameraKick(h, 0);
}

// A team-mate ahead of the holder and clear of markers; null when none is worth it.
MatchActor* passTarget(const MatchActor* h) {
    const f32 sf = f32(h->sideFactor);
    MatchActor* best = nullptr;
    f32 bestScore = 0.0f;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* m = mchActor(id);
        if (m == h || !active(*m) || m->team != h->team || m->posCode == 0) continue;
        const f32 dd = std::sqrt(distSq(h->pos[0], h->pos[2], m->pos[0], m->pos[2]));
        if (dd < 900.0f || dd > 9000.0f) continue;
        f32 free = 0.0f;
        nearestOpponent(m, &free);
        const f32 fwd = sf * (m->pos[0] - h->pos[0]);
        const f32 score = 2.0f * fwd + 0.15f * std::fabs(m->pos[2]) + std::min(free, 2000.0f) - 0.3f * std::fabs(dd - 4500.0f) + f32(R(1500));
        if (!best || score > bestScore) {
            best = m;
            bestScore = score;
        }
    }
    return best;
}

// A pass to m; `type` a restart's own kick (a throw, a goal kick, a free
// kick played on), 0 for open play.
void offside(GmoEngine* e, MatchActor* o);

void pass(GmoEngine* e, MatchActor* h, MatchActor* m, u8 type = 0, bool through = false) {
    const f32 sf = f32(h->sideFactor);
    // lead the receiver toward goal
    f32 tx = m->pos[0] + sf * (pabPositionLine(m->posCode) == 3 ? 1400.0f : 500.0f);
    // a throw goes in off the line, never along it
    f32 tz = type == GMO_KICK_THROW ? std::clamp(m->pos[2], -7600.0f, 7600.0f) : m->pos[2];
    if (!type) gmoMisplacedPass(h, through, &tx, &tz);
    const f32 dd = std::sqrt(distSq(h->pos[0], h->pos[2], tx, tz));
    const u16 aim = gmoActorAngleToPoint(h, tx, tz);
    const u16 dir = type == GMO_KICK_THROW ? gmoAngleSpread(aim, 900) : gmoKickSpread(h, aim, u32(dd));
    s32 lift = dd > 4200.0f ? s32(5 + R(6)) : 0;
    s32 speed = std::clamp(s32(dd * 1.6f) + 2400, 3200, 13000);
    if (type == GMO_KICK_THROW) {   // by hand: a short lob
        lift = 4;
        speed = std::clamp(s32(dd * 1.2f) + 1500, 2500, 7000);
    } else if (type == GMO_KICK_GOAL_KICK) {
        speed = 24000;
        lift = gmoLiftFor(dd, speed);
    } else if (lift) {
        speed = std::clamp(s32(dd * 1.6f) + 8000, 12000, 24000);
        lift = gmoLiftFor(dd, speed);
    }
    // offside is judged as the ball is played; no offside from a throw-in, a goal kick or a corner
    e->play.offsideBy = 0;
    if (!gmoRestartKeepsOnside(type == GMO_KICK_THROW ? GMO_RESTART_THROW_IN : type == GMO_KICK_GOAL_KICK
                                   ? GMO_RESTART_GOAL_KICK : type == GMO_KICK_CORNER ? GMO_RESTART_CORNER : 0) &&
        gmoOffsideAt(h, m, balGet()->x)) {
        e->play.offsideBy = m->id;
        e->play.offX = m->pos[0];
        e->play.offZ = m->pos[2];
        // a ball played through to a man beyond the line: the flag is up at once
        if (through) {
            offside(e, m);
            return;
        }
    }
    if (h->team < 2) {
        e->passes[h->team]++;
        e->stats.own[h->team][3]++;
    }
    e->stats.lastPass = gmoLogEvent(GMO_EV_PASS, playerKey(h), at(h->pos[0], h->pos[2], 0, 0).b);
    if (u8* rec = record(e, e->stats.lastPass)) rec[5] = u8(lift ? 0x20 : 0x10);
    e->play.receiver = m->id;
    // a ball over 6400 is a long one; a shorter lofted ball is a pass, lofted (flags bit 0)
    if (!type) type = dd > 6400.0f ? GMO_KICK_LONG : GMO_KICK_PASS;
    gmoPostKick(h, m, type, tx, tz, e->holdSteps < 8, lift != 0);
    balLaunchWithSpin(h, dir, speed, lift);
    gmoCameraKick(h, lift);
}

// The players' match-end words: who took part (the eleven at the first
// kick-off, a substitute when he comes on), who ends hurt, who was booked.
void markPlayers(bool fullTime) {
    GmoEngine* e = gmoEngine("markPlayers");
    if (!e) return;
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* a = mchActor(id);
        if (MatchPlayer* p = a && a->team < 2 ? mchPlayer(a->team, a->slot) : nullptr; p && active(*a)) p->word1 = 1;
    }
    if (!fullTime) return;
    for (u32 t = 0; t < 2; ++t)
        for (u32 k = 0; k < 32; ++k) {
            MatchPlayer* p = mchPlayer(t, k);
            p->engineState2 = u8(mchGetInjuryLevel(&p->injury));
            p->word2 = e->stats.booked[t][k];
        }
}

// A foul's counts for team t's player in squad slot `slot`.
void countFoul(GmoEngine* e, u8 t, u8 slot, bool card) {
    if (card) {
        if (e->stats.booked[t][slot] < 255) e->stats.booked[t][slot]++;
        e->stats.own[t][5]++;
    }
    e->stats.own[t][4]++;
}

}  // namespace

void gmoCheckSevenFloor(u8 team) {
    GmoEngine* e = gmoEngine("gmoCheckSevenFloor");
    if (!e || team > 1 || followsHost()) return;
    u32 n = 0;
    for (u32 id = 1; id <= 22; ++id)
        if (const MatchActor* a = mchActor(id); active(*a) && a->team == team) n++;
    if (n >= 7) return;
    MatchRunState* r = run();
    logf("game: team %u has %u players left: the match ends", u32(mstSetup()->teamId[team]), n);
    e->play.abandoned = 1;
    e->periods = u8(r->period + 1);
    r->periodStepsLeft = 0;
    r->addedSteps = 0;
    r->regularTimeOver = 1;
}

namespace {

// What follows the foul's event: the booking on the player, the line, and
// off the pitch for a second booking (`by` null when he is not on it).
void foulLogged(u8 t, u8 slot, MatchActor* by, u8 outcome) {
    MatchPlayer* p = mchPlayer(t, slot);
    if (p && outcome && p->matchCounts[0] < 255) p->matchCounts[0]++;
    logf("game: foul by %s%s", p ? p->name : "?", outcome & 4 ? ", sent off" : outcome ? ", booked" : "");
    if (outcome & 4) {
        if (p) p->inPlay = 0;
        if (by) {
            by->controller->active = 0;
            by->pos[2] = 9600.0f;
            gmoCheckSevenFloor(by->team);
        }
    }
}

// A foul by a marker on the holder: a free kick where it happened, now and then
// a booking, and a second booking sends the marker off the pitch.
// A foul by a marker on the holder: a free kick where it happened, or a
// penalty in the offender's own area, or advantage when the fouled side plays
// on; a reckless one is booked, a second booking or a violent one sends the
// offender off the pitch.
void foul(GmoEngine* e, MatchActor* by, MatchActor* on) {
    const u8 t = by->team & 1, slot = u8(by->slot & 31);
    u8 kind = GMO_EV_FOUL, outcome = 0;
    const u32 severity = R(200);
    if (severity < 1) {
        kind = GMO_EV_CARD;
        outcome = 6;   // straight off
    } else if (severity < 38) {
        kind = GMO_EV_CARD;
        outcome = e->stats.booked[t][slot] ? 5 : 1;
    }
    countFoul(e, t, slot, kind == GMO_EV_CARD);
    gmoLogEvent(kind, playerKey(by), at(by->pos[0], by->pos[2], 0, outcome).b);
    const f32 sf = f32(by->sideFactor);
    const bool penalty = on->pos[0] * sf < -(13465.0f - 2800.0f) && std::fabs(on->pos[2]) < 5160.0f;
    if (!(outcome & 4) && gmoAdvantage(e, on, penalty)) {
        foulLogged(t, slot, nullptr, outcome);
        return;   // play goes on with the fouled side
    }
    gmoFoulBegin(by->id, on->id, outcome & 4 ? 3 : outcome ? 2 : 1, penalty);
    foulLogged(t, slot, by, outcome);
    e->play.penalty = penalty ? 1 : 0;
    if (penalty) {
        restartAt(e, GMO_RESTART_FREE_KICK, u8(on->team & 1), -sf * (13465.0f - 1980.0f), 0.0f, GMO_EV_PENALTY, playerKey(on));
    } else {
        // a free kick inside the fouled side's own goal area is taken from its edge
        f32 x = on->pos[0];
        if (std::fabs(x) > 13465.0f - 900.0f) x = std::copysign(13465.0f - 900.0f, x);
        restartAt(e, GMO_RESTART_FREE_KICK, u8(on->team & 1), x, std::clamp(on->pos[2], -8600.0f, 8600.0f), GMO_EV_FREE_KICK,
                  playerKey(on));
    }
    if (!(outcome & 4)) gmoChallengeContact(by, on);
}

// The receiver of a pass played to him offside: an indirect free kick to the
// other side where he stood.
void offside(GmoEngine* e, MatchActor* o) {
    const u8 other = u8((o->team & 1) ^ 1);
    e->play.offsideBy = 0;
    gmoLogEvent(GMO_EV_OFFSIDE, playerKey(o), at(e->play.offX, e->play.offZ).b);
    logf("game: offside against %s", mchPlayer(o->team, o->slot) ? mchPlayer(o->team, o->slot)->name : "?");
    e->play.penalty = 0;
    restartAt(e, GMO_RESTART_FREE_KICK, other, e->play.offX, std::clamp(e->play.offZ, -8600.0f, 8600.0f), GMO_EV_FREE_KICK,
              255);
}

// A team-mate near the taker for a short restart, null when none.
MatchActor* shortTarget(const MatchActor* h, f32 reach) {
    MatchActor* best = nullptr;
    f32 bd = 0.0f;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* m = mchActor(id);
        if (m == h || !active(*m) || m->team != h->team || m->posCode == 0) continue;
        const f32 dd = distSq(h->pos[0], h->pos[2], m->pos[0], m->pos[2]);
        if (dd < 400.0f * 400.0f || dd > reach * reach) continue;
        if (!best || dd < bd) {
            best = m;
            bd = dd;
        }
    }
    return best;
}

// The restart's own kick by its taker: thrown, kicked long, crossed, shot from
// the spot or from a free kick, or played on.
void setPieceKick(GmoEngine* e, MatchActor* h) {
    const u8 kind = u8(e->play.setKick & 0x7f);
    e->play.setKick = 0;
    const f32 sf = f32(h->sideFactor);
    const f32 toGoal = std::sqrt(distSq(h->pos[0], h->pos[2], 13465.0f * sf, 0.0f));
    h->touchCooldown = u8(run()->frameTable60[16]);
    if (kind == GMO_RESTART_FREE_KICK && e->play.penalty) {
        e->play.penalty = 0;
        shoot(h, GMO_KICK_PENALTY);
        return;
    }
    if (kind == GMO_RESTART_FREE_KICK && toGoal < 3400.0f && std::fabs(h->pos[2]) < 3000.0f) {
        shoot(h, GMO_KICK_FREE_SHOT);
        return;
    }
    if (kind == GMO_RESTART_CORNER) {
        const f32 tx = sf * (13465.0f - f32(600 + R(1400))), tz = (h->pos[2] > 0.0f ? 1.0f : -1.0f) * f32(R(2200)) - h->pos[2] * 0.05f;
        const f32 d = std::sqrt(distSq(h->pos[0], h->pos[2], tx, tz));
        e->play.flight = 2;
        e->play.kicker = h->id;
        if (h->team < 2) {
            e->passes[h->team]++;
            e->stats.own[h->team][3]++;
        }
        e->stats.lastPass = gmoLogEvent(GMO_EV_PASS, playerKey(h), at(h->pos[0], h->pos[2], 0, 0).b);
        gmoPostKick(h, nullptr, GMO_KICK_CORNER, tx, tz, false, true);
        const s32 speed = std::clamp(s32(d * 1.3f) + 6000, 12000, 22000);
        balLaunch(h, gmoKickSpread(h, gmoActorAngleToPoint(h, tx, tz), 2000), speed, gmoLiftFor(d, speed), 1);
        gmoCameraKick(h, 1);
        return;
    }
    MatchActor* m = kind == GMO_RESTART_THROW_IN ? shortTarget(h, 3200.0f) : passTarget(h);
    if (!m) m = shortTarget(h, 9000.0f);
    if (!m) return;
    pass(e, h, m, kind == GMO_RESTART_THROW_IN ? GMO_KICK_THROW : kind == GMO_RESTART_GOAL_KICK ? GMO_KICK_GOAL_KICK
                  : GMO_KICK_FREE_PASS);
}

void decide(GmoEngine* e) {

    MatchRunState* r = run();
    BallState* b = balGet();
    if (!r->ballHolder && b->state != BALL_HELD) {
        // the owner, or else the nearer chaser, collects a ball at his feet
        MatchActor* o = r->ballOwner ? mchActor(r->ballOwner) : nullptr;
        if (!o || o->ballRange >= 150) {
            MatchActor* c0 = r->nearPair[0][0] ? mchActor(r->nearPair[0][0]) : nullptr;
            MatchActor* c1 = r->nearPair[1][0] ? mchActor(r->nearPair[1][0]) : nullptr;
            o = !c1 || (c0 && c0->ballRange <= c1->ballRange) ? c0 : c1;
        }
        // the flag goes up once the receiver found offside goes for the ball
        if (MatchActor* off = e->play.offsideBy ? mchActor(e->play.offsideBy) : nullptr;
            off && active(*off) && off->team < 2 && gmoOffsideInvolved(off)) {
            offside(e, off);
            return;
        }
        const bool owner = r->ballOwner && o == mchActor(r->ballOwner);
        // a poke's short cooldown does not stop the next touch being a trap
        const bool ready = owner || o == nullptr || o->touchCooldown <= r->frameTable60[8];
        if (o && o->ballRange < 190 && b->y > -130.0f && b->speed < 14000 && ready && active(*o) && !gmoBallRunningOut()) {
            if (e->play.offsideBy && o->id == e->play.offsideBy) {
                offside(e, o);
                return;
            }
            if (gmoHeavyTouch(e, o)) return;
            e->play.offsideBy = 0;
            e->play.receiver = 0;
            e->play.flight = 0;
            passReceived(e, o);
            const bool aerial = b->y < -40.0f;
            balGiveToActor(o);
            if (r->touchHistory[0] != o->id) mchPushHolder(o->id);
            gmoPostControl(o, aerial);
            holdFor(e);
        }
        return;
    }
    if (!r->ballHolder || b->state != BALL_HELD) return;
    MatchActor* h = mchActor(r->ballHolder);
    if (e->play.offsideBy) {   // however he came to it, the receiver found offside is whistled
        if (h->id == e->play.offsideBy && !e->play.setKick) {
            offside(e, h);
            return;
        }
        if (h->team != mchActor(e->play.offsideBy)->team || h->id != e->play.offsideBy) e->play.offsideBy = 0;
    }
    ++e->holdSteps;
    if (e->play.setKick) {   // the taker plays the restart once he has it set
        if (e->holdSteps >= 4) setPieceKick(e, h);
        if (!e->play.setKick) holdFor(e);
        return;
    }
    const f32 sf = f32(h->sideFactor);
    const f32 toGoal = 13465.0f - sf * h->pos[0];
    f32 pressed = 0.0f;
    MatchActor* opp = nearestOpponent(h, &pressed);
    // a marker at the holder's feet wins the ball now and then
    if (opp && pressed < 200.0f && e->holdSteps > 3 && opp->touchCooldown == 0 && R(14) == 0 && !e->play.advantage) {
        if (R(100) < kFoulShare) {
            foul(e, opp, h);
            return;
        }
        gmoLogEvent(GMO_EV_CHALLENGE, playerKey(opp), at(opp->pos[0], opp->pos[2], 0, 1).b);
        e->stats.lastPass = 0xffffffffu;
        if (opp->team < 2) e->stats.assistFor[opp->team] = e->stats.assistFor[opp->team ^ 1] = 255;
        h->touchCooldown = u8(r->frameTable60[16]);
        if (gmoTacklePoke(e, opp)) {   // poked away loose, now and then out of play
            gmoChallengeContact(opp, h);
            return;
        }
        balGiveToActor(opp);
        mchPushHolder(opp->id);
        gmoPostTakeOver(opp);
        holdFor(e);
        gmoChallengeContact(opp, h);
        return;
    }
    // a marker closing in from behind or late catches the man instead of the ball
    // (a booked man holds back)
    if (opp && pressed < 700.0f && e->holdSteps > 2 && opp->touchCooldown == 0 && !e->play.advantage &&
        !e->stats.booked[opp->team & 1][opp->slot & 31] &&
        R(kLateChallengeOdds) == 0) {
        foul(e, opp, h);
        return;
    }
    if (gmoWingDuel(e, h, opp, pressed)) {
        h->touchCooldown = u8(r->frameTable60[16]);
        holdFor(e);
        return;
    }
    if (gmoClearOrCross(e, h, pressed)) {
        holdFor(e);
        return;
    }
    const bool inRange = toGoal < 10500.0f && std::fabs(h->pos[2]) < 7200.0f;
    // close in, a shot; from further out only now and then
    const bool longShot = toGoal > 7500.0f && e->holdLimit % 8 == 0;
    const bool chance = inRange && !longShot && (toGoal < 5200.0f || e->holdSteps >= e->holdLimit / 3 || pressed < 700.0f);
    const bool wantPass = e->holdSteps >= e->holdLimit || (pressed < 400.0f && e->holdSteps > 6);
    if (!chance && !wantPass) return;
    if (chance) {
        h->touchCooldown = u8(r->frameTable60[16]);
        shoot(h);
        holdFor(e);
        return;
    }
    MatchActor* m = gmoThroughBallTarget(h);
    const bool through = m != nullptr;
    if (!m) m = passTarget(h);
    if (!m || (sf * (m->pos[0] - h->pos[0]) < 0.0f && pressed > 1500.0f && toGoal > 3000.0f)) {
        // nobody better placed and space ahead: carry on
        holdFor(e);
        return;
    }
    h->touchCooldown = u8(r->frameTable60[16]);
    pass(e, h, m, 0, through);
    holdFor(e);
}

// Logs a goal for the scoring team: the scorer of the last shot that went in,
// touched on the way or not; a finish by a team-mate with no shot logged yet is
// his shot too; otherwise the defender's own goal. The assist is the team-mate
// whose pass reached the scorer. The scorer's key.
u8 logGoal(GmoEngine* e, u8 scoring, const MatchActor* last, f32 x, f32 z) {
    GmoStats& s = e->stats;
    u8* shot = s.lastShot[scoring] != 0xffffffffu ? record(e, s.lastShot[scoring]) : nullptr;
    u8 kind = GMO_EV_GOAL, scorer;
    if (last && last->team == scoring && (!shot || shot[1] != playerKey(last))) {
        scorer = playerKey(last);
        gmoLogEvent(GMO_EV_SHOT, scorer, at(last->pos[0], last->pos[2], 1, 1).b);
        e->shots[scoring]++;
        s.own[scoring][1]++;
        s.own[scoring][2]++;
    } else if (shot) {
        scorer = shot[1];
        if ((shot[5] & 3) != 1) {
            shot[5] = u8((shot[5] & ~3u) | 1);
            s.own[scoring][2]++;
        }
    } else {
        kind = GMO_EV_GOAL_AGAINST;
        const u8 d = u8(scoring ^ 1);
        scorer = last && last->team == d ? playerKey(last) : u8(d << 5 | gmoLineupSquadSlot(d, 0));
    }
    const u8 assist = kind == GMO_EV_GOAL && s.receiver[scoring] == scorer ? s.assistFor[scoring] : 255;
    gmoLogEvent(kind, scorer, at(x, z, 0, assist).b);
    s.own[scoring][0]++;
    s.periodGoals[scoring][std::min<u32>(run()->period, 3)]++;
    if (kind == GMO_EV_GOAL) {
        s.goalsBy[scoring][scorer & 31]++;
        if (assist != 255) s.assistsBy[scoring][assist & 31]++;
    }
    return scorer;
}

// The goal's line and scene; `last` the last toucher, null when unknown.
void goalScored(GmoEngine* e, u8 scoring, u8 scorer, const MatchActor* last, u8 minute) {
    const BallState* b = balGet();
    const u8 defending = u8(scoring ^ 1);
    const MatchPlayer* p = scorer != 255 ? mchPlayer(scorer >> 5, scorer & 31) : nullptr;
    logf("game: goal for team %u at %u' (%s), %u - %u (sound frame %llu)", u32(mstSetup()->teamId[scoring]), u32(minute),
         p ? p->name : "?", u32(e->goals[0]), u32(e->goals[1]), static_cast<unsigned long long>(audio::runFrames()));
    gmoQueueNetShot(b->x, b->y, b->z);
    // the scorer celebrates first; the kick-off follows the goal scene
    const MatchActor* hero = last && last->team == scoring ? last : nearestOfTeam(scoring, b->x, b->z, false);
    e->restartTeam = defending;
    gmoGoalSceneStart(hero ? hero->id : 0, defending);
    evcChooseGoalShot(hero ? hero->id : 0);
    gmoStadiumGoal();
}

// The actor a player key names, null when none plays.
const MatchActor* actorOfKey(u8 key) {
    for (u32 id = 1; id <= 22; ++id)
        if (const MatchActor* a = mchActor(id); a && active(*a) && playerKey(a) == key) return a;
    return nullptr;
}

// The restart waits while the dead ball runs on; nobody plays it meanwhile.
void runOnThen(GmoEngine* e, GmoRestart kind, u8 team, f32 x, f32 z, u8 evKind, u8 key) {
    gmoPostDeadBall(run()->touchHistory[0]);
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    e->runOn.steps = u16(rate);
    e->runOn.kind = u8(kind);
    e->runOn.team = team;
    e->runOn.evKind = evKind;
    e->runOn.key = key;
    e->runOn.x = x;
    e->runOn.z = z;
    trlClear();   // a dead ball leaves no trail
    balGet()->contactDelay = std::max<u8>(balGet()->contactDelay, 2);
    playStops(e);
}

// Steps a dead ball running on; true while it runs.
bool runningOn(GmoEngine* e) {
    if (!e->runOn.steps) return false;
    BallState* b = balGet();
    b->contactDelay = std::max<u8>(b->contactDelay, 2);
    if (--e->runOn.steps == 0)
        restartAt(e, GmoRestart(e->runOn.kind), e->runOn.team, e->runOn.x, e->runOn.z, e->runOn.evKind, e->runOn.key);
    return true;
}

void outOfPlay(GmoEngine* e) {
    if (runningOn(e)) return;
    MatchRunState* r = run();
    BallState* b = balGet();
    if (b->state == BALL_HELD) return;
    const f32 x = b->x, z = b->z;
    const MatchActor* last = r->touchHistory[0] != 255 && r->touchHistory[0] ? mchActor(r->touchHistory[0]) : nullptr;
    const u8 lastTeam = last ? last->team : 0;
    if (std::fabs(x) >= 13465.0f) {
        const u32 attackingSide = x > 0.0f ? 0 : 1;
        const u8 scoring = teamOfSide(attackingSide), defending = u8(scoring ^ 1);
        const f32 end = x > 0.0f ? 1.0f : -1.0f;
        if (std::fabs(z) < kGoalHalfWidth && b->y > kCrossbarY) {
            if (e->goals[scoring] < 255) e->goals[scoring]++;
            const u8 scorer = logGoal(e, scoring, last, x, z);
            goalScored(e, scoring, scorer, last, u8(gmoCurrentTimeCode() & 127));
            return;
        }
        // a shot that went wide or over untouched was off target after all; one the
        // keeper or a defender turned behind was not
        const u32 missed = lastTeam == scoring ? e->stats.lastShot[scoring] : 0xffffffffu;
        if (u8* shot = missed != 0xffffffffu ? record(e, missed) : nullptr; shot && (shot[5] & 3) == 1) {
            shot[5] = u8((shot[5] & ~3u) | 2);
            e->stats.own[scoring][2]--;
        }
        if (lastTeam == defending) {
            runOnThen(e, GMO_RESTART_CORNER, scoring, end * 13350.0f, z < 0.0f ? -8620.0f : 8620.0f, GMO_EV_CORNER,
                      playerKey(last));
        } else {
            runOnThen(e, GMO_RESTART_GOAL_KICK, defending, end * 12300.0f, 0.0f, GMO_EV_GOAL_KICK, playerKey(last));
        }
        return;
    }
    if (std::fabs(z) >= 8729.0f)
        runOnThen(e, GMO_RESTART_THROW_IN, u8(lastTeam ^ 1), std::clamp(x, -13300.0f, 13300.0f),
                  z < 0.0f ? -8700.0f : 8700.0f, GMO_EV_THROW_IN, playerKey(last));
}

// Steps a follower's full time still waits for the host's final figures.
u32 gFullTimeWait = 0;

void fullTimeReport(GmoEngine* e) {
    if (followsHost()) nsyApplyHostFinal();
    const MatchSetup* s = mstSetup();
    logf("game: full time: %s %u - %u %s (sound frame %llu)", dbTeamName(s->teamId[0], 0, 0), u32(e->goals[0]),
         u32(e->goals[1]), dbTeamName(s->teamId[1], 0, 0), static_cast<unsigned long long>(audio::runFrames()));
    markPlayers(true);
    gmoFullTimeReport();
    u32 onTarget = 0, yellow = 0, red = 0;
    for (u32 i = 0; i < e->eventCount; ++i) {
        const GmoEvent& ev = e->events[i];
        if (ev.kind == GMO_EV_SHOT && (ev.data[3] & 3) == 1) onTarget++;
        if (ev.kind == GMO_EV_CARD && (ev.data[3] & 1)) yellow++;
        if (ev.kind == GMO_EV_CARD && (ev.data[3] & 4)) red++;
    }
    logf("game: events %u: time %u, line-ups %u, goals %u, shots %u, on target %u, throw-ins %u, goal kicks %u, "
         "corners %u, free kicks %u, penalties %u, offsides %u, yellow cards %u, red cards %u, changes %u; passes %u and "
         "%u; %u steps per minute",
         e->eventCount, gmoEvCountKind(GMO_EV_TIME), gmoEvCountKind(GMO_EV_LINEUP) + gmoEvCountKind(GMO_EV_LINEUP_B),
         gmoEvCountKind(GMO_EV_GOAL) + gmoEvCountKind(GMO_EV_GOAL_AGAINST), gmoEvCountKind(GMO_EV_SHOT), onTarget,
         gmoEvCountKind(GMO_EV_THROW_IN), gmoEvCountKind(GMO_EV_GOAL_KICK), gmoEvCountKind(GMO_EV_CORNER),
         gmoEvCountKind(GMO_EV_FREE_KICK), gmoEvCountKind(GMO_EV_PENALTY), gmoEvCountKind(GMO_EV_OFFSIDE), yellow, red,
         gmoEvCountKind(GMO_EV_CHANGE), u32(e->passes[0]), u32(e->passes[1]), e->stepsPerMinute);
}

// A follower logs its full time once the host's figures and every event they
// count are in, or when it can wait no longer.
void fullTimeWhenFiguresCome(GmoEngine* e, bool now) {
    const bool ready = nsyHostFinalReady() != 0;
    if (!ready && !now && --gFullTimeWait > 0) return;
    if (!ready) logf("game: full time without all of the host's figures");
    gFullTimeWait = 0;
    fullTimeReport(e);
}

}  // namespace

void gmoShotTaken(MatchActor* h, bool onTarget, u8 type, f32 tx, f32 tz) {
    GmoEngine* e = gmoEngine("gmoShotTaken");
    if (!e || !h) return;
    const u32 i = gmoLogEvent(GMO_EV_SHOT, playerKey(h), at(h->pos[0], h->pos[2], 1, onTarget ? 1 : 2).b);
    gmoPostKick(h, nullptr, type, tx, tz, e->holdSteps < 8, false);
    gmoPostShot(h, tx, tz);
    if (h->team < 2) {
        e->shots[h->team]++;
        e->stats.own[h->team][1]++;
        if (onTarget) e->stats.own[h->team][2]++;
        e->stats.lastShot[h->team] = i;
        e->stats.lastShot[h->team ^ 1] = 0xffffffffu;
    }
    e->stats.lastPass = 0xffffffffu;
    e->play.offsideBy = 0;
    e->play.flight = 1;
    e->play.shotOn = onTarget ? 1 : 0;
    e->play.kicker = h->id;
}

void gmoEngineInit(GmoEngine* e) {
    std::memset(e, 0, sizeof *e);
    gFullTimeWait = 0;
    nsyEventsReset();
    trlDisable();
    gmoGoalSceneReset();
    gmoCameraLibsLoad();
    e->periods = 2;
    e->periodMinutes = 45;
    e->lastMinute = 255;
    e->stepsPerMinute = mchLengthStepsPerMinute(mchMatchLength(), gwbGet()->logicFrameRate);
    e->ballPlay.carrier = 255;
    gmoShootoutReset();
    gmoPolarX(0, 0);   // makes the angle table before play
    gmoFillMotionBank();
}

u32 gmoSetMatchLength(u32 setting) {
    GmoEngine* e = gmoEngine("gmoSetMatchLength");
    if (!e) return 0;
    const u32 steps = mchLengthStepsPerMinute(setting, gwbGet()->logicFrameRate);
    if (!steps) {
        logf("game: match length %u refused", setting);
        return 0;
    }
    e->stepsPerMinute = steps;
    return steps;
}

// ---- play

u8 gmoLineupSquadSlot(u32 team, u32 place) {
    gmoEngine("gmoLineupSquadSlot");
    const SideTeamRecord* t = mtdSideTeam(int(team));
    if (!t || place > 10) return u8(place < 11 ? place : 10);
    return t->order[place];
}

// At half time each side brings on its first substitute for its last forward,
// in one change window: the two swap places in the squad order, and the next
// kick-off binds him.
void halfTimeChanges(GmoEngine* e) {
    if (followsHost()) return;   // the host's come with its squad
    bool window = false;
    for (u32 t = 0; t < 2; ++t) {
        SideTeamRecord* side = mtdSideTeam(int(t));
        const u8 out = side->order[10], on = side->order[11];
        const MatchPlayer* sub = mchPlayer(t, on);
        const MatchPlayer* off = mchPlayer(t, out);
        // a side with changes of its own planned is left to them
        const u8* planned = mtdSubCounters(int(t));
        if (!sub || !off || !sub->playerId || sub->isEmpty || e->changes[t] || (planned && planned[0])) continue;
        if (!window) gmoLogEvent(GMO_EV_CHANGE_WINDOW, 255, nullptr);
        window = true;
        Rest r{};
        r.b[0] = u8(on | placeLine(10) << 5);
        gmoLogEvent(GMO_EV_CHANGE, u8(t * 32 + out), r.b);
        logf("game: change for team %u: %s on for %s", u32(mstSetup()->teamId[t]), sub->name, off->name);
        side->order[10] = on;
        side->order[11] = out;
        gmoChangeMade(e, t, out, on, 10, GMO_CHANGE_BREAK);
    }
}

void gmoSideStateClear(u32 period) {
    GmoEngine* e = gmoEngine("gmoSideStateClear");
    if (!e) return;
    if (const u8 next = gmoStagingTakeNextPeriod()) {
        mchSetPeriod(next);
        period = next;
    }
    if (period == 1) halfTimeChanges(e);
    e->clockPending = 1;
    e->clockStarted = 0;
    gmoStageOpening();
    e->restartKind = GMO_RESTART_KICKOFF;
    e->restartTeam = u8((e->kickoffTeam ^ period) & 1);
    e->restartX = e->restartZ = 0.0f;
    if (period > 0) logf("game: period %u begins, ends changed", period);
}

// After the resident restart reset: the ball on the spot, nobody holding it,
// and every player at his formation place.
void gmoRestartBegin() {
    if (!gmoEngine("gmoRestartBegin")) return;
    MatchRunState* r = run();
    balReset();
    BallState* b = balGet();
    b->touchKind = 0;
    b->touchLock = 0;
    b->contactDelay = 0;
    b->spin = 0;
    b->curveCount = 0;
    r->landingZ = r->markerZ = 32767;
    r->ballHolder = r->ballOwner = 0;
    r->lastToucher = 0;
    r->possession[0] = r->possession[1] = 1;
    r->ballPlayTimer = 64.0f;
    gmoPlaceAtFormation();
    if (GmoEngine* e = gmoEngine("gmoRestartBegin")) gmoRestorePlaces(e);
}

void gmoLoadExtraMotion(u32 key) {
    if (!gmoEngine("gmoLoadExtraMotion")) return;
    chrResourceSlots()[4].fileId = key;
    chrLoadResource(4);
}

u8 gmoSideValueA(u32 side) {
    GmoEngine* e = gmoEngine("gmoSideValueA");
    return e && side < 2 ? e->sideValueA[side] : 0;
}
u8 gmoSideValueB(u32 side) {
    GmoEngine* e = gmoEngine("gmoSideValueB");
    return e && side < 2 ? e->sideValueB[side] : 0;
}
void gmoSetSideValueA(u8 value, u32 side) {
    if (GmoEngine* e = gmoEngine("gmoSetSideValueA"); e && side < 2) e->sideValueA[side] = value;
}
void gmoSetSideValueB(u8 value, u32 side) {
    if (GmoEngine* e = gmoEngine("gmoSetSideValueB"); e && side < 2) e->sideValueB[side] = value;
}

int gmoCheckEmptySlots() { return gmoEngine("gmoCheckEmptySlots") ? 1 : 0; }

const s16* gmoTeamResultCounts(u32 team) {
    GmoEngine* e = gmoEngine("gmoTeamResultCounts");
    return e && team < 2 ? e->teamCounts[team] : nullptr;
}
int gmoRestartBusy() {
    GmoEngine* e = gmoEngine("gmoRestartBusy");
    if (!e) return 0;
    if (gmoStadiumOpeningBusy(e) || gmoTreatmentStep()) return 1;
    // the planned changes due wait for a stoppage the commentary tells: a kick-off or a foul's,
    // not the ball out of play
    if (!gmoRestartKeepsOnside(e->restartKind)) gmoPlannedChangesStep(e);
    return gmoChangeHoldStep(e) || gmoFoulHold() ? 1 : 0;
}
s32 gmoRestartValue(s32) {
    GmoEngine* e = gmoEngine("gmoRestartValue");
    return e ? e->restartKind : 0;
}
void gmoRestartMode10() { gmoEngine("gmoRestartMode10"); }
void gmoPauseSet(s32 v) {
    if (gmoEngine("gmoPauseSet")) run()->pauseAllowed = v ? 1 : 0;
}
void gmoResetFade() { gmoEngine("gmoResetFade"); }
void gmoSceneModeSet(s32) { gmoEngine("gmoSceneModeSet"); }
void gmoKickoffA() {
    if (!gmoEngine("gmoKickoffA")) return;
    // the match option: players can be hurt
    mchSetInjurySwitch(1);
    balUpdateRainFlag();
    gmoSetLookTuning();
}
void gmoKickoffB() { gmoEngine("gmoKickoffB"); }
void gmoKickoffC() { gmoEngine("gmoKickoffC"); }
int gmoStepBlockA() { return 0; }
int gmoStepBlockB() { return 0; }
int gmoPlayStopped() { return 0; }
int gmoLookAtBlock() { return gmoFoulHoldsRestart() || gmoShowRunning(); }   // nobody looks round while play stands
int gmoLookBusy(const MatchActor* a, u32) { return a->runSpeed > 4096 ? 1 : 0; }
u8 gmoLookZone(u8) {
    const f32 x = balGet()->x;
    return x < -9241.0f || x > 9241.0f ? 4 : 0;
}
int gmoLookAllowed() { return 1; }
void gmoPlaySub(s32) {}

// The side's penalty taker when he is on the pitch, null otherwise.
static MatchActor* penaltyTaker(u8 team) {
    const SideTeamRecord* t = mtdSideTeam(int(team & 1));
    const u8 slot = t ? t->roleSlots[4] : 255;
    for (u32 id = 1; id <= 22; ++id)
        if (MatchActor* a = mchActor(id); active(*a) && a->team == team && a->slot == slot && a->id != downActor()) return a;
    return nullptr;
}

void gmoRestartKick(s32, s32) {
    GmoEngine* e = gmoEngine("gmoRestartKick");
    if (!e) return;
    MatchRunState* r = run();
    const bool periodKickoff = e->clockPending != 0;
    if (e->clockPending) {
        gmoStagingKickoff();
        const u32 spm = std::max(e->stepsPerMinute, 1u);
        r->periodStepsLeft = gmoPeriodLength(r->period) * spm;
        r->addedSteps = s16(std::min<u32>((1 + R(4)) * spm, 32767));
        r->countdownActive = 1;
        r->regularTimeOver = 0;
        e->clockPending = 0;
        e->clockStarted = 1;
        e->lastMinute = 255;
        timeStamp(e);
        logLineups(e);
        if (r->period == 0) {
            gmoLogKickoff();
            markPlayers(false);
        }
    }
    gmoFoulEnd();
    gmoChangesAtKick(e, periodKickoff);   // play goes on: the changes are made
    if (e->clockHeld) r->countdownActive = e->clockHeld;
    e->clockHeld = 0;
    if (e->restartKind == GMO_RESTART_KICKOFF) gmoPeriodOverMark(0);
    const u32 side = sideOfTeam(e->restartTeam);
    MatchActor* taker = nullptr;
    BallState* b = balGet();
    gmoCommentaryGateAtPlay();
    if (e->restartKind == GMO_RESTART_KICKOFF) {
        logf("game: kick-off to team %u at %u - %u (sound frame %llu)", u32(mstSetup()->teamId[e->restartTeam & 1]),
             u32(e->goals[0]), u32(e->goals[1]), static_cast<unsigned long long>(audio::runFrames()));
        taker = mchActor(1 + side * 11 + 9);
        if (!active(*taker)) taker = nearestOfTeam(e->restartTeam, 0.0f, 0.0f, false);
        if (taker) {
            taker->pos[0] = -40.0f * f32(taker->sideFactor);
            taker->pos[2] = 0.0f;
        }
    } else {
        taker = e->restartKind == GMO_RESTART_FREE_KICK && e->play.penalty ? penaltyTaker(e->restartTeam) : nullptr;
        if (!taker)
            taker = nearestOfTeam(e->restartTeam, e->restartX, e->restartZ, e->restartKind == GMO_RESTART_GOAL_KICK);
        if (!taker) taker = nearestOfTeam(e->restartTeam, e->restartX, e->restartZ, false);
        b->x = e->restartX;
        b->z = e->restartZ;
        if (taker) {
            const u16 in = gmoAngleOf(-e->restartX, -e->restartZ);
            taker->pos[0] = e->restartX - f32(gmoPolarX(in, 40));
            taker->pos[2] = e->restartZ - f32(gmoPolarZ(in, 40));
        }
    }
    if (taker) {
        // a thrower faces the pitch, the ball over his head inside the line; other takers face the goal
        taker->facing = taker->runDir = e->restartKind == GMO_RESTART_THROW_IN
                                            ? gmoAngleOf(-e->restartX * 0.2f, -e->restartZ)
                                            : gmoActorAngleToPoint(taker, 13465.0f * f32(taker->sideFactor), 0.0f);
        balGiveToActor(taker);
        mchPushHolder(taker->id);
    }
    gmoPostRestart(taker, e->restartKind == GMO_RESTART_KICKOFF);
    e->play.setKick = e->restartKind != GMO_RESTART_KICKOFF && taker ? u8(0x80 | e->restartKind) : 0;
    holdFor(e);
    r->ballPlayTimer = 64.0f;
    timeStamp(e);
    gmoCameraRestart(taker);
}

void gmoHeldClockStep() {
    GmoEngine* e = gmoEngine("gmoHeldClockStep");
    MatchRunState* r = run();
    if (!e || e->clockHeld != 1 || r->pauseState != 0 || gmoPlayStopped()) return;
    // The match time runs on while play waits for the kick; a period that runs
    // out meanwhile is over as it would be in play.
    mchPeriodClockStep();
    if (r->periodStepsLeft == 0 && r->addedSteps == 0) e->clockHeld = 0;
}

void gmoPlayStepA() {
    GmoEngine* e = gmoEngine("gmoPlayStepA");
    if (!e) return;
    nsyHostEventsStep();
    if (gFullTimeWait) fullTimeWhenFiguresCome(e, false);
    if (e->clockStarted) timeStamp(e);
    if (!gmoShowRunning()) fadeRequest(0, 32);   // the picture comes back once play runs
    if (gmoShootoutStep()) {   // the series moves its players itself
        measure();
        gmoCameraStep();
        return;
    }
    if (gmoGoalSceneActive() || e->kickoffHeld) {
        if (gmoGoalSceneActive() && gmoGoalSceneStep() == 2) {
            gmoStadiumAfterGoal();
            e->kickoffHeld = 1;
        }
        // play resumes once the goal's replay is over, as the commentary expects
        if (e->kickoffHeld && !gmoGoalReplayPending()) {
            e->kickoffHeld = 0;
            // Play stands still until the kick: the commentary resets its watchers then.
            e->clockHeld = run()->countdownActive;
            run()->countdownActive = 0;
            restartAt(e, GMO_RESTART_KICKOFF, gmoGoalSceneDefending(), 0.0f, 0.0f, 0, 255);
        }
        measure();
        gmoCameraStep();
        return;
    }
    if (gmoTimeUpActive()) {
        if (gmoTimeUpStep() == 2) {
            if (gFullTimeWait) fullTimeWhenFiguresCome(e, true);
            // the final result: the result screen freezes play and ends the match
            if (resultStep() != 0) {
                resultPhase() = 5;
                run()->pauseState = 3;
            } else {
                run()->matchOver = 1;
            }
        }
        measure();
        gmoCameraStep();
        return;
    }
    if (!followsHost() && !gmoShootoutRuns()) {
        if (!gmoFoulHoldStep(e) && !gmoTreatmentHoldStep(e)) moveActors(e);
        gmoRefereeStep();
    }
    measure();
    gmoCameraStep();
}

int gmoBounceOffStands() {
    BallState* b = balGet();
    if (std::fabs(b->x) < 13465.0f && std::fabs(b->z) < 8729.0f) return 0;   // on the pitch: no stand in reach
    const f32 move[3] = {b->x - b->prevPos[0], b->y - b->prevPos[1], b->z - b->prevPos[2]};
    if (move[0] == 0.0f && move[1] == 0.0f && move[2] == 0.0f) return 0;
    f32 hit[3], turned[3];
    if (!stsCollideStands(hit, turned, b->prevPos, move)) return 0;
    b->x = hit[0];
    b->y = hit[1];
    b->z = hit[2];
    if (turned[0] != 0.0f || turned[2] != 0.0f) b->dir = gmoAngleOf(turned[0], turned[2]);
    b->speed /= 2;
    if (turned[1] * move[1] < 0.0f) b->vertSpeed = -b->vertSpeed * 0.5f;
    return 1;
}

void gmoPlayStepB() {
    if (!gmoEngine("gmoPlayStepB")) return;
    balFrameStep();
    gmoBounceOffStands();
    run()->ballPlayTimer += 1.0f;
}

void gmoTimeStampStep() {
    if (GmoEngine* e = gmoEngine("gmoTimeStampStep"); e && e->clockStarted) timeStamp(e);
}

void gmoInjuryRestart(GmoEngine* e, u8 team, f32 x, f32 z) {
    if (e) restartAt(e, GMO_RESTART_FREE_KICK, team, x, z, 0, 255);
}

void gmoPlayStepC() {
    if (GmoEngine* e = gmoEngine("gmoPlayStepC");
        e && !followsHost() && !gmoGoalSceneActive() && !e->kickoffHeld && !e->matchOverLogged && !e->runOn.steps &&
        !gmoShootoutRuns() && !gmoFoulHoldsRestart() && !gmoShowRunning() && !gmoInjuryStep()) {
        gmoAdvantageStep(e);
        gmoFlightStep(e);
        decide(e);
    }
}

void gmoPlayStepD() {}

int gmoFollowsHost() { return nloMatchRole() == 2 ? 1 : 0; }

void gmoPlayStepE() {
    GmoEngine* e = gmoEngine("gmoPlayStepE");
    // after full time the ball is dead
    if (e && !followsHost() && gmoFlowGet(0) == 4 && !gmoGoalSceneActive() && !e->kickoffHeld && !e->matchOverLogged &&
        !gmoShootoutRuns() && !gmoFoulHoldsRestart() && !gmoShowRunning())
        outOfPlay(e);
}

void gmoFollowHostEvent(u32 i) {
    GmoEngine* e = gmoEngine("gmoFollowHostEvent");
    const u8* rec = e ? record(e, i) : nullptr;
    if (!rec || !followsHost()) return;
    const u8 kind = rec[0], key = rec[1];
    if (kind == GMO_EV_TIME) {
        if (key != e->lastMinute) minuteReached(e, key);
        return;
    }
    if (key == 255 || (key >> 5) > 1) return;
    const u8 t = u8(key >> 5), slot = u8(key & 31);
    if (kind == GMO_EV_PASS) {
        e->passes[t]++;
        e->stats.own[t][3]++;
        return;
    }
    if (kind == GMO_EV_SHOT) {
        e->shots[t]++;
        e->stats.own[t][1]++;
        if ((rec[5] & 3) == 1) e->stats.own[t][2]++;
        return;
    }
    if (kind == GMO_EV_FOUL || kind == GMO_EV_CARD) {
        countFoul(e, t, slot, kind == GMO_EV_CARD);
        foulLogged(t, slot, const_cast<MatchActor*>(actorOfKey(key)), kind == GMO_EV_CARD ? rec[5] : 0);
        return;
    }
    if (kind != GMO_EV_GOAL && kind != GMO_EV_GOAL_AGAINST) return;
    const u8 scoring = u8(kind == GMO_EV_GOAL ? key >> 5 : (key >> 5) ^ 1);
    GmoStats& st = e->stats;
    if (e->goals[scoring] < 255) e->goals[scoring]++;
    st.own[scoring][0]++;
    st.periodGoals[scoring][std::min<u32>(run()->period, 3)]++;
    if (kind == GMO_EV_GOAL) {
        st.goalsBy[scoring][key & 31]++;
        if (const u8 assist = rec[5]; assist != 255 && (assist >> 5) == scoring) st.assistsBy[scoring][assist & 31]++;
    }
    goalScored(e, scoring, key, actorOfKey(key), u8(e->lastMinute & 127));
}

int gmoEvRewrite(u32 i, const u8* r) {
    GmoEngine* e = gmoEngine("gmoEvRewrite");
    u8* rec = e && r ? record(e, i) : nullptr;
    if (!rec) return 0;
    // a shot's outcome says whether it counts as on target
    if (rec[0] == GMO_EV_SHOT && r[0] == GMO_EV_SHOT && rec[1] == r[1] && rec[1] != 255 && (rec[1] >> 5) < 2) {
        u16& onTarget = e->stats.own[rec[1] >> 5][2];
        const bool was = (rec[5] & 3) == 1, now = (r[5] & 3) == 1;
        if (now && !was) onTarget++;
        if (was && !now && onTarget) onTarget--;
    }
    std::memcpy(rec, r, kGmoEventBytes);
    return 1;
}

int gmoPlayEnded() {
    GmoEngine* e = gmoEngine("gmoPlayEnded");
    return e && e->clockStarted && run()->countdownActive == 0 && !e->clockHeld && !gmoFoulStop()->active &&
                   !gmoShowRunning()
               ? 1
               : 0;
}

// A follower's period ends on the host's word, which comes in a state packet
// carrying the host's step count: that count is the one the half is logged
// at, since this console's own count started later with its later load.
namespace {
u32 periodEndSteps(const MatchRunState* r) {
    const NsyCourse* c = nsyCourse();
    const NsyDrift* d = nsyDriftState();
    const bool hostOver = c->known && (c->period > r->period || (c->period == r->period && c->periodOver));
    return followsHost() && hostOver && d->based ? u32(d->lastRemote) : r->stepCount;
}
}  // namespace

void gmoPlayExit(s32) {
    GmoEngine* e = gmoEngine("gmoPlayExit");
    if (!e || !e->clockStarted) return;
    MatchRunState* r = run();
    e->clockStarted = 0;
    gmoPeriodOverMark(1);
    // A match that must have a winner and is level after 90 minutes goes on
    // into the two halves of extra time.
    if (r->period == 1 && e->periods == 2 && !e->play.abandoned && gmoShootoutExtraTime()) e->periods = 4;
    if (u32(r->period) + 1 < e->periods) {
        logf("game: end of period %u at %u - %u after %u steps (sound frame %llu)", u32(r->period), u32(e->goals[0]),
             u32(e->goals[1]), periodEndSteps(r), static_cast<unsigned long long>(audio::runFrames()));
        gmoFlowSet(1, 0);
        nsyHostFigures(0);
        if (resultStep() == 0) {   // no result screen: the next period at once
            // the break shows the period just over: the next one begins with its start
            gmoStageBreak(1, u8(r->period + 1));
            gmoFlowSet(0, 2);
            return;
        }
        // the result screen shows the half and starts the next period
        gmoStageBreak(1, 0);
        e->resultStoppage = 33;
        r->pauseState = 1;
        r->resultActive = 1;
        return;
    }
    if (!e->matchOverLogged) {
        e->matchOverLogged = 1;
        if (!gmoShootoutAtFullTime()) gmoStageBreak(0, 0);
        // A follower's figures are the host's: they come behind its last events.
        if (followsHost() && !nsyHostFinalReady()) gFullTimeWait = 10 * (gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30u);
        else fullTimeReport(e);
        nsyHostFigures(1);
    }
    if (gmoShootoutRuns()) return;   // the series comes first
    // the time-up scene plays before the match is over; the stadium's show begins with it
    gmoStadiumFullTime(e);
    if (!gmoTimeUpActive()) gmoTimeUpStart(kTimeUpSeconds * (gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30u));
}

// In a network session the period ends here: each console on its own clock,
// which the follower's keeps close to the host's.
void gmoPlayExitB() {
    if (gmoEngine("gmoPlayExitB") && sysIsNetSession()) gmoPlayExit(0);
}
int gmoPlayEventPending() { return 0; }

// The time-up scene runs only after the last period and any shoot-out, and
// the result driver's phase is set only as it ends.
int gmoFullTimeReached() {
    if (gwbGet()->run.matchOver) return 1;
    const GmoEngine* e = gmoEngineResident() ? gmoEngine("gmoFullTimeReached") : nullptr;
    return e && e->matchOverLogged && resultPhase() != 0 ? 1 : 0;
}
u8 gmoPlayQueued() { return 0; }
void gmoPlayQueueRun(u32) {}

GmoBallPlayRecord* gmoBallPlayRecord() {
    GmoEngine* e = gmoEngine("gmoBallPlayRecord");
    return e ? &e->ballPlay : nullptr;
}

GmoBallPlayRecord* gmoBallLaunched(BallState*) {
    GmoEngine* e = gmoEngine("gmoBallLaunched");
    return e ? &e->launched : nullptr;
}

u8 gmoPossessionOverride() {
    GmoEngine* e = gmoEngine("gmoPossessionOverride");
    return e ? e->possessionOverride : 0;
}
int gmoKickKeepsPossession() { return 0; }
u8 gmoTouchEffectSwitch() {
    GmoEngine* e = gmoEngine("gmoTouchEffectSwitch");
    return e ? e->touchEffectSwitch : 0;
}
u8* gmoMatchStateRecord() {
    GmoEngine* e = gmoEngine("gmoMatchStateRecord");
    return e ? e->stateRecord : nullptr;
}
s16 gmoTeamCount(u32 team, u32 k) {
    GmoEngine* e = gmoEngine("gmoTeamCount");
    return e && team < 2 && k < 2 ? e->teamCounts[team][k] : 0;
}
u8 gmoGoals(u32 team) {
    GmoEngine* e = gmoEngine("gmoGoals");
    return e && team < 2 ? e->goals[team] : 0;
}
