// The in-match sound director host: the installable director record with its
// process pool, the commentary hook slot, the shared sound code, the special-100
// callback array and the stream volume tables.
#pragma once

#include "console/types.h"

inline constexpr int kDirectorNodes = 48;
inline constexpr int kDirectorCues = 50;

struct CrowdWork;
struct SoundDirector;

struct DirectorNode {
    int (*state)(DirectorNode*);
    int (*resumeTest)(DirectorNode*);
    u8 killed;
    u8 suspended;
    s16 id;
    u32 delay;
    DirectorNode* prev;   // null while on the free list
    DirectorNode* next;
    CrowdWork* work;      // the process's work area, null for those without one
};

struct DirectorOps {
    void (*start)();
    const void* value;
    void (*frame)(SoundDirector*);
    void (*event)(SoundDirector*, int, int, int, int, int, int, int);
    void (*close)(SoundDirector*);
};

struct SoundDirector {
    u8 active;
    u8 mode;       // the crowd's: 0 silences its cue plays
    u8 hookFlag;   // the hook runs from the frame op until it answers non-zero
    DirectorOps ops;
    int (*hook)();
    DirectorNode* runHead;    // node 0
    DirectorNode* freeHead;   // node 1
    DirectorNode nodes[kDirectorNodes];
    u32 cues[kDirectorCues];
};

// The crowd fields kept after the host record; an install does not clear them.
struct CrowdFields {
    u8 crowdLevel;
    u8 sideFlag[2];
    u8 excitementOn;
};

void sdirOpen(const DirectorOps& ops);
void sdirClose();
void sdirFrame();
void sdirEvent(int x, int a, int b, int c, int d, int e, int f, int g);
void sdirSetHook(int (*fn)());
SoundDirector* sdirGet();
void sdirReset();
CrowdFields* crwdFields();
u8 crwdSideFlag(int side);

// The commentary's hook slot.
int sndHookRegister(int (*hookA)(), void (*hookB)());
int sndHookUnregister();
int sndCallPendingHook();
int sndCallHookB();
int sndHookSetFlag(int v);
int sndHookGetFlag();

// The crowd scene code shared with the match engine.
void sndSoundCodeSet(u32 v);
u32 sndSoundCodeGet();
u32* sndSoundCodeAddr();

// The callback array of special id 100.
struct SdArrayEntry {
    u32 head;
    void* pointer;
    u32 tail;
};
struct SdArray {
    u32 head;
    u32 count;   // nothing in the system sets it: a store needs a count first
    u32 tail;
    SdArrayEntry entries[4];
};
SdArray* SD_arrayGet(int n);
SdArray* SD_arraySet(int id, u32 index, void* pointer);

int SD_streamVolumeRaw(s32 key);
int SD_streamVolume(s32 key);
int SD_levelConstant();
int SD_levelForId(s32 key);
