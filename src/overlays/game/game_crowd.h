// The match engine's answers to the crowd and the commentary: its presentation
// states, the match state and ball play views, the match conditions and the
// crowd's own process.
#pragma once

#include "console/types.h"

struct BallState;

// One event of the presentation: where and when it happened and what it was.
struct GmoPresentationEvent {
    f32 x, z;
    u32 step;        // the match step it happened at
    u8 phase;        // 2 a shot, 3 a save, 7 a kick
    u8 body;         // actor, 0 none
    u8 kindA, kindB, kindC;
    u8 mode;
    u8 active;
    u8 pad;
    s32 wordA, wordB;
};

inline constexpr int kGmoHistoryEntries = 10;

// One vocabulary of presentation states: the crowd's view (phase, focus body
// and the three newest events, newest first) and the commentary's ten 64-byte
// history entries, newest first, each starting 4 bytes before its code word
// (from the code word: the type word, byte 4 the actor, word 6 a serial, byte
// 32 the target actor), filled by the engine as its events happen.
struct GmoPresentationState {
    u8 phase;        // 1 in play, 3 shot on, 7 kick, 11 save, 12 goal celebration
    u8 focusBody;    // the holder, 0 none
    u8 pad[2];
    GmoPresentationEvent events[3];
    u8 history[kGmoHistoryEntries][64];
};

struct GmoCrowdMatchState {
    u8 turnSide, turnState, turnActor, matchStateFlag;
    u8 eventActorA, eventActorB, eventStateByte, followedActor, eventActorC;
    u8 pad[3];
};

// The ball play record's fields the crowd reads.
struct GmoBallPlayView {
    s32 recMode;     // 1 kick, 3 header, 4 attack, 5 cross ...
    u8 recFlags, recStateA, recStateB, recKind;
    s32 recWord;
    u8 sideSlot[2];  // by side slot: non-zero while that side's player has the ball
    u8 pad[2];
};

GmoPresentationState* gmoPresentationState();
GmoCrowdMatchState* gmoCrowdMatchState();
GmoBallPlayView* gmoBallPlayView();

// The goals of the live match result, by team; the second scores (shoot-out).
s16 gmoResultGoals(u32 team);
s16 gmoResultGoalsB(u32 team);

int gmoMatchCondA(); int gmoMatchCondB(); int gmoMatchCondC(); int gmoMatchCondD(); int gmoMatchCondE();
int gmoMatchCondF(); int gmoMatchCondG(int* out); int gmoMatchCondH(); int gmoMatchCondI(); int gmoMatchCondJ();
int gmoMatchCondK(); int gmoMatchCondL(); int gmoMatchCondM(); int gmoMatchCondN(); int gmoMatchCondP();
int gmoMatchCondQ(); int gmoMatchCondR(); int gmoMatchCondS(); int gmoMatchCondT(); int gmoMatchCondU();
int gmoMatchCondV(); int gmoMatchCondW(); int gmoMatchCondX(); int gmoMatchCondY(); int gmoMatchCondZ();
int gmoCrowdState();          // 0 or 1 the side ahead, 2 neither
u8 gmoEventBody();
u8 gmoEventBodyB();
int gmoEventSideCode();
int gmoEventFlag();
int gmoEventKind();
int gmoStoppageIs(int kind);
int gmoReplayKind();
int gmoBodyCondition(u8 actor);
int gmoBodyCondB(u8 actor);
int gmoBodyCondC(u8 actor);
int gmoBodyCondD(u8 actor, u16 dir, s32 a, s32 b, s32 c);
int gmoBodyCondE(u8 actor);
int gmoBodyClassify(u8 actor, int* out);
s32 gmoBodyMetric(u8 actor);
s32 gmoTeamMetric(u32 team);
int gmoPlayerFlag(u32 sideSlot);
int gmoPointInZone(u32 side, f32 x, f32 z);   // inside that side's penalty area
int gmoCompareScores(s32 a, s32 b);   // in a shoot-out: the tallies decide it (game_shootout.cpp)

// The crowd's own process and the close of the director.
struct SoundDirector;
void gmoCrowdProcess();
void gmoCrowdClose(SoundDirector* d);
u32 gmoCrowdProcessFrames();

// The match-sound hooks and handlers: bank-set-1 kicks and whistles.
void gmoInstallMatchSound();
void gmoKitHandler(int n);   // the four kit handlers, 0-3

// Keeps the views above and the run-state bytes the crowd reads in step with
// the play; called once a step.
void gmoCrowdInputsStep();
// The step and frame the last goal and kick-off were logged at (0 none).
u32 gmoLastGoalFrame();

// The crowd's view of the engine's flow levels: level 1 is 1 while play
// runs, 12 for four seconds after a goal, 14 once the match is over, 5 while a
// shoot-out runs (level 2 then its step).
s32 gmoCrowdFlow(int level);
void gmoCrowdReset();

#include "sound/match_hooks.h"
const HookSet* gmoMatchSoundHooks();
MatchSoundFn gmoMatchSoundEvent(int i);
MatchSoundFn gmoKitHandlerFn(int n);

// Tests: answers put in place of the engine's (-1: the engine answers).
struct GmoCrowdOverrides {
    s32 flow[4];
    s32 replay;
    u32 stoppages;   // bit k: gmoStoppageIs(k)
    s32 eventPhase;
};
GmoCrowdOverrides* gmoCrowdOverrides();
int gmoGoalReplayWindow();   // 1 while a goal's short replay runs
int gmoCrowdReplay();   // gmoReplayActive unless overridden
// 1 from the newest goal until half a second after its replay (overrides aside).
int gmoGoalReplayPending();
