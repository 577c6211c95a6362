// The engine's answers about player changes, breaks and a player's events
// that the commentary's break lines ask. The change answers tell the changes
// the engine made at the current stoppage; the others are still neutral.
#pragma once

#include "console/types.h"

// The answers given while the engine is not resident (the commentary's own
// tests fill them).
struct GmoBreakAnswers {
    int changeCondA, changeCondB;
    u8 sideCodeA[2];
    s8 sideCodeB[2];
    s8 changeFlag[3];
    int breakCondA, breakCondB;
    int setPieceCode;
};
GmoBreakAnswers* gmoBreakAnswers();

int gmoChangeCondA();
int gmoChangeCondB();
u8 gmoSideCodeA(u32 side);
s8 gmoSideCodeB(u32 side);
s8 gmoChangeFlagA();
s8 gmoChangeFlagB();
s8 gmoChangeFlagC();
int gmoBreakCondA();
int gmoBreakCondB();
int gmoSetPieceCode(u32 body);
// The player-event tests over the events [from, to) of player key `key`; a
// filter gets the event's filter record and answers 1 for one that counts.
using GmoEvFilter = int (*)(const u8* record);
int gmoPlayerEvTest(u32 which, s32 from, s32 to, u8 key, GmoEvFilter filter);   // which 0-16: tests A to Q
