#include "football/match_rules_tie.h"

namespace {

struct Tie {
    u8 kind;          // 2: a two-legged tie
    u8 tieFlag, awayGoalRule, resultFlag, secondFlag;
    s16 firstLeg[2];
};
Tie gTie{};

}  // namespace

void mrlStartTwoLegTie(u8 tieFlag, u8 awayGoalRule, u8 resultFlag, s16 firstLeg0, s16 firstLeg1, u8 secondFlag) {
    gTie = {};
    gTie.kind = 2;
    if (!tieFlag) return;
    gTie.tieFlag = 1;
    gTie.awayGoalRule = awayGoalRule;
    if (!resultFlag) return;
    gTie.resultFlag = 1;
    gTie.firstLeg[0] = firstLeg0;
    gTie.firstLeg[1] = firstLeg1;
    gTie.secondFlag = secondFlag;
}

void mrlClearTie() { gTie = {}; }
u32 mrlIsSecondLeg() { return gTie.kind == 2 && gTie.tieFlag ? gTie.resultFlag : 0; }
s16 mrlFirstLegGoals(u32 side) {
    return gTie.kind == 2 && gTie.tieFlag && gTie.resultFlag && side < 2 ? gTie.firstLeg[side] : 0;
}
u32 mrlAwayGoalRule() { return gTie.kind == 2 && gTie.tieFlag ? gTie.awayGoalRule : 0; }

u32 pabAptitudeLevel(const u8*, u32) { return 0; }
