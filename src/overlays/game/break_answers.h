// The engine's answers about player changes, breaks and a player's events
// that the commentary's break lines ask: the changes the engine made at the
// current stoppage, a foul's stoppage and a set piece being set, and counts
// of a player's events.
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
// The player-event tests over the events [from, to) of player key `key`: the
// number that count; a filter gets each event's 32-byte filter record (place
// x at 0 and z at 8 in the acting team's direction of play, w at 12 how far
// play moved on, outcome bits at 16, kind at 20, header at 28) and answers 1
// for one that counts. 0 without the engine.
using GmoEvFilter = int (*)(const u8* record);
int gmoPlayerEvTest(u32 which, s32 from, s32 to, u8 key, GmoEvFilter filter);   // which 0-16: tests A to Q
