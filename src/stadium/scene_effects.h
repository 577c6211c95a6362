// The scene effect framework: the kinds by mask, their masks and presets, the
// scene update task's pass, the draw passes and the box culling test.
#pragma once

#include "console/types.h"

inline constexpr u32 kStfxAllKinds = 0x1ffff;
inline constexpr u32 kStfxLightGlow = 0x40;

void stsInit();
inline void stfxInit() { stsInit(); }

void stfxCreate(u32 mask);
void stfxFree(u32 mask);
void stfxSuspend(u32 mask);
void stfxResume(u32 mask);
void stfxClearMasks();
void stfxFreeAll();
u32 stfxCreatedMask();
u32 stfxDrawMask();
u32 stfxUpdateMask();
void* stfxState(int bit);   // null while the kind is absent

void stfxStartSceneEffects();
void stfxStartMatchEffects();
void stfxEnableCrowdAndFlashes();
void stfxCrowdToFlashes();
void stfxFreeCrowdFlags();
void stfxRestartCrowdFlags(int variant);
void stfxNoOpA();
void stfxNoOpB();
// The lens flare on or off (the glows stay), and the kinds both drawn and stepped.
void stfxSetLensFlareOn(int on);
inline void stfxSetLightGlowOn(int on) { stfxSetLensFlareOn(on); }
inline u32 stfxActiveMask() { return stfxDrawMask() & stfxUpdateMask(); }
// Other pieces' names for two of the presets.
inline void stsEffectsStart() { stfxStartMatchEffects(); }
inline void stsEffectsFlags() { stfxCrowdToFlashes(); }

void stsSetFrameHook(void (*fn)());
void stfxUpdateAll();
void stfxDrawPassFront();
void stfxDrawPassCrowd();
void stfxDrawPassGlow();
void stfxDrawPassAir();
void stfxDrawPassFlash();
// Kinds drawn and stepped since last read, as bits (tests).
u32 stfxTakeDrawnKinds();
u32 stfxTakeSteppedKinds();

// coordMode 0 game units, 1 the (-20, -20, 20) scale, 2 scene units. 1 when
// the box is certainly outside the view.
int stfxBoxCulled(int kind, const f32* data, int coordMode);

// The effect buffer pointer of the game work start values.
void stfxSetEffectBuffer();
