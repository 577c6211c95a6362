// The chant sequencer: the supporters' chants on stream channel 1, started and
// ended by small condition lists that follow the match.
#include "sound/crowd_chant.h"

#include "football/crowd_queries.h"
#include "football/database.h"
#include "football/teams.h"
#include "overlays/enter/enter_cues.h"
#include "runtime/flow_state.h"
#include "screens/setup/setup_flow.h"
#include "sound/crowd_common.h"
#include "sound/match_sound.h"

using namespace crowd;

namespace {

// The chant states all share this one block instead of the node's own work, so only one sequencer
// can run at a time.
ChantWork gChant;

// Our chant table: the two sample clubs sing sets of their own, the rest the
// default set; the full table of the original layout is not ours to copy.
struct ChantRow {
    u32 team;
    u32 streams[5];
};
constexpr u32 kDefaultSet[5] = {161, 162, 163, 164, 165};
constexpr ChantRow kOwnChants[] = {{68, {289, 290, 291, 292, 293}}, {69, {294, 295, 296, 297, 298}}};
constexpr u32 kChantBase[16] = {254, 244, 182, 212, 197, 207, 202, 161, 172, 192, 187, 259, 264, 269, 274, 279};
constexpr u32 kTeams = 350;
constexpr u32 kUserA = 371, kUserB = 372;

bool entryFlow() { return flowGetMode(0) == FLOW_ENTER || flowGetMode(0) == FLOW_ATTRACT; }
u8 entryCue() { return crwdEntryCueByte(); }
bool playOn() { return run()->countdownActive != 0; }
bool focusValid() { return focus() != 0 && focus() != 255; }

void clearList(ChantWork* w) {
    for (auto& c : w->cond) c = nullptr;
    w->condCount = 0;
}
// Takes the first free slot. When the list is full the condition is dropped and the count stays as
// it was.
void add(ChantWork* w, ChantCond c) {
    for (auto& s : w->cond)
        if (!s) {
            s = c;
            w->condCount++;
            return;
        }
}
// Leaves a hole instead of closing up the list; testList skips holes and add fills them again.
// That lets a condition remove itself while the list is being tested.
void removeCond(ChantWork* w, ChantCond c) {
    for (auto& s : w->cond)
        if (s == c) {
            s = nullptr;
            w->condCount--;
        }
}
// Stops at the first true condition, so later ones are not called in that pass. This matters for
// chantLongWait and chantKickoff, which change the work block.
bool testList(ChantWork* w) {
    for (ChantCond c : w->cond)
        if (c && c(w)) return true;
    return false;
}

// Ends a chant that has run for longWait frames, 1800 at 60 fps. The flag it sets outlives the
// chant, and chantSilenceFlag then lets the next one start without waiting for the match; stStart
// clears it.
int chantLongWait(ChantWork* w) {
    if (w->frames < w->longWait) return 0;
    w->longSilence = 1;
    return 1;
}
int chantBallDeep(ChantWork*) { return playOn() && focusValid() && forward(focus()) >= 9241.0f ? 1 : 0; }
int chantEntryCue(ChantWork*) {
    const u8 b = entryCue();
    return b == 1 || b == 2 || (b >= 6 && b <= 9) ? 1 : 0;
}
int chantEventCall(ChantWork*) {
    return flow(1) == 12 && gmoEventPhase() == 2 && gmoCrowdMatchState()->eventStateByte == 4 ? 1 : 0;
}
int chantMatchState(ChantWork*) {
    int out = 0;
    return gmoMatchCondG(&out) ? 1 : 0;
}
int chantPlayBreak(ChantWork*) { return gmoMatchCondR() || gmoMatchCondA() ? 1 : 0; }
int chantFlowLate(ChantWork*) { return flow(2) > 4 ? 1 : 0; }
int chantSilenceFlag(ChantWork* w) { return w->longSilence ? 1 : 0; }
int chantFocusMid(ChantWork* w) { return focusValid() && std::fabs(posX(focus())) <= 9241.0f && w->armed ? 1 : 0; }
int chantPauseCond(ChantWork*) { return !playOn() && !replay() && mchIsPauseEnabled() && gmoMatchCondP() ? 1 : 0; }
int chantPlayCond(ChantWork*) { return !playOn() && !replay() && gmoMatchCondL() ? 1 : 0; }
int chantAlways(ChantWork*) { return 1; }
int chantEntryEnd(ChantWork*) {
    if (!entryFlow()) return 1;
    const u8 b = entryCue();
    return (b >= 15 && b <= 22) || (b >= 26 && b <= 28) ? 1 : 0;
}
int chantFlow5(ChantWork*) { return flow(1) == 5 && flow(2) < 6 ? 1 : 0; }

// Ends a chant in normal play, where one true condition is enough. Since chantBallDeep is tested
// first, a chant ended by it does not set longSilence.
void addEndSet(ChantWork* w) {
    add(w, chantBallDeep);
    add(w, chantLongWait);
    add(w, chantPlayBreak);
    add(w, chantEventCall);
    add(w, chantMatchState);
}
// Allows the next chant in normal play. chantFocusMid also needs armed, which is set once the
// opening wait is over.
void addStartSet(ChantWork* w) {
    add(w, chantFocusMid);
    add(w, chantPlayCond);
    add(w, chantPauseCond);
    add(w, chantSilenceFlag);
}

// Holds back the first chant for up to 240 calls. If the match gets going earlier, it swaps itself
// for the normal start set and returns 0; testList then goes on to the new conditions in later
// slots within the same pass. If nothing happens, it returns true and the chant starts.
int chantKickoff(ChantWork* w) {
    if (w->kickoffFrames < 240) {
        w->kickoffFrames++;
        const u8 h = run()->ballHolder;
        if (gmoMatchCondP() || gmoMatchCondL() || gmoMatchCondK() || gmoMatchCondI() ||
            (h != 255 && forward(h) > 9241.0f)) {
            removeCond(w, chantKickoff);
            w->armed = 1;
            addStartSet(w);
        }
        return 0;
    }
    removeCond(w, chantKickoff);
    w->armed = 1;
    return 1;
}

int stStart(DirectorNode* n);
int stPlaying(DirectorNode* n);
int stBetween(DirectorNode* n);
int prepPeriod(DirectorNode* n);

// A preparing state's hand-over: a fresh list of one condition, then the start state.
int prepare(DirectorNode* n, ChantCond c, bool kickoffReset = true) {
    ChantWork* w = &gChant;
    if (kickoffReset) w->kickoffFrames = 0;
    clearList(w);
    add(w, c);
    crwdSetState(n, stStart);
    return 1;
}

int prepFlow5(DirectorNode* n) { return flow(1) == 5 ? prepare(n, chantFlow5) : 0; }
int prepEntry(DirectorNode* n) {
    const u8 b = entryCue();
    return b == 3 || b == 4 ? prepare(n, chantAlways, false) : 0;
}
// Before period 1 it waits for play to begin, or in attract flow for a ball holder; training does
// not wait. In periods 1 to 3 it waits for gmoMatchCondX and then starts at once. From period 4 on
// it stays here.
int prepPeriod(DirectorNode* n) {
    const u8 p = run()->period;
    if (p == 0) {
        const bool wait = gwbGameMode() != GAME_MODE_TRAINING &&
                          (flowGetMode(0) == FLOW_ATTRACT ? run()->ballHolder == 255 : !playOn());
        return wait ? 0 : prepare(n, chantKickoff);
    }
    if (p <= 3) return gmoMatchCondX() ? prepare(n, chantAlways) : 0;
    return 0;
}
int prepReplay(DirectorNode* n) { return gmoMatchCondR() ? 0 : prepare(n, chantAlways); }
int prepDeadBall(DirectorNode* n) {
    ChantWork* w = &gChant;
    if (gmoMatchCondV()) {
        clearList(w);
        add(w, chantAlways);
    } else if (gmoMatchCondN()) {
        clearList(w);
        addStartSet(w);
    } else return 0;
    w->kickoffFrames = 0;
    crwdSetState(n, stStart);
    return 1;
}

u8 otherRule(u8 side) {
    // The product is a multiple of 3 whenever either roll is, so with even rolls from 0 to 99 this
    // is true about 56 times in 100, not once in three.
    const bool third = (rndInt(100) * rndInt(100)) % 3 == 0;
    switch (mstSetup()->crowdOption) {
    case 0: return u8(side ^ 1);
    case 1: return third ? 0 : 1;
    default:
        switch (run()->controlMode) {
        case 0: case 3: return u8(side ^ 1);
        case 1: case 4: case 5: return third ? 0 : 1;
        case 2: return third ? 1 : 0;
        default: return side;
        }
    }
}

// Waits for a start condition, chooses the side, asks for the stream and then swaps the list for
// the conditions that will end the chant. Every return before that swap leaves the chant index and
// the play counts untouched.
int stStart(DirectorNode* n) {
    ChantWork* w = &gChant;
    bool noLevel = false;
    if (entryFlow()) {
        const u32 flagWord = crwdEntryFlagWord();
        // With the entry flag set the flow level is ignored: -1 matches none of the cases below,
        // and side 0 sings.
        if (flagWord) noLevel = true;
        else if (attractIsKind1() != 1) {
            w->armed = 1;
            crwdSetState(n, prepPeriod);
            return 1;
        }
    }
    const s32 level = noLevel ? -1 : flow(1);
    if (level == 12) {
        const int p = gmoEventPhase();
        if (p == 0 || p == 16) {
            // A fade of 40 frames turned into milliseconds, 666 at 60 fps. No chant starts in
            // these event phases; stBetween waits for the channel to go quiet and picks the next
            // state.
            if (msndChannelBusy(1)) msndStopChannel(1, int(40000 / w->fps));
            crwdSetState(n, stBetween);
            return 1;
        }
    }
    if (!testList(w)) return 0;
    u8 side = w->singingSide;
    // The very first chant keeps the side set in chantFirstState. After that the event, the turn
    // or otherRule decides.
    if (w->played[0] + w->played[1] != 0) {
        if (noLevel) side = 0;
        else if (level == 12) side = gmoEventPhase() == 0 ? u8(run()->workByteA & 1) : otherRule(side);
        else if (level == 5) side = gmoCrowdMatchState()->turnSide & 1;
        else if (level == 14) {
            if (gmoMatchCondU()) side = u8(teamOf(run()->workByteD) ^ 1);
            else if (gmoMatchCondV()) side = teamOf(run()->markedActor2);
        } else side = otherRule(side);
        if (replay()) {
            const int k = gmoReplayKind();
            // These replay kinds override whatever side was chosen above.
            if (k == 0 || k == 6 || k == 7) side = u8(run()->workByteA & 1);
        }
    }
    w->singingSide = side;
    bool accepted = false, asked = false;
    // When chants are skipped no stream is asked for, yet the index, counts and state move on as
    // if one had played; started stays 0.
    if (!mnSeSkipChant()) {
        // A record lists its stream numbers, while a base is the first of a consecutive run. Index
        // 3 gives 292 from team 68's record and 164 from base 161.
        const u32 number = w->chantRecord[side] ? w->chantRecord[side][w->chantIndex[side]]
                                                : w->chantBase[side] + w->chantIndex[side];
        asked = true;
        accepted = msndPlayOn(number, 1, 10, 0) != 0;
        // A refused stream leaves the list and index alone, so the next call tries again.
        if (!accepted) return 0;
    }
    // Wraps from 4 to 0 with five chants, so the side goes through its whole set before repeating.
    // chantCount must not be zero.
    w->chantIndex[side] = u8((w->chantIndex[side] + 1) % w->chantCount[side]);
    w->played[side]++;
    w->frames = 0;
    w->longSilence = 0;
    w->started = asked && accepted ? 1 : 0;
    clearList(w);
    if (flowGetMode(0) == FLOW_ENTER || (flowGetMode(0) == FLOW_ATTRACT && mstSetup()->entranceOn)) add(w, chantEntryCue);
    else if (flow(1) == 5) {
        add(w, chantLongWait);
        add(w, chantFlowLate);
    } else addEndSet(w);
    crwdSetState(n, stPlaying);
    return 1;
}

int stPlaying(DirectorNode* n) {
    ChantWork* w = &gChant;
    w->frames++;
    if (entryFlow()) {
        const u32 flagWord = crwdEntryFlagWord();
        if (flagWord == 0) {
            clearList(w);
            w->armed = 1;
            addEndSet(w);
            return 0;
        }
    }
    // A chant gets at least five seconds, 300 frames at 60 fps, before its end conditions are
    // tested, except in the flows and event phases that need the channel sooner.
    if (w->frames < 5 * w->fps) {
        const int p = gmoEventPhase();
        const bool early = (flow(1) == 12 && (p == 0 || p == 1 || p == 16)) || flow(1) == 5;
        if (!early) return 0;
    }
    if (!testList(w)) return 0;
    if (pres()->phase == 1 && (ev().kindB == 6 || ev().kindB == 16)) return 0;
    const bool entry = flowGetMode(0) == FLOW_ENTER || (flowGetMode(0) == FLOW_ATTRACT && mstSetup()->entranceOn);
    // Fade length in frames: short for the entry, 80 for a chant cut off by the match, 240 for one
    // that ran its full time. At 60 fps that makes 500, 1333 and 4000 ms.
    const u32 f = entry ? 30 : w->frames < w->longWait ? 80 : 240;
    msndStopChannel(1, int(f * 1000 / w->fps));
    clearList(w);
    if (entryFlow()) add(w, chantEntryEnd);
    else if (flow(1) != 5) addStartSet(w);
    else add(w, chantFlow5);
    w->frames = 0;
    w->started = 0;
    crwdSetState(n, stBetween);
    return 1;
}

// Nothing is chosen until the fade has finished and channel 1 is free; then the current flow
// decides which preparing state comes next.
int stBetween(DirectorNode* n) {
    ChantWork* w = &gChant;
    if (msndChannelBusy(1)) return 0;
    CrowdState next = stStart;
    if (entryFlow()) {
        if (run()->playStateByte == 2) next = stStart;
        else {
            addStartSet(w);
            next = prepPeriod;
        }
    } else if (replay()) {
        const int k = gmoReplayKind();
        // For other replay kinds the node stays here and asks again on the next call, until the
        // replay is over or its kind changes.
        if (k != 0 && k != 5 && k != 6 && k != 7) return 0;
        next = prepReplay;
    } else if (gmoMatchCondV() || gmoMatchCondN()) next = prepDeadBall;
    else if (flow(1) == 12) {
        const int p = gmoEventPhase();
        if (p == 0 || p == 1) next = prepReplay;
        else if (p == 2 || p == 10) next = prepDeadBall;
        else if (p == 16) next = gmoEventKind() == 36 || gmoEventKind() == 40 ? prepFlow5 : prepPeriod;
    } else if (flow(1) == 5) next = prepFlow5;
    crwdSetState(n, next);
    return 1;
}

}  // namespace

ChantWork* crwdChantWork() { return &gChant; }

// Returns a pointer into a constant table of five streams, which chantFirstState matches by
// setting chantCount to 5. The caller must not free it.
const u32* chantRecordOf(u32 team) {
    for (const ChantRow& r : kOwnChants)
        if (r.team == team) return r.streams;
    return kDefaultSet;
}

// Teams past the table, and user teams without a record, sing the default set
// (the table ends at team 349, and stream numbers 0-4 are not chants).
void chantSource(u32 team, u32* base, const u32** record) {
    *base = 0;
    *record = nullptr;
    // At the lowest crowd levels both teams share one run of chants, whatever their records say.
    if (crwdFields()->crowdLevel <= 1) {
        *base = kChantShared;
        return;
    }
    const u8 mode = gwbGameMode();
    // User teams are resolved to a source team before the table lookup. In the career modes a
    // chant picked for the team comes first, and without one its base team is used.
    if (team == kUserA || team == kUserB) {
        if (mode == GAME_MODE_CAREER_LEAGUE || mode == GAME_MODE_CAREER) {
            const UserTeamRecord* u = dbUserTeamRecord(TeamId(team));
            if (!u) {
                *record = kDefaultSet;
                return;
            }
            const u8 chant = dbUserTeamChant(TeamId(team));
            // The top bit marks a picked chant and the low four bits select the run, so 0x83 gives
            // kChantBase[3], which is 212. The mask keeps the index within the 16 entries.
            if (chant & 0x80) {
                *base = kChantBase[chant & 15];
                return;
            }
            team = dbTeamSourceId(TeamId(u->baseTeam));
        } else team = dbTeamSourceId(TeamId(team));
    }
    *record = team < kTeams ? chantRecordOf(team) : kDefaultSet;
}

// Has to run before the other chant states, which divide by fps and chantCount. It also picks the
// first preparing state: full load mode waits for flow 5, a match with an entrance for the entry
// cue, and the rest for the period.
int chantFirstState(DirectorNode* n) {
    ChantWork* w = &gChant;
    const MatchSetup* s = mstSetup();
    const u8 mode = gwbGameMode();
    CrowdState next = mode == GAME_MODE_FULL_LOAD ? prepFlow5
                      : (s->entranceOn && mode != GAME_MODE_TRAINING) ? prepEntry
                                                                        : prepPeriod;
    for (int side = 0; side < 2; ++side) {
        w->chantRecord[side] = nullptr;
        chantSource(s->teamId[side], &w->chantBase[side], &w->chantRecord[side]);
        w->chantCount[side] = 5;
    }
    w->singingSide = 0;
    // Each side begins at a random place in its set, so matches do not all open with the same
    // chant; the modulo keeps the index below five.
    w->chantIndex[0] = u8(rndInt(5) % 5);
    w->chantIndex[1] = u8(rndInt(5) % 5);
    w->played[0] = w->played[1] = 0;
    w->longSilence = 0;
    w->fps = u32(fps());
    // Thirty seconds in frames, the limit used by chantLongWait and by the choice of fade in
    // stPlaying.
    w->longWait = 30 * w->fps;
    crwdSetState(n, next);
    return 1;
}
