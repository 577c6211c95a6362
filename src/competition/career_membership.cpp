// Where a club plays in the career season and which index it has there.
#include "competition/career_calendar.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/mode_blocks.h"
#include "net/online.h"

namespace {

// The sizes add up to 98, matching the index ranges in compLeagueOfSlot: 0-19, 20-39, 40-59, 60-79
// and 80-97.
constexpr u32 kLeagueSizes[5] = {20, 20, 20, 20, 18};

struct StageRun {
    u32 first, count;
};

// Maps an event to the consecutive stages it is played in; a count of 0 means none. The order of
// the tests matters: 21 and 22 are taken by the run from stage 14 before the range 19 to 24 is
// tried, which leaves 19, 20, 23 and 24 for the run from stage 22.
StageRun eventStages(u32 event) {
    const u8 state = mdaSeasonStateByte();
    if (state > 1) return {0, 0};
    StageRun run{0, 0};
    if (event == 0 || (event >= 2 && event <= 11)) run = {0, state == 1 ? 1u : 5u};
    else if (event == 1 || event == 12 || event == 13) run = {0, 0};
    else if (event == 14 || event == 15 || event == 16 || event == 25) run = {5, compCompStageCount(5)};
    else if (event == 17) run = {13, 1};
    else if (event == 18 || event == 21 || event == 22) run = {14, compCompStageCount(7)};
    else if (event >= 19 && event <= 24) run = {22, compCompStageCount(8)};
    else run = {0, state == 1 ? 1u : compCompStageCount(0)};
    // Cuts the run at the end of the stage table, so callers can add any k below count to first
    // without another check.
    if (run.first + run.count > kCompStages) run.count = run.first < kCompStages ? kCompStages - run.first : 0;
    return run;
}

// A club's index in one of the five leagues, within the league's fixed size.
u8 leagueIndex(u32 league, u32 club) {
    const u8 i = compStageIndexOfSlot(league, club);
    // An index below the league's base gives a negative difference, which becomes a huge u32 and
    // fails the same test as one that is too high.
    return i != 255 && u32(i - compStageBase(league)) < kLeagueSizes[league] ? i : 255;
}

// The two fields can disagree: for kind 2, unit may name a league while index stays 255 because no
// cup has the club. Membership is therefore judged by unit.
struct Found {
    u8 unit = 255;    // stage, league or cup
    u8 index = 255;   // competition or bracket team index
};

Found inStages(u32 first, u32 count, u32 club) {
    for (u32 s = first; s < first + count && s < kCompStages; ++s)
        if (const u8 i = compStageIndexOfSlot(s, club); i != 255) return {u8(s), i};
    return {};
}

Found inCup(u32 cup, u32 club) {
    const u8* h = cupHeader(cup);
    if (!h) return {};
    // The cup's teams are a consecutive range of the bracket team table. With first 32 and n 16,
    // entries 32 to 47 are tried.
    const u32 first = rdU16(h + 12), n = rdU16(h + 14);
    for (u32 k = 0; k < n && first + k < kCupTeamTable; ++k)
        if (cupTeamSlotOf(first + k) == club) return {u8(cup), u8(first + k)};
    return {};
}

Found lookUp(u32 kind, u32 club) {
    if (!compRecord()) return {};
    const u8 state = mdaSeasonStateByte();
    // In state 1 only kind 0 has an answer, and only the first two positions of stage 0 are
    // searched.
    if (state == 1) {
        if (kind != 0) return {};
        for (u32 pos = 0; pos < 2; ++pos) {
            const u8 i = compStageTeamAt(pos, 0);
            if (i != 255 && compTeamSlotOfIndex(i) == club) return {0, i};
        }
        return {};
    }
    if (state != 0) return {};
    switch (kind) {
    case 0:
    case 2:
        for (u32 league = 0; league < 5; ++league) {
            const u8 i = leagueIndex(league, club);
            if (i == 255) continue;
            // Kind 2 requires a league place first, then looks for the club in cups 0 to 4. The
            // unit returned is still the league, while the index is the bracket team index from
            // the cup.
            if (kind == 0) return {u8(league), i};
            for (u32 cup = 0; cup < 5; ++cup)
                if (const Found f = inCup(cup, club); f.index != 255) return {u8(league), f.index};
            return {u8(league), 255};
        }
        return {};
    case 8: return inStages(5, 8, club);
    case 9: return inCup(6, club);
    case 10: return inCup(5, club);
    case 11: return inStages(13, 1, club);
    case 12:
    case 15: return inStages(14, mdaRecPair507(0), club);
    case 13:
    case 17: return inStages(22, mdaRecPair507(1), club);
    case 14:
    case 18: return inCup(8, club);
    case 16: return inCup(7, club);
    case 19: return inCup(9, club);
    case 21: return inStages(30, 1, club);
    default: return {};
    }
}

}  // namespace

u8* mdaCompanion() { return mdaPointerWord(1, kCompanionSize); }

// Scans the event's stages in order and stops at the first that has the club. The mode picks the
// form of the answer: for event 18, whose run starts at stage 14, a club found in stage 16 gives
// its index for mode 0, 2 for mode 1 and 16 for any other mode. 255 means not found.
u8 compFindSlotInEvent(u32 event, u32 club, u32 mode) {
    const StageRun run = eventStages(event);
    for (u32 k = 0; k < run.count; ++k) {
        const u32 stage = run.first + k;
        const u8 i = compStageIndexOfSlot(stage, club);
        if (i == 255) continue;
        return mode == 0 ? i : mode == 1 ? u8(k) : u8(stage);
    }
    return 255;
}

u8 compIndexOfSlotInEvent(u32 event, u32 club) { return compFindSlotInEvent(event, club, 0); }
u8 compStageOfSlotInEvent(u32 event, u32 club) { return compFindSlotInEvent(event, club, 2); }

u8 compLeagueOfSlot(u32 club) {
    const u8* r = compRecord();
    // This 0 is the same value as league 0, so it cannot tell a missing record or another season
    // state from a real league place.
    if (!r || mdaSeasonStateByte() != 0) return 0;
    // The record opens with one club slot per competition index. The first match decides the
    // league, and a match past index 97 gives 100, just like no match.
    for (u32 i = 0; i < 179; ++i) {
        if (r[i] != club) continue;
        return i < 20 ? 0 : i < 40 ? 1 : i < 60 ? 2 : i < 80 ? 3 : i <= 97 ? 4 : 100;
    }
    return 100;
}

u8 compClubInSeasonLeague(u32 kind, u32 club) {
    if (!compRecord()) return 0;
    // The league test applies to kinds 0 and 2 in season state 0; any other case passes without
    // looking at the club.
    if ((kind != 0 && kind != 2) || mdaSeasonStateByte() != 0) return 1;
    for (u32 league = 0; league < 5; ++league)
        for (u32 pos = 0; pos < kLeagueSizes[league]; ++pos) {
            const u8 i = compStageTeamAt(pos, league);
            if (i != 255 && compTeamSlotOfIndex(i) == club) return league == mdaSeasonByte9() ? 1 : 0;
        }
    return 0;
}

u8 compKindHasClub(u32 kind, u32 club) {
    // Kind 22 accepts any club as long as there is a record.
    if (kind == 22) return compRecord() ? 1 : 0;
    const Found f = lookUp(kind, club);
    return f.unit != 255 ? 1 : 0;
}
u8 compKindHasClubAlias(u32 kind, u32 club) { return compKindHasClub(kind, club); }

u8 compUnitOfClubInKind(u32 kind, u32 club) { return lookUp(kind, club).unit; }
u8 compUnitOfClubInKindAlias(u32 kind, u32 club) { return compUnitOfClubInKind(kind, club); }

u8 compIndexOfClubInKind(u32 kind, u32 club) { return lookUp(kind, club).index; }

u8 compClubSideInRound(u32 club, u32 event, u32 round) {
    if (onlIsOnline()) return 255;
    const u8 kind = mdaEventKind(event);
    if (kind == 1 || kind == 4 || kind >= 6) return 255;
    const u8 stage = compStageOfSlotInEvent(event, club);
    // Fixtures name teams by competition index, so the club slot has to be translated before it is
    // compared.
    const u8 index = compIndexOfSlotInEvent(event, club);
    const StageRecord* s = stage != 255 ? compStageRecord(stage) : nullptr;
    if (!s || round >= s->rounds) return 255;
    for (u32 m = 0; m < s->matchesPerRound; ++m) {
        if (compFixtureTeam(round, m, 0, stage) == index) return 0;
        if (compFixtureTeam(round, m, 1, stage) == index) return 1;
    }
    // The club has no fixture in this round.
    return 255;
}

u8 compClubSideInCurrentEvent(u32 club, u32 round) { return compClubSideInRound(club, mdaCurrentEvent(), round); }

u8 mdaNextMatchSlot(u32 side) {
    const u8* h = mdaHeader();
    return h ? h[kNextMatchSlots + (side & 1)] : 0;
}

// Puts the two team slots of the player's next match in the header. Cup events search the cup's
// ties; the others search the current round of one or more stages for an undecided fixture with a
// user-marked club.
void mdaFindNextMatch() {
    u8* h = mdaHeader();
    if (!h) return;
    const u8 fallback = mdaMatchSlot1();
    // Written before any search, so an early return leaves both entries equal, which is how a
    // missing match shows.
    h[kNextMatchSlots] = h[kNextMatchSlots + 1] = fallback;
    const u8 event = mdaCurrentEvent();
    if (event == 5 || event == 11) return;
    auto set = [h](u8 home, u8 away) {
        h[kNextMatchSlots] = home;
        h[kNextMatchSlots + 1] = away;
    };
    if (mdaEventKindFlag() == 1) {
        const u8* r = cupRecord();
        const u8* ch = r ? cupHeader(r[1]) : nullptr;
        if (!ch) return;
        const u32 cup = r[1], g = ch[16], slots = rdU16(ch + 6);
        auto userTie = [](const u8* s) { return cupUserMarkOf(s[5]) || cupUserMarkOf(s[6]); };
        // Set when some two-legged tie of the player's in the current round still lacks its first
        // leg.
        bool lacking = false;
        for (u32 n = 0; n < slots; ++n)
            if (const u8* s = cupSlot(cup, n);
                s && s[0] == g && (s[22] & CUP_TWO_LEGS) && userTie(s) && !(s[22] & CUP_FIRST_LEG))
                lacking = true;
        for (u32 n = 0; n < slots; ++n) {
            const u8* s = cupSlot(cup, n);
            if (!s || s[0] != g || !(s[22] & CUP_FIRST_ROUND) || (s[22] & CUP_DECIDED) || !userTie(s)) continue;
            const u8 one = cupTeamSlotOf(s[5]), two = cupTeamSlotOf(s[6]);
            if (!(s[22] & CUP_TWO_LEGS) || !(s[22] & CUP_FIRST_LEG)) {
                set(one, two);
                return;
            }
            set(two, one);
            if (!lacking) return;
        }
        return;
    }
    StageRun run{compCurrentStage(), 1};
    // By default only the current stage is searched. These events can have the player's fixture in
    // another stage of their run, so the whole run is searched, but only in season state 0.
    if (event == 14 || event == 18 || event == 21 || event == 19 || event == 23)
        run = mdaSeasonStateByte() == 0 ? eventStages(event) : StageRun{0, 0};
    else if (event == 1 || event == 12) run = {0, 0};
    if (run.count == 0) return;
    const u32 cur = compCurrentStage();
    // Starts at the current stage and wraps round. For a run of 3 from stage 14 with stage 15
    // current, the order is 15, 16, 14.
    const u32 start = cur >= run.first && cur < run.first + run.count ? cur - run.first : 0;
    for (u32 k = 0; k < run.count; ++k) {
        const u32 stage = run.first + (start + k) % run.count;
        const StageRecord* s = compStageRecord(stage);
        if (!s) continue;
        const u32 round = s->currentRound;
        for (u32 m = 0; m < s->matchesPerRound; ++m) {
            const u8 a = compFixtureTeam(round, m, 0, stage), b = compFixtureTeam(round, m, 1, stage);
            if (a >= kCompTeams || b >= kCompTeams || a == b) continue;
            const u8 sa = compTeamSlotOfIndex(a), sb = compTeamSlotOfIndex(b);
            // A free place is marked 254, past the last team slot, so a fixture against one is
            // skipped here, before the user marks are read.
            if (sa >= kModeTeamSlots || sb >= kModeTeamSlots) continue;
            // Skips fixtures already settled for either team, so a played match is not offered
            // again.
            if (compRoundDecided(a, round) || compRoundDecided(b, round)) continue;
            if (!mdaTeamSlotUserMark(sa) && !mdaTeamSlotUserMark(sb)) continue;
            set(sa, sb);
            return;
        }
        set(fallback, fallback);
    }
}
