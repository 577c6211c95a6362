#include "overlays/league_prog/league_queries.h"

#include "overlays/league_prog/league_prog_state.h"

namespace {

// The current stage's record as lpoSetStage wrote it: byte 0 the round
// being played (from 0), byte 3 the half-season length, byte 4 the rounds.
// The match's readers ask in every game mode: away from the programme they
// have their neutral answer, quietly.
const u8* currentStage(const char* entry) {
    const LpoState* s = lpoResident() ? lpoLive(entry) : nullptr;
    return s && s->stage < kLpoStages ? s->stages[s->stage] : nullptr;
}

}  // namespace

int lpoStageRound() {
    const u8* st = currentStage("lpoStageRound");
    return st ? st[0] : 0;
}
int lpoBracketRound() { return 0; }
int lpoRoundFlag() { return 0; }
int lpoStageRoundState() {
    const u8* st = currentStage("lpoStageRoundState");
    if (!st || st[4] == 0) return 0;
    return st[0] + 1u > st[4] ? 2 : st[0] + 1u == st[4] ? 1 : 0;
}
u8 lpoStageInEvent() {
    const LpoState* s = lpoResident() ? lpoLive("lpoStageInEvent") : nullptr;
    return s ? u8(s->stage) : 0;
}
int lpoStageLastRound() { return 0; }
int lpoBracketEntrants() { return 0; }
int lpoBracketSlotFlag() { return 0; }
int lpoUserSlotOwnRecord() { return 0; }
u8 lpoTeamPosition(u32, u32, u32) { return 0; }
u8 lpoRoundResult(u32, u32) { return 0; }
