// Network library overlay (overlay 24, area 8). Its sessions run over the
// wireless set-up's match traffic; no online service is reached.
#pragma once

#include "console/types.h"

inline constexpr s32 kNloOverlay = 24;
inline constexpr s32 kNloArea = 8;

// The two per-frame entries run while a network session is active.
void nloFrameEntryA();
void nloFrameEntryB();
// The same traffic driven by an online session's match step, once a frame
// before the engine's step: 1 while linked. From the first call on the frame
// entries leave it alone; the end (the match view's end) takes the result
// while the engine still holds it and ends the traffic.
int nloSessionTrafficFrame();
void nloSessionTrafficEnd();

void* nloControllerInfo(u32 controller, u32 source);  // its tenth word is a strategy key record; null none
// Host control: the answer record of a controller 0-7 (console address, 0 none).
void nloSetControllerInfo(u32 controller, u32 record);
void* nloMemberRecord();        // first 16-bit word: the member id
int nloMemberState(u32 memberId);  // 3 = in the match
// 0 while the own member is held in a linked match (its period starts wait
// for member state 3); 1 alone, before the match load, or with the link lost.
int nloStatusFlag();
s8 nloHoldByte();               // frames are held while set
void nloPostEvent(u32 a, u32 b, u32 c, u32 d, u32 memberId, u32 e, u32 f, u32 g);
u32 nloShirtNumberSide0(u32 slot);  // 255 none
u32 nloShirtNumberSide1(u32 slot);
void nloSessionCommand(u32 command);
int nloRequestDone(u32 request);
int nloNetFrameBegin(u32 link);  // 1 when a step may run this frame
void nloNetStepBegin();
void nloNetStepPrepare();
void nloNetStepEnd();
void nloNetStepSkip();
