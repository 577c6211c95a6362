/*
 * Answers questions about teams, players, squads and the calendar from one shared LpoState, and
 * drives the league or group match frame by frame. Entries fetch the state through live, which
 * gives null while the programme is not resident, and then fall back to a neutral value such as 0,
 * 255, 0xffff or null. lpoInit fills the fields whose "none" is not zero, and the setters later
 * change what the readers return. The function table at the end also serves as the identity by
 * which lpoLive and lpoResident recognise this programme in its area.
 */
#include "overlays/league_prog/league_prog.h"

#include "overlays/common/mode_roster.h"
#include "overlays/common/standin.h"
#include "overlays/league_prog/league_prog_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

namespace {

constexpr u8 kNoShirt = 255;

LpoState* live(const char* entry) { return lpoLive(entry); }

// This must hold before kLpoFirstPlayer is subtracted from an id: the arithmetic is unsigned, so a
// smaller id would wrap to a huge index.
bool ownPlayer(u32 id) { return id >= kLpoFirstPlayer && id < kLpoFirstPlayer + kLpoPlayers; }

void lpoInit() {
    LpoState* s = live("lpoInit");
    if (!s) return;
    s->userTeam = 0xffff;
    s->userSlot = 255;
    // The default programme: a cup of eight clubs, not yet started.
    s->stageTeamCount = kStageTeams;
    // Fills the stage with team ids 67 to 74.
    for (u32 i = 0; i < kStageTeams; ++i) s->stageTeams[i] = u16(67 + i);
}

}  // namespace

int lpoModeFrame() {
    LpoState* s = live("lpoModeFrame");
    if (!s) return 0;
    // Counts frames in every game mode, also those where no step runs.
    s->frames++;
    switch (gwbGameMode()) {
    case GAME_MODE_LEAGUE: return lpoLeagueStep(s);
    case GAME_MODE_COMPETITION: return lpoGroupStep(s);
    default: return 0;
    }
}

int lpoProgState() {
    LpoState* s = live("lpoProgState");
    return s ? s->progState : 0;
}

void lpoSetProgState(int state) {
    if (LpoState* s = live("lpoSetProgState")) s->progState = state;
}

void* lpoModePlayerRecord(u32 id) {
    LpoState* s = live("lpoModePlayerRecord");
    return s && ownPlayer(id) ? s->players[id - kLpoFirstPlayer] : nullptr;
}

u32 lpoModePlayerSlot(u32 id) {
    LpoState* s = live("lpoModePlayerSlot");
    return s && ownPlayer(id) ? id - kLpoFirstPlayer : 255;
}

int lpoOwnsPlayer(u32 id) {
    LpoState* s = live("lpoOwnsPlayer");
    return s && ownPlayer(id) ? 1 : 0;
}

// The answer does not depend on which of these teams is asked for: slot 3 gives 0x7003 for team
// 311 and for team 326 alike.
u32 lpoModeTeamPlayerId(u32 team, u32 slot, u32 source) {
    (void)source;
    LpoState* s = live("lpoModeTeamPlayerId");
    // Teams 311-326 are made of the programme's own players.
    if (!s || team < 311 || team > 326 || slot >= kLpoPlayers) return 0;
    return kLpoFirstPlayer + slot;
}

u32 lpoSquadPlayerId(u32 team, u32 slot) {
    LpoState* s = live("lpoSquadPlayerId");
    if (!s) return 0;
    return rosterPlayerId(team, slot);
}

// Numbers are stored one higher so that a zero byte can mean "not set": a stored 11 reads back as
// 10, and a stored 1 as 0.
u32 lpoSquadShirtNumber(u32 team, u32 slot) {
    LpoState* s = live("lpoSquadShirtNumber");
    if (!s || team >= kTeams || slot >= kSlots || s->shirts[team][slot] == 0) return kNoShirt;
    return s->shirts[team][slot] - 1u;
}

void lpoSetSquadShirtNumber(u32 team, u32 slot, u32 number) {
    LpoState* s = live("lpoSetSquadShirtNumber");
    // 255 is refused because adding one would wrap the byte to 0, which reads as not set; 254 is
    // the highest number that fits.
    if (!s || team >= kTeams || slot >= kSlots || number >= 255) return;
    s->shirts[team][slot] = u8(number + 1);
}

u32 lpoUserTeamId() {
    LpoState* s = live("lpoUserTeamId");
    return s ? s->userTeam : 0xffff;
}

int lpoPlayerCondition(u32 teamSlot, u32 squadSlot) {
    (void)teamSlot;
    (void)squadSlot;
    return live("lpoPlayerCondition") ? 2 : 0;  // normal form
}

u32 lpoSquadOrder(u32 teamSlot, u32 position) {
    (void)teamSlot;
    return live("lpoSquadOrder") ? position : 0;
}

u32 lpoPairValue(u32, u32) {
    // The state is not needed for the answer, but the call still goes through the same residency
    // check as the other entries.
    live("lpoPairValue");
    return 0;  // no understanding recorded between the programme's players
}

u32 lpoPairValueCareer(u32, u32) {
    live("lpoPairValueCareer");
    return 0;
}

// Only the current stage has a count; another stage number gives 0 even when it exists.
u32 lpoCupTeamCount(u32 stage) {
    LpoState* s = live("lpoCupTeamCount");
    return s && stage == s->stage ? s->stageTeamCount : 0;
}

u32 lpoCurrentStage() {
    LpoState* s = live("lpoCurrentStage");
    return s ? s->stage : 0;
}

u32 lpoStageTeamId(u32 index) {
    LpoState* s = live("lpoStageTeamId");
    // The count is the only bound on the index, so it must not exceed the kStageTeams places of
    // the array.
    if (!s || index >= s->stageTeamCount) return 0xffff;
    return s->stageTeams[index];
}

u32 lpoPhaseKind(u32) {
    LpoState* s = live("lpoPhaseKind");
    return s ? s->phaseKind : 0;
}

// Hands out a pointer into the live state, so later lpoSetStage calls show through it.
const u8* lpoStageRecord(u32 index) {
    LpoState* s = live("lpoStageRecord");
    return s && index < kLpoStages ? s->stages[index] : nullptr;
}

void lpoCalendarTouch() {
    if (LpoState* s = live("lpoCalendarTouch")) s->calendarTouches++;
}

u32 lpoCalendarDate() {
    LpoState* s = live("lpoCalendarDate");
    return s ? s->calendarDate : 0;
}

void lpoSetPhaseKind(u32 kind) {
    if (LpoState* s = live("lpoSetPhaseKind")) s->phaseKind = kind;
}

// Writes bytes 0, 3 and 4 and leaves the rest of the record as it was. The six-round league, for
// example, starts with round 0, half length 3 and rounds 6.
void lpoSetStage(u32 index, u8 round, u8 halfLength, u8 rounds) {
    LpoState* s = live("lpoSetStage");
    if (!s || index >= kLpoStages) return;
    s->stages[index][0] = round;
    s->stages[index][3] = halfLength;
    s->stages[index][4] = rounds;
}

void lpoSetCalendarDate(u32 date) {
    if (LpoState* s = live("lpoSetCalendarDate")) s->calendarDate = date;
}

namespace {

const StandInFn kLpoFns[] = {
    STI_FN(lpoInit),          STI_FN(lpoModeFrame),          STI_FN(lpoProgState),      STI_FN(lpoModePlayerRecord),
    STI_FN(lpoModePlayerSlot), STI_FN(lpoOwnsPlayer),        STI_FN(lpoModeTeamPlayerId), STI_FN(lpoSquadPlayerId),
    STI_FN(lpoSquadShirtNumber), STI_FN(lpoSetSquadShirtNumber), STI_FN(lpoUserTeamId),  STI_FN(lpoPlayerCondition),
    STI_FN(lpoSquadOrder),    STI_FN(lpoPairValue),          STI_FN(lpoPairValueCareer), STI_FN(lpoCupTeamCount),
    STI_FN(lpoCurrentStage),  STI_FN(lpoStageTeamId),        STI_FN(lpoPhaseKind),      STI_FN(lpoStageRecord),
    STI_FN(lpoCalendarTouch), STI_FN(lpoCalendarDate),       STI_FN(lpoCurrentMatchUp), STI_FN(lpoBracketHeader),
    STI_FN(lpoBracketSlot),   STI_FN(lpoBracketOrder),       STI_FN(lpoCupEntrantSlot), STI_FN(lpoTeamSlotMarked),
    STI_FN(lpoTeamSlotUsed),  STI_FN(lpoTeamStageIndex),     STI_FN(lpoFixtureTeam),    STI_FN(lpoTeamSlotOfIndex),
    STI_FN(lpoCompetitionRecord), STI_FN(lpoEventFlag),      STI_FN(lpoCupFlag),        STI_FN(lpoUserTeamSlot),
    STI_FN(lpoSquadSlotPlayerId), STI_FN(lpoSquadEntry),     STI_FN(lpoPlayerValueA),   STI_FN(lpoPlayerValueB),
    STI_FN(lpoPlayerValueC),  STI_FN(lpoPlayerQuery),        STI_FN(lpoProgramRecord),  STI_FN(lpoSideTeamName),
    STI_FN(lpoStageTeamText),
};
// The 0 matches the place of lpoInit at the head of kLpoFns; keep the two in step when reordering
// the table.
const u8 kLpoInits[] = {0};

}  // namespace

const StandInFn* lpoFns() { return kLpoFns; }
LpoState* lpoLive(const char* entry) { return stiState<LpoState>(kLpoArea, kLpoFns, entry); }

// Checks the binding before reading through it, then that the table is this programme's, that the
// area is ready and that the area holds the bound overlay. It does not go through lpoLive, so
// callers can ask in any mode.
int lpoResident() {
    const StandIn* s = stiBound(kLpoArea);
    return s && s->fns == kLpoFns && ovlIsAreaReady(kLpoArea) && ovlGetAreaOverlay(kLpoArea) == s->overlay;
}

// A namespace-scope const is local to its source file by default; extern makes it visible to
// others. The two sizes, 64 and the remainder, add up to the whole LpoState.
extern const StandIn kLpoStandIn{"league_prog", kLpoOverlay, kLpoArea, kLpoFns, std::size(kLpoFns), kLpoInits, 1,
                                 64, sizeof(LpoState) - 64, nullptr};
