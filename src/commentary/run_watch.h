// The ball-carrier run watcher: runs upfield, turns and breaks past defenders.
#pragma once

#include "console/types.h"

struct CommentaryTask;
struct CommentaryEventLog;

struct CmtRunWatch {
    u8 actor;
    u8 team;
    u8 overlayByteC;
    u8 answerFound;
    u8 lineSaid;
    u8 switchReceived;
    u8 turnFlag;
    s32 lineCount;
    f32 startX, startZ;
    f32 backX, backZ;
    f32 lineX, lineZ;
    f32 rearX, rearZ;
    f32 rearTolZ;
    f32 highX, highZ;
    f32 lowX, lowZ;
    s32 runKind;
    s32 laneHistory[2][3];
    u8 breakSaid[8];
    s32 windowCount;
};

CmtRunWatch* cmtRunWatch();
int cmtRunWatchIdle(CommentaryTask* t);
int cmtRunWatchBegin(CmtRunWatch* r, const CommentaryEventLog* log, u8 carrier);
int cmtRunWatchStep(CommentaryTask* t);
int cmtRunWatchPause(CommentaryTask* t);
int cmtRunWatchStop(CommentaryTask* t);
int cmtRunForwardTest(CmtRunWatch* r, u16 heading, f32 x, f32 z);
int cmtFindFlankRunner(u8 carrier, u8* out, f32 x, f32 z);
int cmtRunLineTask(CommentaryTask* t);
int cmtBreakLineTask(CommentaryTask* t);
int cmtRunWindowTask(CommentaryTask* t);
// Whether a pass between the two actors switched the play across (kick triggers).
int cmtIsFlankSwitch(u8 to, u8 from);
