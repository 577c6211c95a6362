// The crowd's ambience switch, the phase-12 cue, the result reaction, the
// ending crowd, the toggles, the entry ceremony cue and the career watcher.
#include "football/crowd_queries.h"
#include "runtime/flow_state.h"
#include "runtime/overlay.h"
#include "screens/setup/ending_queries.h"
#include "competition/career_match.h"
#include "competition/mode_queries.h"
#include "overlays/league_prog/league_queries.h"
#include "overlays/ending/ending_queries.h"
#include "overlays/enter/enter.h"
#include "overlays/enter/enter_cues.h"
#include "screens/misc/match_end_flag.h"
#include "sound/crowd_common.h"

using namespace crowd;

namespace {

bool entryCrowdCue() {
    const u8 b = crwdEntryCueByte();
    return b == 1 || b == 2;
}
bool entryFlow() { return flowGetMode(0) == FLOW_ATTRACT || flowGetMode(0) == FLOW_ENTER; }

// ---- switch shape
int swWait(DirectorNode* n);
int swRun(DirectorNode* n);
// Dead time between two runs of a switch. With w[8] = 60, the first 59 calls return 0 and the 60th
// clears the counter and goes back to waiting, so a start condition that stays true cannot fire
// again at once.
int swDead(DirectorNode* n) {
    u32* w = W(n);
    if (++w[7] < w[8]) return 0;
    w[7] = 0;
    crwdSetState(n, swWait);
    return 1;
}
// Node 5 is a one-shot: it goes from its start action straight to the dead time. Other switches
// stay in swRun until their stop list answers.
int swWait(DirectorNode* n) {
    if (!crwdTestStartList(n)) return 0;
    n->work->startAction(n->work);
    crwdSetState(n, n->id == 5 ? swDead : swRun);
    return 1;
}
int swRun(DirectorNode* n) {
    if (!crwdTestStopList(n)) return 0;
    n->work->stopAction(n->work);
    crwdSetState(n, swDead);
    return 1;
}

// Node 38 plays cue 0 itself for the ending crowd, so this start holds back while that node runs.
int p0StartA() {
    return !sdirGet()->hookFlag && !gmoPlayStopped() && !entryCrowdCue() && !crwdIsRunning(38) ? 1 : 0;
}
int p0StartB() { return !crwdIsRunning(38) && matchEnded() ? 1 : 0; }
int p0StartC() { return entryFlow() && !entryCrowdCue() ? 1 : 0; }
int p0StopA() { return gmoPlayStopped() ? 1 : 0; }
int p0StopB() { return entryFlow() && entryCrowdCue() ? 1 : 0; }
constexpr CrowdCond kP0Start[] = {p0StartA, p0StartB, p0StartC};
constexpr CrowdCond kP0Stop[] = {p0StopA, p0StopB};
void p0On(CrowdWork*) {
    mnSePlay(0);
    mnSePlay(1);
}
void p0Off(CrowdWork*) {
    mnSeStop(0);
    mnSeStop(1);
}

int p5Start() { return pres()->phase == 12 ? 1 : 0; }
int p5Stop() { return flow(1) == 12 && gmoEventPhase() != 0 ? 1 : 0; }
constexpr CrowdCond kP5Start[] = {p5Start};
constexpr CrowdCond kP5Stop[] = {p5Stop};
void p5On(CrowdWork*) { mnSePlay(4); }
void p5Off(CrowdWork*) { mnSeStop(4); }

// Fills the work words that the switch states share. ns and nt are passed by hand and must match
// the array lengths, as 3 does for kP0Start. w[7] is the dead-time counter and w[8] its length in
// calls; crwdFirstState clears neither, so both are set here before swWait is entered.
void setupSwitch(CrowdWork* w, const CrowdCond* start, u32 ns, const CrowdCond* stop, u32 nt,
                 void (*on)(CrowdWork*), void (*off)(CrowdWork*), u32 dead) {
    w->w[0] = ns;
    w->startList = start;
    w->w[2] = nt;
    w->stopList = stop;
    w->startAction = on;
    w->stopAction = off;
    w->w[7] = 0;
    w->w[8] = dead;
}
int p0First(DirectorNode* n) {
    setupSwitch(n->work, kP0Start, 3, kP0Stop, 2, p0On, p0Off, 60);
    crwdSetState(n, swWait);
    return 1;
}
int p5First(DirectorNode* n) {
    setupSwitch(n->work, kP5Start, 1, kP5Stop, 1, p5On, p5Off, 120);
    crwdSetState(n, swWait);
    return 1;
}

// ---- 6: the result
int p6Detect(DirectorNode* n);
// Holds the reaction that p6Detect stored in w[9]. Values 0 and 1 end when play stops or the match
// ends, higher ones only when the match ends.
int p6Hold(DirectorNode* n) {
    const u32 v = W(n)[9];
    const bool end = v <= 1 ? (gmoPlayStopped() || matchEnded()) : matchEnded() != 0;
    if (!end) return 0;
    // The cue number was saved at the start, so the cue stopped is the one that was played,
    // without asking crwdReactionCue again.
    mnSeStop(int(W(n)[10]));
    W(n)[9] = kCrowdNone;
    crwdSetState(n, p6Detect);
    return 1;
}
// Each side is asked for its own result, hence the swapped goals in the second call. The control
// mode then says which sides count as the user's: side 0 for 1, 4 and 5, side 1 for 2, either for
// 3, none otherwise.
bool userSideWon() {
    const s16 h = gmoResultGoals(0), a = gmoResultGoals(1);
    int w0 = mrlTieWinner(0, 0, h, a), w1 = mrlTieWinner(1, 0, a, h);
    static constexpr int kCups[] = {2, 3, 4, 5, 8, 9, 10, 64, 66};
    if (gwbGameMode() == GAME_MODE_LEAGUE && lpoEventFlag()) {
        const int c = mdbCurrentCompetition();
        for (int k : kCups)
            if (k == c) {
                // In these competitions the crowd state overrides both results when it is 0 or 1;
                // with another value the results from mrlTieWinner stand.
                const int s = gmoCrowdState();
                if (s == 0) w0 = 1, w1 = 0;
                if (s == 1) w0 = 0, w1 = 1;
            }
    }
    switch (run()->controlMode) {
    case 1: case 4: case 5: return w0 != 0;
    case 2: return w1 != 0;
    case 3: return w0 || w1;
    default: return false;
    }
}
// Turns the match condition into a reaction number and starts its cue. For example, condition 2 in
// period 4 with crowd state 0 and flag(0) set gives v = 2, so the cue is looked up under 87 + 2 =
// 89. Condition 2 from period 5 on gives no reaction.
int p6Detect(DirectorNode* n) {
    int out = 0;
    const int s = gmoMatchCondG(&out);
    u32 v = kCrowdNone;
    if (s == 1) v = 0;
    else if (s == 2 && run()->period < 5) {
        const int r = gmoCrowdState();
        if (r == 2) v = 3;
        else if (r == 0) v = flag(0) ? 2 : 3;
        else if (r == 1) v = flag(1) ? 2 : 3;
    }
    if (v == kCrowdNone) return 0;
    const u32 c = crwdReactionCue(87 + int(v));
    mnSePlay(int(c));
    W(n)[9] = v;
    W(n)[10] = c;
    crwdSetState(n, p6Hold);
    // Only condition 2 can bring on the ending crowd. A user win needs mstEndingNeeded; without a
    // user win, career mode can still start it through flag 0 or 91.
    if (s == 2) {
        if (userSideWon()) {
            if (mstEndingNeeded()) crwdSpawn(crwdFirstState, 38, crwdWork(38));
        } else if (gwbGameMode() == GAME_MODE_CAREER && (mdaFlagBit(0) || mdaFlagBit(91))) {
            crwdSpawn(crwdFirstState, 38, crwdWork(38));
        }
    }
    return 1;
}

// ---- 38-40: the ending crowd
int p38End(DirectorNode* n) {
    if (mstEndingIsRunning()) return 0;
    mnSeStop(3);
    crwdKill(n);
    return 1;
}
// Waits until the ending is running and its ask is done, then starts the crowd cues and spawns
// nodes 39 and 40, which wait for their own voice queries. p38End later stops cue 3 when the
// ending is over.
int p38Wait(DirectorNode* n) {
    if (!mstEndingIsRunning() || !mstEndingAskDone()) return 0;
    mnSePlay(0);
    crwdSpawn(crwdFirstState, 39, crwdWork(39));
    crwdSpawn(crwdFirstState, 40, crwdWork(40));
    mnSePlay(3);
    crwdSetState(n, p38End);
    return 1;
}
template <int Cue>
int voiceHold(DirectorNode* n) {
    // The cue lasts until both ask values are 1 or the ending stops running, whichever comes
    // first.
    if (!(mstEndingAsk() == 1 && mstEndingAskDone() == 1) && mstEndingIsRunning()) return 0;
    mnSeStop(Cue);
    crwdKill(n);
    return 1;
}
template <int Cue, int (*Query)()>
int voiceWait(DirectorNode* n) {
    if (mstEndingAsk() == 1 && mstEndingAskDone() == 1) {
        crwdKill(n);
        return 1;
    }
    // The answer is read as a byte: 0 means ask again next time, a value with the top bit set ends
    // the node without a sound, so -1 becomes 0xFF and ends it, and anything else starts the cue.
    const u8 r = u8(Query());
    if (r == 0) return 0;
    if (r & 0x80) {
        crwdKill(n);
        return 1;
    }
    mnSePlay(Cue);
    crwdSetState(n, voiceHold<Cue>);
    return 1;
}

// ---- toggles
template <int (*Rise)(DirectorNode*), int (*Fall)(DirectorNode*)>
int toggleHigh(DirectorNode* n);
// A toggle alternates between two states. Rise and Fall do the sound work themselves and return
// nonzero only when the state should change; each state names the other, which is why toggleHigh
// is declared first.
template <int (*Rise)(DirectorNode*), int (*Fall)(DirectorNode*)>
int toggleLow(DirectorNode* n) {
    if (!Rise(n)) return 0;
    crwdSetState(n, toggleHigh<Rise, Fall>);
    return 1;
}
template <int (*Rise)(DirectorNode*), int (*Fall)(DirectorNode*)>
int toggleHigh(DirectorNode* n) {
    if (!Fall(n)) return 0;
    crwdSetState(n, toggleLow<Rise, Fall>);
    return 1;
}
int p34Rise(DirectorNode* n) {
    if (!gmoMatchCondD()) return 0;
    // The random choice is kept in w[6] so that p34Fall stops the same cue.
    W(n)[6] = rndInt(2) == 0 ? 6 : 5;
    mnSePlay(int(W(n)[6]));
    return 1;
}
int p34Fall(DirectorNode* n) {
    if (gmoMatchCondD()) return 0;
    mnSeStop(int(W(n)[6]));
    return 1;
}
// One table for starting and stopping, with the action passed in, so both sides treat the same
// cues: q = 2 covers 27 and 5 together.
void p35Cues(u32 q, int (*f)(int)) {
    if (q == 3) f(5);
    else if (q == 2) f(27), f(5);
    else if (q == 1) f(37);
}
int p35Rise(DirectorNode* n) {
    const int q = gmoMatchCondQ();
    if (q < 1 || q > 3) return 0;
    W(n)[6] = u32(q);
    p35Cues(u32(q), mnSePlay);
    return 1;
}
int p35Fall(DirectorNode* n) {
    if (gmoMatchCondF() != 0) return 0;
    // Uses the q saved at the rise, since the fall is decided by a different condition and q may
    // have changed meanwhile.
    p35Cues(W(n)[6], mnSeStop);
    return 1;
}
int p36Rise(DirectorNode*) { return gmoMatchCondC() ? 1 : 0; }
int p36Fall(DirectorNode*) { return gmoMatchCondC() ? 0 : 1; }
int p43Cue() { return teamOf(gmoCrowdMatchState()->eventActorA) ? 27 : 37; }
int p43Rise(DirectorNode*) {
    if (!gmoMatchCondB()) return 0;
    mnSePlay(p43Cue());
    return 1;
}
int p43Fall(DirectorNode*) {
    if (gmoMatchCondB()) return 0;
    mnSeStop(p43Cue());
    return 1;
}

// ---- 30: the entry ceremony
int p30First(DirectorNode* n);
// The step word decides which cue byte ends the current sound. At step 8, byte 7 starts cue 3 in
// p30Wait, byte 11 stops it and restarts the node, byte 19 then starts cue 43, and byte 28 or a
// finished step stops that and kills the node.
int p30Play(DirectorNode* n) {
    const u8 b = crwdEntryCueByte();
    const u32 s = crwdEntryStepWord();
    const bool done = enoStepDone(crwdEntryIndexByte()) != 0;
    auto restart = [&] { mnSeStop(3), crwdSetState(n, p30First); };
    auto finish = [&](int c) { mnSeStop(c), crwdKill(n); };
    if (s == 7 || s == 9) {
        if (b == 29) restart();
        else if (b == 28 || done) finish(43);
        else return 0;
    } else if (s == 8) {
        if (b == 11) restart();
        else if (b == 28 || done) finish(43);
        else return 0;
    } else if (b == 19 || b == 26 || done) finish(3);
    else return 0;
    return 1;
}
int p30Wait(DirectorNode* n) {
    const u8 b = crwdEntryCueByte();
    const u32 s = crwdEntryStepWord();
    if (b >= 6 && b <= 9) mnSePlay(3);
    else if (b == 19 && (s == 7 || s == 8 || s == 9)) mnSePlay(43);
    else {
        if (enoStepDone(crwdEntryIndexByte())) crwdKill(n);
        return 0;
    }
    crwdSetState(n, p30Play);
    return 1;
}
// Checked on every restart too: the states after this one follow the entry steps, so without
// kEnoOverlay in area 9 the node ends.
int p30First(DirectorNode* n) {
    if (ovlGetAreaOverlay(9) != kEnoOverlay) {
        crwdKill(n);
        return 1;
    }
    crwdSetState(n, p30Wait);
    return 1;
}

// ---- 47: the career watcher
int p47Idle(DirectorNode*) { return 0; }
// Watches for the career player bringing x from negative to zero or above, with x mirrored by the
// side's factor. From -200 to 50 counts as a turn, and so does a new actor while x is already at
// or above zero. w[0] and w[1] keep the last sign and actor, so they are updated on each call that
// gets this far. A match parks the node in p47Idle.
int p47Watch(DirectorNode* n) {
    if (gwbGameMode() != GAME_MODE_CAREER || flow(1) != 1) return 0;
    if (mdaModeTeamFirstSlot() != mdaMatchSlot1() || mdaCounterTotal() < 3500) return 0;
    const u8 f = focus();
    if (f == 0) return 0;
    const f32 x = factor(f) > 0 ? ev().x : -ev().x;
    u32* w = W(n);
    const u8 a = run()->workByteD;
    const bool turned = (w[0] == 1 && x >= 0) || (w[1] != a && x >= 0);
    w[0] = x < 0 ? 1 : 0;
    w[1] = a;
    if (turned && actor(a)->playerId == s16(mdaCareerPlayerId()) && a == f) crwdSetState(n, p47Idle);
    return 0;
}

}  // namespace

CrowdState crwdAmbienceState(int id) {
    switch (id) {
    case 0: return p0First;
    case 5: return p5First;
    case 6: return p6Detect;
    case 30: return p30First;
    case 34: return toggleLow<p34Rise, p34Fall>;
    case 35: return toggleLow<p35Rise, p35Fall>;
    case 36: return toggleLow<p36Rise, p36Fall>;
    case 38: return p38Wait;
    case 39: return voiceWait<26, ndoQueryVoice>;
    case 40: return voiceWait<29, ndoQueryCrowdB>;
    case 43: return toggleLow<p43Rise, p43Fall>;
    case 47: return p47Watch;
    default: return nullptr;
    }
}

// Common entry for spawned nodes. It clears w[0] to w[6], on which p47Watch relies, marks w[9] as
// holding no reaction, and hands over to the node's own first state. Nodes without a work block
// skip the clearing.
int crwdFirstState(DirectorNode* n) {
    if (n->work)
        for (int i = 0; i < 7; ++i) n->work->w[i] = 0;
    if (n->work) n->work->w[9] = kCrowdNone;
    crwdSetState(n, crwdWorkingState(n->id));
    return 1;
}

// Reaction states take precedence; an id unknown to both lookups gives null.
CrowdState crwdWorkingState(int id) {
    if (CrowdState s = crwdReactionState(id)) return s;
    return crwdAmbienceState(id);
}
