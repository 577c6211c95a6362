// The match engine's answers to the commentary's match-state questions: body
// queries, event bytes, side answers and forwarded questions. The engine
// stand-in answers them neutrally ("none", 0) where it keeps no such state.
#pragma once

#include "console/types.h"

struct MatchActor;

s32 gmoBodyQueryC(const MatchActor* a, s32 x, s32 y);
s32 gmoBodyQueryD(const MatchActor* a, s32 x, s32 y);
s32 gmoBodyQueryE(const MatchActor* a);
// 1 while the engine announces its end-of-half count.
int gmoCountdownCue();
s32 gmoBodyMeasureB(const MatchActor* a);
u8 gmoMatchMinute();
s16 gmoPlayerValueA(u32 team, u32 lineupSlot);
s8 gmoEventByteA();   // negative: none
s8 gmoEventByteB();
u8 gmoEventByteC();
u8 gmoEventByteD();
u8 gmoEventActorB();  // 1-22, anything else none
int gmoSideControlAnswer(u32 side);
s32 gmoSideEventTotal(u32 side);
int gmoSideTestA(u32 side);
u8 gmoByteA();
u8 gmoByteB(u32* out, s32 a, s32 b);   // 255 none
u8 gmoByteC(s32 a, s32 b);
s8 gmoByteD();
u8 gmoTestA(s32 value);
u8 gmoTestB(s32 value);
s32 gmoMatchValueF();
s32 gmoForwardA(s32 a, s32 b);
s32 gmoForwardF(s32 a, s32 b);

// The match state record's bytes the commentary reads, and the commentary
// kind word; the engine fills them as its events happen.
struct GmoMatchStateRecord {
    u8 eventActor[2];   // the actors of event kinds 1 and 2
    u8 sideByte;        // bit 0 a side
    u8 focusActor[2];
    u8 cameraByte[2];
    u8 pad;
    f32 cameraFloat;
    u16 cameraWord;
    u8 decisionFlag;
    u8 decision;        // the referee's decision on the newest foul: 0-1 none, 2-4 the cards
};
GmoMatchStateRecord* gmoMatchState();
u8* gmoCommentaryKind();   // two bytes

// Keeps the run-state bytes and the state record the commentary reads in
// step with the play; called once a step after the crowd's inputs.
void gmoCommentaryInputsStep();
void gmoCommentaryInputsReset();
