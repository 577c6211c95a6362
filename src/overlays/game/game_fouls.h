// The engine's foul stoppages and the match conditions it reports around them:
// the foul (K), the referee's decision shown (F, E, B, stop conditions A and
// B, N), period ends (J), breaks (L, P, M) and the replay stoppage of a goal
// (I, H).
#pragma once

#include "console/types.h"

struct MatchActor;
struct GmoEngine;

struct GmoFoulStop {
    u8 active;
    u8 offender, victim;
    u8 decision;    // 1 no card, 2 a booking, 3 the second booking
    u8 penalty;     // the foul was in the offender's own penalty area
    u8 heldClock;   // the period clock's flag before the stoppage
    u8 periodOver;  // a period has ended and the next has not kicked off
    u8 held;        // 1 while play stands in view, 2 once the set piece's restart has begun
    u8 released;    // the ball lies dead where play stopped
    u16 fall;       // the motion the man brought down fell in, 0 none
    u32 steps;      // steps since the foul
};
GmoFoulStop* gmoFoulStop();
void gmoFoulBegin(u8 offender, u8 victim, u8 decision, int penalty);
void gmoFoulStep();
int gmoFoulHold();   // the restart waits while the stoppage runs its course
void gmoFoulEnd();   // the restart is taken
// The stoppage is seen in play: the set piece's restart waits until its hold
// is over, and nobody plays the dead ball meanwhile.
int gmoFoulHoldsRestart();
// A step of play while the stoppage holds it: the players come to a stop and
// the side against the set piece backs off the spot; at the hold's end the
// restart begins. 1 while the stoppage holds play.
int gmoFoulHoldStep(GmoEngine* e);
void gmoFoulReset();
void gmoPeriodOverMark(int on);
// The stoppage's timetable in steps at 30 a second.
inline constexpr u32 kFoulSeen = 15, kFoulSeenEnd = 60, kFoulVerdict = 45, kFoulShown = 30, kFoulPrepare = 60,
                     kFoulReady = 90, kFoulHold = 300;
// The restart's own fade to black, which ends the hold.
inline constexpr u32 kFoulRestartFade = 16;

int gmoStopCondA();
int gmoStopCondB();
int gmoFoulAnswerA();
int gmoFoulAnswerB();
int gmoFoulChoice(int n);
int gmoMarkQuery(u8* actor);
int gmoBodyStateIs(const MatchActor* a, int state, int flags);
u16 gmoBodyAngleTo(const MatchActor* a, f32 x);
u8 gmoSetPieceByte();

// Tests: answers put in place of the engine's, by condition letter (-1: the
// engine answers), and the replay kind.
struct GmoCondOverrides {
    s32 cond[26];
    s32 replayKind;
    s32 stopA, stopB;
    s32 minute;   // the match minute
};
GmoCondOverrides* gmoCondOverrides();
void gmoCondOverridesClear();
