// The eleven effect kinds of the stadium scene, each with its create, free,
// update and draw, and the operations the game modes and the camera
// sequences call on them. The framework dispatches to them by mask bit.
#pragma once

#include "console/types.h"
#include "stadium/effects/effect_common.h"

inline constexpr int kStfxKinds = 11;
inline constexpr u8 kStfxKindBits[kStfxKinds] = {0, 1, 2, 3, 6, 7, 11, 12, 13, 14, 15};
// The records that hold more here than their sizes on the console: the
// corner poles' whole geometry, and the sprites' corner data beside glows, flashes and smoke.
inline constexpr u32 kCornerStateBytes = 8192, kGlowStateBytes = 16 + 24 * 28 + 64, kFlashStateBytes = 20 + 48;
inline constexpr u32 kSmokeStateBytes = 8704 + 256;
// The cloths keep their vertices, indices and boxes for the most flags and banners at once.
inline constexpr u32 kCrowdFlagStateBytes = 65536, kBannerStateBytes = 32768, kGiantFlagStateBytes = 16384;

// Bytes of the state record of the kind at bit `bit`; 0 for no kind.
u32 stfxStateBytes(int bit);
// 1 when the kind at `bit` may be made now (the crowd kinds need supporters).
int stfxKindCanCreate(int bit);
// The kind's own set-up of a fresh state, its step and its drawing.
void stfxKindInit(int bit, void* state);
void stfxKindUpdate(int bit, void* state);
void stfxKindDraw(int bit, void* state, int pass);

// Shared cloth parameters, computed at each scene build.
void stfxSetupCloth();
int stfxClothSwitch();
// Colours the side's cloth texture (28990 first side, 28991 second).
void stfxSetClothColours(int side, const u8* rgba);
void stfxFreeClothTextures();
u32 stfxEndTexture(int end);   // 28990 shows the first side's colours, 28991 the second's
// Lays the crowd flags and banners out for a variant.
void stfxLayoutCrowd(int variant);
void stfxLayoutCrowdFlags(int variant);
void stfxLayoutBanners(int variant);

// Crowd flags, banners and the giant flag.
void stfxCrowdFlagsInit(void* s);
void stfxCrowdFlagsUpdate(void* s);
void stfxCrowdFlagsDraw(void* s);
u32 stfxCrowdFlagCount(int end);
void stfxBannersInit(void* s);
void stfxBannersUpdate(void* s);
void stfxBannersDraw(void* s);
u32 stfxBannerCount(int end);
void stfxGiantFlagInit(void* s);
void stfxGiantFlagUpdate(void* s);
void stfxGiantFlagDraw(void* s);
f32 stfxGiantFlagHeight(int end, int point);   // game units the sheet rose at a point
int stfxGiantFlagActive(int end);
// The entrance effect's two selectors.
void stfxSetEntranceSelectors(int a, int b);
void stfxClearEntranceFlag();

// Corner flags.
void stfxCornerFlagsInit(void* s);
void stfxCornerFlagsUpdate(void* s);
void stfxCornerFlagsDraw(void* s);
int stfxCornerWindLevel();
u32 stfxCornerBlendLength();
int stfxCornerDrawnFlag();   // -1: none drawn
int stfxCornerGustLevel(int f);
u32 stfxCornerBlendFrames(int fromLevel, int toLevel);

// Light glows and the lens flare (draw only).
int stfxGlowCanCreate();
void stfxLightGlowsInit(void* s);
void stfxLightGlowsDraw(void* s);
void stfxSetLensFlareOn(int on);
f32 stfxGlowFacing(int light);
// A light record (0.01 game units, y down negated) and its facing this frame.
struct StfxGlowLight {
    f32 pos[3];
    s32 flare;
    f32 size;
    f32 facing;
};
// The lights' facing values from eye P along D (spread = 1 - 1/k of the focal
// distance): the best facing; the flare light (-1 none), its vector and alpha.
f32 stfxGlowFacings(StfxGlowLight* lights, int n, const f32 D[3], const f32 P[3], f32 spread, f32 W[3], int* flareLight,
                    int* flareAlpha);

// Camera flashes: groups 0 screen, 1 spot, 2 and 3 stands.
void stfxFlashesInit(void* s);
void stfxFlashesUpdate(void* s);
void stfxFlashesDraw(void* s, int pass);
void stfxArmFlashes(u32 mask);
void stfxSetFlashChance(int group, int n);
void stfxSetFlashMode(u32 mode);
int stfxFlashFired(int group);

// Paper streamers and ribbons, and the launch point they share.
int stfxPickStandSpawn(const stfx::ViewProj& vp, f32* outPos, f32* outDir, u32 kindMask, f32 speedY);
void stfxStreamersInit(void* s);
void stfxStreamersUpdate(void* s);
void stfxStreamersDraw(void* s);
u32 stfxStreamersActive();
int stfxStreamerAlpha(int piece, f32* y);   // 0 for a free piece, -1 past the 100
// A piece's place (scene units) and drawn colour; its alpha as above.
int stfxStreamerPiece(int piece, f32* pos, u8* rgb);
void stfxRibbonsInit(void* s);
void stfxRibbonsUpdate(void* s);
void stfxRibbonsDraw(void* s);
int stfxRibbonAlpha(int ribbon);   // -1 while not alive

// Confetti (positions in scene units, y up negative).
void stfxConfettiInit(void* s);
void stfxConfettiUpdate(void* s);
void stfxConfettiDraw(void* s);
void stfxConfettiStart(const f32* from, const f32* aim, f32 size, f32 spreadDeg, f32 gravity, f32 damping);
void stfxConfettiAim(const f32* from, const f32* aim, f32 spreadDeg);
void stfxSetConfettiColours(const u8* colour1, const u8* colour2);
u32 stfxConfettiCount();
// A piece's place (scene units) and drawn colour; its alpha, -1 past the last.
int stfxConfettiPiece(int piece, f32* pos, u8* rgb);

// Coloured smoke.
void stfxSmokeInit(void* s);
void stfxSmokeUpdate(void* s);
void stfxSmokeDraw(void* s);
void stfxSmokeStart(int emitter, const f32* position, const f32* aim, f32 size, f32 spreadDeg, f32 damping);
void stfxSmokeAim(int emitter, const f32* position, const f32* aim, f32 spreadDeg);
void stfxSetSmokeColour(int emitter, const u8* rgba);
int stfxSmokeColourOf(int emitter, u8* out);
u32 stfxSmokeLive(int emitter);
f32 stfxSmokeLife(int emitter, int puff);

// Pitch carpets (rectangles {x, z, width, depth} in game units).
void stfxCarpetsInit(void* s);
void stfxCarpetsUpdate(void* s);
void stfxCarpetsDraw(void* s);
void stfxSetCarpetCount(int n);
void stfxSetCarpetTexture(int i, u32 id);
void stfxSetCarpetAlpha(int alpha);
void stfxSetCarpetRect(int i, const f32* rect);
void stfxSetCarpetFade(int mode, int target, u32 duration);
int stfxCarpetAlpha();
