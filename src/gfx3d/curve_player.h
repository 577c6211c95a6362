// Float curves: key blocks that drive a few scalar channels frame by frame
// (the morph weights of model instances), played by a fixed pool of players.
#pragma once

#include "console/types.h"

struct CurveData {
    u32 unused0;
    u8 interpType;     // 4 = keys; anything else evaluates to 0
    u8 channelCount;
    u16 frameCount;
    u16 keyLists[1];   // channelCount offsets from the block start
};

struct CurvePlayer {
    Ptr32<const CurveData> curve;
    u8 inUse;
    u8 channelCount;
    u8 restart;
    u8 pad;
    s32 frame;
    Ptr32<f32> values;
};
static_assert(sizeof(CurvePlayer) == 16);

inline constexpr int kCrvPoolSize = 105;

// Loaded data: 1 when the header and every key list lie inside `size` bytes
// and each list's frames rise strictly.
int crvCheckBlock(const void* block, u32 size);

CurvePlayer* crvAlloc(int channels);
void crvFree(CurvePlayer* p);
void crvSetCurve(CurvePlayer* p, const CurveData* curve);
void crvSetFrame(CurvePlayer* p, int frame);
int crvTick(CurvePlayer* p, int loop);
f32* crvCopyValues(const CurvePlayer* p, f32* out);
int crvIsActive(const CurvePlayer* p);
int crvFrameCount(const CurvePlayer* p);
int crvChannelCount(const CurvePlayer* p);
f32 crvInterpKeys(const u16* keyList, int frame, f32 current);
f32 crvInterpZero(const u16* keyList, int frame, f32 current);
void* crvAllocZeroed(u32 count, u32 size);
void crvFreeBlock(void* p);
// Every player back to free (start-up; the heap blocks went with their heaps).
void crvResetPool();
