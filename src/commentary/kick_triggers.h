// The kick and pass triggers: each kick as it leaves the foot, and what became
// of it a moment later.
#pragma once

#include "console/types.h"

struct CommentaryTask;
struct CommentaryEventLog;

// Supporting operations.
int cmtLaneOf(s32* out, f32 z);
int cmtDirectionClass(u16 angle, u32* out);
inline u32 cmtDirectionOf(u16 angle) {
    u32 d = 0;
    cmtDirectionClass(angle, &d);
    return d;
}
int cmtIsFlankSwitch(u8 a, u8 b);
int cmtUpdateTouchChain(const u8* record, CommentaryEventLog* log);
// The callback of a marker task: it ends on its first run.
int cmtKickMarkerEnd(CommentaryTask* t);

// Task callbacks.
int cmtOutcomeTask(CommentaryTask* t);
int cmtPassOutcome(CommentaryTask* t);
int cmtPassLostWait(CommentaryTask* t);
int cmtType3Outcome(CommentaryTask* t);
int cmtKickOutcome(CommentaryTask* t);
int cmtTakeOverWait(CommentaryTask* t);
int cmtHoldAfterSay(CommentaryTask* t);
int cmtKeeperReceivedWatch(CommentaryTask* t);
int cmtBackPassMark(CommentaryTask* t);
int cmtContactWatch(CommentaryTask* t);

// The line tasks.
int cmtSayPassPlayed(CommentaryTask* t);       // event 8
int cmtSayPassReceived(CommentaryTask* t);     // event 9
int cmtSayPassLost(CommentaryTask* t);         // event 10
int cmtSayPassLostAlt(CommentaryTask* t);      // event 10, language 5
int cmtSayCarryIntoThird(CommentaryTask* t);   // event 127
int cmtSayKickPlayed(CommentaryTask* t);       // event 2
int cmtSayKickReceived(CommentaryTask* t);     // event 3
int cmtSayKickReceivedAlt(CommentaryTask* t);  // event 172
int cmtSayTakeOver(CommentaryTask* t);         // event 14
int cmtSayOutcome(CommentaryTask* t);          // event 15
