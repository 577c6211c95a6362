// The effect scheduler: translates sound ids on their way to the router,
// guards the single-instance cues and runs the timed effect slots.
#pragma once

#include "console/types.h"

inline constexpr int kSfxSlots = 32;
inline constexpr int kSfxParamWords = 60;

struct SfxVariant {
    const u32* ids;
    s32 count;
};

struct SfxParams {
    u32 trigger;
    s32 endless, delay, duration, interval, fade, envelopeOn;
    s32 envelope[32];
    SfxVariant variant[8];
    s32 chance, pitchSpread, volumeSpread, baseVolume, panSpread;
};

struct SfxSlot {
    SfxParams p;
    s32 triggerNow, elapsed, delayCounter, decisionCounter, step, running, chance, totalWeight, variantCount;
    s32 present[8];
    s32 lastPick, decisions, plays, fadeWanted, fadeRunning, fadeLength, fadeTick, fadeIncrement, fadeLevel;
    s32 stepChance[32], stepEnd[32];
};

// The C library generator (64-bit LCG, bits 32-62 of the state).
void crtSrand(u64 seed);
int crtRand();

void sfxInit();
u32 sfxTranslate(u32 id);
int sfxStop(u32 id);
void sfxUpdate();
int sfxLoadSlot(int slot, const SfxParams& params, int scale);
int sfxStartSlot(int slot);
void sfxDecide(int slot);
int sfxScaleTime(int ms);
void sfxApplyPendingVolume();
void sfxSetPlaylistMode(int mode);
void sfxAllowVoices(int flag);
int sfxVoicesAllowed();
void sfxResetPlaylistPick(int full);
// Inspection for the tests (null outside 0-31).
const SfxSlot* sfxSlot(int slot);
const SfxParams& sfxBuiltinParams(int slot);
int sfxGuard(int index);
