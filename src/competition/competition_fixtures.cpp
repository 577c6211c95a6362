/*
 * Finds, reads and updates what the competition record holds for a team in a round: its opponent,
 * goals, result codes and decided bit. Sizes from the stage records give each offset, so those
 * records must be filled in before these tables are used. Goals and round codes run by stage,
 * cycle, team and round within the cycle. A match's goals have to be stored first; compApplyMatch
 * then turns them into standings and codes. It leaves the decided bit alone, and that bit is what
 * the played checks go by.
 */
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_internal.h"
#include "competition/competition_record.h"
#include "competition/mode_blocks.h"

#include <algorithm>

namespace {

using namespace compint;

constexpr u32 kGoalBytesSize = 13477;
constexpr u32 kRoundTableSize = 4368;
constexpr u32 kPositionTableSize = 8736;
constexpr u32 kMeetingCodesSize = 4741;
constexpr u32 kDecidedWords = 1508 / 4;
constexpr u16 kGoalCap = 999;

// One stage's sizes, widened from bytes 2 to 7 of its record: teams T, rounds per cycle C, rounds
// R, matches per round M, legs L and cycles K. The base is the index of the stage's first team.
struct Geometry {
    u32 stage;
    u32 base;
    u32 T, C, R, M, L, K;
};

// Team indices run on from one stage to the next, so a stage starts at the sum of the earlier team
// counts: after stages of 20 and 18 teams, the third starts at 38.
u32 baseOf(u8* rec, u32 stage) {
    u32 sum = 0;
    for (u32 s = 0; s < stage; ++s) sum += stageAt(rec, s)[2];
    return sum & 0xff;
}

bool geometry(u8* rec, u32 stage, Geometry& g) {
    const u8* s = stageAt(rec, stage);
    if (!s) return false;
    g = Geometry{stage, baseOf(rec, stage), s[2], s[3], s[4], s[5], s[6], s[7]};
    return true;
}

// The sizes alone, for the sums over earlier stages.
Geometry sizes(const u8* s) { return Geometry{0, 0, s[2], s[3], s[4], s[5], s[6], s[7]}; }

// Round r as a round of its cycle and the cycle itself.
void cycleOf(const Geometry& g, u32 r, u32& inCycle, u32& cycle) {
    // A cycle length of 0 would divide by zero, so the round is kept as it is and the cycle
    // becomes 255. Otherwise, with C = 19, round 40 is round 2 of cycle 2.
    if (g.C == 0) {
        inCycle = r;
        cycle = 255;
    } else {
        inCycle = r % g.C;
        cycle = r / g.C;
    }
}

bool groupStage(u32 stage) { return stage >= 5 && stage <= 12; }

// The sum of a per-stage size over the stages before this one.
template <typename F>
u32 blockStart(u8* rec, u32 stage, F size) {
    u32 sum = 0;
    for (u32 s = 0; s < stage && s < kCompStages; ++s) sum += size(sizes(stageAt(rec, s)));
    return sum;
}

// Pairs are stored for one cycle, M * C of them to a stage, and later cycles replay them. That is
// why K is no factor here, unlike in the goal and code tables.
u32 pairBlock(u8* rec, u32 stage) {
    return blockStart(rec, stage, [](const Geometry& g) { return g.M * g.C; });
}

// The round-in-cycle whose pairs a round replays; group stages replay their
// three rounds in the order 2, 0, 1.
u32 replayedRound(const Geometry& g, u32 r) {
    const u32 c = g.C ? g.C : 0;
    auto mod = [c](u32 v) { return c ? v % c : v; };
    if (!groupStage(g.stage)) return mod(r);
    switch (r) {
    case 3: return mod(2);
    case 4: return 0;
    case 5: return mod(1);
    default: return mod(r);
    }
}

// Events in which the stored sides stand in every cycle; compFixtureTeam skips its home and away
// swap for them.
bool homeKept(u32 event) { return event == 3 || event == 4 || event == 9 || event == 10 || event == 17; }

u8* pairAt(u8* rec, u32 p) { return p < kCompFixturePairs ? rec + kCompFixtures + 2 * p : nullptr; }

// Pairs and tables use a team's place within its stage. The subtraction is unsigned, so the index
// must not lie below the stage's base.
u32 rel(const Geometry& g, u32 i) { return i - g.base; }

u8* roundByte(u8* rec, u8* table, u32 tableSize, u32 i, u32 r) {
    const u8 stage = compStageOfTeam(i);
    if (stage == kCompNoStage) return table;
    Geometry g;
    if (!geometry(rec, stage, g)) return nullptr;
    // A round past the end is read as the stage's last: with 38 rounds, round 40 becomes 37.
    if (g.R && r >= g.R) r = g.R - 1;
    u32 inCycle, cycle;
    cycleOf(g, r, inCycle, cycle);
    // Earlier stages' blocks come first, then whole cycles, then teams. With T = 4 and C = 3,
    // round 4 of the stage's team 1 is round 1 of cycle 1, so it lies 3 * (4 + 1) + 1 = 16 bytes
    // into the stage's block.
    const u32 off = blockStart(rec, stage, [](const Geometry& x) { return x.K * x.T * x.C; }) +
                    g.C * (cycle * g.T + rel(g, i)) + inCycle;
    return off < tableSize ? table + off : nullptr;
}

// Each team has one word per cycle, and the round within the cycle picks the bit. With T = 20 and
// C = 19, round 21 of the stage's team 3 is bit 2 of word 23, counted from the stage's first word.
u32 decidedWord(u8* rec, u32 i, u32 r, u32& bit) {
    const u8 stage = compStageOfTeam(i);
    Geometry g;
    if (stage == kCompNoStage || !geometry(rec, stage, g)) return ~0u;
    u32 inCycle, cycle;
    cycleOf(g, r, inCycle, cycle);
    bit = inCycle;
    return blockStart(rec, stage, [](const Geometry& x) { return x.K * x.T; }) + rel(g, i) + cycle * g.T;
}

u8* decidedWordAt(u8* rec, u32 i, u32 r, u32& bit) {
    const u32 w = decidedWord(rec, i, r, bit);
    // The limit on the word also turns away the ~0u of a team without a stage, and the limit on
    // the bit keeps the callers' shifts within 32 bits.
    return w < kDecidedWords && bit < 32 ? rec + kCompDecidedBits + 4 * w : nullptr;
}

}  // namespace

namespace compint {

u8* recordByWord() {
    u8* r = mdaPointerWord(2, kCompRecordSize);
    return r;
}

bool decidedBit(u32 i, u32 r) {
    u8* rec = compRecord();
    u32 bit = 0;
    const u8* w = rec ? decidedWordAt(rec, i, r, bit) : nullptr;
    return w && (rdU32(w) >> bit) & 1;
}

}  // namespace compint

// Takes the stored pair and adds the stage's base to get a team index. A round equal to the
// stage's round count gives kCompNoMatch; the other refusals give 0.
u8 compFixtureTeam(u32 r, u32 m, u32 side, u32 stage) {
    u8* rec = recordByWord();
    Geometry g;
    if (!rec || side > 1 || !geometry(rec, stage, g)) return 0;
    if (r == g.R) return kCompNoMatch;
    if (groupStage(stage) && r >= 6) return 0;
    const u32 event = mdaCurrentEvent();
    // From event 26 on, a stage that is not a group reads its pairs from the start of the table,
    // whatever its number.
    const u32 block = (event >= 26 && !groupStage(stage)) ? 0 : pairBlock(rec, stage);
    const u8* pair = pairAt(rec, block + g.M * replayedRound(g, r) + m);
    if (!pair) return 0;
    bool swap = false;
    if (!homeKept(event)) {
        // Groups exchange home and away in rounds 3 to 5, other stages in each odd cycle. With C =
        // 19, round 20 replays round 1 with the sides turned round.
        if (groupStage(stage)) swap = r >= 3 && r <= 5;
        else swap = (g.C ? r / g.C : 255) & 1;
    }
    return u8(pair[swap ? 1 - side : side] + g.base);
}

u8 compOpponentInRound(u32 r, u32 i) {
    u8* rec = recordByWord();
    const u8 stage = compStageOfTeam(i);
    Geometry g;
    if (!rec || stage == kCompNoStage || !geometry(rec, stage, g)) return kCompNoMatch;
    u32 start = mdaCurrentEvent() >= 26 ? 0 : pairBlock(rec, stage);
    if (groupStage(stage) && r > 5) start = 0;
    else start += g.M * replayedRound(g, r);
    const u32 me = rel(g, i);
    // Both halves of each pair are compared, so the home and away swap of compFixtureTeam does not
    // matter here.
    for (u32 m = 0; m < g.M; ++m) {
        const u8* pair = pairAt(rec, start + m);
        if (!pair) continue;
        if (pair[0] == me) return u8(pair[1] + g.base);
        if (pair[1] == me) return u8(pair[0] + g.base);
    }
    return kCompNoMatch;
}

u8* compMatchGoals(u32 i, u32 r, u32 leg) {
    u8* rec = compRecord();
    const u8 stage = compStageOfTeam(i);
    Geometry g;
    if (!rec || stage == kCompNoStage || !geometry(rec, stage, g) || leg >= std::max<u32>(g.L, 1)) return nullptr;
    u32 inCycle, cycle;
    cycleOf(g, r, inCycle, cycle);
    // The order is that of the round codes with the legs innermost. With L = 2, C = 3 and T = 4,
    // leg 1 of round 4 for team 1 is at 2 * (1 + 3 * (4 + 1)) + 1 = 33 within the stage's block.
    const u32 off = blockStart(rec, stage, [](const Geometry& x) { return x.K * x.T * x.C * x.L; }) +
                    g.L * (inCycle + g.C * (cycle * g.T + rel(g, i))) + leg;
    return off < kGoalBytesSize ? rec + kCompGoalBytes + off : nullptr;
}

// A 255 is lowered to 254 before it is stored, and a write without a valid address is dropped.
void compSetGoals(u32 i, u32 r, u32 leg, u8 v) {
    if (u8* p = compMatchGoals(i, r, leg)) *p = v == 255 ? 254 : v;
}

// Reading caps at 99, so a stored 254 comes back as 99; a missing address counts as no goals.
u8 compLegGoals(u32 i, u32 r, u32 leg) {
    const u8* p = compMatchGoals(i, r, leg);
    return p ? std::min<u8>(*p, 99) : 0;
}

// In a stage of one leg, leg 1 has no address and adds 0, so the same sum serves one leg or two.
u32 compRoundGoals(u32 i, u32 r) { return u32(compLegGoals(i, r, 0)) + compLegGoals(i, r, 1); }

// The table must be passed by its start, since that address picks the size limit: the positions
// table has its own, and any other table gets the round table's.
u8* compRoundCodeAddress(u8* table, u32 i, u32 r) {
    u8* rec = compRecord();
    if (!rec || !table) return nullptr;
    const u32 size = table == rec + kCompPositions ? kPositionTableSize : kRoundTableSize;
    return roundByte(rec, table, size, i, r);
}

u8 compRoundCode(u8* table, u32 i, u32 r) {
    const u8* p = compRoundCodeAddress(table, i, r);
    return p ? *p : 0;
}

void compSetRoundCode(u8* table, u32 i, u32 r, u8 v) {
    if (u8* p = compRoundCodeAddress(table, i, r)) *p = v;
}

// Each cycle has a T by T grid with a's row and b's column, so both teams must belong to one
// stage. With T = 4, team 2 against team 3 in cycle 1 is at 4 * (4 + 2) + 3 = 27.
u8* compMatchResult(u32 a, u32 b, u32 k) {
    u8* rec = compRecord();
    const u8 stage = compStageOfTeam(a);
    Geometry g;
    if (!rec || stage == kCompNoStage || !geometry(rec, stage, g) || b < g.base || b - g.base >= g.T) return nullptr;
    const u32 off = blockStart(rec, stage, [](const Geometry& x) { return x.K * x.T * x.T; }) +
                    g.T * (k * g.T + rel(g, a)) + rel(g, b);
    return off < kMeetingCodesSize ? rec + kCompMeetingCodes + off : nullptr;
}

u8 compMeetingCode(u32 a, u32 b, u32 k) {
    const u8* p = compMatchResult(a, b, k);
    return p ? *p : 0;
}

// Changes one team's bit; the opponent has its own, so a match needs a call for each side.
void compSetRoundDecided(u32 i, u32 r, int on) {
    u8* rec = compRecord();
    u32 bit = 0;
    u8* w = rec ? decidedWordAt(rec, i, r, bit) : nullptr;
    if (!w) return;
    const u32 v = rdU32(w);
    wrU32(w, on ? v | (1u << bit) : v & ~(1u << bit));
}

// Asking can write: a round without an opponent is marked decided on the spot. Use decidedBit to
// look without that effect.
int compRoundDecided(u32 i, u32 r) {
    if (compOpponentInRound(r, i) == kCompNoMatch) {
        compSetRoundDecided(i, r, 1);
        return 1;
    }
    return decidedBit(i, r) ? 1 : 0;
}

void compApplyMatch(u32 r, u32 m, u32 stage, u8* entries) {
    const u8 home = compFixtureTeam(r, m, 0, stage);
    const u8 away = compFixtureTeam(r, m, 1, stage);
    if (home >= kCompTeams || away >= kCompTeams || home == away) return;
    if (compTeamSlotOfIndex(home) >= kModeTeamSlots || compTeamSlotOfIndex(away) >= kModeTeamSlots) return;
    compint::applyResult(r, stage, home, away, entries);
}

// Adds to the running totals without checking whether the match was counted before, so call it
// once per match. Both legs' goals are summed, and the aggregate decides the result.
void compint::applyResult(u32 r, u32 stage, u8 home, u8 away, u8* entries) {
    u8* rec = compRecord();
    Geometry g;
    if (!rec || !entries || !geometry(rec, stage, g)) return;
    const u32 k = g.C ? r / g.C : 255;
    const u32 gh = std::min<u32>(compRoundGoals(home, r), 254);
    const u32 ga = std::min<u32>(compRoundGoals(away, r), 254);
    StandingsEntry* eh = reinterpret_cast<StandingsEntry*>(entries + 16 * home);
    StandingsEntry* ea = reinterpret_cast<StandingsEntry*>(entries + 16 * away);
    u8* codes = rec + kCompRoundCodes;
    // Each meeting is written twice, once from either team's view, with 1 for a win, 2 for a loss
    // and 3 for a draw, as in the round codes.
    auto meeting = [k](u32 a, u32 b, u8 v) {
        if (u8* p = compMatchResult(a, b, k)) *p = v;
    };
    if (gh > ga) {
        eh->wins++;
        ea->losses++;
        eh->points = u8(eh->points + 3);
        compSetRoundCode(codes, home, r, 1);
        compSetRoundCode(codes, away, r, 2);
        meeting(home, away, 1);
        meeting(away, home, 2);
    } else if (ga > gh) {
        ea->wins++;
        eh->losses++;
        ea->points = u8(ea->points + 3);
        compSetRoundCode(codes, away, r, 1);
        compSetRoundCode(codes, home, r, 2);
        meeting(away, home, 1);
        meeting(home, away, 2);
    } else {
        eh->draws++;
        ea->draws++;
        eh->points = u8(eh->points + 1);
        ea->points = u8(ea->points + 1);
        compSetRoundCode(codes, home, r, 3);
        compSetRoundCode(codes, away, r, 3);
        meeting(home, away, 3);
        meeting(away, home, 3);
    }
    // The sum is made in 32 bits and held at the cap before narrowing: 998 and 3 more goals give
    // 999.
    auto add = [](u16& total, u32 goals) { total = u16(std::min<u32>(total + goals, kGoalCap)); };
    add(eh->scored, gh);
    add(eh->conceded, ga);
    add(ea->scored, ga);
    add(ea->conceded, gh);
}

// A missing record, a bad stage or a round past the end counts as played, so nothing waits on it.
int compRoundPlayed(u32 stage, u32 r) {
    u8* rec = compRecord();
    Geometry g;
    if (!rec || stage >= kCompStages || !geometry(rec, stage, g) || r >= g.R) return 1;
    for (u32 d = g.base; d < g.base + g.T && d < kCompTeams; ++d) {
        // Empty places, free rounds and matches against an empty place can't be decided by play,
        // so they don't hold the round open.
        if (compTeamSlotOfIndex(d) == kCompFreePlace) continue;
        const u8 o = compOpponentInRound(r, d);
        if (!decidedBit(d, r) && o != kCompNoMatch && compTeamSlotOfIndex(o) != kCompFreePlace) return 0;
    }
    return 1;
}

int compStagePlayed(u32 stage) {
    const StageRecord* s = compStageRecord(stage);
    if (!s) return 1;
    for (u32 r = 0; r < s->rounds; ++r)
        if (!compRoundPlayed(stage, r)) return 0;
    return 1;
}

int compAllPlayed() {
    const u8* rec = compRecord();
    if (!rec) return 1;
    for (u32 s = 0; s < rec[kCompStageCount] && s < kCompStages; ++s)
        if (!compStagePlayed(s)) return 0;
    return 1;
}

// Rounds count from 0: 19 rounds a cycle and 2 cycles give 37.
u8 compStageLastRound() {
    const StageRecord* s = reinterpret_cast<const StageRecord*>(stageAt(recordByWord(), compCurrentStage()));
    return s ? u8(s->roundsPerCycle * s->cyclesToPlay - 1) : 0;
}

u8 compStageRoundState() {
    const StageRecord* s = reinterpret_cast<const StageRecord*>(stageAt(recordByWord(), compCurrentStage()));
    if (!s) return 0;
    const s32 last = s32(u8(s->roundsPerCycle * s->cyclesToPlay - 1));
    const s32 cur = s->currentRound;
    switch (mdaCurrentEvent()) {
    case 0: case 1: case 6: case 12: case 14: case 18: case 19: case 21: case 23:
        // In these events the last round itself is reported as 1; elsewhere it is still 0. With
        // last round 37, round 38 gives 2 in both cases.
        return last < cur ? 2 : last == cur ? 1 : 0;
    default: return last < cur ? 2 : 0;
    }
}

u8 compCurrentStageRound() {
    const StageRecord* s = reinterpret_cast<const StageRecord*>(stageAt(recordByWord(), compCurrentStage()));
    return s ? s->currentRound : 0;
}

// Some events begin at a later stage, so their stages are renumbered from 0: in event 14, stage 7
// becomes 2. Stages below the event's first keep their number.
u8 compStageInEvent() {
    const u8 s = compCurrentStage();
    switch (mdaCurrentEvent()) {
    case 14: return s > 4 ? u8(s - 5) : s;
    case 18: case 21: return s >= 14 ? u8(s - 14) : s;
    case 19: case 23: return s >= 22 ? u8(s - 22) : s;
    default: return s;
    }
}
