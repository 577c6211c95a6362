// The crowd director: cooperative processes on the sound director's node pool,
// its start operation (crowd level, cue set, side flags) and the helpers the
// processes share.
#pragma once

#include "sound/sound_director.h"

using CrowdCond = int (*)();

// A process's work area: twelve words, and for the switch processes their
// condition lists and actions (which the console keeps in words 1 and 3-5).
struct CrowdWork {
    u32 w[12];
    const CrowdCond* startList;
    const CrowdCond* stopList;
    void (*startAction)(CrowdWork*);
    void (*stopAction)(CrowdWork*);
};

inline constexpr u32 kCrowdNone = 255;
inline constexpr int kCrowdProcessIds = 48;

void crwdInit();
void crwdStart();
void crwdFrame(SoundDirector* d);
int crwdSetSideFlags(u8* flags, int mode, int index);
void crwdForceFullCrowd(int flag);
DirectorNode* crwdSpawn(int (*state)(DirectorNode*), int id, CrowdWork* work);
void crwdKill(DirectorNode* node);
void crwdSetState(DirectorNode* node, int (*state)(DirectorNode*));
void crwdSuspend(DirectorNode* node, int (*resumeTest)(DirectorNode*));
int crwdIsRunning(int id);
int crwdFindPeer(const DirectorNode* node, u32 key);
int crwdTestStartList(DirectorNode* node);
int crwdTestStopList(DirectorNode* node);
int crwdReadyHook();
int crwdSpawnAll();
int crwdStartChant();
int crwdRunningProcess();   // -1 outside the frame walk
CrowdWork* crwdWork(int id);   // the static work area of a process id
u32 crwdCueOf(int level, int cue);
int crwdLevelFor(int a, int b);

// The crowd's inputs that several processes share.
int crwdFps();
u8 crwdEntryCueByte();   // the entry overlay's current cue byte, 0 without it
u32 crwdEntryStepWord();
u32 crwdEntryFlagWord();
u8 crwdEntryIndexByte();
