// The in-play watchers, the period-end and break watchers, the replay watch
// and the shot and attack triggers.
#pragma once

#include "console/types.h"

struct CommentaryTask;
struct CommentaryEventLog;

// In-play watchers.
struct CmtChanceWatch {
    u8 actor;
    u8 rival;
    // Idle is 171, not 0, so a record that is merely zeroed is in none of the three states; a
    // reset has to write 171.
    u8 state;   // 171 idle, 12 after an alert of test B, 13 after one of test A
    // Unsigned, while the two times below are signed. In a direct comparison a negative time turns
    // into a huge unsigned value, -1 into 4294967295, so convert on purpose before comparing.
    u32 stamp;
    s32 firstTime;
    s32 secondTime;
    f32 x, z;
};
CmtChanceWatch* cmtChanceWatch();
int cmtShotTypeWatch(CommentaryTask* t);
int cmtSayShotType(CommentaryTask* t);
int cmtMarkWatch(CommentaryTask* t);
int cmtMarkWatchWait(CommentaryTask* t);
int cmtPossessionWatch(CommentaryTask* t);
int cmtSayPossession(CommentaryTask* t);
int cmtFollowWait(CommentaryTask* t);
int cmtFollowOn(CommentaryTask* t);
int cmtChanceFollowWait(CommentaryTask* t);
int cmtChanceFollowOn(CommentaryTask* t);
int cmtChanceRest(CommentaryTask* t);
int cmtChanceAlert(CommentaryTask* t);
int cmtSayFollowed(CommentaryTask* t);
int cmtPairWatch(CommentaryTask* t);
int cmtWatchMarkerEnd(CommentaryTask* t);

// The kick triggers' lost-pass wait (task 12).
int cmtPassLostWait(CommentaryTask* t);

// Period-end and break watchers.
int cmtPeriodEndWait(CommentaryTask* t);
int cmtPeriodEndRest(CommentaryTask* t);
int cmtBreakWait(CommentaryTask* t);
int cmtBreakRest(CommentaryTask* t);
int cmtSayPeriodEnd(CommentaryTask* t);
int cmtSayInterruption(CommentaryTask* t);
int cmtBreakWatch(CommentaryTask* t);
int cmtSayBreak(CommentaryTask* t);
int cmtSayRestart(CommentaryTask* t);
u8 cmtBreakLineFlagA();
u8 cmtBreakLineFlagB();

// Replay watch.
s32* cmtRestartKindWord();
// The log is const and the kind leaves through out, which has the type that cmtRestartKindWord
// returns, so that word can be passed directly as the target.
int cmtRestartKind(s32* out, const CommentaryEventLog* log);
int cmtReplayWait(CommentaryTask* t);
int cmtReplayWatch(CommentaryTask* t);
int cmtSayStoppageView(CommentaryTask* t);
int cmtSayReplay(CommentaryTask* t);
int cmtSayFreeKickPlaced(CommentaryTask* t);
int cmtSayFreeKickTaken(CommentaryTask* t);
int cmtPenaltyKeeperTouch(CommentaryTask* t);
int cmtSayPenaltyAwarded(CommentaryTask* t);

// Shot and attack triggers.
int cmtSayKickAtGoal(CommentaryTask* t);
int cmtCountBoxAttackers(u32* count, u32 actor);
int cmtShotWait(CommentaryTask* t);
int cmtShotFollow(CommentaryTask* t);
int cmtShotAfter(CommentaryTask* t);
int cmtShotMarkerEnd(CommentaryTask* t);
int cmtCarrierWait(CommentaryTask* t);
int cmtCarrierRun(CommentaryTask* t);
int cmtSayRunAtGoal(CommentaryTask* t);
int cmtSayPastMarker(CommentaryTask* t);
int cmtBoxEntryWait(CommentaryTask* t);
int cmtBoxEntryWatch(CommentaryTask* t);
int cmtSayBoxEntry(CommentaryTask* t);
int cmtPressureWait(CommentaryTask* t);
int cmtPressureWatch(CommentaryTask* t);
int cmtSayPressure(CommentaryTask* t);
