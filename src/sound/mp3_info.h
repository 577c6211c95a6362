// The facts of an MP3 stream read from its first frame: the format text, the
// rates, the Xing header's frame count and the duration.
#pragma once

#include "console/types.h"

struct Mp3Info {
    char format[16];
    s32 samplingRate;   // Hz
    s32 bitRate;        // kbit/s; 0 for free format
    s32 channels;       // 1 or 2
    s32 xing;           // 1 Xing header with frames, -1 without, 0 no header
    u32 frames;         // the Xing header's frame count
    u32 duration;       // seconds
};

// The Xing header after the first frame's 4-byte header and its side
// information; the flag as in Mp3Info::xing.
s32 mp3ReadXing(const u8* frame, u32 n, s32 channels, bool mpeg1, u32* frames);
// 0 with the facts of the stream whose first bytes are `frame`, -1 when they
// hold no MPEG audio layer III frame header.
int mp3ReadInfo(const u8* frame, u32 n, u64 streamStart, u64 streamEnd, Mp3Info* out);
