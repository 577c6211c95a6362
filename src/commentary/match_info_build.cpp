// The match information builder: the kind, venue, round and standing codes
// of the match from its set-up, the match rules and the running mode data.
#include "commentary/match_info.h"

#include "commentary/context.h"
#include "commentary/lines_entries.h"
#include "competition/career_events.h"
#include "competition/career_record.h"
#include "competition/career_squads.h"
#include "competition/career_ranking.h"
#include "competition/commentary_sources_least.h"
#include "competition/competition_catalogue.h"
#include "competition/competition_predicates.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/mode_settings.h"
#include "football/database.h"
#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/team_strategy.h"
#include "football/side_swap.h"
#include "match/team_ratings.h"
#include "net/online.h"
#include "overlays/league_prog/league_queries.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Turns the match set-up, the rules and the running competition into the small numeric codes kept
// in a CommentaryMatchInfo. cmiBuild runs the main pass in dependency order: the kind decides
// whether round data applies, the competition feeds the knock-out codes, and the later objective,
// counter and stage steps read both. Source hides whether the career or the competition programme
// answers. The steps after cmiBuild read the kind, round, competition and teams it stored, so it
// must run first; several also carry values on from earlier matches, so the restored memory must
// be in place by then.
bool inSet(s32 v, std::initializer_list<s32> set) {
    for (s32 x : set)
        if (x == v) return true;
    return false;
}

bool career() { return gwbGameMode() == GAME_MODE_CAREER; }

// Rows are the humidity class, columns the temperature class, each less one. Humidity 20 at 30
// degrees is class 1 and class 3, so row 0, column 2 gives 1.
constexpr s32 kComfort[3][3] = {{3, 3, 1}, {1, 3, 2}, {1, 2, 2}};

// What the running competition answers: block A's accessors in the career,
// the competition programme's entry points and block B's otherwise.
struct Source {
    // The programme's answers are narrowed to u8, so a caller can test for 255 (no round) in the
    // same way in both modes.
    static u8 round() { return career() ? compCurrentStageRound() : u8(lpoStageRound()); }
    static u8 lastRound() { return career() ? compStageLastRound() : u8(lpoStageLastRound()); }
    static u8 roundState() { return career() ? compStageRoundState() : u8(lpoStageRoundState()); }
    static u32 entrants() { return career() ? compBracketByte14() : u32(lpoBracketEntrants()); }
    static u8 bracketRound() { return career() ? compBracketByte16() : u8(lpoBracketRound()); }
    static int slotFlag() { return career() ? compBracketSlotFlag() : lpoBracketSlotFlag(); }
    static u8 position(u32 round, u32 competition, u32 slot) {
        return career() ? compTeamPositionAtRound(round, competition, slot) : lpoTeamPosition(round, competition, slot);
    }
    static u8 result(u32 slot, u32 round) { return career() ? compLeagueRoundResult(slot, round) : lpoRoundResult(slot, round); }
    static void slots(u8 out[2]) { career() ? mdaTeamSlotPair(out) : mdbTeamSlotPair(out); }
};

// Averages the five ratings of each team and grades the difference from this side's view: 1 is
// much stronger, 3 about even, 5 much weaker. Sums of 400 and 370 average 80 and 74, so the gap of
// 6 gives 2. A gap of exactly 9 is still 2, while exactly -9 is already 5.
s32 strengthGapOf(u32 side) {
    u8 own[5] = {}, other[5] = {};
    mchGetTeamRatings(own, mtdSideTeamId(int(side & 1)), 0);
    mchGetTeamRatings(other, mtdSideTeamId(int((side ^ 1) & 1)), 0);
    float a = 0, b = 0;
    for (int i = 0; i < 5; ++i) {
        a += float(own[i]) * 1.0f;
        b += float(other[i]) * 1.0f;
    }
    const float d = a * 0.2f - b * 0.2f;
    return d > 9 ? 1 : d > 4.5f ? 2 : d > -4.5f ? 3 : d > -9 ? 4 : 5;
}

// The match kind by the current competition's match kind.
void setKind(CommentaryMatchInfo* info) {
    // An online match is settled before any mode data is read.
    if (onlIsOnline()) {
        info->kind = 1;
        return;
    }
    const u8 mode = gwbGameMode();
    const u8 mk = career() ? mdaEventMatchKind() : mdbEventMatchKind();
    const s32 ev = career() ? mdaCurrentEvent() : mdbCurrentCompetition();
    // firstLeg holds what mrlIsSecondLeg answers. Where it is used, a set flag picks the higher
    // kind of a pair: 5 over 4, 12 over 11, 18 over 17.
    const bool tie = mrlHasTie() != 0, firstLeg = mrlIsSecondLeg() != 0;
    switch (mk) {
    case 0:
        if (career()) info->kind = mdaSeasonStateByte() == 1 || ev == 17 ? 1 : ev == 4 || ev == 10 ? 2 : 6;
        else if (mdbSpecialCompetition()) info->kind = 2;
        else if (ev == 11 || ev == 13) info->kind = lpoUserSlotOwnRecord() ? 6 : 15;
        else info->kind = ev == 46 ? 1 : 6;
        break;
    case 1:
        // Without a tie the kind is 13 in either mode. Outside the career, competition 48 with
        // firstLeg set gives 4 + 1 = 5, which setKnockoutCodes does not treat as a knock-out kind.
        if (!tie) info->kind = 13;
        else if (career()) info->kind = firstLeg ? 12 : 11;
        else info->kind = (inSet(ev, {42, 43, 48, 49, 53, 55}) ? 4 : 11) + (firstLeg ? 1 : 0);
        break;
    case 2:
        if (!career()) info->kind = 8;
        else info->kind = ev == 18 || ev == 21 ? 7 : ev == 22 ? (firstLeg ? 5 : 4) : 8;
        break;
    case 3: info->kind = 15; break;
    case 6:
        // In the career this match kind leaves info->kind as it was before the call.
        if (!career()) info->kind = 7;
        break;
    // 255 goes by the game mode instead of the competition; the swap test only counts once
    // training and full load are ruled out.
    case 255:
        if (mode == GAME_MODE_TRAINING) info->kind = 3;
        else if (mode == GAME_MODE_FULL_LOAD) info->kind = 19;
        else if (mtdSwapAllowed()) info->kind = firstLeg ? 18 : 17;
        else info->kind = 1;
        break;
    default: break;   // a match kind outside the table keeps the kind
    }
}

// Needs the kind and the competition already stored. Kinds other than 11, 12 and 13 get zero in
// both codes, so nothing is left over from an earlier match.
void setKnockoutCodes(CommentaryMatchInfo* info) {
    if (!inSet(info->kind, {11, 12, 13})) {
        info->koRound = info->bracketClass = 0;
        return;
    }
    info->bracketClass = cmiBracketClassOf(Source::entrants());
    // The slot flag wins over the career's event 22, and both win over the table. Code 9 has no
    // entry in cmiRoundNameOf, so its round name comes out as 0.
    if (Source::slotFlag()) info->koRound = 8;
    else if (career() && mdaCurrentEvent() == 22) info->koRound = 9;
    else info->koRound = cmiKoRoundOf(info->bracketClass, Source::bracketRound(), info->competition, career());
}

// The next fixture of side s after its last meeting with the other side.
void nextFixture(CommentaryMatchInfo* info, u32 s, const u8 slots[2]) {
    // The scan does not stop at the first hit: a later meeting replaces an earlier one, so next
    // follows the last meeting found.
    const u8* next = nullptr;
    bool met = false;
    for (u32 i = 0; i <= 52; ++i)
        for (u32 leg = 1; leg <= 2; ++leg) {
            const u8* r = compFixtureRecord(slots[s], i, leg);
            // Byte 2 of a fixture packs two things: its top bit must equal the side number, and
            // its low six bits are the code stored below. 0x85 means side 1 with code 5.
            if (!r || r[1] != info->competition || (r[2] >> 7) != s || r[3] != slots[s ^ 1]) continue;
            met = true;
            // After a first-leg entry the second entry of the same index comes next; if there is
            // none, or the meeting was itself the second, the search moves to the first entry of
            // the following index.
            next = leg == 1 ? compFixtureRecord(slots[s], i, 2) : nullptr;
            if (!next) next = compFixtureRecord(slots[s], i + 1, 1);
        }
    // With no meeting found the side keeps its stored values; a meeting with nothing after it
    // stores zeros instead.
    if (!met) return;
    info->side[s].nextCompetition = next ? next[1] : 0;
    info->side[s].nextFixtureCode = next ? next[2] & 0x3f : 0;
}

// Values 3 to 5 split by cup into 5 to 7 or 8 to 10. Values beyond 5 fall back to 1, the same code
// as value 0.
s32 outlookCodeOf(u32 v, bool cup) {
    switch (v) {
    case 0: return 1;
    case 1: return 13;
    case 2: return 4;
    case 3: return cup ? 5 : 8;
    case 4: return cup ? 6 : 9;
    case 5: return cup ? 7 : 10;
    default: return 1;
    }
}

// Later tests override earlier ones: slot 4 of the B set gives 7, the active A slots may replace
// it, and the slot states have the last word. 15 remains when nothing applies.
s32 objectiveOf(const CommentaryMatchInfo* info, u32 side) {
    const u8 mode = gwbGameMode();
    const s32 c = info->competition;
    // These matches return 15 before any rule slot is looked at.
    if ((career() && c == 22) || (c == 65 && mmsGetSpecialFlagB() == 2)) return 15;
    if (onlIsOnline() || mode == GAME_MODE_EXHIBITION) return 15;
    const int sd = int(side);
    s32 o = 15;
    if (mrlSlotActiveB(sd, 4)) o = 7;
    static const s8 kPairs[6][2] = {{6, 5}, {4, 6}, {5, 3}, {2, 9}, {1, 8}, {0, 1}};
    // There is no break, so the last active pair in table order wins. With slots 6 and 2 both
    // active the result is 9, or 13 in competition mode, never slot 6's 5.
    for (const auto& p : kPairs) {
        if (!mrlSlotActiveA(sd, p[0])) continue;
        if (mode == GAME_MODE_COMPETITION) o = p[0] == 4 ? 6 : p[0] == 1 ? 14 : p[0] == 2 ? 13 : p[1];
        else o = p[0] == 0 ? 2 : p[1];   // the table positions of kind 0 are not kept here
    }
    // State 3 in slot 0 beats everything. Slot 4 is consulted only when neither slot 1 nor slot 2
    // is in state 3; when one of them is, competition mode gives 11 and other modes keep the code
    // found so far.
    const int s0 = mrlSlotState(sd, 0), s1 = mrlSlotState(sd, 1), s2 = mrlSlotState(sd, 2);
    if (s0 == 3) o = 10;
    else if (s1 != 3 && s2 != 3) {
        const int s4 = mrlSlotState(sd, 4);
        if (s4 == 3) o = 11;
        else if (s4 == 1 || (mode == GAME_MODE_COMPETITION && c == 41 && mrlSlotState(sd, 3) == 1)) o = 12;
    } else if (mode == GAME_MODE_COMPETITION) {
        o = 11;
    }
    return o;
}

void runCounters(CommentaryMatchInfo* info, const u8 slots[2]) {
    // Cleared before the early return, so a match outside a league reads zeros and not the
    // previous match's counts.
    for (u32 s = 0; s < 2; ++s) info->drawFlag[s] = info->winsSinceDefeat[s] = info->winsAfterDraw[s] = info->winsBeforeDraw[s] = 0;
    // Round 255 means no round; without this test the loop below would replay 255 rounds.
    if (info->kind != kMatchLeague || info->round == 255) return;
    // Replays the rounds before this one, with 1 a win, 2 a defeat and 3 a draw. Results 1, 1, 3,
    // 1 end with three wins since the defeat, two before the draw and one after it.
    for (u32 s = 0; s < 2; ++s)
        for (u32 j = 0; j < info->round; ++j) switch (Source::result(slots[s], j)) {
            case 1:
                info->winsSinceDefeat[s]++;
                if (info->drawFlag[s]) info->winsAfterDraw[s]++;
                else info->winsBeforeDraw[s]++;
                break;
            case 2: info->drawFlag[s] = info->winsSinceDefeat[s] = info->winsBeforeDraw[s] = info->winsAfterDraw[s] = 0; break;
            case 3:
                // A draw only counts once there is a win to follow, so a draw straight after a
                // defeat leaves the flag at 0. Each further draw restarts winsAfterDraw.
                if (info->winsSinceDefeat[s]) info->drawFlag[s] = 1;
                info->winsAfterDraw[s] = 0;
                break;
            default: break;
            }
}

// Mode code of the context's stage values; -1 leaves it, bit 8 cancels.
s32 stageModeCode(s32 competition) {
    // 0x105 stores mode 5 and also clears both stage words, while the plain 5 of competition 58
    // keeps them. A setting above 2 gives -1 and leaves the stored mode alone.
    const auto bySetting = [](u8 v) { return v == 0 ? 0 : v == 1 ? 3 : v == 2 ? 0x105 : -1; };
    switch (gwbGameMode()) {
    case 1: return competition >= 11 && competition <= 14 ? bySetting(mdbSetting2Bit()) : 3;
    case 2:
        if ((competition >= 5 && competition <= 8) || (competition >= 63 && competition <= 66))
            return bySetting(mdbSetting2Bit());
        return competition == 58 ? 5 : 0;
    case 4: return 3;
    case 13: return bySetting(mdaSetting2Bit());
    case 14: return 0;
    default: return 0x105;
    }
}

// Other kinds clear the two words but do not touch stageMode.
void stageValues(CommentaryMatchInfo* info) {
    CommentaryContext* c = cmtGetContext();
    if (!inSet(info->kind, {6, 8, 11, 12})) {
        c->stageWordA = c->stageWordB = 0;
        return;
    }
    c->stageWordA = u16(compContextValue(2, 0));
    c->stageWordB = u16(compContextValue(2, 1));
    const s32 code = stageModeCode(info->competition);
    if (code >= 0) c->stageMode = code & 0xff;
    // Must follow the two word assignments above, since it undoes them when bit 8 is set.
    if (code >= 0 && (code & 0x100)) c->stageWordA = c->stageWordB = 0;
}

}  // namespace

// Splits a stage into opening round (2), three thirds (3 to 5) and last round (6); 7 means the
// stage has no last round. The opening test comes first, so a single-round stage gives 2.
s32 cmiLeagueClass(u32 round, u32 lastRound) {
    if (lastRound == 255) return 7;
    if (round == 0) return 2;
    if (round >= lastRound) return 6;
    const u32 third = (lastRound + 1) / 3;
    // A stage shorter than three rounds has no thirds: its middle rounds are the first third.
    if (third == 0) return 3;
    // The division can leave rounds over: with lastRound 37 a third is 12, so rounds 12 to 23 give
    // 4, and round 36 gives 36 / 12 + 3 = 6. That is pulled back to 5, because 6 belongs to the
    // last round.
    const s32 c = s32(round / third) + 3;
    return c == 6 ? 5 : c;
}

// Each class doubles the bracket: up to 2 entrants, 4, 8, 16, and class 5 for anything larger.
s32 cmiBracketClassOf(u32 n) { return n < 3 ? 1 : n < 5 ? 2 : n < 9 ? 3 : n < 17 ? 4 : 5; }

// Puts rounds of brackets of different sizes on the scale of the largest, where 5 is the last
// round. A small bracket skips the middle codes: with class 3, rounds 1, 2 and 3 become 1, 4 and
// 5. Class 5 passes its round through unchecked.
s32 cmiKoRoundOf(s32 bracketClass, u32 r, s32 competition, bool careerMode) {
    switch (bracketClass) {
    case 5: return s32(r);
    case 4: {
        static const u8 kBy4[5] = {0, 1, 3, 4, 5};
        return r < 5 ? kBy4[r] : 0;
    }
    case 3: return r == 3 ? 5 : r == 2 ? 4 : r == 1 ? 1 : 0;
    // Outside the career, competitions 8, 64 and 66 call the first of two rounds 4 instead of 1.
    case 2: return r == 2 ? 5 : r == 1 ? (!careerMode && inSet(competition, {8, 64, 66}) ? 4 : 1) : 0;
    default: return 5;
    }
}

// Code 1 is the first round of a bracket of any size, so its name depends on the class: 7 - 3 = 4
// for class 3, the same name that code 3 gets in a larger bracket. The other codes have fixed
// names.
s32 cmiRoundNameOf(s32 koRound, s32 bracketClass) {
    switch (koRound) {
    case 1: return bracketClass >= 2 && bracketClass <= 5 ? 7 - bracketClass : 0;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 8: return 7;
    default: return 0;
    }
}

// Codes 1 and 2 pass through; only code 0 looks at the flag. Other codes give 0.
s32 cmiVenueOf(u8 code, u8 flag) {
    if (code == 1 || code == 2) return code;
    if (code != 0) return 0;
    return flag ? 3 : 4;
}

// The record is not cleared first: the kind, the friendly count, the weather and the next fixture
// can keep their earlier values, so the caller must pass one whose contents are valid.
int cmiBuild(CommentaryMatchInfo* info) {
    if (!info) return 0;
    const u8 mode = gwbGameMode();
    // 1-3: kind, teams, venue.
    setKind(info);
    // The set-up may be null; teams then become 0 and the venue 4, and the weather stays
    // unchanged.
    const MatchSetup* setup = mstSetup();
    for (u32 s = 0; s < 2; ++s) info->teamId[s] = setup ? u16(dbBaseTeamId(setup->teamId[s])) : 0;
    info->venue = setup ? cmiVenueOf(mstVenueCode(setup), mstVenueFlag(setup)) : 4;
    info->setupFlag = setup && mstExtraFlag(setup) ? 1 : 0;
    // 7 is needed by 4: the competition.
    info->competition = inSet(mode, {1, 2, 4, 14}) ? mdbCurrentCompetition() : career() ? mdaCurrentEvent() : 67;
    // 4-6: knock-out codes, round, league class.
    setKnockoutCodes(info);
    // Reads the two codes that setKnockoutCodes has just stored.
    info->roundName = cmiRoundNameOf(info->koRound, info->bracketClass);
    const bool staged = info->kind == kMatchLeague || info->kind == kMatchGroup;
    // 255 marks a match without rounds, and the later steps test for it before they subtract from
    // or index by the round.
    info->round = staged ? Source::round() : 255;
    info->lastRound = staged ? Source::lastRound() : 255;
    if (!staged) info->leagueClass = 1;
    else if (info->lastRound != 255 && info->round != 0 && Source::roundState() == 1) info->leagueClass = 6;
    else info->leagueClass = cmiLeagueClass(info->round, info->lastRound);
    // 8: the first leg.
    for (u32 s = 0; s < 2; ++s) {
        // 1 is ahead, 2 behind and 3 level, seen from each side. Goals of 2 and 1 give states 1
        // and 2; equal goals give 3 to both.
        const s32 own = mrlFirstLegGoals(int(s)), other = mrlFirstLegGoals(int(s ^ 1));
        info->firstLegState[s] = own > other ? 1 : own == other ? 3 : 2;
    }
    // 9: spotlight and the next opponent.
    for (u32 s = 0; s < 2; ++s) {
        // In competitions 40 to 46 of competition mode team 54 gets 2 and any other team 3;
        // elsewhere both sides get 1.
        info->spotlight[s] = mode == GAME_MODE_COMPETITION && info->competition >= 40 && info->competition <= 46
                                 ? (info->teamId[s] == 54 ? 2 : 3)
                                 : 1;
        info->nextOpponentSlot[s] = 255;
    }
    u8 slots[2];
    Source::slots(slots);
    if (info->kind == kMatchGroup && cmiHasSpotlightTeam(info)) {
        // Asks for the next round only if the stage still has one; otherwise both slots stay 255.
        if (info->lastRound != 255 && info->lastRound >= info->round + 1u)
            for (u32 s = 0; s < 2; ++s) info->nextOpponentSlot[s] = compOpponentInRound(info->round + 1u, slots[s]);
        const u32 f = info->spotlight[0] == 2 ? 0 : 1;
        // If the side picked by f has no opponent in the next round, the round after it is tried.
        // With lastRound 2 this is possible from round 0 but not from round 1, where 1 + 2 passes
        // the end.
        if (mode == GAME_MODE_COMPETITION && info->nextOpponentSlot[f] == 255 && info->lastRound != 255 &&
            info->lastRound >= info->round + 2u)
            info->nextOpponentSlot[f] = compOpponentInRound(info->round + 2u, slots[f]);
    }
    // 10: the weather of the match.
    const f32 t = cndTemperature();
    info->temperatureClass = t < 15 ? 1 : t < 25 ? 2 : 3;
    const u8 h = u8(cndHumidity());
    info->humidityClass = h > 59 ? 3 : h > 29 ? 2 : 1;
    info->comfortClass = kComfort[info->humidityClass - 1][info->temperatureClass - 1];
    // 11: the next fixture, strategy and outlook of each side.
    for (u32 s = 0; s < 2; ++s) {
        // Must run before the outlook is coded, as cup depends on the nextCompetition it stores.
        nextFixture(info, s, slots);
        const StrategyRecord* st = stgRecord(int(s));
        info->side[s].strategyByte = st ? st->teamByte4 : 0;
        const bool cup = info->side[s].nextCompetition == (career() ? 15 : 38);
        info->side[s].outlookCode = outlookCodeOf(compOutlook(s), cup);
    }
    // 12-14.
    cmiSnapshotTable(info);
    if (info->kind == kMatchFriendly) info->friendlyCount++;
    // Saved before the new weather overwrites it. A set-up weather above 2 is ignored, and then
    // both fields hold the same value.
    info->prevWeather = info->weather;
    if (setup && setup->weather <= 2) info->weather = u8(setup->weather + 1);
    // 15: strength, night, derby, objectives, run counters, stage values.
    for (u32 s = 0; s < 2; ++s) {
        info->strengthGap[s] = strengthGapOf(s);
        info->objective[s] = objectiveOf(info, s);
    }
    info->night = setup && setup->night == 1 ? 1 : 0;
    info->derbyLevel = u8(mrlDerbyLevel());
    runCounters(info, slots);
    stageValues(info);
    // 16.
    info->stageTarget = inSet(info->kind, {6, 8, 11, 12, 13}) ? s16(compRankedValue(2, 1)) : 30000;
    return 1;
}


// The steps below read or write the memory part, so they wait for it.

void cmiBuildPrevRoundResults(CommentaryMatchInfo* info) {
    const bool staged = info->kind == kMatchLeague || info->kind == kMatchGroup;
    u8 slots[2];
    Source::slots(slots);
    for (u32 s = 0; s < 2; ++s) {
        // Round 0 has no predecessor, and subtracting one from it would wrap around; 4 stands for
        // no previous result.
        if (!staged || info->round == 0 || info->round == 255) {
            info->prevRoundResult[s] = 4;
            continue;
        }
        const u8 r = Source::result(slots[s], info->round - 1u);
        // Any other answer leaves the stored result as it was.
        if (r >= 1 && r <= 3) info->prevRoundResult[s] = r;
    }
}

namespace {

u32 ratingSum(s32 teamId) {
    u8 r[5] = {};
    mchGetTeamRatings(r, TeamId(teamId), 0);
    return u32(r[0]) + r[1] + r[2] + r[3] + r[4];
}

const CmiGroupRow* groupRowOf(const CommentaryMatchInfo* info, u32 side) {
    // An empty row has team 0, so the first test keeps a side whose own team is 0 from matching
    // it.
    for (const CmiGroupRow& g : info->group)
        if (g.teamId != 0 && g.teamId == info->teamId[side]) return &g;
    return nullptr;
}

bool leagueCompetition(const CommentaryMatchInfo* info) {
    return career() ? info->competition == 0 : inSet(info->competition, {11, 13, 15, 18, 20, 22, 24, 26, 28});
}

}  // namespace

// Codes each team by how many are rated strictly higher: none gives 2, three give 4, otherwise 3.
// Equal teams share a code, so 390, 390, 350, 300 give 2, 2, 3, 4. Four teams all above 400 get 5
// instead, and with fewer than four teams 4 cannot occur.
void cmiGroupRankCodes(const u32 rating[4], u32 n, s32 out[4]) {
    n = std::min<u32>(n, 4);
    bool allStrong = n == 4;
    for (u32 j = 0; j < n; ++j) allStrong = allStrong && rating[j] > 400;
    for (u32 j = 0; j < n; ++j) {
        u32 above = 0;
        for (u32 k = 0; k < n; ++k) above += rating[k] > rating[j];
        out[j] = allStrong ? 5 : above == 0 ? 2 : above == 3 ? 4 : 3;
    }
}

void cmiBuildGroupCodes(CommentaryMatchInfo* info) {
    // Rows are rebuilt in the opening round only; later rounds work on the rows already in info.
    if (info->kind == kMatchGroup && info->round == 0) {
        // The group's four teams ranked by their ratings.
        u32 rating[4] = {};
        const u32 n = std::min<u32>(cmiStageTeamCount(), 4);
        for (u32 j = 0; j < 4; ++j) {
            CmiGroupRow& g = info->group[j];
            // Reset before the count is checked, so rows beyond the last team end up empty.
            g = CmiGroupRow{};
            if (j >= n) continue;
            g.teamId = u16(dbBaseTeamId(TeamId(cmiStageTeamId(cmiStageTeamIndexAt(j)))));
            rating[j] = ratingSum(cmiStageTeamId(cmiStageTeamIndexAt(j)));
        }
        s32 rank[4] = {};
        cmiGroupRankCodes(rating, n, rank);
        for (u32 j = 0; j < n; ++j) {
            info->group[j].rankCode = rank[j];
            info->group[j].decisiveCode = 2;
        }
        for (CmiSideInfo& si : info->side) si.decisiveCode = 2;
    }
    for (u32 s = 0; s < 2; ++s) {
        const CmiGroupRow* g = info->kind == kMatchGroup ? groupRowOf(info, s) : nullptr;
        info->side[s].groupOutlook = g ? g->rankCode : 1;
    }
    // How decisive the match is for each side's group place.
    if (cmiContinuesEarlierStage(info)) {
        for (CmiGroupRow& g : info->group) {
            const bool playing = g.teamId != 0 && (g.teamId == info->teamId[0] || g.teamId == info->teamId[1]);
            // Only the two playing teams move on: rank codes 2 and 3 become 3 and 4, while 4 and 5
            // both become 5.
            if (playing && g.rankCode >= 2 && g.rankCode <= 5) g.decisiveCode = g.rankCode == 2 ? 3 : g.rankCode == 3 ? 4 : 5;
        }
        for (u32 s = 0; s < 2; ++s)
            if (const CmiGroupRow* g = groupRowOf(info, s)) info->side[s].decisiveCode = g->decisiveCode;
    } else if (career() || !(info->competition == 36 || info->competition == 41)) {
        // Overwrites the 2 given to the sides in the opening round; outside the career,
        // competitions 36 and 41 keep it.
        info->side[0].decisiveCode = info->side[1].decisiveCode = 1;
    }
}

void cmiBuildRuleTargets(CommentaryMatchInfo* info) {
    for (u32 s = 0; s < 2; ++s) {
        s16* t = info->side[s].ruleTarget;
        t[0] = t[1] = kRuleUnset;
        for (int slot = 0; slot < 7; ++slot)
            if (mrlSlotActiveA(int(s), slot)) {
                // Targets are indexed by match side, not by own and other: for side 1 the first
                // value goes to t[1] and the second to t[0]. The lowest active slot decides.
                t[s] = s16(mrlSlotValueA(int(s), slot, 0));
                t[s ^ 1] = s16(mrlSlotValueA(int(s), slot, 1));
                break;
            }
    }
}

void cmiBuildSidePositions(CommentaryMatchInfo* info) {
    const bool ranked = inSet(info->kind, {6, 8, 9, 10});
    u8 slots[2];
    Source::slots(slots);
    for (u32 s = 0; s < 2; ++s) {
        CmiSideInfo& si = info->side[s];
        if (!ranked || info->round == 0 || info->round == 255) {
            si.position = si.prevPosition = 128;
            // The marker 128 does not fit an s8, so it is stored by bit pattern and must be cast
            // back to u8 before comparing, as done below.
            si.samePosition = s8(u8(128));
            if (ranked) si.rivalLevel = 0;
            continue;
        }
        si.prevPosition = Source::position(info->round - 1u, u32(info->competition), slots[s]);
        si.position = Source::position(info->round, u32(info->competition), slots[s]);
        if (si.position == si.prevPosition) {
            const u8 same = u8(si.samePosition);
            // Counts rounds in the same place; the marker counts as 0, so the first unchanged
            // round gives 1.
            si.samePosition = s8(u8((same == 128 ? 0 : same) + 1));
            si.trend = 2;
        } else {
            si.samePosition = 0;
            if (si.position > si.prevPosition) {
                si.trend = 3;
                // Lower numbers are better places. positionClass starts at 1, becomes 2 on first
                // reaching the top and 3 on leaving it; regaining the top does not turn 3 back
                // into 2.
                if (leagueCompetition(info) && si.prevPosition == 1) si.positionClass = 3;
            } else {
                si.trend = 1;
                if (si.position == 1 && si.positionClass == 1) si.positionClass = 2;
            }
        }
        // Another team of the stage stood where this side stands now.
        si.rivalLevel = 0;
        for (u32 j = 0; j < cmiStageTeamCount(); ++j) {
            const u32 i = cmiStageTeamIndexAt(j);
            // The side's own slot is left out, since a side that kept its place would otherwise
            // count as its own rival.
            if (i != slots[s] && Source::position(info->round - 1u, u32(info->competition), i) == si.position)
                si.rivalLevel = 1;
        }
    }
}

void cmiBuildClasses(CommentaryMatchInfo* info) {
    const u8 mode = gwbGameMode();
    bool fresh;
    // When fresh is false the strength class from an earlier match stays in force, so a
    // competition keeps the class set at its start.
    if (career()) fresh = info->competition == 0 && info->round == 0;
    else if (inSet(mode, {1, 2, 4, 14}))
        fresh = info->round == 0 && (inSet(info->competition, {0, 1, 11, 13, 15, 18, 20, 22, 24, 26, 28, 44, 56}) ||
                                     (info->competition >= 59 && info->competition <= 62));
    else fresh = true;
    if (fresh)
        for (u32 s = 0; s < 2; ++s) {
            const u32 sum = ratingSum(mtdSideTeamId(int(s)));
            // Five ratings of 70 sum to 350 and give 2; 71 each gives 355 and so 3.
            info->side[s].strengthClass = sum > 350 ? 3 : sum > 300 ? 2 : 1;
        }
    if (info->round == 0 && leagueCompetition(info))
        for (CmiSideInfo& si : info->side) si.positionClass = 1;
}

void cmiBuildRuleValues(CommentaryMatchInfo* info) {
    for (u32 s = 0; s < 2; ++s) {
        const int f = mrlSideFieldA(int(s));
        // a field of 6 or 7 has no value of its own
        info->side[s].ruleValue = f >= 0 && f <= 5 ? 6 - f : s == 0 ? 0 : info->side[0].ruleValue;
    }
}
