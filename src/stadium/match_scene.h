// The stadium scene as the match camera sees it: start and stop for play, the
// scene objects' switches, the one-frame refresh and the camera-shot player.
#pragma once

#include "console/types.h"

inline constexpr int kSceneObjects = 26;

void stsStartMatchScene();   // installs the scene-part presets as the camera hook
void stsStop();              // removes it

// Scene objects' switches.
void stsSetObjectVisible(int object, int on);
void stsSetObjectsVisible(int first, int count, int on);
void stsSetObjectPartVisible(int object, int part, int on);
void stsSetObjectMipMode(int object, int mode);
void stsSetObjectClip(int object);
void stsSetObjectClipOff(int object);
void stsResetObjectFlags();          // every draw-layer byte back to its value at load
void stsShowAllObjects();
void stsCopyObjectVisible(int a, int b);
int stsObjectVisible(int object);
int stsObjectPartVisible(int object, int part);
int stsObjectMipMode(int object);
int stsObjectClip(int object);
int stsObjectLayer(int object);
void stsSetObjectLayer(int object, int layer);
u8 stsGetSceneVariant();
int stsSceneFlag8();                 // the scene settings' flag byte 8
void stsSetRefreshFlag();
u8 stsRefreshFlag();

// Stadium camera shots (camera mode 23).
void stsShotLoad(int variant);
void stsShotStart();
int stsShotFrameLooped();
int stsShotFrameCounted();
int stsShotIsPlaying();
void stsShotStop();

// Scene effects.
inline constexpr u32 kStfxLightGlow = 0x40;
void stfxSuspend(u32 mask);
void stfxResume(u32 mask);
void stfxSetLightGlowOn(int on);
u32 stfxActiveMask();
