/*
 * Builds a season of one league stage and one cup in the shared competition record, then moves it
 * on one step at a time. The caller repeats faoSeasonStep: the first call that finds no stage sets
 * the season up, and later calls each work on one league round and a cup leg until the rounds run
 * out. When the player's club is to play, the step stops with the two slots in the companion
 * record, and the following call brings the goals back. Other scores come from a seeded mixer, so
 * the same seed gives the same scores. The date functions answer from the same record and cup, and
 * keep no calendar of their own.
 */
#include "overlays/career/season_build.h"

#include "competition/career_clubs.h"
#include "competition/competition_record.h"
#include "competition/career_calendar.h"
#include "competition/career_squads.h"
#include "football/squads.h"
#include "competition/cup_bracket.h"
#include "competition/career_record.h"
#include "competition/mode_blocks.h"
#include "console/log.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Checked before an odd number is rounded up; as 20 is even, a stage never gets more than 20
// places or 19 rounds a cycle.
constexpr u32 kMaxStageTeams = 20;

}  // namespace

// A small generator of its own, so a seed gives one season whatever else
// draws numbers.
u32 faoMix(u32 x) {
    // Each step can be undone (shifted xor, odd multiplier), so two different inputs never give
    // the same output. Zero stays zero.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Draws one side's goals from 14 equally likely entries: no goal 3 times in 14, one goal 4 times,
// five goals once, about 1.8 on average. Seed 0 mixes to 0 and so gives no goal.
u8 faoQuickGoals(u32 seed) {
    static constexpr u8 kWeights[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5};
    return kWeights[faoMix(seed) % sizeof kWeights];
}

// Appends a league stage after those already in the record and answers its index, or -1. All
// limits are tested before the first write, so a refused stage leaves the record as it was.
s32 faoBuildLeagueStage(const u8* slots, u32 n, u32 cycles) {
    u8* rec = compRecord();
    if (!rec || !slots || n < 2 || n > kMaxStageTeams || cycles == 0) return -1;
    const u32 stage = rec[kCompStageCount];
    if (stage >= kCompStages) return -1;
    // An odd number of clubs gets one free place, and whoever meets it has no match that round. 5
    // clubs give t = 6 places, c = 5 rounds a cycle and m = 3 pairs a round; 20 clubs give 20, 19
    // and 10.
    const u32 t = n + (n & 1);
    const u32 c = t - 1;
    const u32 m = t / 2;
    const u32 base = compStageBase(stage);
    // The fixture pairs of all stages lie in one list, so the new stage starts after the sum of
    // the earlier ones. Only one cycle is stored for each stage, whatever its number of cycles.
    u32 pairs = 0;
    for (u32 s = 0; s < stage; ++s) pairs += compStageRecord(s)->matchesPerRound * compStageRecord(s)->roundsPerCycle;
    // The round count is kept in a byte, hence the limit of 255: with 20 places 13 cycles fit (247
    // rounds) and 14 do not (266).
    if (base + t > kCompTeams || pairs + m * c > kCompFixturePairs || c * cycles > 255) return -1;

    StageRecord* st = compStageRecord(stage);
    *st = StageRecord{};
    st->roundsPerCycle = u8(c);
    st->rounds = u8(c * cycles);
    st->matchesPerRound = u8(m);
    st->legs = 1;
    st->meetings = u8(cycles);
    compSetStageTeamCount(stage, u8(t));
    compSetStageCycles(stage, u8(cycles));
    for (u32 i = 0; i < t; ++i) rec[base + i] = i < n ? slots[i] : kCompFreePlace;
    rec[kCompStageCount] = u8(stage + 1);
    compSetTeamCount(u8(base + t));

    // The circle: place 0 stays, the others turn one step a round; the home
    // side alternates so that every club plays about as often at home.
    std::vector<u8> ring(t);
    for (u32 i = 0; i < t; ++i) ring[i] = u8(i);
    // Four places give 0-3 and 2-1, then 2-0 and 1-3, then 0-1 and 3-2: every pair once. The pairs
    // hold places within the stage, counted from 0, not club slots.
    for (u32 r = 0; r < c; ++r) {
        for (u32 k = 0; k < m; ++k) {
            u8 home = ring[k], away = ring[t - 1 - k];
            // Place 0 is always in pair 0, so that pair swaps sides by round. The other places
            // move from pair to pair, so swapping the odd pairs is enough for them.
            if ((k == 0 && (r & 1)) || (k > 0 && (k & 1))) std::swap(home, away);
            u8* pair = rec + kCompFixtures + 2 * (pairs + r * m + k);
            pair[0] = home;
            pair[1] = away;
        }
        const u8 last = ring[t - 1];
        // Runs from the top down so that each place is copied before it is overwritten; the last
        // one, saved above, comes in at place 1.
        for (u32 i = t - 1; i > 1; --i) ring[i] = ring[i - 1];
        ring[1] = last;
    }
    return s32(stage);
}

// Stores the goals and marks the round decided for both clubs, but leaves the standings alone: the
// caller applies the match and ranks the stage afterwards.
void faoEnterResult(u32 stage, u32 round, u32 match, u8 homeGoals, u8 awayGoals) {
    const u8 home = compFixtureTeam(round, match, 0, stage);
    const u8 away = compFixtureTeam(round, match, 1, stage);
    if (home >= kCompTeams || away >= kCompTeams || home == away) return;
    compSetGoals(home, round, 0, homeGoals);
    compSetGoals(away, round, 0, awayGoals);
    compSetRoundDecided(home, round, 1);
    compSetRoundDecided(away, round, 1);
}

// Plays what is still open in a round, then ranks the stage. A result entered beforehand is kept
// and is covered by the same ranking.
void faoPlayRoundQuick(u32 stage, u32 round, u32 seed) {
    const StageRecord* st = compStageRecord(stage);
    u8* rec = compRecord();
    if (!st || !rec || round >= st->rounds) return;
    for (u32 m = 0; m < st->matchesPerRound; ++m) {
        const u8 home = compFixtureTeam(round, m, 0, stage);
        const u8 away = compFixtureTeam(round, m, 1, stage);
        if (home >= kCompTeams || away >= kCompTeams) continue;
        // A place without a club slot, such as the free place of an odd league, gives no match.
        if (compTeamSlotOfIndex(home) >= kModeTeamSlots || compTeamSlotOfIndex(away) >= kModeTeamSlots) continue;
        // Skips a match already entered; playing it again would replace its goals and apply it to
        // the standings a second time.
        if (compRoundDecided(home, round) && compRoundDecided(away, round)) continue;
        // Stage, round and match go into the key, so a match's score does not depend on which
        // others were played before it. The away side draws from the same key with some bits
        // flipped.
        const u32 key = seed * 7919u + stage * 104729u + round * 131u + m;
        faoEnterResult(stage, round, m, faoQuickGoals(key), faoQuickGoals(key ^ 0x9e3779b9u));
        compApplyMatch(round, m, stage, rec + kCompStandings);
    }
    compRankStage(round, stage, rec + kCompRankLists, rec + kCompStandings);
}

namespace {

// One two-leg tie is enough to make the whole round take two weeks.
bool roundHasTwoLegs(u32 cup, u32 round) {
    const u8* h = cupHeader(cup);
    for (u32 n = 0; h && n < rdU16(h + 6); ++n)
        if (const u8* s = cupSlot(cup, n); s && s[0] == round && (s[22] & CUP_TWO_LEGS)) return true;
    return false;
}

}  // namespace

// Only two kinds have dates: the league on day 0, with week 0 as round 1, and the cup on day 1
// from week 1. Anything else answers no match.
SeasonDate faoSeasonDate(u32 kind, u32 week, u32 day) {
    const u8* rec = compRecord();
    if (!rec) return {};
    if (kind == 0 && day == 0) {
        const StageRecord* s = rec[kCompStageCount] ? compStageRecord(0) : nullptr;
        if (s && week < s->rounds) return {true, u8(week + 1), 0};
        return {};
    }
    if (kind != 2 || day != 1) return {};
    const u32 cup = mdaSeasonByte1();
    const u8* h = cupHeader(cup);
    if (!h || rdU16(h + 6) == 0 || week == 0) return {};
    // Walks the rounds, with `at` as the first week of each. If round 1 has two legs and round 2
    // one, week 1 is round 1 leg 1, week 2 is its leg 2, and week 3 is round 2 with leg code 0.
    u32 at = 1;
    for (u32 round = 1; round <= cupRoundsFor(rdU16(h + 14)); ++round) {
        const u32 legs = roundHasTwoLegs(cup, round) ? 2 : 1;
        if (week < at + legs) return {true, u8(round), u8(legs == 1 ? 0 : week - at + 1)};
        at += legs;
    }
    return {};
}

// Goes from club slot to stage index, finds the opponent there and turns it back into a slot. The
// week serves directly as the round counted from 0.
u8 faoSeasonLeagueOpponent(u32 week, u32 club) {
    const u8 i = compStageIndexOfSlot(0, club);
    if (!faoSeasonDate(0, week, 0).match || i == 255) return 255;
    const u8 o = compOpponentInRound(week, i);
    return o == kCompNoMatch ? 255 : compTeamSlotOfIndex(o);
}

namespace {

constexpr u16 kFirstClubTeam = 67, kLastClubTeam = 201;
// The sample data's four sides (68-71) and its league (72-87) come first.
constexpr u16 kFirstDrawnClub = 68;

constexpr u8 kLeagueEvent = 0, kNationalCupEvent = 2;

void logTable(const char* what) {
    const StageRecord* s = compStageRecord(0);
    logf("career: %s after round %u of %u", what, s->currentRound, s->rounds);
    for (u32 pos = 0; pos < s->listLength; ++pos) {
        const u8 i = compStageTeamAt(pos, 0);
        if (i == 255 || compTeamSlotOfIndex(i) >= kModeTeamSlots) continue;
        logf("career:   %u. slot %u team %u  W%u D%u L%u  %u:%u  %u pts", pos + 1, compTeamSlotOfIndex(i),
             compTeamIdOfIndex(i), compIndexWins(i), compIndexDraws(i), compIndexLosses(i), compIndexScored(i),
             compIndexConceded(i), compIndexPoints(i));
    }
}

// The player's club's place and result of a round, as the mode's own
// readers give them by club slot.
void logOwnRound(u32 round) {
    // Code 4 and codes past 5 print as a question mark, which keeps the index inside the table.
    static const char* const kResult[] = {"none", "won", "lost", "drawn", "?", "won by a decision"};
    const u8 own = mdaMatchSlot1();
    if (own >= kModeTeamSlots) return;
    const u8 code = compLeagueRoundResult(own, round);
    logf("career: own club slot %u after round %u: position %u, %s, %u pts (W%u D%u L%u, %u:%u)", own, round + 1,
         compTeamPositionAtRound(round, kLeagueEvent, own), kResult[code < 6 ? code : 4], compSlotPoints(kLeagueEvent, own),
         compSlotWins(kLeagueEvent, own), compSlotDraws(kLeagueEvent, own), compSlotLosses(kLeagueEvent, own),
         compSlotScored(kLeagueEvent, own), compSlotConceded(kLeagueEvent, own));
}

// The player's next match into the companion record, as the match would
// see it; answers the side of the player's club, 255 when it has none.
u32 prepareNextMatch() {
    // The search must come first, as the two slots copied below are its answer. enterOwnResult
    // later finds the fixture by these slots.
    mdaFindNextMatch();
    u8* c = mdaCompanion();
    if (!c) return 255;
    c[kCompanionSide0Slot] = mdaNextMatchSlot(0);
    c[kCompanionSide0Slot + 1] = mdaNextMatchSlot(1);
    const u8 own = mdaMatchSlot1();
    return c[kCompanionSide0Slot] == own ? 0 : c[kCompanionSide0Slot + 1] == own ? 1 : 255;
}

// The played result of the player's match into the round, as the quick ones go in.
void enterOwnResult(u32 round, const u8* goals) {
    // Ranks nothing itself; it has to run before faoPlayRoundQuick, which skips the decided match
    // and ranks the round.
    const u8* c = mdaCompanion();
    const StageRecord* st = compStageRecord(0);
    u8* rec = compRecord();
    if (!c || !st || !rec) return;
    for (u32 m = 0; m < st->matchesPerRound; ++m) {
        const u8 home = compFixtureTeam(round, m, 0, 0), away = compFixtureTeam(round, m, 1, 0);
        if (home >= kCompTeams || away >= kCompTeams) continue;
        const u8 h = compTeamSlotOfIndex(home), a = compTeamSlotOfIndex(away);
        const u8 s0 = c[kCompanionSide0Slot], s1 = c[kCompanionSide0Slot + 1];
        // Side 0 of the match is the fixture's home side; the other order is taken as it stands.
        const bool straight = h == s0 && a == s1;
        if (!straight && !(h == s1 && a == s0)) continue;
        // Goals are in the order of the companion's sides. If side 0 is the fixture's away club,
        // goals 2-1 go in as home 1, away 2.
        faoEnterResult(0, round, m, goals[straight ? 0 : 1], goals[straight ? 1 : 0]);
        compApplyMatch(round, m, 0, rec + kCompStandings);
        logf("career: own match entered, slot %u v slot %u  %u-%u", c[kCompanionSide0Slot], c[kCompanionSide0Slot + 1],
             goals[0], goals[1]);
        return;
    }
}


// The own match's event and the set-up's tie bytes, as the commentary and
// the match's presentation read them.
void setUpOwnMatch(u8 event, const CupTie& tie) {
    // All three tie bytes are written for every match, so a league match, which passes a default
    // tie, replaces what a cup leg left there.
    mdaSetCurrentEvent(event);
    const CupTieBytes b = cupTieSetUpBytes(tie);
    MatchSetup* s = mstSetup();
    s->legFlag = b.flag;
    s->legValue = b.value;
    s->legKind = b.kind;
}

// The cup's next leg is the player's club's: the companion record names it
// (home first), the match is the cup's and the match start learns its tie.
bool ownCupLeg() {
    // The leg names entries of the cup's team table, which are turned into club slots before
    // comparing. Nothing is written until every check has passed, so after false the caller can
    // play the leg with quick scores.
    const u8 cup = mdaSeasonByte1();
    const CupLeg leg = faoCupNextLeg(cup);
    const u8 own = mdaMatchSlot1();
    if (leg.tie.kind == CUP_TIE_NONE || own == 255) return false;
    const u8 home = cupTeamTableEntry(cup, leg.home), away = cupTeamTableEntry(cup, leg.away);
    if ((home != own && away != own) || home >= kModeTeamSlots || away >= kModeTeamSlots) return false;
    u8* c = mdaCompanion();
    if (!c) return false;
    c[kCompanionSide0Slot] = home;
    c[kCompanionSide0Slot + 1] = away;
    cupTieSetNext(leg.tie);
    setUpOwnMatch(kNationalCupEvent, leg.tie);
    static const char* const kKind[] = {"", "one match", "first leg", "second leg"};
    logf("career: cup leg, slot %u v slot %u, %s", home, away, kKind[leg.tie.kind]);
    return true;
}

void enterOwnCupLeg(const FaoOwnMatch& own, u32 seed) {
    const u8 cup = mdaSeasonByte1();
    // Looked up before the result goes in, so that the log names the clubs of the leg just played.
    const CupLeg leg = faoCupNextLeg(cup);
    const u8 home = cupTeamTableEntry(cup, leg.home), away = cupTeamTableEntry(cup, leg.away);
    // Equal tallies, 0-0 included, mean that no shoot-out decided the match, and none is passed
    // on.
    const bool series = own.shootout[0] != own.shootout[1];
    const u8 w = faoEnterCupLeg(cup, own.goals, series ? own.shootout : nullptr, seed);
    if (series)
        logf("career: own cup leg entered, slot %u v slot %u  %u-%u, %u-%u on penalties", home, away, own.goals[0],
             own.goals[1], own.shootout[0], own.shootout[1]);
    else
        logf("career: own cup leg entered, slot %u v slot %u  %u-%u", home, away, own.goals[0], own.goals[1]);
    // 255 means that this leg did not settle a tie.
    if (w != 255) logf("career: cup tie won by slot %u", cupTeamTableEntry(cup, w));
}

}  // namespace

// Answers 0 to be called again, 1 when the season is over, 2 when the player's league match is to
// be played and 3 when his cup leg is. A stage count of 0 means that no season is built yet; that
// call only builds and plays no round.
int faoSeasonStep(u32 clubs, u32 seed, const FaoOwnMatch& own) {
    u8* rec = compRecord();
    if (!rec || !mdaMatchUpHeader()) return 0;
    if (rec[kCompStageCount] == 0) {
        // The clubs with a squad from the data set's own sides on, then those
        // before them, then any to make up the number.
        std::vector<u16> teams;
        auto withSquads = [&](u16 from, u16 to) {
            for (u16 t = from; t <= to && teams.size() < clubs; ++t)
                if (dbSquadPlayerId(TeamId(t), 0, 1) != 0) teams.push_back(t);
        };
        withSquads(kFirstDrawnClub, kLastClubTeam);
        withSquads(kFirstClubTeam, kFirstDrawnClub - 1);
        // Takes teams whether or not they have a squad, leaving out those already chosen, so the
        // league still reaches its number.
        for (u16 t = kFirstClubTeam; teams.size() < clubs; ++t)
            if (std::find(teams.begin(), teams.end(), t) == teams.end()) teams.push_back(t);
        std::vector<u8> slots(clubs);
        for (u32 i = 0; i < clubs; ++i) {
            u8* t = mdaTeamSlot(i);
            if (!t) return 0;
            mdaFillTeamSlot(teams[i], i);
            t[2] = i == 0 ? 1 : 0;
            slots[i] = u8(i);
        }
        // Slots beyond the league's clubs are marked empty, so none keeps a team from before.
        for (u32 i = clubs; i < kModeTeamSlots; ++i) wrU16(mdaTeamSlot(i), 0xffff);
        // Two cycles, so each pair meets twice: 16 clubs play 30 rounds. On failure the stage
        // count is still 0, and the next call builds again.
        if (faoBuildLeagueStage(slots.data(), clubs, 2) != 0) return 0;
        cupClearRecord();
        const s32 cup = faoBuildCup(slots.data(), clubs, 0);
        if (cup >= 0) mdaSetSeasonByte1(u8(cup));
        compSetCompStageCount(0, 1);
        mdaMatchUpHeader()[1] = 0;
        mdaSetCurrentEvent(0);
        compRecompute();
        logf("career: season of %u clubs over %u rounds", clubs, compStageRecord(0)->rounds);
        for (u32 i = 0; i < clubs; ++i)
            logf("career: slot %u team %u, first player %u", i, mdaTeamSlotTeamId(i), mdaSquadPlayerIdOf(i, 0));
        prepareNextMatch();
        mdaClearClubCalendar();
        mdaBuildClubCalendar();
        u32 entries = 0;
        for (const ClubCalendarEntry* e = mdaClubCalendar(0); e && entries < kCalendarEntries && e[entries].event != 255;)
            ++entries;
        logf("career: calendar of slot %u: %u dates", mdaCompanion() ? mdaCompanion()[kCompanionSide0Slot] : 255,
             entries);
        return 0;
    }
    StageRecord* s = compStageRecord(0);
    const bool cupResult = own.mode == FAO_OWN_RESULT && own.cup;
    // This result belongs to a leg sent by an earlier step, whose league round was already
    // counted. It goes in first, before the current round is played.
    if (cupResult) enterOwnCupLeg(own, seed);
    // Each step plays a league round: the league's event stands until a cup leg is sent.
    mdaSetCurrentEvent(kLeagueEvent);
    if (s->currentRound < s->rounds) {
        const u32 side = prepareNextMatch();
        if (own.mode != FAO_OWN_RESULT || own.cup)
            logf("career: next match slot %u v slot %u", mdaNextMatchSlot(0), mdaNextMatchSlot(1));
        // Returns without counting the round, so the call that brings the result finds the same
        // round and the same fixture.
        if (side != 255 && own.mode == FAO_OWN_PLAY) {
            setUpOwnMatch(kLeagueEvent, CupTie{});
            return 2;
        }
        // Must come before the quick scores, which would otherwise decide the player's match as
        // well.
        if (side != 255 && own.mode == FAO_OWN_RESULT && !own.cup) enterOwnResult(s->currentRound, own.goals);
        faoPlayRoundQuick(0, s->currentRound, seed);
        logOwnRound(s->currentRound);   // while the league's event stands
        // The week's cup leg after the round: the player's sent to be played.
        const bool sendCup = own.cupPlay && !cupResult && ownCupLeg();
        if (!sendCup) faoPlayCupLeg(mdaSeasonByte1(), seed);
        // The round just played counts as it is: no trial result is added.
        const bool secured = side != 255 && compObjectiveSecured0(side, 0, 0);
        // Counted only after the steps above have used the round number. When 3 is returned the
        // league round is therefore finished, and only the cup leg is outstanding.
        s->currentRound++;
        logTable("table");
        if (secured) logf("career: first place secured");
        return sendCup ? 3 : 0;
    }
    logTable("final table");
    const u8 cup = mdaSeasonByte1();
    // With the league over, the remaining cup legs are played in one go until none is left; the
    // count only bounds the loop.
    for (u32 n = 0; n < kCupPlayOrder && faoPlayCupLeg(cup, seed); ++n) {
    }
    // Both finalists are team table entries, with 255 while one is not known.
    if (const u8* f = cupSlot(cup, 0); f && f[5] != 255 && f[6] != 255)
        logf("career: cup final, slot %u v slot %u", cupTeamTableEntry(cup, f[5]), cupTeamTableEntry(cup, f[6]));
    const u8 winner = faoCupWinner(cup);
    if (winner < kModeTeamSlots) logf("career: cup winner slot %u team %u", winner, mdaTeamSlotTeamId(winner));
    return 1;
}
