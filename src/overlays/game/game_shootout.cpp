// The penalty shoot-out: who kicks and in what order, each kick from the run-up
// to its result, the tally and the judgement of when the series is decided.
#include "overlays/game/game_shootout.h"

#include "console/audio.h"
#include "console/log.h"
#include "football/match_rules.h"
#include "match/match_actors.h"
#include "match/match_stats.h"
#include "net/match_sync_events.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_entries.h"
#include "overlays/game/game_presentation.h"
#include "players/match_rate.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"
#include "sound/match_hooks.h"
#include "sound/sound_director.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr f32 kGoalLine = 13465.0f;
constexpr f32 kSpotX = 10640.0f;        // eleven metres out
constexpr f32 kRunUp = 600.0f;
constexpr f32 kPostZ = 940.0f;
constexpr u8 kKickEntry = 11;           // a kick from the spot in the history
constexpr u8 kEventKick = 28;           // the log's kick of a series: byte 2 counts the goal
constexpr u8 kAimOf[6] = {0x80, 0x10, 0x20, 0xc0, 0x40, 0x60};   // by aim class: post, middle, post; low then high
constexpr u32 kSeriesSeed = 0x5eed0a11u;
constexpr u32 kHostKickWaitSeconds = 10;   // then a follower draws the kick itself

enum class Phase : u8 { None, Pending, Running, Over };
enum Result : u8 { kSaved = 0, kScored = 1, kMissed = 2 };

struct Series {
    Phase phase;
    u8 onDraw;             // a level full time goes to a series
    u8 kicks;              // taken, the one under way not counted
    u8 known;              // the current kick's result is known
    u8 result;
    u8 tally[2];
    u8 order[2][11];       // actors in kicking order
    u8 count[2];
    u8 next[2];
    u8 kicker, keeper;
    s8 winner;             // -1 none
    u8 aimClass;
    f32 targetZ;
    u32 stepFrames;        // steps in the current step of the series
    u32 random;            // the series' own stream
    u32 waited;            // a follower's steps waiting for the host's kick
};
Series S{};
GmoShootoutBytes gBytes{};

u32 rate() {
    const u32 r = gwbGet()->logicFrameRate;
    return r ? r : 30;
}

// The series' stream: a linear congruence of its own, uniform in [0, n).
u32 draw(u32 n) {
    S.random = S.random * 1664525u + 1013904223u;
    return n ? (S.random >> 8) % n : 0;
}

// The place of an actor in his side's line-up: 0 the keeper, 10 the last forward.
u32 placeOf(u32 id) { return (id - 1) % 11; }
u8 keyOf(u8 id) {
    const MatchActor* a = mchActor(id);
    return a->team < 2 ? u8(a->team * 32 + a->slot) : 255;
}
bool onPitch(u32 id) { return mchActor(id)->controller && mchActor(id)->controller->active; }
u32 teamId(u32 team) { return mstSetup()->teamId[team & 1]; }

u8 keeperOf(u32 team) {
    for (u32 id = 1; id <= 22; ++id)
        if (mchActor(id)->team == team && placeOf(id) == 0) return u8(id);
    return 0;
}

// The forwards first, back through the line-up, the keeper last; nobody sent off.
void buildOrder(u32 team) {
    S.count[team] = 0;
    for (u32 place = 11; place-- > 0;) {
        for (u32 id = 1; id <= 22; ++id)
            if (mchActor(id)->team == team && placeOf(id) == place && onPitch(id) && S.count[team] < 11)
                S.order[team][S.count[team]++] = u8(id);
    }
    // never kickless: with nobody on the pitch the side's eleven take their turns
    if (S.count[team] == 0)
        for (u32 place = 11; place-- > 0;)
            for (u32 id = 1; id <= 22; ++id)
                if (mchActor(id)->team == team && placeOf(id) == place && S.count[team] < 11)
                    S.order[team][S.count[team]++] = u8(id);
    if (S.count[team] == 0) S.order[team][S.count[team]++] = keeperOf(team);
}

// A side with fewer players left takes as many turns as it has: the other
// side's order is cut to its number.
void evenOrders() {
    const u8 n = std::min(S.count[0], S.count[1]);
    S.count[0] = S.count[1] = std::max<u8>(n, 1);
}

void put(u8 id, f32 x, f32 z, u16 facing) {
    if (!id) return;
    MatchActor* a = mchActor(id);
    a->pos[0] = x;
    a->pos[2] = z;
    a->facing = a->runDir = facing;
    a->runSpeed = 0;
}

// The teams wait in the centre circle; the keeper in goal faces the spot.
void placeEveryone() {
    u32 n[2] = {0, 0};
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* a = mchActor(id);
        if (a->team > 1 || id == S.keeper || id == S.kicker) continue;
        const u32 i = n[a->team]++;
        put(u8(id), a->team ? 250.0f : -250.0f, -2200.0f + 400.0f * f32(i), 0);
    }
    put(S.keeper, kGoalLine - 60.0f, 0.0f, 32768);
    if (S.kicker) put(S.kicker, kSpotX - kRunUp, 0.0f, 0);
}

bool decides(s32 a, s32 b, u32 kicks) {
    const u32 n0 = (kicks + 1) / 2, n1 = kicks / 2;
    const u32 rounds = std::max(kGmoSeriesRounds, n0);
    return a + s32(rounds - n0) < b || b + s32(rounds - n1) < a;
}

void setStep(GmoSeriesStep step) {
    gmoFlowSet(2, step);
    S.stepFrames = 0;
}

// Tallies the kick in the log and the live summary (and the handed-over one).
void tallyKick(u8 team) {
    u8 rest[14] = {};
    rest[0] = S.result == kScored ? 1 : 0;
    rest[1] = S.result;
    rest[2] = gBytes.aimCode;
    rest[3] = gBytes.keeperZone;
    rest[4] = S.kicks;
    gmoLogEvent(kEventKick, keyOf(S.kicker), rest);
    GmoEngine* e = gmoEngine("gmoShootoutStep");
    if (!e) return;
    reinterpret_cast<MatchSummary*>(e->stats.live)[team].stat5 = S.tally[team];
    if (e->stats.haveTaken) reinterpret_cast<MatchSummary*>(e->stats.taken)[team].stat5 = S.tally[team];
}

void begin() {
    S.phase = Phase::Running;
    S.kicks = S.known = 0;
    S.tally[0] = S.tally[1] = 0;
    S.next[0] = S.next[1] = 0;
    S.winner = -1;
    S.random = kSeriesSeed ^ (teamId(0) << 16 | teamId(1));
    buildOrder(0);
    buildOrder(1);
    evenOrders();
    gBytes = GmoShootoutBytes{};
    S.kicker = 0;
    S.keeper = keeperOf(1);
    gmoFlowSet(1, 5);
    // The series' set-up stands for the set-up screens' byte its lines wait for.
    gwbGet()->run.runFlag = 1;
    mchRun()->ballHolder = 0;
    placeEveryone();
    balResetAt(kSpotX, 0.0f);
    setStep(GMO_SERIES_WALK);
    logf("game: shoot-out: team %u kicks first, %u kicks each, then one each until a round decides",
         teamId(0), kGmoSeriesRounds);
}

void placeKick() {
    const u32 team = S.kicks & 1;
    S.kicker = S.order[team][S.next[team]++ % S.count[team]];
    S.keeper = keeperOf(team ^ 1);
    S.known = 0;
    gBytes.kicker = S.kicker;
    gBytes.kickFlag = S.kicks >= 2 * kGmoSeriesRounds ? 1 : 0;
    mchRun()->ballHolder = 0;
    placeEveryone();
    balResetAt(kSpotX, 0.0f);
    setStep(GMO_SERIES_PLACED);
}

// The kick's aim, the keeper's guess and the outcome, all from the series' stream.
void chooseKick() {
    const u32 col = draw(100) < 40 ? 0 : draw(100) < 35 ? 1 : 2;
    const u32 high = draw(100) < 40 ? 1 : 0;
    S.aimClass = u8(high * 3 + col);
    const u32 guess = draw(100) < 45 ? 0 : draw(100) < 20 ? 1 : 2;
    gBytes.aimCode = kAimOf[S.aimClass];
    gBytes.keeperZone = u8(draw(2) * 3 + guess);
    const bool keeperKicks = placeOf(S.kicker) == 0;
    if (draw(100) < (keeperKicks ? 20u : 8u)) {
        S.result = kMissed;
        const f32 wide = kPostZ + 40.0f + f32(draw(300));
        S.targetZ = col == 0 ? -wide : col == 2 ? wide : (draw(2) ? wide : -wide);
        return;
    }
    S.targetZ = col == 0 ? -(480.0f + f32(draw(440))) : col == 2 ? 480.0f + f32(draw(440)) : f32(draw(600)) - 300.0f;
    u32 saveChance = 0;
    if (guess == col) saveChance = high ? 40 : 65;
    else if (guess == 1 || col == 1) saveChance = 10;   // a dive the wrong way saves nothing
    S.result = draw(100) < saveChance ? kSaved : kScored;
}

void kickTaken() {
    const u8 team = u8(S.kicks & 1);
    u8* k = gmoHistoryPush(kKickEntry, S.kicker);
    const f32 x = kGoalLine;
    std::memcpy(k + 12, &x, 4);
    std::memcpy(k + 20, &S.targetZ, 4);
    k[32] = S.result == kScored ? 1 : S.result == kSaved ? 2 : 0;
    if (S.result == kSaved) {
        // the keeper's hands are the newest word on it
        u8* s = gmoHistoryPush(kKickEntry, S.keeper);
        std::memcpy(s + 12, &x, 4);
        std::memcpy(s + 20, &S.targetZ, 4);
        s[32] = 2;
        mchRun()->ballHolder = S.keeper;
    }
    if (S.result == kScored) S.tally[team]++;
    S.known = 1;
    tallyKick(team);
    static const char* const kSaid[] = {"is saved", "scores", "misses"};
    logf("game: shoot-out kick %u: team %u, player %u %s: %u - %u (sound frame %llu)", u32(S.kicks) + 1,
         teamId(team), u32(mchActor(S.kicker)->slot), kSaid[S.result], u32(S.tally[0]), u32(S.tally[1]),
         static_cast<unsigned long long>(audio::runFrames()));
    setStep(GMO_SERIES_RESULT);
}

// The host's kick goes to its followers as it is decided.
void tellKick() {
    const NsyKick k{S.kicks, keyOf(S.kicker), S.aimClass, gBytes.keeperZone, S.result,
                    s16(std::clamp(S.targetZ, -32768.0f, 32767.0f))};
    nsyHostKick(k);
}

u8 actorOfKey(u8 key) {
    for (u32 id = 1; id <= 22; ++id)
        if (keyOf(u8(id)) == key) return u8(id);
    return 0;
}

// A follower's kick is the host's: its kicker, aim, the keeper's guess and the
// outcome. False while it has not come.
bool followKick() {
    const NsyKick* k = nsyHostKickOf(S.kicks);
    if (!k) {
        if (++S.waited < kHostKickWaitSeconds * rate()) return false;
        logf("game: shoot-out kick %u: the host's did not come, drawn here", u32(S.kicks) + 1);
        chooseKick();
        return true;
    }
    const u8 kicker = actorOfKey(k->key);
    if (kicker && kicker != S.kicker) {
        S.kicker = kicker;
        gBytes.kicker = kicker;
        placeEveryone();
    }
    S.aimClass = k->aimClass;
    gBytes.aimCode = kAimOf[k->aimClass];
    gBytes.keeperZone = k->keeperZone;
    S.result = k->result;
    S.targetZ = f32(k->targetZ);
    return true;
}

// The run-up, then the ball on its way; the keeper dives as it is struck.
void kickStep() {
    const u32 runUp = rate() * 4 / 5, flight = rate() / 2;
    const u32 f = S.stepFrames;
    if (f == 1) {
        if (gmoFollowsHost()) {
            if (!followKick()) {
                S.stepFrames = 0;   // the run-up waits for it
                return;
            }
        } else {
            chooseKick();
            tellKick();
        }
        S.waited = 0;
        mhkCall(0);   // the whistle
    }
    if (f <= runUp) {
        const f32 t = f32(f) / f32(runUp);
        put(S.kicker, kSpotX - kRunUp * (1.0f - t) - 30.0f, 0.0f, 0);
        return;
    }
    if (f == runUp + 1) mhkCall(1);   // the kick
    const f32 t = std::min(1.0f, f32(f - runUp) / f32(flight));
    const f32 endX = S.result == kSaved ? kGoalLine - 80.0f : kGoalLine + 300.0f;
    const f32 lift = S.aimClass >= 3 ? 180.0f : 40.0f;   // a high aim
    BallState* b = balGet();   // at rest, carried along its path
    b->x = kSpotX + (endX - kSpotX) * t;
    b->y = kBallRestY - lift * t * (2.0f - t);
    b->z = S.targetZ * t;
    const u32 zoneCol = gBytes.keeperZone % 3;
    const f32 diveZ = zoneCol == 0 ? -700.0f : zoneCol == 2 ? 700.0f : 0.0f;
    put(S.keeper, kGoalLine - 60.0f, diveZ * t, 32768);
    if (f >= runUp + flight) kickTaken();
}

void decided() {
    S.winner = s8(S.tally[0] > S.tally[1] ? 0 : 1);
    logf("game: shoot-out won by team %u, %u - %u after %u kicks (sound frame %llu)", teamId(u32(S.winner)),
         u32(S.tally[0]), u32(S.tally[1]), u32(S.kicks) + 1, static_cast<unsigned long long>(audio::runFrames()));
    setStep(GMO_SERIES_DECIDED);
}

void over() {
    S.phase = Phase::Over;
    S.known = 0;
    S.kicks++;
    setStep(GMO_SERIES_OVER);
    // The time-up scene follows, and with it the end of the match.
    if (GmoEngine* e = gmoEngine("gmoShootoutStep")) gmoStadiumFullTime(e);
    if (!gmoTimeUpActive()) gmoTimeUpStart(6 * rate());
}

// The presentation before the series: it ends when the engine or the
// commentary ends it, or lapses when nobody takes it up.
bool presentationWaits() {
    if (!gmoStagedPresentation()) return false;
    const int f = sndHookGetFlag();
    if (f == 1 || f == 2 || S.stepFrames < 3 * rate()) return true;
    gmoStagingReset();
    return false;
}

}  // namespace

GmoShootoutBytes* gmoShootoutBytes() { return &gBytes; }

int gmoShootoutWaitCond() { return S.phase == Phase::Running && gmoFlowGet(2) >= GMO_SERIES_PLACED ? 0 : 1; }

void gmoShootoutReset() {
    const u8 onDraw = S.onDraw;
    S = Series{};
    S.onDraw = onDraw;
    S.winner = -1;
    gBytes = GmoShootoutBytes{};
}

void gmoShootoutOnDraw(int on) { S.onDraw = on ? 1 : 0; }

namespace {
// A second leg needs a winner whoever set the match up; level there is level
// on aggregate, away goals counted when the tie counts them.
bool levelWithoutWinner() {
    return (S.onDraw || mrlIsSecondLeg()) && mssCompareResult(gmoGoals(0), gmoGoals(1), 0, 0) == 2;
}
}  // namespace

int gmoShootoutExtraTime() {
    if (S.phase != Phase::None || !levelWithoutWinner()) return 0;
    logf("game: level after 90 minutes: extra time follows");
    return 1;
}

int gmoShootoutAtFullTime() {
    if (S.phase != Phase::None || !levelWithoutWinner()) return 0;
    S.phase = Phase::Pending;
    S.stepFrames = 0;
    gmoStageSeriesBreak();
    logf("game: level at full time: a shoot-out follows");
    return 1;
}

int gmoShootoutStep() {
    if (!gmoEngine("gmoShootoutStep")) return 0;
    if (S.phase == Phase::None) {
        if (gwbGameMode() != GAME_MODE_FULL_LOAD || gmoFlowGet(0) != 4 || gmoFlowGet(1) != 5) return 0;
        begin();
    }
    if (S.phase == Phase::Over) return 0;
    S.stepFrames++;
    if (S.phase == Phase::Pending) {
        if (!presentationWaits()) begin();
        return 1;
    }
    switch (gmoFlowGet(2)) {
    case GMO_SERIES_WALK:
        if (S.stepFrames >= 2 * rate()) placeKick();
        break;
    case GMO_SERIES_PLACED:
        if (S.stepFrames >= rate() * 5 / 2) setStep(GMO_SERIES_KICK);
        break;
    case GMO_SERIES_KICK: kickStep(); break;
    case GMO_SERIES_RESULT:
        if (S.stepFrames == 1 && decides(S.tally[0], S.tally[1], S.kicks + 1u)) decided();
        else if (S.stepFrames >= 3 * rate()) {
            S.kicks++;
            placeKick();
        }
        break;
    case GMO_SERIES_DECIDED:
        if (S.stepFrames >= 4 * rate()) over();
        break;
    default: placeKick(); break;
    }
    return 1;
}

int gmoShootoutRuns() { return S.phase != Phase::None ? 1 : 0; }

void gmoShootoutTurn(GmoCrowdMatchState* out) {
    if (S.phase == Phase::Running || S.phase == Phase::Over) {
        out->turnSide = S.kicks;
        out->turnState = S.known ? S.result == kScored ? 1 : 0 : 255;
        out->turnActor = S.keeper;
    } else {
        out->turnState = 255;
    }
}

s16 gmoShootoutTally(u32 team) { return team < 2 && S.phase >= Phase::Running ? S.tally[team] : 0; }
u32 gmoShootoutKicks() { return S.kicks; }
int gmoShootoutWinner() { return S.winner; }

// Outside a series a different score decides. In one, the kicks the match
// state record counts (the current one too once its result is known) judge the
// tallies: the series is decided when a team could not draw level with the
// kicks it has left. A goal the commentary adds for the kick under way needs no
// count of its own: it can only put the other team out of reach.
int gmoCompareScores(s32 a, s32 b) {
    if (S.phase != Phase::Running && S.phase != Phase::Over) return a != b ? 1 : 0;
    const GmoCrowdMatchState* m = gmoCrowdMatchState();
    return decides(a, b, m->turnSide + (m->turnState != 255 ? 1u : 0u)) ? 1 : 0;
}
