// Starting, running, restarting and ending the match commentary.
#pragma once

#include "console/types.h"

struct CommentaryMatchInfo;
struct CommentaryEventLog;
struct ZoneStats;
struct LeadTracker;
struct CommentaryTask;

int cmtStart();
int cmtRestart();
int cmtShutdown();
int cmtFrame();
int cmtHookFrame();
void cmtHookStop();
int cmtRunning();
int cmtInstallLateTriggers();
int cmtResetModules(int how);
int cmtGateOpen(int v);
int cmtModeDataWaits(int gameMode);   // 1 while the running mode data holds its waiting value
// The training mode's entries: the start hands the match information to the
// training overlay's hook; the end (ours) gives the scheduler back when no
// match commentary runs.
int cmtTrainingStart();
int cmtTrainingEvent();
int cmtTrainingEnd();
void cmtTrainingHookSet(void (*hook)(const CommentaryMatchInfo*));
int cmtWaitMatchReady();
int cmtWaitPauseEnd();
int cmtPauseWatch(CommentaryTask* t);
int cmtLoadMemory();
int cmtSaveMemory();
int cmtLateSetFlag();
void cmtClearLateSet();

CommentaryEventLog* cmtEventLog();
ZoneStats* cmtZoneStats();
LeadTracker* cmtLeadTracker();
u8 cmtMemoryEnable();
u8 cmtMemorySide();

// What the start found, for the log and the tests.
struct CmtStartReport {
    s32 image;     // overlay number of the phrase image
    s32 row;
    s32 phraseSet;
    u32 nameFile;  // 0: none for the language
};
CmtStartReport cmtLastStart();
