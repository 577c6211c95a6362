/*
 * Builds league and group tables from the fixtures and results kept in one career record.
 * compRecompute clears the old tallies, then compRebuildStandings goes through each stage round by
 * round, adds the decided matches and lets compRankStage sort and number the teams. Teams carry
 * one index across all stages, stage 0's first, then stage 1's; compStageBase and compStageOfTeam
 * convert between stage and index. Ties fall to rules that depend on the stage, and stages 5 to 12
 * also go through compMiniTablePass. That pass shares its state in file-level variables, so two
 * rankings must not run at the same time.
 */
#include "competition/competition_record.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_internal.h"
#include "competition/mode_blocks.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The first stage of each competition. The steps show the room for stages: competition 5 starts at
// stage 5 and competition 6 at 13, so competition 5 can hold stages 5 to 12.
constexpr u8 kFirstStage[kCompCompetitions] = {0, 1, 2, 3, 4, 5, 13, 14, 22, 30};
// Size of the work arrays of the mini table. rankedCount cuts a larger stage down to it, so none
// of them is overrun.
constexpr u32 kMaxRanked = 20;
constexpr u16 kGoalCap = 999;

// 1 only while compMiniTablePass sorts; compareRuleGroups then takes its arguments as places in
// the mini table, not as team indices.
u32 gMiniMode = 0;
// Goal difference and goals from the full standings for the team at the same mini table place.
// They have to be swapped along with the entries, or the last two keys would belong to other
// teams.
s16 gMiniOverallDiff[kMaxRanked];
s16 gMiniOverallScored[kMaxRanked];

using namespace compint;

const StandingsEntry* entryOf(const u8* entries, u32 i) {
    return reinterpret_cast<const StandingsEntry*>(entries + sizeof(StandingsEntry) * i);
}
StandingsEntry* entryOf(u8* entries, u32 i) { return reinterpret_cast<StandingsEntry*>(entries + sizeof(StandingsEntry) * i); }

// The difference wraps in 16 bits and is read back as signed: 2 scored and 5 conceded give 65533,
// which is -3.
s32 diff(const StandingsEntry* e) { return s16(u16(e->scored - e->conceded)); }

// The sign shared by all the rules: 1 puts a ahead, -1 puts b ahead, 0 leaves them level.
int cmp(s32 a, s32 b) { return a > b ? 1 : a < b ? -1 : 0; }

int basicKeys(const StandingsEntry* a, const StandingsEntry* b) {
    if (int c = cmp(a->points, b->points)) return c;
    if (int c = cmp(diff(a), diff(b))) return c;
    return cmp(a->scored, b->scored);
}

// The rules by stage: 0 and 1 add the head-to-head record after the basic
// keys; 2 puts it second; 5-12 take the head-to-head keys before the totals.
int compareRuleStage0(u32 a, u32 b, const StandingsEntry* ea, const StandingsEntry* eb) {
    if (int c = basicKeys(ea, eb)) return c;
    return compHeadToHead(a, b);
}

// Goals scored come before goal difference here, unlike in the basic keys: 12 goals with +3 beat
// 10 goals with +5.
int compareRuleStage2(u32 a, u32 b, const StandingsEntry* ea, const StandingsEntry* eb) {
    if (int c = cmp(ea->points, eb->points)) return c;
    if (int c = compHeadToHead(a, b)) return c;
    if (int c = cmp(ea->scored, eb->scored)) return c;
    return cmp(diff(ea), diff(eb));
}

int compareRuleGroups(u32 a, u32 b, const u8* entries) {
    const StandingsEntry* ea = entryOf(entries, a);
    const StandingsEntry* eb = entryOf(entries, b);
    // compHeadToHead cannot be asked in this mode, because a and b are mini table places and it
    // needs team indices. The entries already hold only mutual results, and the overall figures
    // serve as the last keys.
    if (gMiniMode == 1) {
        if (int c = cmp(ea->points, eb->points)) return c;
        if (int c = cmp(diff(ea), diff(eb))) return c;
        if (int c = cmp(gMiniOverallDiff[a], gMiniOverallDiff[b])) return c;
        return cmp(gMiniOverallScored[a], gMiniOverallScored[b]);
    }
    if (int c = cmp(ea->points, eb->points)) return c;
    if (int c = compHeadToHead(a, b)) return c;
    if (int c = compCompareMutualGoals(a, b)) return c;
    if (int c = compCompareAwayGoals(a, b)) return c;
    if (int c = cmp(diff(ea), diff(eb))) return c;
    return cmp(ea->scored, eb->scored);
}

u8* positions() {
    u8* r = compRecord();
    return r ? r + kCompPositions : nullptr;
}

// The positions table is reached through the accessors of the round codes, with one value for each
// team and round.
void setPosition(u32 i, u32 round, u8 pos) { compSetRoundCode(positions(), i, round, pos); }
u8 position(u32 i, u32 round) { return compRoundCode(positions(), i, round); }

bool rankable(u32 round, u32 stage) {
    const u8* r = compRecord();
    if (!r || stage >= kCompStages || stage >= r[kCompStageCount]) return false;
    const StageRecord* s = compStageRecord(stage);
    return s && s->rounds >= round;
}

u32 rankedCount(u32 stage) {
    const StageRecord* s = compStageRecord(stage);
    const u32 n = s ? s->teams : 0;
    return n < kMaxRanked ? n : kMaxRanked;
}

void swapBytes(u8& x, u8& y) {
    const u8 t = x;
    x = y;
    y = t;
}

// The k mini entries sorted by their mini keys, the team indices moved with them.
void sortMiniTable(StandingsEntry* e, u8* teams, s32 lo, s32 hi) {
    // A quicksort with the best team first. The bounds are signed because front - 1 becomes -1
    // when the pivot ends at place 0.
    if (lo >= hi) return;
    const s32 mid = (lo + hi) / 2;
    auto swapAt = [&](s32 x, s32 y) {
        if (x == y) return;
        std::swap(e[x], e[y]);
        swapBytes(teams[x], teams[y]);
        std::swap(gMiniOverallDiff[x], gMiniOverallDiff[y]);
        std::swap(gMiniOverallScored[x], gMiniOverallScored[y]);
    };
    // The pivot waits at lo during the loop. The swaps there touch only places from lo + 1 up, so
    // each comparison reads the same pivot.
    swapAt(lo, mid);
    s32 front = lo;
    for (s32 j = lo + 1; j <= hi; ++j)
        if (compareRuleGroups(u32(j), u32(lo), reinterpret_cast<const u8*>(e)) == 1) swapAt(++front, j);
    // front is the last place holding a team better than the pivot, so this puts the pivot right
    // behind them, in its final place.
    swapAt(lo, front);
    sortMiniTable(e, teams, lo, front - 1);
    sortMiniTable(e, teams, front + 1, hi);
}

// Stops at the cap: 998 and 3 more goals give 999.
void addCapped(u16& total, u32 goals) {
    const u32 v = total + goals;
    total = u16(v > kGoalCap ? kGoalCap : v);
}

// The mutual results of a against b, counted into two mini entries.
void addMutualResults(u32 a, u32 b, StandingsEntry* ea, StandingsEntry* eb) {
    const u8 stage = compStageOfTeam(a);
    const StageRecord* s = compStageRecord(stage);
    if (!s) return;
    u32 meeting = 0;
    for (u32 r = 0; r < s->rounds; ++r) {
        if (compOpponentInRound(r, a) != b) continue;
        const u8 code = compMeetingCode(a, b, meeting);
        if (code != 0) {
            bool found = false;
            for (u32 m = 0; m < s->matchesPerRound && !found; ++m) {
                const u8 home = compFixtureTeam(r, m, 0, stage);
                found = home == a || home == b;
            }
            if (found) {
                if (code == 1) {
                    ea->wins++;
                    eb->losses++;
                } else if (code == 3) {
                    ea->draws++;
                    eb->draws++;
                } else if (code == 2) {
                    ea->losses++;
                    eb->wins++;
                }
                const u32 ga = compRoundGoals(a, r), gb = compRoundGoals(b, r);
                addCapped(ea->scored, ga);
                addCapped(ea->conceded, gb);
                addCapped(eb->scored, gb);
                addCapped(eb->conceded, ga);
            }
        }
        // A meeting without a result counts as well; otherwise the next code read would be that of
        // the wrong meeting.
        meeting++;
    }
}

// Two teams are turned away: compareRuleGroups has already compared a pair head to head in the
// main sort.
bool levelOnPoints(const u8* teams, u32 k, const u8* entries) {
    if (k <= 2) return false;
    for (u32 i = 1; i < k; ++i)
        if (entryOf(entries, teams[i])->points != entryOf(entries, teams[0])->points) return false;
    return true;
}

}  // namespace

namespace compint {

// Null for a missing record and for a stage of 32 or more, so kCompNoStage also ends as null.
u8* stageAt(u8* rec, u32 stage) { return rec && stage < kCompStages ? rec + kCompStageRecords + 12 * stage : nullptr; }

}  // namespace compint

u8* compRecord() { return mdaAt(kCompRecordOffset); }
// The team slot bytes open the record, so the table has the record's own address.
u8* compTeamSlotTable() { return compRecord(); }
u8* compGoalBytes() {
    u8* r = compRecord();
    return r ? r + kCompGoalBytes : nullptr;
}
u8* compTail() {
    u8* r = compRecord();
    return r ? r + kCompTailOffset : nullptr;
}

void compClear() {
    if (u8* r = compRecord()) std::memset(r, 0, kCompRecordSize);
}

void compSetTeamCount(u8 n) {
    if (u8* r = compRecord()) r[kCompTeamCount] = n;
}

StageRecord* compStageRecord(u32 stage) { return reinterpret_cast<StageRecord*>(stageAt(compRecord(), stage)); }

u8 compCurrentStage() {
    const u8* r = recordByWord();
    return r ? r[kCompCurrentStage] : 0;
}

void compSetStageCycles(u32 stage, u8 v) {
    if (StageRecord* s = compStageRecord(stage)) s->cyclesToPlay = v;
}

void compSetStageTeamCount(u32 stage, u8 v) {
    // compStageBase adds up teams while compStageTeamAt adds up listLength. Both must agree, or a
    // stage's places in the slot table and in the rank lists would drift apart.
    if (StageRecord* s = compStageRecord(stage)) s->teams = s->listLength = v;
}

void compSetCompStageCount(u32 n, u8 v) {
    u8* r = compRecord();
    if (r && n < kCompCompetitions) r[kCompCompStageCounts + n] = v;
}

u8 compCompStageCount(u32 n) {
    const u8* r = compRecord();
    return r && n < kCompCompetitions ? r[kCompCompStageCounts + n] : 0;
}

u8 compCupFirstStage(u32 n) { return n < kCompCompetitions ? kFirstStage[n] : 0; }

u32 compCupTeamCount(u32 n) {
    if (n >= kCompCompetitions) return 0;
    u32 sum = 0;
    for (u32 k = 0; k < compCompStageCount(n); ++k)
        if (const StageRecord* s = compStageRecord(kFirstStage[n] + k)) sum += s->teams;
    return sum;
}

u8 compStageListCount(u32 stage) {
    const StageRecord* s = compStageRecord(stage);
    return s ? s->listLength : 0;
}

// Index of the stage's first team: with 20 teams in stage 0 and 18 in stage 1, stage 2 starts at
// 38. Byte 2 of a stage record is its teams field.
u8 compStageBase(u32 stage) {
    u8* r = compRecord();
    if (!r || stage >= kCompStages) return 0;
    u8 sum = 0;
    for (u32 s = 0; s < stage; ++s) sum = u8(sum + stageAt(r, s)[2]);
    return sum;
}

// The reverse of compStageBase: the first running sum above the index names the stage. With 20 and
// 18 teams, index 25 is not below 20 but is below 38, so it lies in stage 1. An index at or past
// the team count gives kCompNoStage.
u8 compStageOfTeam(u32 i) {
    u8* r = compRecord();
    if (!r || i >= r[kCompTeamCount]) return kCompNoStage;
    u32 sum = 0;
    for (u32 s = 0; s < kCompStages; ++s) {
        sum += stageAt(r, s)[2];
        if (i < sum) return u8(s);
    }
    return kCompNoStage;
}

// An unavailable block answers 0, which a caller cannot tell from stage 0.
u8 compStageOfTeamChecked(u32 i) { return mdaUnavailable() ? 0 : compStageOfTeam(i); }

// Passes on the free mark and valid team slots and turns any other byte into 255. Callers compare
// with kModeTeamSlots before they use the result as a slot.
u8 compTeamSlotOfIndex(u32 i) {
    const u8* r = compRecord();
    if (!r || i >= kCompTeams) return 255;
    const u8 slot = r[i];
    return slot == kCompFreePlace || slot < kModeTeamSlots ? slot : 255;
}

u16 compTeamIdOfIndex(u32 i) {
    const u8 slot = compTeamSlotOfIndex(i);
    return slot < kModeTeamSlots ? mdaTeamSlotTeamId(slot) : 0xffff;
}

u8 compIndexUserMark(u32 i) {
    const u8 slot = compTeamSlotOfIndex(i);
    return slot < kModeTeamSlots ? mdaTeamSlotUserMark(slot) : 0;
}

// The result is an index over all stages, not a place within this one.
u8 compStageIndexOfSlot(u32 stage, u32 slot) {
    const u8* r = compRecord();
    if (!r || stage >= kCompStages) return 255;
    const u32 base = compStageBase(stage);
    for (u32 k = 0; k < compStageListCount(stage); ++k)
        if (base + k < kCompTeams && r[base + k] == slot) return u8(base + k);
    return 255;
}

// Turns a place in the stage's ranking, 0 for the leader, into a team index. The order is the one
// compRankStage left behind.
u8 compStageTeamAt(u32 pos, u32 stage) {
    u8* r = compRecord();
    if (!r || stage >= kCompStages || stage >= r[kCompStageCount] || pos >= compStageListCount(stage)) return 255;
    u32 start = 0;
    for (u32 s = 0; s < stage; ++s) start += compStageListCount(s);
    return start + pos < kCompTeams ? r[kCompRankLists + start + pos] : 255;
}

u8 compCurrentStageTeamAt(u32 pos) { return compStageTeamAt(pos, compCurrentStage()); }

u16 compStageTeamIdAt(u32 pos, u32 stage) {
    const u8 i = compStageTeamAt(pos, stage);
    return i < kCompTeams ? compTeamIdOfIndex(i) : 0xffff;
}

u16 compStageTeamId(u32 pos) { return compStageTeamIdAt(pos, compCurrentStage()); }

namespace {
// Null from index 211 on; the getters below then answer 0, or 255 for byte8 and byte9.
const StandingsEntry* standing(u32 i) {
    u8* r = compRecord();
    return r && i < kCompTeams ? entryOf(r + kCompStandings, i) : nullptr;
}
}  // namespace

u8 compIndexPoints(u32 i) { return standing(i) ? standing(i)->points : 0; }
u16 compIndexConceded(u32 i) { return standing(i) ? standing(i)->conceded : 0; }
u16 compIndexScored(u32 i) { return standing(i) ? standing(i)->scored : 0; }
u8 compIndexLosses(u32 i) { return standing(i) ? standing(i)->losses : 0; }
u8 compIndexDraws(u32 i) { return standing(i) ? standing(i)->draws : 0; }
u8 compIndexWins(u32 i) { return standing(i) ? standing(i)->wins : 0; }
u8 compIndexByte9(u32 i) { return standing(i) ? standing(i)->byte9 : 255; }
u8 compIndexByte8(u32 i) { return standing(i) ? standing(i)->byte8 : 255; }

// The position stored for the stage's last round, rounds counting from 0. It is 0 when the team
// has no stage or the stage has no rounds.
u8 compFinalPosition(u32 i) {
    const StageRecord* s = compStageRecord(compStageOfTeam(i));
    if (!s || s->rounds == 0) return 0;
    return position(i, s->rounds - 1u);
}

// Compares wins over the stage's meetings: codes 1 and 5 count for a, 2 for b, a draw for neither.
// Two wins to one give 1. Only a's stage is looked up, so both teams must belong to it.
int compHeadToHead(u32 a, u32 b) {
    const StageRecord* s = compStageRecord(compStageOfTeam(a));
    if (!s) return 0;
    u32 winsA = 0, winsB = 0;
    for (u32 k = 0; k < s->meetings; ++k) {
        const u8 code = compMeetingCode(a, b, k);
        if (code == 1 || code == 5) winsA++;
        else if (code == 2) winsB++;
    }
    return cmp(s32(winsA), s32(winsB));
}

int compCompareMutualGoals(u32 a, u32 b) {
    const StageRecord* s = compStageRecord(compStageOfTeam(a));
    if (!s) return 0;
    u32 sumA = 0, sumB = 0, meeting = 0;
    for (u32 r = 0; r < s->rounds; ++r) {
        if (compOpponentInRound(r, a) != b) continue;
        if (compMeetingCode(a, b, meeting) != 0) {
            // Each sum is held at 254: 250 and 6 more goals give 254.
            sumA = std::min<u32>(sumA + compRoundGoals(a, r), 254);
            sumB = std::min<u32>(sumB + compRoundGoals(b, r), 254);
        }
        meeting++;
    }
    return cmp(s32(sumA), s32(sumB));
}

int compCompareAwayGoals(u32 a, u32 b) {
    const u8 stage = compStageOfTeam(a);
    const StageRecord* s = compStageRecord(stage);
    if (!s) return 0;
    u32 awayA = 0, awayB = 0, meeting = 0;
    for (u32 r = 0; r < s->rounds; ++r) {
        if (compOpponentInRound(r, a) != b || compMeetingCode(a, b, meeting) == 0) continue;
        bool found = false;
        for (u32 m = 0; m < s->matchesPerRound; ++m) {
            const u8 home = compFixtureTeam(r, m, 0, stage);
            // Side 0 is at home, so with a there b's goals are the away goals, and the reverse. If
            // a wins 2-1 at home and loses 1-0 at b's ground, b has one away goal and a none,
            // which puts b ahead.
            if (home == a) {
                awayB = compRoundGoals(b, r);
                found = true;
            } else if (home == b) {
                awayA = compRoundGoals(a, r);
                found = true;
            }
        }
        if (found) meeting++;
    }
    return cmp(s32(awayA), s32(awayB));
}

namespace {

// The rules of a stage, known up front (255: the season state's basic keys).
u8 ruleStage(u32 a) { return mdaSeasonStateByte() != 0 ? 255 : compStageOfTeam(a); }

// Stages 3, 4 and from 13 up use the basic keys, and so does kCompNoStage.
int compareByRule(u8 stage, u32 a, u32 b, const u8* entries) {
    const StandingsEntry* ea = entryOf(entries, a);
    const StandingsEntry* eb = entryOf(entries, b);
    if (stage == 255) return basicKeys(ea, eb);
    if (stage <= 1) return compareRuleStage0(a, b, ea, eb);
    if (stage == 2) return compareRuleStage2(a, b, ea, eb);
    if (stage >= 5 && stage <= 12) return compareRuleGroups(a, b, entries);
    return basicKeys(ea, eb);
}

}  // namespace

// Looks the rule up for a single pair; the sort and the ranking look it up once and call
// compareByRule themselves.
int compStandingsCompare(u32 a, u32 b, const u8* entries) { return compareByRule(ruleStage(a), a, b, entries); }

// The teams of one list share their stage and its rules.
void compSortStageList(u8* list, u32 start, u32 end, const u8* entries) {
    // Both bounds are inclusive: with end at n - 1 the last pair compared is n - 2 and n - 1.
    if (!list || end <= start) return;
    const u8 rule = ruleStage(list[start]);
    for (u32 last = end; last > start; --last) {
        for (u32 i = start; i < last; ++i) {
            // The worse team sinks. On a full tie a club with a user mark moves ahead of one
            // without. That affects the list order only, because compRankStage gives out positions
            // without looking at the mark.
            const int c = compareByRule(rule, list[i], list[i + 1], entries);
            if (c == -1 || (c == 0 && compIndexUserMark(list[i]) == 0 && compIndexUserMark(list[i + 1]) != 0))
                swapBytes(list[i], list[i + 1]);
        }
    }
}

void compRankStage(u32 round, u32 stage, u8* list, u8* entries) {
    if (!list || !entries || !rankable(round, stage)) return;
    const u32 n = rankedCount(stage);
    if (n == 0) return;
    const u32 base = compStageBase(stage);
    if (base + n > kCompTeams) return;
    // list spans all stages, so this stage's part starts at its base. It is refilled in index
    // order, which keeps the previous ranking from influencing ties.
    u8* l = list + base;
    for (u32 i = 0; i < n; ++i) l[i] = u8(base + i);
    compSortStageList(l, 0, n - 1, entries);
    setPosition(l[0], round, 1);
    const u8 rule = ruleStage(l[0]);
    bool run = false;
    for (u32 i = 1; i < n; ++i) {
        const u32 cur = l[i], prev = l[i - 1];
        if (compareByRule(rule, cur, prev, entries) != 0) {
            setPosition(cur, round, u8(i + 1));
            run = false;
            continue;
        }
        // run marks three or more level teams in a row, which share the first one's position:
        // points 9, 6, 6, 6, 3 with the middle three level on every key give 1, 2, 2, 2, 5. A
        // level pair goes on to the head-to-head switch instead.
        if (i < n - 1 && !run && compareByRule(rule, cur, l[i + 1], entries) == 0) run = true;
        if (run) {
            setPosition(cur, round, position(prev, round));
            continue;
        }
        switch (compHeadToHead(cur, prev)) {
        case 1:
            setPosition(cur, round, position(prev, round));
            setPosition(prev, round, u8(i));
            break;
        case 0: setPosition(cur, round, position(prev, round)); break;
        default: setPosition(cur, round, u8(i + 1)); break;
        }
    }
    // Larger sets come later, so when four teams are level the table of all four overrules those
    // of three.
    if (stage >= 5 && stage <= 12 && n >= 3)
        for (u32 k = 3; k <= n; ++k) compMiniTablePass(round, stage, list, entries, k);
}

// Adds to the entries, so they must start at zero. Each pair is visited once, because
// addMutualResults credits both sides. One win and one draw make 4 points.
void compPoints(u8* entries, u32 count, const u8* teams) {
    StandingsEntry* e = reinterpret_cast<StandingsEntry*>(entries);
    for (u32 i = 0; i < count; ++i)
        for (u32 j = i + 1; j < count; ++j) addMutualResults(teams[i], teams[j], &e[i], &e[j]);
    for (u32 i = 0; i < count; ++i) e[i].points = u8(e[i].draws + 3 * e[i].wins);
}

// Goes through every set of k places in the stage's list and reorders a set by the results among
// its own teams if they are all level on points.
void compMiniTablePass(u32 round, u32 stage, u8* list, u8* entries, u32 k) {
    if (!list || !entries || !rankable(round, stage)) return;
    const u32 n = rankedCount(stage);
    const u32 base = compStageBase(stage);
    if (k > n || k == 0 || base + n > kCompTeams) return;
    u8* l = list + base;
    bool mask[kMaxRanked] = {};
    for (u32 i = 0; i < k; ++i) mask[i] = true;
    for (;;) {
        u8 teams[kMaxRanked];
        u32 pos[kMaxRanked];
        u32 c = 0;
        for (u32 i = 0; i < n; ++i)
            if (mask[i]) {
                // The places are kept so that the sorted teams return to exactly these places and
                // the rest of the list stays put.
                pos[c] = i;
                teams[c++] = l[i];
            }
        if (levelOnPoints(teams, c, entries)) {
            StandingsEntry mini[kMaxRanked] = {};
            for (u32 i = 0; i < c; ++i) {
                const StandingsEntry* e = entryOf(entries, teams[i]);
                // Filled in the same order as mini, since the sort expects both to match place by
                // place.
                gMiniOverallDiff[i] = s16(diff(e));
                gMiniOverallScored[i] = s16(e->scored);
            }
            compPoints(reinterpret_cast<u8*>(mini), c, teams);
            // Left at 1, it would make the next full comparison read team indices as mini table
            // places.
            gMiniMode = 1;
            sortMiniTable(mini, teams, 0, s32(c) - 1);
            gMiniMode = 0;
            for (u32 i = 0; i < c; ++i) {
                l[pos[i]] = teams[i];
                setPosition(teams[i], round, u8(pos[i] + 1));
            }
        }
        // The next k-subset: move the lowest set flag that has a clear one
        // above it, and gather the set flags below it at the bottom.
        u32 i = 0;
        while (i + 1 < n && !(mask[i] && !mask[i + 1])) ++i;
        // With n 4 and k 3 the sets are 0 1 2, 0 1 3, 0 2 3 and 1 2 3; then no flag can move up
        // and the loop ends. With k equal to n there is one set.
        if (i + 1 >= n) break;
        mask[i] = false;
        mask[i + 1] = true;
        u32 below = 0;
        for (u32 j = 0; j < i; ++j) below += mask[j] ? 1 : 0;
        for (u32 j = 0; j < i; ++j) mask[j] = j < below;
    }
}

void compRebuildStandings(u32 limit, u8* list, u8* entries) {
    const u8* r = compRecord();
    if (!r || !list || !entries) return;
    for (u32 i = 0; i < r[kCompStageCount] && i < kCompStages; ++i) {
        const StageRecord* s = compStageRecord(i);
        // matchesPerRound is a byte, so a limit of 255 takes every match.
        const u32 matches = std::min<u32>(limit, s->matchesPerRound);
        for (u32 j = 0; j < s->rounds; ++j) {
            for (u32 m = 0; m < matches; ++m) {
                const u8 home = compFixtureTeam(j, m, 0, i);
                const u8 away = compFixtureTeam(j, m, 1, i);
                if (home >= kCompTeams || away >= kCompTeams || home == away) continue;
                if (compTeamSlotOfIndex(home) >= kModeTeamSlots || compTeamSlotOfIndex(away) >= kModeTeamSlots) continue;
                if (!decidedBit(home, j) || !decidedBit(away, j)) continue;
                applyResult(j, i, home, away, entries);
            }
            // Ranking before the next round's results go in leaves each round with the positions
            // as they stood after it.
            compRankStage(j, i, list, entries);
        }
    }
}

void compClearResults() {
    u8* r = compRecord();
    if (!r) return;
    // Clears the tallies from scored to points; byte8 and byte9 stay. Fixtures, goals and decided
    // bits are left alone because the rebuild starts from them.
    for (u32 i = 0; i < kCompTeams; ++i) std::memset(r + kCompStandings + 16 * i, 0, 8);
    // The lengths reach up to the next table: 28565 - 24197 = 4368 and 33306 - 28565 = 4741. They
    // must change with the offsets.
    std::memset(r + kCompRoundCodes, 0, 4368);
    std::memset(r + kCompMeetingCodes, 0, 4741);
}

void compRecompute() {
    u8* r = compRecord();
    if (!r) return;
    // Has to come first, as the rebuild starts from whatever the entries hold.
    compClearResults();
    compRebuildStandings(255, r + kCompRankLists, r + kCompStandings);
}

u32 compMiniTableMode() { return gMiniMode; }
