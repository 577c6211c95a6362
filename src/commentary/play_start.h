// The shape of play in the first seconds after a kick-off and after a restart,
// kept in one record and watched by one persistent task.
#pragma once

#include "console/types.h"

struct CommentaryTask;
struct CommentaryEventLog;
struct ZoneStats;
struct PlayStartState;

using PlayStartSlot = int (*)(void* const* data);
using PlayStartWatch = int (*)(PlayStartState* s, s32 now);
using PlayStartLogWatch = int (*)(PlayStartState* s, CommentaryEventLog* log, s32 now);
using PlayStartZoneWatch = int (*)(PlayStartState* s, ZoneStats* zone);
using PlayStartRestartWatch = int (*)(PlayStartState* s, CommentaryEventLog* log);

// The watch members are plain function pointers, so a watch changes phase by assigning another
// function of the same signature, and the flags beside them hold what was seen so far. A reset has
// to put pointers and flags back together.
struct PlayStartState {
    // Slot functions get the raw data block, not this record. A walk over all five has to skip
    // index 2, since there is nothing there to call.
    PlayStartSlot slots[5];   // slot 2 is never filled
    s32 started;
    s32 earlyHold;
    s32 backLineHold;
    PlayStartWatch backLineWatch;
    s32 earlyLongBall;
    s32 restartTicks;
    s32 earlyKeep;
    PlayStartLogWatch longBallWatch;
    s32 earlyTurnover;
    s32 turnoverLane;
    PlayStartWatch turnoverWatch;
    s32 turnoverTime;
    s32 firstStoppage;
    s32 restartActive;
    s32 restartInBand;
    s32 restartFlag10;
    PlayStartZoneWatch flag10Watch;
    PlayStartRestartWatch possessionWatch;
    s32 otherTeamHolds;
};

PlayStartState* cmtPlayStartState();
// The presentation calls this with kind 2 when it closes, before it hands the same record to the
// kick-off watch at index 6 of that watch's block; the presentation's own tasks hold it at index
// 7.
int cmtPlayStartInitState(PlayStartState* s, int kind);
int cmtPlayStartTask(CommentaryTask* t);
int cmtPlayStartWait(CommentaryTask* t);

int cmtOpeningSlot(void* const* data);
int cmtFirstStoppageSlot(void* const* data);
int cmtRandomSlot(void* const* data);
int cmtRestartSlot(void* const* data);

int cmtBackLineWatch(PlayStartState* s, s32 now);
int cmtBackLineHoldWatch(PlayStartState* s, s32 now);
int cmtLongBallWatch(PlayStartState* s, CommentaryEventLog* log, s32 now);
int cmtLongBallClear(PlayStartState* s, CommentaryEventLog* log, s32 now);
int cmtTurnoverWatch(PlayStartState* s, s32 now);
int cmtTurnoverHold(PlayStartState* s, s32 now);
int cmtTurnoverClear(PlayStartState* s, s32 now);
int cmtFlag10Watch(PlayStartState* s, ZoneStats* zone);
int cmtFlag10Hold(PlayStartState* s, ZoneStats* zone);
int cmtRestartPossessionWatch(PlayStartState* s, CommentaryEventLog* log);
int cmtRestartPossessionHold(PlayStartState* s, CommentaryEventLog* log);
