// The break lines: the break-task picker's state, the record a player-change
// line is built from, and the tasks of the foul lines and the user line.
#pragma once

#include "commentary/scheduler.h"
#include "console/types.h"

struct BreakLineState {
    s32 setPieceClass;
    u8 foulFollowFlag;
    u8 foulLateBits;
    u8 setPieceFlag;
    s32 setPieceStamp;
    u8 changeMinute[2][2];   // per side: latest, the one before; 255 none
    s32 changeKind;          // 1 or 2 while a change is told, 3 when over
    u8 changeCount;
    u8 changeSide;
    u8 previousChangeSide;
};
BreakLineState* cmtBreakState();

struct ChangeRecord {
    u8 minute;
    u8 sideCodeA[2];
    s8 sideCodeB[2];
    u8 side;
    u8 slotB;   // the incoming player's slot
    u8 slotA;   // the outgoing player's slot
    u8 positionD;
    u8 positionC;
    s32 changeClass;
    u32 stateFlags;
    u32 profileFlags;
};

inline constexpr u32 kCmtChangeLineTask = 0x80000028;
inline constexpr u32 kCmtFoulLineTask = 0x80000041;
inline constexpr u32 kCmtUserLineTask = 0x8000004d;

int cmtChangeCheck(u32* id, CmtTaskFn* fn);
int cmtChangeLine(CommentaryTask* t);
int cmtChangeLineWait(CommentaryTask* t);
// The change line made while the kick-off is awaited: said once it is taken.
int cmtChangeLineHeld(CommentaryTask* t);
void cmtChangeProfile(ChangeRecord* r);
// The profile flags that count for bit 112 by change class.
u32 classMaskOf(s32 changeClass);
int cmtSayFoulLate(u8 lateBits);
int cmtFoulLateNow(CommentaryTask* t);
int cmtFoulFollowArm(CommentaryTask* t);
int cmtFoulFollowStart(CommentaryTask* t);
int cmtFoulFollowTask(CommentaryTask* t);
int cmtUserLineRotation(CommentaryTask* t);
int cmtUserLineChoose(s32* c, u32 a, const struct CommentaryMatchInfo* info);
// The player-event filters F1-F9 over an event's filter record.
int cmtFilterF1(const u8* r);
int cmtFilterF2(const u8* r);
int cmtFilterF3(const u8* r);
int cmtFilterF4(const u8* r);
int cmtFilterF5(const u8* r);
int cmtFilterF6(const u8* r);
int cmtFilterF7(const u8* r);
int cmtFilterF8(const u8* r);
int cmtFilterF9(const u8* r);
