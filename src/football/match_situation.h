// Match situation requests: the mode overlays describe a wanted situation (a
// period and minute, a restart at a place, players taken out, tired or out of
// condition, substitutions used, the statistics of a stored match) and set
// request flags; the processor runs once per frame after the match frame.
// Simple requests take effect at once; one that touches the clock, the
// restart or the players on the pitch runs behind the black backdrop: wait,
// fade, load the stored match data, then rebuild the match state in one frame.
#pragma once

#include "console/types.h"

struct FileLoadResult;
struct SpriteList;

enum MsitFlag : u32 {
    MSIT_CLOCK = 1, MSIT_RESTART = 2, MSIT_SIDE_EVENTS = 4, MSIT_AWAY_STAMINA = 8,
    MSIT_OUT = 16, MSIT_SUBS = 32, MSIT_AWAY_CONDITION = 64,
};

struct MsitRequest {
    u32 requestMask;
    u32 spare[2];
    u8 period;
    u8 minute;
    u8 restartKind;   // 0-5; 5 without MSIT_RESTART
    u8 restartSide;
    s32 sideEvents[2];
    u8 awayStamina;   // percent
    u8 outCount[2];   // outfield players taken out, at most 10
    u8 subCounters[2];
    u8 pad[3];
    s32 situationFile;
    f32 pointX;       // kind 1 reads its first byte as the z flag
    f32 pointZ;       // kind 4 reads its first byte as the z flag
};

inline constexpr u32 kMsitFileHeader = 32;
inline constexpr u32 kMsitOutfield = 10;

// What the processor needs of the program's flow.
struct MsitHooks {
    int (*fadeInDone)();
    int (*transition)(int dir, int speed);
};
void msitSetHooks(const MsitHooks& hooks);

MsitRequest* msitRequest();
int msitIdle();
int msitRequestBit(int bit);   // non-zero when bit (0-7) is set
void msitSetRequestBit(int bit, int on);
void msitStep();
u8 msitStepNumber();
int msitActive();
s32 msitRestartCode(u32 kind);
// The load callback of the situation file (the loader's expander thread):
// 1 when the block held the state, the log and the step counter.
int msitApplySituation(const u8* p, u32 size);
void msitOnSituationLoaded(const FileLoadResult* result);

// The black backdrop the match step shows while a sequence runs; the rebuild frees it.
void msitSetBackdrop(SpriteList* list);
SpriteList* msitBackdrop();

void msitResetForTest();
