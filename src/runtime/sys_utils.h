// System utilities: network-session words, the job list, the play-time clock,
// the power query, byte swaps, the debug output, the restore of the character
// resources and the counterpart position codes.
#pragma once

#include "console/types.h"

// Network session.
int sysIsNetSession();
int sysNetSessionBegin(int flag, int value);
int sysNetSessionEnd();
void sysSetNetFrameMode(int value);
int sysGetNetFrameMode();
int sysSetNetWordB(int value);
int sysGetNetWordB();
int sysGetNetWordC();

// Jobs: stepped newest first, one unfinished job at a time.
using JobStepFn = int (*)();
struct JobNode {
    JobNode* prev;
    JobNode* next;
    s32 state;     // 1 queued, 2 running, 3 finished
    u32 id;
    JobStepFn step;
};
u32 jobAdd(JobStepFn step);  // 0 when no node could be had
int jobRun();                // 2 while a job is unfinished, 3 when the list is empty
int jobCancel(u32 id);
void jobRemove(JobNode* node);
int jobCount();
void jobResetForTest(s32 idCounter = 0);  // empties the list (nodes dropped, not freed); sets the id counter

// Play time, in whole seconds, capped at 300 hours.
inline constexpr u32 kPlaySecondsMax = 1080000;
void rtcStampClock();
void rtcAccumulatePlayTime();
u32 rtcGetPlaySeconds();
void rtcSetPlaySeconds(u32 seconds);  // the play-time total, as stored

int sysPowerQuery();
u32 sysSwap16(u32 x);
u32 sysSwap16b(u32 x);
u32 sysSwap32(u32 x);

// Debug output: into the run's log. Texts from data go in as arguments, never
// as the format.
int dbgPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));



// Six counterpart codes of a position code 17..40; six 255s for any other.
void posCounterpartCodes(u32 code, u8* out);
