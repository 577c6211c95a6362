// The stadium's camera sequences: shots read from the prop set that move the
// camera between two keys and switch scene objects and effects by command.
// The match camera's presentation mode calls the stsShot* entry points.
#pragma once

#include "console/types.h"

inline constexpr u32 kShotHeaderBytes = 68;
inline constexpr u32 kShotEnd = 0xff000001, kShotHideObjects = 0xff000002, kShotHideParts = 0xff000003,
                     kShotEffects = 0xff000004, kShotFog = 0xff000005;
inline constexpr u32 kSequenceEffects = 0x18ce;

void stsSetCameraShotMode(int mode, int restricted);
void stsStartCameraSequence();
void stsPickCameraShots();
int stsPlayCameraShots();
int stsPlayCameraShotsNoGiantFlag();
int stsLoopCameraShots();
void stsEndCameraSequence();
int stsIsCameraSequenceActive();
void stsSetCameraSequenceActive(int on);
// The shot now playing and its frame (tests and the render tool).
int stsCameraShotPosition();
u32 stsCameraShotCount();
// Frames the whole table plays in order (each shot duration + 1).
u32 stsCameraSequenceFrames();
// Easing of a shot key: curve 1 starts slowly, 2 ends slowly, 3 both, else linear.
f32 stsShotEase(int curve, f32 t);

// The match camera's names for them: load prop set `variant`, start, one
// frame looping or counting (1 once finished), playing, stop.
void stsShotLoad(int variant);
void stsShotStart();
int stsShotFrameLooped();
int stsShotFrameCounted();
int stsShotIsPlaying();
void stsShotStop();
