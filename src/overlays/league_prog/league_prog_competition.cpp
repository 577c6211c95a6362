// The programme's competition records: match-up, brackets, fixtures, marks.
#include "competition/mode_blocks.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/league_prog/league_prog_state.h"

namespace {

// Keeps cup numbers to 0-3, the first index of the brackets, slots and order arrays.
bool validCup(u32 cup) { return cup < kLpoCups; }

}  // namespace

// A match-up counts as set when at least one of its eight bytes is non-zero. Cup 0 leaves byte 1
// at zero, so a tie of that cup is seen only if another byte is filled.
const u8* lpoCurrentMatchUp() {
    const LpoState* s = lpoLive("lpoCurrentMatchUp");
    if (!s) return nullptr;
    for (u8 b : s->matchUp)
        if (b) return s->matchUp;
    return nullptr;
}

const u8* lpoBracketHeader(u32 cup) {
    const LpoState* s = lpoLive("lpoBracketHeader");
    return s && validCup(cup) ? s->brackets[cup] : nullptr;
}

const u8* lpoBracketSlot(u32 cup, u32 slot) {
    const LpoState* s = lpoLive("lpoBracketSlot");
    return s && validCup(cup) && slot < kLpoBracketSlots ? s->slots[cup][slot] : nullptr;
}

// The fallback 0 is also a valid slot number, so callers should bound i by the header's order
// count rather than test the result.
u32 lpoBracketOrder(u32 cup, u32 i) {
    const LpoState* s = lpoLive("lpoBracketOrder");
    return s && validCup(cup) && i < kLpoBracketSlots ? s->order[cup][i] : 0;
}

// 255 comes back for an entrant out of range or an absent programme; otherwise the table's byte is
// returned as stored.
u32 lpoCupEntrantSlot(u32 entrant) {
    const LpoState* s = lpoLive("lpoCupEntrantSlot");
    return s && entrant < kLpoEntrants ? s->entrantSlot[entrant] : 255;
}

u32 lpoTeamSlotMarked(u32 t) {
    const LpoState* s = lpoLive("lpoTeamSlotMarked");
    return s && t < kLpoTeamSlots ? s->teamMarked[t] : 0;
}

u32 lpoTeamSlotUsed(u32 t) {
    const LpoState* s = lpoLive("lpoTeamSlotUsed");
    return s && t < kLpoTeamSlots ? s->teamUsed[t] : 0;
}

// The competition argument is ignored. The fallback is 4, one past the valid stages 0-3, so a
// caller can tell it from a real stage.
u32 lpoTeamStageIndex(u32, u32 t) {
    const LpoState* s = lpoLive("lpoTeamStageIndex");
    return s && t < kLpoTeamSlots ? s->teamStage[t] : kLpoStageCount;
}

u32 lpoFixtureTeam(u32 round, u32 match, u32 side, u32 stage) {
    const LpoState* s = lpoLive("lpoFixtureTeam");
    if (!s || round >= kLpoFixtureRounds || match >= kLpoFixtureMatches || side > 1 || stage >= kLpoStageCount)
        return 255;
    // The array is indexed stage first, unlike the argument order; the last index is 0 for home
    // and 1 for away.
    return s->fixtures[stage][round][match][side];
}

u32 lpoTeamSlotOfIndex(u32 index) {
    const LpoState* s = lpoLive("lpoTeamSlotOfIndex");
    return s && index < kLpoTeamSlots ? s->teamOfIndex[index] : 255;
}

// This record lies in block B, not in LpoState; the state is fetched only to check that the
// programme is resident.
const u8* lpoCompetitionRecord() {
    if (!lpoLive("lpoCompetitionRecord")) return nullptr;
    return mdbAt(kLpoCompetitionRecordOffset);
}

u32 lpoEventFlag() {
    const LpoState* s = lpoLive("lpoEventFlag");
    return s ? s->eventFlag : 0;
}

u8 lpoEventKind() {
    // Residency is tested first so that lpoLive is not called at all while the programme is away.
    const LpoState* s = lpoResident() ? lpoLive("lpoEventKind") : nullptr;   // asked in every mode
    if (!s) return 0;
    for (u8 b : s->matchUp)
        if (b) return 1;   // a cup tie
    return 0;              // a league or group round
}

u32 lpoCupFlag() {
    const LpoState* s = lpoLive("lpoCupFlag");
    return s ? s->cupFlag : 0;
}

// Unlike lpoCurrentMatchUp, this returns the record even when it is all zero, since the caller
// needs it to fill one in. Clearing all eight bytes removes the match-up again.
u8* lpoEditMatchUp() {
    LpoState* s = lpoLive("lpoEditMatchUp");
    return s ? s->matchUp : nullptr;
}

u8* lpoEditBracketHeader(u32 cup) {
    LpoState* s = lpoLive("lpoEditBracketHeader");
    return s && validCup(cup) ? s->brackets[cup] : nullptr;
}

u8* lpoEditBracketSlot(u32 cup, u32 slot) {
    LpoState* s = lpoLive("lpoEditBracketSlot");
    return s && validCup(cup) && slot < kLpoBracketSlots ? s->slots[cup][slot] : nullptr;
}

void lpoSetBracketOrder(u32 cup, u32 i, u32 slot) {
    LpoState* s = lpoLive("lpoSetBracketOrder");
    // The slot is cut to a byte and not checked against kLpoBracketSlots, so the caller must pass
    // one that exists.
    if (s && validCup(cup) && i < kLpoBracketSlots) s->order[cup][i] = u8(slot);
}

void lpoSetEntrant(u32 entrant, u32 teamSlot) {
    LpoState* s = lpoLive("lpoSetEntrant");
    if (s && entrant < kLpoEntrants) s->entrantSlot[entrant] = u8(teamSlot);
}

void lpoSetTeamSlot(u32 t, u32 marked, u32 used, u32 stage, u32 index) {
    LpoState* s = lpoLive("lpoSetTeamSlot");
    if (!s || t >= kLpoTeamSlots) return;
    s->teamMarked[t] = u8(marked);
    s->teamUsed[t] = u8(used);
    s->teamStage[t] = u8(stage);
    // Records the reverse lookup: slot 12 with index 3 makes lpoTeamSlotOfIndex(3) return 12. An
    // index past the range leaves that table alone while the marks are still written, and an
    // earlier index naming this slot is not cleared.
    if (index < kLpoTeamSlots) s->teamOfIndex[index] = u8(t);
}

void lpoSetFixture(u32 round, u32 match, u32 stage, u32 home, u32 away) {
    LpoState* s = lpoLive("lpoSetFixture");
    if (!s || round >= kLpoFixtureRounds || match >= kLpoFixtureMatches || stage >= kLpoStageCount) return;
    s->fixtures[stage][round][match][0] = u8(home);
    s->fixtures[stage][round][match][1] = u8(away);
}

// Replaces both flags together; to change one, pass the other's present value as well.
void lpoSetFlags(u32 eventFlag, u32 cupFlag) {
    if (LpoState* s = lpoLive("lpoSetFlags")) {
        s->eventFlag = eventFlag;
        s->cupFlag = cupFlag;
    }
}
