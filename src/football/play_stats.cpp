/*
 * Turns a finished match into history, totals, averages and ratings in the user's profile.
 * urecMatchWatch follows the match or online steps and prepares a shared match block; urecGather
 * fills it from the statistics and the event log and raises resultReady. urecStatsFrame takes that
 * flag and runs record, averages and ratings in this order, since the later steps read the history
 * entry and totals the earlier ones have just written. Block values, entry fields and totals are
 * addressed by bare index, so a changed index must be changed in the builder, the accumulator and
 * the averages together.
 */
#include "football/play_stats.h"

#include "console/codemap.h"
#include "console/log.h"
#include "football/settings_tracking.h"
#include "match/injuries.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "net/online.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"
#include "overlays/game/match_area9.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/pad_sides.h"
#include "screens/setup/setup_flow.h"

#include <cmath>
#include <cstring>

namespace {

// Set to 1 by onOnlineStep when a result page goes back to play, and cleared at its steps 5 and 9.
u32 gOnlineResult = 0;

u8 gameMode() { return gwbGet() ? gwbGet()->gameMode : 0; }
bool online() { return flowGetMode(0) == FLOW_ONLINE_A; }

// The user's side from the pad side table: 0 or 1, -1 when the match has no
// single user.
void readPadSides(UrecMatchBlock* b) {
    const s8* t = mstPadSideTable();
    bool single = true;
    // Entry 0 is the candidate user; another entry holding anything but 0, 10 or -10 means a
    // second one. Without a single user both flags become 0, so readers test for 1 on either side.
    // A first entry of -1 with zeros behind it gives flags 1 and 0.
    for (u32 p = 1; p < kPadSideCount; ++p)
        if (t[p] != 0 && t[p] != 10 && t[p] != -10) single = false;
    s16& u0 = b->sides[0].v[1];
    s16& u1 = b->sides[1].v[1];
    if (!single || t[0] == 0) {
        u0 = u1 = 0;
    } else {
        u0 = t[0] < 0 ? 1 : 0;
        u1 = t[0] > 0 ? 1 : 0;
    }
}

// Players of the side who end the match hurt (level 1 or 2).
s16 injuredPlayers(u32 side) {
    s16 n = 0;
    for (u32 slot = 0; slot < 32; ++slot) {
        const MatchPlayer* p = mchPlayer(side, slot);
        // An empty slot counts as level 0, so it is not hurt.
        const int level = p ? mchGetInjuryLevel(&p->injury) : 0;
        if (level == 1 || level == 2) ++n;
    }
    return n;
}

// Only the upper end needs a limit, because the input is unsigned: 40000 becomes 32767 instead of
// a negative number.
s16 clampS16(u32 v) { return s16(v > 32767 ? 32767 : v); }

}  // namespace

u32 urecEventFilter(u32 event) {
    const u8 kind = gmoEvKind(event);
    return kind == GMO_EV_TIME || kind == GMO_EV_SHOT || gmoEvKindClassD(kind) ? 1 : 0;
}

// Shot and goal distances from the event log, per side: a shot is a goal
// when the statistics find the scoring event it led to.
void urecGatherShotDistances(UrecSideBlock* sides) {
    // Side bit of the latest time event; it applies to the shots after it until the next time
    // event replaces it, so the log has to be walked in order.
    u32 kickoffSide = 0;
    const u32 end = gmoEvEnd(), filter = codemap::resident(&urecEventFilter);
    for (u32 i = gmoEvFindIf(gmoEvBegin(), end, filter); i < end; i = gmoEvFindIf(gmoEvNext(i), end, filter)) {
        const u8 kind = gmoEvKind(i);
        const u8* data = gmoEvData(i);
        if (!data || kind == GMO_EV_GOAL || kind == GMO_EV_GOAL_AGAINST || kind == 5) continue;
        if (kind == GMO_EV_TIME) {
            kickoffSide = data[1] & 1;
            continue;
        }
        // Bit 5 of the actor is the side and the five bits below it the slot: actor 37 is side 1,
        // slot 5.
        const u32 s = (gmoEvActor(i) >> 5) & 1;
        // The sign tells which end the side attacks. With direction 0 and kickoffSide 0, side 0
        // gets 1 and side 1 gets -1; a kickoffSide of 1 swaps them.
        const s32 m = ((gmoSideDirection(0) ^ kickoffSide) + s) % 2 == 0 ? 1 : -1;
        // The position is one little-endian cell number, 312 cells to a row: 1000 is x 64, y 3.
        const u32 p = u32(data[2] | data[3] << 8);
        const f32 x = f32(p % 312), y = f32(p / 312);
        // Measures to the middle of the attacked goal line: dx reaches about 0 at x 311 when m is
        // 1 and at x 0 when m is -1, and dy is 0 between rows 104 and 105. Cell x 155, y 104 with
        // m 1 gives dx 52.8 and dy -0.2, stored as 52.
        const f32 dx = (13465.0f - f32(m) * (86.59164f * x - 13465.0f)) / 256.0f;
        const f32 dy = f32(m) * (83.5311f * y - 8729.0f) / 256.0f;
        const f32 df = std::sqrt(dx * dx + dy * dy);
        const u32 d = df >= 65535.0f ? 65535u : u32(df);
        UrecSideBlock& b = sides[s];
        // Keeps the running maximum, so it relies on the block having been zeroed at the start of
        // the match.
        if (clampS16(d) > b.v[15]) b.v[15] = clampS16(d);
        // only the side's own goals: another side's goal is no distance of its
        if (mssNextScoringEvent(i) != kMssNone && clampS16(d) > b.v[16]) b.v[16] = clampS16(d);
    }
}

namespace {

void gatherSides(UrecSideBlock* sides) {
    MatchSummary sum[2];
    // A kept result holds the two sides' summaries back to back and takes precedence; without one
    // they are built from the current statistics.
    const u8* kept = gmoMatchResult();
    for (u32 s = 0; s < 2; ++s) {
        if (kept) std::memcpy(&sum[s], kept + s * sizeof(MatchSummary), sizeof(MatchSummary));
        else mssBuildSummary(&sum[s], s);
    }
    for (u32 s = 0; s < 2; ++s) {
        const MatchSummary& m = sum[s];
        s16* v = sides[s].v;
        v[3] = s16(m.goals + m.stat5);
        v[4] = m.goals;
        v[5] = m.stat5;
        v[6] = s16(mssCountTeamStat(0, 248, s, 4));
        v[7] = m.stat17;
        v[8] = m.stat16;
        v[9] = m.stat14;
        v[10] = s16(mssCountTeamStat(0, 248, s, 15));
        v[11] = injuredPlayers(s);
        // Counts players, not groups of three goals: six goals by one player still add 1.
        s16 hatTricks = 0;
        for (const MatchSummaryPlayer& p : m.players)
            if (p.goals >= 3) ++hatTricks;
        v[13] = hatTricks;
        v[14] = m.stat6;
        v[17] = s16(mssCountTeamStat(0, 248, s, 24));
        v[18] = s16(mssCountTeamStat(0, 248, s, 26));
        v[19] = m.stat12;
        v[20] = m.stat2;
        v[21] = s16(m.stat21 + m.stat22);
        // every squad player who had a line-up slot, substitutes included
        s32 stat18 = 0;
        for (u32 slot = 0; slot < 32; ++slot)
            if (gmoPlayerSlot(s, slot) != 255) stat18 += mssPlayerPeriodStat(s, slot, 6, 10);
        v[24] = s16(stat18);
        // an awarded result: 3-0 to the other side, nothing from extra periods
        if (const GameWorkBlock* g = gwbGet(); g && g->forcedResult == 1) {
            // Only the low bit of forcedLoser counts: with 1, side 0 gets 3 goals and side 1 gets
            // 0. The other values stay as gathered.
            v[3] = v[4] = s == (g->forcedLoser & 1u) ? 0 : 3;
            v[5] = 0;
        }
        if (const MatchSetup* setup = mstSetup()) v[23] = setup->stadium;
    }
    for (u32 s = 0; s < 2; ++s) {
        const s32 d = sum[1 - s].stat14 - sum[s].stat12;
        // A negative difference is not stored, which leaves the 0 from the block's reset.
        if (d >= 0) sides[s].v[22] = s16(d);
    }
    const u32 a = sum[0].sideValue, b = sum[1].sideValue;
    if (a + b == 0) {
        sides[0].v[12] = sides[1].v[12] = 50;
    } else {
        // The first share is cut to a whole number and the second is its complement, so the two
        // add up to 100: values 2 and 1 give 66 and 34. Two zero values would divide by zero,
        // hence the 50 each above.
        sides[0].v[12] = s16(u32(100.0 * f64(a) / f64(a + b)));
        sides[1].v[12] = s16(100 - sides[0].v[12]);
    }
}

// Side 0 is also the answer when neither side is flagged, so a caller that needs a real user must
// check the flags itself, as urecRecordMatch does.
const UrecSideBlock* userSide(const UrecMatchBlock* b) {
    return b->sides[0].v[1] != 1 && b->sides[1].v[1] == 1 ? &b->sides[1] : &b->sides[0];
}

// One bit per team for ids 0-215, highest bit first: team 10 is byte 1, mask 0x20. The count rises
// only when a bit is newly set, so beating the same team again changes nothing.
void markBeaten(UserProfile* p, u32 team) {
    if (team > 215) return;
    const u8 bit = u8(1u << (7 - team % 8));
    if (p->beaten[team / 8] & bit) return;
    p->beaten[team / 8] |= bit;
    ++p->beatenCount;
}

void onMatchStep(UrecMatchBlock* b, s32 step) {
    const u8 mode = gameMode();
    if (step == 0) {
        // Clearing the block also clears gathered, which lets urecGather work for the new match.
        std::memset(b, 0, sizeof *b);
        // In modes 5, 7 and 10 counting stays 0 and urecGather returns without storing anything.
        b->counting = mode == 5 || mode == 7 || mode == 10 ? 0 : 1;
        if (const MatchSetup* s = mstSetup()) {
            b->sides[0].v[0] = s16(s->teamId[0]);
            b->sides[1].v[0] = s16(s->teamId[1]);
        }
        readPadSides(b);
        b->sides[0].v[2] = b->sides[1].v[2] = 1;
    } else if (step == 8) {
        if (b->sides[0].v[2] && b->sides[1].v[2]) {
            // The pads are read again on the result pages and compared with the earlier flags. A
            // user who moved from side 1 to side 0 fails both keep tests, which clears the flags
            // and then both v[2], so the match is no longer accepted. Someone who joins a side
            // when neither was flagged is kept.
            const s16 was0 = b->sides[0].v[1], was1 = b->sides[1].v[1];
            readPadSides(b);
            const bool keep0 = b->sides[0].v[1] == 1 && was1 == 0;
            const bool keep1 = b->sides[1].v[1] == 1 && was0 == 0;
            if (!keep0 && !keep1) b->sides[0].v[1] = b->sides[1].v[1] = 0;
            const UrecSideBlock& accepted = b->sides[1].v[1] == 1 ? b->sides[1] : b->sides[0];
            if (accepted.v[1] != 1) b->sides[0].v[2] = b->sides[1].v[2] = 0;
        }
        // Leaving the result page gathers early; the call at step 10 then finds gathered set and
        // does nothing.
        if (resultStep() == kResultLeaving) urecGather();
    } else if (step == 10) {
        urecGather();
        if (mode != 10) sctSetDirty(8);
    }
}

// An online match counts once its full-time page follows a page that went
// back to play (the half-time one).
void onOnlineStep(UrecMatchBlock* b, s32 step) {
    if (step == 5) {
        // This leaves counting at 0, so step 9 gathers nothing unless step 8 has accepted the
        // match.
        std::memset(b, 0, sizeof *b);
        gOnlineResult = 0;
        if (const MatchSetup* s = mstSetup()) {
            b->sides[0].v[0] = s16(s->teamId[0]);
            b->sides[1].v[0] = s16(s->teamId[1]);
        }
    } else if (step == 8) {
        const s16 r = resultStep();
        if (r == kResultBackToPlay) gOnlineResult = 1;
        if (r == kResultPageUp && gOnlineResult) {
            b->counting = 1;
            // The user flags v[1] are not set here; unless urecSetUserFlags fills them, the match
            // is recorded without a history entry.
            b->sides[0].v[2] = b->sides[1].v[2] = 1;
        }
    } else if (step == 9) {
        gOnlineResult = 0;
        urecGather();
        sctSetDirty(8);
    }
}

}  // namespace

void urecSetUserFlags(UrecMatchBlock* b) {
    if (b) readPadSides(b);
}

void urecMatchWatch() {
    UrecMatchBlock* b = urecMatchBlock();
    if (!b) return;
    if (flowGetMode(0) == FLOW_MATCH) {
        onMatchStep(b, urecMatchStep());
    } else if (online()) {
        onOnlineStep(b, onlGetStep(0));
    }
}

s16 urecUserSideValue(u32 i) {
    const UrecMatchBlock* b = urecMatchBlock();
    return b && i < kUrecSideValues ? userSide(b)->v[i] : 0;
}

// A flag of 0 turns counting on again, even where the game mode had turned it off at step 0.
void urecDisableCounting(u32 flag) {
    if (UrecMatchBlock* b = urecMatchBlock()) b->counting = flag == 0;
}

void urecGather() {
    UrecMatchBlock* b = urecMatchBlock();
    // gathered stays set after urecTakeResult has cleared resultReady, so a repeated call cannot
    // report the same match twice.
    if (!b || !b->counting || b->gathered) return;
    gatherSides(b->sides);
    urecGatherShotDistances(b->sides);
    b->resultReady = b->gathered = 1;
    logf("user record: match gathered, %d - %d; hurt players %d and %d, statistic 18 %d and %d", b->sides[0].v[4],
         b->sides[1].v[4], b->sides[0].v[11], b->sides[1].v[11], b->sides[0].v[24], b->sides[1].v[24]);
}

// Fills the separate snapshot in mode 9 without touching the flags; shot distances are not
// gathered, so v[15] and v[16] are left alone.
void urecGatherSnapshot() {
    UrecMatchBlock* b = urecMatchBlock();
    if (b && gameMode() == 9) gatherSides(b->snapshot);
}

u32 urecTakeResult() {
    UrecMatchBlock* b = urecMatchBlock();
    if (!b) return 0;
    const u32 r = b->resultReady;
    // Reading clears the flag, so one match is handed out once.
    b->resultReady = 0;
    return r;
}

// Leaves the entry untouched when a side is not accepted or no user side is flagged. Fields 23, 24
// and 37 are not written at all, so the caller must pass a zeroed entry.
void urecBuildMatchEntry(UrecMatchEntry* e) {
    const UrecMatchBlock* b = urecMatchBlock();
    if (!b || !e || !b->sides[0].v[2] || !b->sides[1].v[2]) return;
    u32 ownSide;
    if (b->sides[0].v[1] == 1) ownSide = 0;
    else if (b->sides[1].v[1] == 1) ownSide = 1;
    else return;
    const s16* own = b->sides[ownSide].v;
    const s16* opp = b->sides[1 - ownSide].v;
    s16* f = e->f;
    if (const GameWorkBlock* g = gwbGet(); g && g->forcedResult == 1) {
        // An awarded result stores just these three fields. Fields 17 and 18 stay 0, so the match
        // does not raise the divisors of the averages, and the zero win and loss fields end both
        // streaks.
        f[0] = 1, f[13] = own[8], f[14] = own[7];
        return;
    }
    const s16 win = own[4] > opp[4], loss = own[4] < opp[4], draw = own[4] == opp[4];
    f[0] = 1, f[1] = win, f[2] = loss, f[3] = draw;
    f[4] = own[4], f[5] = opp[4], f[6] = own[14], f[7] = opp[14];
    f[8] = own[19], f[9] = own[22], f[10] = own[21], f[11] = own[9], f[12] = opp[9];
    f[13] = own[8], f[14] = own[7], f[15] = own[10], f[16] = own[11], f[17] = 1;
    f[18] = own[2] == 1, f[19] = own[2] == 0, f[20] = own[6];
    // Some values appear twice because urecAccumulate treats the copies differently: goals are
    // summed in field 4 and kept as a maximum in 21, and own[12] gives a maximum in 25 and a
    // minimum in 26.
    f[21] = own[4], f[22] = opp[4], f[25] = own[12], f[26] = own[12], f[27] = own[13], f[28] = own[16];
    if (gameMode() == 0) f[29] = win;
    f[30] = win, f[31] = loss, f[32] = own[15];
    f[33] = opp[5] < own[5];
    f[34] = own[24], f[35] = own[17], f[36] = own[18];
    // The two teams, one more than their ids, so that the history names them.
    f[38] = s16(own[0] + 1), f[39] = s16(opp[0] + 1);
}

void urecRecordMatch(u32 kind) {
    UserProfile* p = urecProfile();
    const UrecMatchBlock* b = urecMatchBlock();
    if (!p || !b || kind > 1) return;
    UrecStats& st = p->stats[kind];
    const UrecSideBlock* user = userSide(b);
    // A match whose user side is unknown (online, or nobody on the pads)
    // leaves the history and the streaks alone.
    const bool ownKnown = b->sides[0].v[1] == 1 || b->sides[1].v[1] == 1;
    if (user->v[2] && ownKnown) {
        // The newest entry is at index 0 and the oldest drops off the end; the ranges overlap,
        // which rules out memcpy.
        std::memmove(&st.history[1], &st.history[0], sizeof(UrecMatchEntry) * (kUrecHistory - 1));
        std::memset(&st.history[0], 0, sizeof(UrecMatchEntry));
        urecBuildMatchEntry(&st.history[0]);
        const UrecSideBlock* opp = user == &b->sides[0] ? &b->sides[1] : &b->sides[0];
        if (user->v[4] > opp->v[4]) markBeaten(p, u32(u16(opp->v[0])));
        urecAccumulate(kind);
    } else {
        // Counts the match in fields 17 and 19 alone, so the share in averages a[3] still sees it.
        st.totals.f[19] = s16(st.totals.f[19] + 1);
        st.totals.f[17] = s16(st.totals.f[17] + 1);
    }
}

// Adds history entry 0 to the totals, so it must run once for each new entry; a second call would
// count the match again.
void urecAccumulate(u32 kind) {
    UserProfile* p = urecProfile();
    if (!p || kind > 1) return;
    s16* t = p->stats[kind].totals.f;
    const s16* v = p->stats[kind].history[0].f;
    for (u32 i = 0; i < kUrecFields; ++i) {
        switch (i) {
        case 21: case 22: case 25: case 28: case 32:
            if (v[i] > t[i]) t[i] = v[i];
            break;
        case 26:
            // A total of 0 means no minimum yet: 55 is taken as it is, a later 48 replaces it, and
            // a 0 is ignored.
            if (t[i] == 0) t[i] = v[i];
            if (v[i] > 0 && v[i] < t[i]) t[i] = v[i];
            break;
        case 29:
            if (gameMode() == 0) t[i] = v[i] > 0 ? s16(t[i] + 1) : s16(0);
            break;
        case 30: case 31: {
            // Fields 30 and 31 hold the current win and loss streaks, 23 and 24 the best ones. The
            // best values survive the default branch because the entry leaves its own 23 and 24 at
            // 0.
            t[i] = v[i] > 0 ? s16(t[i] + 1) : s16(0);
            s16& best = t[i == 30 ? 23 : 24];
            if (t[i] > best) best = t[i];
            break;
        }
        case 38: case 39:
            break;   // team ids: no total
        default:
            // 16-bit totals wrap as stored
            t[i] = s16(u16(t[i]) + u16(v[i]));
        }
    }
}

void urecComputeAverages(u32 kind) {
    UserProfile* p = urecProfile();
    const UrecMatchBlock* b = urecMatchBlock();
    if (!p || !b || kind > 1) return;
    const s16* t = p->stats[kind].totals.f;
    f32* a = p->averages[kind].a;
    // Both totals are divisors below, so nothing is computed until each has counted a match.
    if (t[17] == 0 || t[18] == 0) return;
    a[3] = f32(t[19]) / f32(t[17]);
    if (!userSide(b)->v[2]) return;
    const f32 n = f32(t[18]);
    const UrecMatchEntry& e = p->stats[kind].history[0];
    a[0] = f32(t[1]) / n, a[1] = f32(t[3]) / n, a[2] = f32(t[2]) / n;
    a[6] = f32(t[4]) / n, a[7] = f32(t[5]) / n, a[8] = f32(t[6]) / n, a[9] = f32(t[7]) / n;
    a[10] = f32(t[8]) / n, a[11] = f32(t[9]) / n, a[12] = f32(t[10]) / n, a[13] = f32(t[11]) / n;
    a[14] = f32(t[13]) / n, a[15] = f32(t[14]) / n;
    a[4] = t[6] > 0 ? std::fmin(1.0f, f32(t[4]) / f32(t[6])) : 0.0f;
    a[5] = t[7] > 0 ? std::fmin(1.0f, f32(t[5] - t[20]) / f32(t[7])) : 0.0f;
    a[17] = std::fmin(1.0f, f32(t[16]) / n);
    // A running mean: the old mean times n - 1 restores the old sum before the new value is added.
    // With mean 0.5, n 4 and a new 70 percent it gives (0.7 + 1.5) / 4 = 0.55. n already includes
    // this match, so totals must be updated first and this must run once per match.
    a[16] = (f32(e.f[25]) / 100.0f + a[16] * (n - 1.0f)) / n;
    const f32 r = e.f[35] ? f32(e.f[36]) / f32(e.f[35]) : 0.0f;
    a[18] = (r + a[18] * (n - 1.0f)) / n;
}

void urecComputeRatings() {
    UserProfile* p = urecProfile();
    const UrecMatchBlock* b = urecMatchBlock();
    if (!p || !b || !userSide(b)->v[2]) return;
    // The second set of ratings is refreshed only while online, as its averages are.
    for (u32 kind = 0; kind < (online() ? 2u : 1u); ++kind) {
        const f32* a = p->averages[kind].a;
        UrecRatings& r = p->ratings[kind];
        r.r[0] = 2 * a[4] + a[6] + a[8] / 4;
        r.r[1] = 2 * a[5] + a[7] + a[9] / 4;
        r.r[2] = (a[13] + a[14] / 2 + a[15] / 2) / 3;
        r.r[3] = 5 * (a[16] + a[18]);
        r.r[4] = (1 - a[3] + a[0]) / 2;
        r.zero = 0;
    }
}

void urecStatsFrame() {
    if (urecTakeResult()) {
        urecRecordMatch(0);
        urecComputeAverages(0);
        if (online()) {
            urecRecordMatch(1);
            urecComputeAverages(1);
        }
        urecComputeRatings();
        if (const UserProfile* p = urecProfile())
            logf("user record: match recorded, %d played, history %d - %d", p->stats[0].totals.f[0],
                 p->stats[0].history[0].f[4], p->stats[0].history[0].f[5]);
    }
    if (const UserProfile* p = urecProfile()) {
        const s16* t = p->stats[0].totals.f;
        // Each row is a total's index, the value it must reach and the award given. The rows are
        // checked on every frame, and urecIsAchieved keeps an award from being given again.
        struct { u32 total; s16 at; u32 award; } checks[] = {
            {29, 10, 101}, {4, 100, 104}, {34, 100, 105}, {0, 100, 103}, {1, 100, 102}};
        for (const auto& c : checks)
            if (t[c.total] >= c.at && !urecIsAchieved(c.award)) urecAward(c.award);
    }
    urecCountPlayTime();
}
