// Keyframe animation blocks, the keyframe player and the animation time base.
#pragma once

#include "console/types.h"
#include "runtime/geometry.h"

inline constexpr u32 kAnimBlockTag = 0x20011207;

// Decoded key, 20 words: rotation, position, vector, scalars of channels
// 5, 6, 3, 4, 7, 8 and two words no decoder writes.
struct AnmKey {
    f32 rot[4];
    f32 pos[4];
    f32 vec[4];
    f32 scalar[6];
    f32 extra[2];
};
static_assert(sizeof(AnmKey) == 80);

using AnmChanDecoder = const u8* (*)(AnmKey* key, const u8* in);

struct KeyframePlayer {
    const u8* animation;
    f32 time;
    f32 speed;
    f32 length;
    Mat4 matrix;
    f32 vector[4];
    f32 scalar[8];  // channels 5, 6, 3, 4, 7, 8 and the two extra words
    AnmKey key0;
    AnmKey key1;
    f32 sinceKey0;
    f32 interval;
    const AnmChanDecoder* decoders;
    u8 firstUpdate;
};

// Scalar slots of KeyframePlayer::scalar.
enum { kAnmAngle = 0, kAnmNear = 2, kAnmFar = 3 };

int anmIsValid(const void* block);
int anmIsLooped(const void* block);
f32 anmGetLength(const void* block);
// Tag, key table, record size and base values lie inside size bytes.
int anmCheckBlock(const void* block, u32 size);

void anmPlayerReset(KeyframePlayer* p);
int anmPlayerStart(KeyframePlayer* p, const void* block, f32 time);
void anmPlayerSetTime(KeyframePlayer* p, f32 time);
int anmUpdate(KeyframePlayer* p, int loop);
void anmSampleKeys(KeyframePlayer* p, const void* block, f32 t);
void anmSetBase(KeyframePlayer* p, const void* block);
void anmSelectDecoders(KeyframePlayer* p);

// Entry index search shared with skeletal blocks: times at stride bytes.
int anmFindKey(const u8* times, u32 stride, u32 count, f32 t);

f32 anmHalfToFloat(u16 h);
f32 anmS16Scale();  // the float with bits 0x38000100
const u8* anmReadSplitF32(const u8* in, f32* out, int n);  // f32s as 16-bit halves, low first

void anmSetTimeBase(f32 rate);
void anmResetTimeBase();
f32 anmTimeBase();
f32 anmTimeToFrames(f32 t);
f32 anmFramesToTime(f32 f);

extern const AnmChanDecoder kAnmPlainDecoders[9];
extern const AnmChanDecoder kAnmHalfDecoders[9];
