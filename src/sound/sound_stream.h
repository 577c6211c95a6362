// The eight stream channels between the music and speech logic and the two
// stream players. Fields are reached by parameter number.
#pragma once

#include "console/types.h"

struct StreamRequest {
    s32 streamId, option, channel, category, time, command, pausable, baseVolume, catVolumeOn, stopWhenEnded;
};

int sndStreamGetParam(int channel, int param);
void sndStreamSetParam(int channel, int param, int value);
int sndStreamRequestPlay(u32 id, int channel, int kind, int baseVolume, int fadeFrames, int option, int spare,
                         int pausable, int stopWhenEnded, int categoryVolumeOn, int spare2);
int sndStreamRequestStop(int channel, int frames);
int sndStreamRequest(const StreamRequest& r);
int sndStreamBusy(int channel);
void sndStreamRefresh(int channel);
void sndStreamSetPause(int channel, int on);
int sndStreamRamp(int channel, int target, int frames);
void sndStreamReset();
void sndStreamUpdate();
