// Score, team statistics, shares and the zone tables of the statistics.
#include "commentary/queries.h"

#include "commentary/records.h"
#include "football/match_rules.h"
#include "match/match_actors.h"
#include "match/match_stats.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_stats.h"
#include "runtime/game_work.h"

namespace {

const MatchRunState& run() { return gwbGet()->run; }

// The live summary of a team; a zeroed record while the engine keeps none.
const MatchSummary& summary(u32 team) {
    // Static because a reference to it is returned. A team above 1 gets it too, so the queries
    // below need no range check of their own and answer from zeroes.
    static const MatchSummary kNone{};
    const MatchSummary* pair = gmoMatchResultPtr();
    return pair && team < 2 ? pair[team] : kNone;
}

// Zone indices 0 to 7 spread over four groups: two of three zones and two of a single zone. The
// value 8 only pads a row, and groupTotal skips it.
constexpr u8 kZoneGroups[4][3] = {{0, 1, 2}, {3, 4, 5}, {6, 8, 8}, {7, 8, 8}};

f32 groupTotal(u32 team, u32 group) {
    f32 t = 0;
    for (u8 index : kZoneGroups[group]) {
        if (index == 8) continue;
        StatQueryKey k{};
        mssInitQuery(&k, 4, team, 255, index);
        t += mssQueryTotal(&k);
    }
    return t;
}

}  // namespace

// Situation 22 overrides the live goals, so whatever builds on this score, such as the lead
// tracker's look-ahead, sees the forced 0 and 3 as well.
s16 cmqGetScore(u32 team) {
    // A forced result: the losing side 0, the other 3.
    if (cmtGetSituation(22)) return team == run().forcedResultSide ? 0 : 3;
    return summary(team).goals;
}

// Periods 0 to 3 have their own counts; any higher number asks for the whole match.
s16 cmqGetPeriodGoals(u32 team, u32 period) {
    const MatchSummary& m = summary(team);
    return period < 4 ? m.periodGoals[period] : m.goals;
}

s16 cmqGetFirstLegGoals(u32 side) { return s16(mrlFirstLegGoals(int(side))); }
u8 cmqAwayGoalRule() { return u8(mrlAwayGoalRule()); }

s16 cmqGetTeamStat5(u32 team) { return summary(team).stat5; }

// The return is the value itself, not a success code, so 0 here means a stat of 0.
s16 cmqGetActorTeamStat6(s16* out, u32 actor) {
    *out = summary(mchActor(actor)->team).stat6;
    return *out;
}

// Reaches the team's summary by way of its keeper's actor number, from which the actor query looks
// the team up again.
s16 cmqGetTeamStat6(s16* out, u32 team) {
    u8 keeper;
    cmqGetTeamKeeper(&keeper, team);
    return cmqGetActorTeamStat6(out, keeper);
}

s16 cmqGetTeamStat14(u32 team) { return summary(team).stat14; }
s16 cmqGetTeamStat15(u32 team) { return summary(team).stat15; }

int cmqGetTeamStat16(s32* out, u32 team) {
    *out = s8(summary(team).stat16);
    return 1;
}

int cmqGetTeamStat17(s32* out, u32 team) {
    *out = s8(summary(team).stat17);
    return 1;
}

// The other side's stat14 less this side's stat12: 4 against 9 gives -5. The XOR swaps teams 0 and
// 1.
s16 cmqGetStatBalance(u32 team) { return s16(summary(team ^ 1).stat14 - summary(team).stat12); }

// The first share is cut to a whole number and the second takes the rest, so they add up to 100:
// values 1 and 2 give 33 and 67. Without any value the split is 50 to 50.
int cmqGetTeamShares(u32* a, u32* b) {
    const u32 v0 = summary(0).sideValue, sum = v0 + summary(1).sideValue;
    *a = sum ? u32(u64(v0) * 100 / sum) : 50;
    *b = 100 - *a;
    return 1;
}

int cmqGetSideEventShare(u32* out, u32 side) {
    const s32 v = s32(summary(side).sideValue);
    *out = v ? u32(gmoSideEventTotal(side & 0xff) * 100 / v) : 0;
    return 1;
}

int cmqCountTeamStat6(s16* out, u32 team, u32 from, u32 to) {
    *out = s16(mssCountTeamStat(from & 127, to & 127, team, 6));
    return 1;
}

// The segment picks a pair of minutes for the count; an unknown segment asks for 0 to 0.
// Neighbouring segments share their boundary minute.
int cmqCountTeamStat6InSegment(s16* out, u32 team, u32 segment) {
    static const u8 kSeg[4][2] = {{0, 45}, {45, 90}, {90, 105}, {105, 120}};
    const u32 from = segment < 4 ? kSeg[segment][0] : 0, to = segment < 4 ? kSeg[segment][1] : 0;
    *out = s16(mssCountTeamStat(from, to, team, 6));
    return 1;
}

s32 cmqCountTeamStats21And22(u32 team) {
    return s32(mssCountTeamStat(0, 255, team, 21) + mssCountTeamStat(0, 255, team, 22));
}

int cmqCountTeamEventsA(s32* out, u32 from, u32 to, u32 team, int (*filter)(u32)) {
    *out = mssCountFilteredA(from & 127, to & 127, team, filter);
    return 1;
}

// Unlike cmqCountTeamEventsA, this passes both bounds on without cutting them to seven bits.
int cmqCountTeamEventsB(s32* out, u32 from, u32 to, u32 team, int (*filter)(u32)) {
    *out = mssCountFilteredB(from, to, team, filter);
    return 1;
}

// Only the low byte of the count matters, so 256 is treated like 0. Nothing is collected unless
// play is running.
int cmqHasSidePairEvents(u32 count, u32 side) {
    if ((count & 0xff) == 0) return 0;
    if (cmqIsPlayRunning() == 0) return 0;
    StatSidePairs pairs{};
    mssCollectSidePairs(&pairs, count & 0xff, side);
    return pairs.count != 0;
}

int cmqGetZoneShares(u32* a, u32* b, u32 group) {
    // The mask keeps the group within the four rows of kZoneGroups, so group 5 is read as 1.
    const f32 t0 = groupTotal(0, group & 3), t1 = groupTotal(1, group & 3);
    // Both totals 0 would divide by zero: an even split.
    *a = t0 + t1 > 0 ? u32(s32(100.0f * t0 / (t0 + t1))) : 50;
    *b = 100 - *a;
    return 1;
}

// Both ranges include their last value, and lanes stop at 5 whatever the caller asks. The sums
// stay in floating point until the end, so fractions from single cells are not lost one by one.
int cmqSumZoneValues(s32* a, s32* b, u32 firstLane, u32 lastLane, u32 firstIndex, u32 lastIndex) {
    f32 sum[2] = {0, 0};
    for (u32 t = 0; t < 2; ++t)
        for (u32 i = firstIndex; i <= lastIndex; ++i) {
            StatQueryKey k{};
            mssInitQuery(&k, 4, t, 255, i);
            for (u32 row = 0; row < 8; ++row)
                for (u32 lane = firstLane; lane <= lastLane && lane < 6; ++lane) sum[t] += mssQueryValue(&k, row, lane);
        }
    *a = s32(sum[0]);
    *b = s32(sum[1]);
    return 1;
}

u32 cmqThirdLeaderOf(const s32 c[48]) {
    s32 back = 0, middle = 0, front = 0;
    for (u32 lane = 0; lane < 6; ++lane) {
        const auto at = [&](u32 row) { return c[row * 6 + lane]; };
        // Rows 2 and 5 straddle two thirds: two parts in three go to the outer third and one to
        // the middle. A count of 6 in row 2 adds 4 to the back and 2 to the middle. The division
        // comes first, so remainders drop out: 5 adds 2 and 1.
        back += at(0) + at(1) + 2 * (at(2) / 3);
        middle += at(2) / 3 + at(3) + at(4) + at(5) / 3;
        front += 2 * (at(5) / 3) + at(6) + at(7);
    }
    // Ties go to the back, then to the middle, so a table of zeroes answers 6.
    if (back >= middle && back >= front) return 6;
    return middle >= front ? 7 : 5;
}

// Looks at row 7 alone and pairs its six lanes into left, centre and right. Ties go to the left,
// then to the centre, so an empty row answers 4.
u32 cmqLaneLeaderOf(const s32 v[48]) {
    const s32* row = v + 7 * 6;
    const s32 left = row[0] + row[1], centre = row[2] + row[3], right = row[4] + row[5];
    if (left >= centre && left >= right) return 4;
    return centre >= right ? 7 : 3;
}

int cmqGetZoneThirdLeader(u32* out, u32 side) {
    s32 c[48];
    mssGetZoneCounts(c, side);
    *out = cmqThirdLeaderOf(c);
    return 1;
}

int cmqGetZoneLaneLeader(u32* out, u32 side) {
    s32 v[48];
    mssGetZoneValues(v, side);
    *out = cmqLaneLeaderOf(v);
    return 1;
}
