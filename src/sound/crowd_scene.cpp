// The crowd's scene codes for the match engine: the entrance (44), the ending
// (45) and the match itself (46).
#include "competition/mode_queries.h"
#include "football/crowd_queries.h"
#include "gfx3d/fade.h"
#include "overlays/ending/ending_queries.h"
#include "overlays/enter/enter.h"
#include "overlays/enter/enter_cues.h"
#include "runtime/flow_state.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"
#include "screens/misc/match_end_flag.h"
#include "screens/setup/ending_queries.h"
#include "screens/setup/setup_flow.h"
#include "sound/crowd_common.h"
#include "sound/crowd_entry.h"
#include "sound/match_sound.h"

using namespace crowd;

namespace {

// Raised by sceneFinal once it has sent the result code; sceneResult kills the node only while
// this is 1. p46Main drops it when it retires the node on a change of flow mode.
u8 gResultArmed = 0;
u8 gStageFlag = 0;
struct FadeMemory {
    int idle, finished;
};
FadeMemory gFadeFlow5{}, gFadeMain{};

constexpr f32 kBoxEdge = 7392.8f, kGoalLine = 13465.0f, kBoxSide = 5160.0f;

u8 holderTeam() { return teamOf(run()->ballHolder); }
// A state other than 0, 1 or 2 gives 0, which mnSeCodeSet ignores, so the code sent before stays
// in force.
u32 stateCode(int s) { return s == 2 ? 64 : s == 1 ? 63 : s == 0 ? 62 : 0; }
bool gameModeCup() {
    const u8 m = gwbGameMode();
    return m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE || m == GAME_MODE_CAREER_LEAGUE;
}
// Callers multiply x by a side factor first, because only positive x can pass. The bounds are
// strict: x 10000 with z -5000 is inside, while z 5160 is outside.
bool inBox(f32 x) { return kBoxEdge < x && x < kGoalLine && std::fabs(ball()->z) < kBoxSide; }

// ---- 44
int p44Entry(DirectorNode* n) {
    if (!ovlGetAreaRecord(kEnoArea)) return 0;
    if (ovlGetAreaOverlay(kEnoArea) == kEnoOverlay && ovlIsAreaReady(kEnoArea) && enoStepDone(29)) crwdKill(n);
    static constexpr u32 kCodes[9] = {2, 1, 2, 2, 3, 2, 2, 5, 4};
    const int p = enoEntryPhase();
    mnSeCodeSet(p >= 0 && p < 9 ? kCodes[p] : 2);
    if (p == 8) crwdKill(n);
    return 0;
}

// ---- 45
int p45Ending(DirectorNode* n) {
    if (mstEndingAsk() == 1 || mstEndingAskDone2() == 1) crwdKill(n);
    const bool s = mstEndingSide() != 0;
    u32 code = s ? 92 : 88;
    // In a net session the base code stands. Otherwise the queries are asked in order and the last
    // one that answers 1 wins: with a nonzero side and both A and C at 1, the code is 95.
    if (!sysIsNetSession()) {
        if (ndoQueryCrowdA() == 1) code = s ? 93 : 89;
        if (ndoQueryCrowdB() == 1) code = s ? 94 : 90;
        if (ndoQueryCrowdC() == 1) code = s ? 95 : 91;
    }
    mnSeCodeSet(code);
    return 0;
}

// ---- 46 classifiers
u32 sceneEventBody() {
    const u8 a = gmoEventBodyB();
    const bool b = gmoBodyCondB(a) != 0;
    if (gmoCrowdMatchState()->eventStateByte == 3) return teamOf(a) != 1 ? 40 : 37;
    if (teamOf(a) != 1) return b ? 39 : 38;
    return b ? 36 : 35;
}
u32 sceneEvent12() {
    if (flow(1) != 12) return 0;
    const int p = gmoEventPhase();
    if (p == 8) return holderTeam() ? 42 : 41;
    if (p == 1) return holderTeam() ? 60 : 59;
    return 0;
}
u32 sceneRestart() {
    const bool high = std::fabs(ball()->y) > 1048.0f || std::fabs(ball()->z) > 1963.0f;
    if (gmoBallPlayView()->recMode != 0) return holderTeam() == 1 ? (high ? 48 : 47) : (high ? 45 : 44);
    return holderTeam() ? 49 : 46;
}
u32 sceneFlight() {
    const s32 m = gmoBallPlayView()->recMode;
    if (m == 0) return teamOf(keeperNearBall(false)) == 1 ? 53 : 57;
    if (m == 3) {
        const bool low = std::fabs(ball()->y) < 948.0f && std::fabs(ball()->z) < 1263.0f;
        return low ? (holderTeam() ? 54 : 50) : (holderTeam() ? 55 : 51);
    }
    return holderTeam() ? 56 : 52;
}
u32 sceneKick() {
    switch (gmoBallPlayView()->recStateA) {
    case 12: return inBox(ball()->x * factor(run()->markedActor)) ? 43 : 0;
    case 7: return holderTeam() ? 28 : 27;
    default: return 6;
    }
}
u32 sceneAttack() {
    const u32 m = run()->markedActor;
    const bool T = teamOf(m) != 0;
    if (!crwdExcitementUpdate()) return T ? 10 : 7;
    const f32 x = ball()->x * factor(m);
    const f32 z = std::fabs(ball()->z);
    // The flanks are tested before the box: x 9000 with z -6000 gives 11 or 8 by team, while z
    // 3000 gives 12 or 9. At exactly 5160 neither test passes.
    if (kBoxEdge < x && x < 12118.5f && z > kBoxSide) return T ? 11 : 8;
    if (inBox(x)) return T ? 12 : 9;
    // Elsewhere 6 serves while steps remain in the period and restartFlag2 is 0. Otherwise the
    // crowd state picks 85, 86 or 87, and a flag at zero gives 0 to keep the current code.
    if (run()->restartFlag2 == 0 && run()->periodStepsLeft != 0) return 6;
    switch (gmoCrowdState()) {
    case 1: return flag(1) ? 86 : 0;
    case 0: return flag(0) ? 85 : 0;
    default: return 87;
    }
}
u32 sceneResult(DirectorNode* n) {
    if (flow(1) == 14) {
        if (gResultArmed == 1) {
            crwdKill(n);
            gResultArmed = 0;
        }
        return 4;
    }
    if (!matchEnded()) return 0;
    if (gResultArmed != 1) return 61;
    // Sent here directly because the function then returns 0, which makes the caller's own
    // mnSeCodeSet do nothing.
    mnSeCodeSet(stateCode(gmoCrowdState()));
    crwdKill(n);
    gResultArmed = 0;
    return 0;
}
u32 sceneFinal(DirectorNode* n) {
    if (flow(3) == 1) {
        // Until this condition turns nonzero the answer is 61 and nothing is armed, even if the
        // match has already ended.
        if (gmoMatchCondY() == 0) return 61;
        gResultArmed = 1;
        mnSeCodeSet(stateCode(gmoCrowdState()));
        if (mstEndingAskDone() == 1) crwdKill(n);
    }
    if (matchEnded()) {
        const u32 c = stateCode(gmoCrowdState());
        mnSeCodeSet(c);
        crwdKill(n);
        return c;
    }
    return 0;
}

u32 sceneByRecMode() {
    const GmoBallPlayView* r = gmoBallPlayView();
    const bool h = holderTeam() != 0;
    switch (r->recMode) {
    case 1: return sceneKick();
    case 3: return (r->recFlags & 1) ? (h ? 19 : 14) : (h ? 18 : 13);
    case 4: return sceneAttack();
    // The absolute values cover both ends of the pitch. An x of 9242 counts, but a z of 5160 does
    // not.
    case 5: return std::abs(whole(ball()->x)) >= 9242 && std::abs(whole(ball()->z)) < 5160 ? (h ? 24 : 23) : 0;
    case 7: return r->recWord == 3 ? (holderTeam() == 1 ? 16 : 21) : 0;
    case 8: case 9: return actor(run()->ballHolder)->posCode == 0 ? (holderTeam() == 1 ? 17 : 22) : 0;
    case 10: return h ? 26 : 25;
    case 11: return r->recKind == 1 || r->recKind == 2 || r->recKind == 6 ? (h ? 20 : 15) : 0;
    case 12: return 5;
    default: return 0;
    }
}

int p46First(DirectorNode* n);
int p46Flow5(DirectorNode* n);

// True on the step where the fade request goes from idle to not idle, provided the previous
// reading was not finished. Both values are stored at each call, and since the memory starts at
// zero the first call cannot return true.
bool fadeFell(FadeMemory& m) {
    const int i = fadeRequestIdle(), f = fadeInFinished();
    const bool fell = i == 0 && m.idle != 0 && m.finished == 0;
    m.idle = i;
    m.finished = f;
    return fell;
}

int p46Main(DirectorNode* n) {
    // A replay holds back the scene codes and the move to p46Flow5, but the flow mode check
    // further down still runs.
    if (!replay()) {
        u32 c = 0;
        switch (run()->restartByte) {
        case 0:
            c = sceneByRecMode();
            if (gmoMatchCondZ() == 0) {
                // A stoppage replaces the scene's code, and 30 is tested last, so it wins if both
                // hold.
                if (gmoStoppageIs(28)) c = 73;
                if (gmoStoppageIs(30)) c = 74;
            }
            break;
        case 1:
            if (gmoEventPhase() == 2) c = sceneEventBody();
            else c = inBox(ball()->x * factor(gmoEventBodyB())) ? 43 : 6;
            break;
        case 2: c = 58; break;
        case 3: c = sceneRestart(); break;
        case 4: c = teamOf(gmoCrowdMatchState()->eventActorC) ? 80 : 76; break;
        case 5: c = sceneEvent12(); break;
        case 6: c = sceneFlight(); break;
        case 7: {
            const int p = gmoEventPhase();
            if (p == 16) c = sceneFinal(n);
            else if (p != 0) c = sceneResult(n);
            else if (holderTeam() == 0) c = run()->workByteB == 0 ? 29 : 34;
            else c = run()->workByteB == 0 ? 32 : 31;
            break;
        }
        default: break;
        }
        mnSeCodeSet(c);
        if (flow(1) == 5) crwdSetState(n, p46Flow5);
        // Setting the latch back to 0 lets the next mnSeEnableOnce(2) succeed again.
        if (fadeFell(gFadeMain)) mnSeEnableOnce(0);
    }
    const s32 fm = flowGetMode(0);
    // Runs after the scene choice, so on leaving these modes code 1 overrides whatever was sent
    // above.
    if (fm != FLOW_MATCH && fm != FLOW_ENTER && fm != FLOW_KIT_TEXTURES && fm != FLOW_ATTRACT && fm != FLOW_ONLINE_A) {
        mnSeCodeSet(1);
        gResultArmed = 0;
        crwdKill(n);
    } else if (fm == FLOW_ATTRACT && attractIsKind1() == 0) {
        gResultArmed = 0;
        crwdKill(n);
    }
    return 0;
}

int p46Flow5(DirectorNode* n) {
    if (flow(1) != 5) {
        crwdSetState(n, p46First);
        return 1;
    }
    u32 c = 0;
    const GmoCrowdMatchState* m = gmoCrowdMatchState();
    switch (flow(2)) {
    case 1: case 2: case 4: case 5: c = 75; break;
    case 9: c = teamOf(m->eventActorC) ? 80 : 76; break;
    case 10: {
        const bool h = holderTeam() != 0;
        if (m->turnState == 1) c = h ? 81 : 77;
        else if (m->turnState == 0) {
            const u32 rs = gmoBallPlayView()->recStateB;
            const u32 e = rs == 1 || rs == 12 ? 83 : 82;
            // e is 83 for record state 1 or 12, else 82, and drops by 4 when the holder's team
            // equals e - 82: 83 becomes 79 for team 1, and 82 becomes 78 for team 0.
            c = u32(holderTeam()) == e - 82 ? e - 4 : e;
        }
        break;
    }
    case 11: case 12:
        mnSeCodeSet(stateCode(gmoCrowdState()));
        crwdKill(n);
        return 1;
    default: break;
    }
    // A starting fade replaces the code chosen above with 84.
    if (fadeFell(gFadeFlow5)) {
        mnSeEnableOnce(0);
        c = 84;
    }
    mnSeCodeSet(c);
    return 0;
}

// Waits for restartByte to become 7 or 8 and hands the node to the matching step. p46Flow5 comes
// back here when its flow ends, so the stage flag is worked out again on each way into p46Main.
int p46First(DirectorNode* n) {
    const u8 rb = run()->restartByte;
    if (rb == 7 && flowGetMode(0) != FLOW_ENTER) {
        const u8 m = gwbGameMode();
        gStageFlag = (gameModeCup() && (mdbStageNotStarted() || mdbStageAtLastRound() || mdbEventStageCheck())) ||
                             (m == GAME_MODE_CAREER &&
                              (mdaStageNotStarted() || mdaStageAtLastRound() || mdaEventStageCheck()))
                         ? 1
                         : 0;
        mnSeCodeSet(4);
        crwdSetState(n, p46Main);
        return 1;
    }
    if (rb == 8) {
        crwdSetState(n, p46Flow5);
        return 1;
    }
    return 0;
}

}  // namespace

int crwdScene44(DirectorNode* n) {
    const s32 fm = flowGetMode(0);
    if ((fm == FLOW_ATTRACT && attractIsKind0()) || fm == FLOW_ENTER) crwdSetState(n, p44Entry);
    else if (fm != FLOW_ENTER && fm != FLOW_ATTRACT) crwdKill(n);
    return 1;
}

int crwdScene45(DirectorNode* n) {
    const u8 m = gwbGameMode();
    // Cup and league modes go on only at the last round or when the event stage check holds. Modes
    // outside this test and the career one pass straight to the wait below.
    if (gameModeCup() && !mdbStageAtLastRound() && !mdbEventStageCheck()) {
        crwdKill(n);
        return 1;
    }
    if (m == GAME_MODE_CAREER && !mdaStageAtLastRound() && !mdaEventStageCheck()) {
        crwdKill(n);
        return 1;
    }
    if (mstEndingAskDone() == 1) crwdSetState(n, p45Ending);
    return 0;
}

int crwdScene46(DirectorNode* n) { return p46First(n); }
u8 crwdSceneStageFlag() { return gStageFlag; }
