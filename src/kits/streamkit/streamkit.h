// The stream kit: stream players that open a file by name, by member id in an
// archive binder or from memory, decode it (16-bit PCM WAV, or MP3) and play
// it a bounded chunk at a time as it plays once on an audio output channel of
// their own.
#pragma once

#include "console/types.h"

#include <vector>

enum : int {
    SK_STATE_IDLE = 0,
    SK_STATE_STARTING = 1,
    SK_STATE_PLAYING = 3,
    SK_STATE_ENDED = 5,
};

inline constexpr int kSkHandles = 4;
inline constexpr int kSkSilence = -960;  // attenuation in tenths of a decibel

using SkHandle = int;  // 0-3, -1 none

void skInit();
void skFinish();
// Once a frame: opens the streams started since the last step. Without the
// kernel clock it also plays one grain (1024 frames) of every playing stream.
void skServer();
SkHandle skCreate(void* work, u32 size, int p1, int p2);
void skDestroy(SkHandle h);
void skStartFname(SkHandle h, const char* path);
void skStartAfs(SkHandle h, s32 binder, u32 index);
void skStartMem(SkHandle h, const void* data, u32 size);
void skStop(SkHandle h);
void skSetPause(SkHandle h, int on);
int skGetStat(SkHandle h);
void skSetOutVol(SkHandle h, int attenuation);
int skOutVol(SkHandle h);
// Plays at least `frames` output frames (44.1 kHz, whole grains) of every
// playing stream: what the kit's thread does as time passes.
void skPump(u32 frames);

// Decodes a 16-bit PCM WAV or an MP3 file to interleaved stereo at 44.1 kHz;
// false when the bytes are neither.
bool skDecode(const u8* data, u32 size, std::vector<s16>& stereo);
// The most bytes a handle's decoding has held at once since it was made: the
// decoder's buffers, which do not grow with the stream's length.
size_t skDecoderHighWater(SkHandle h);
