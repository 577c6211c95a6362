// The scene's light data: the scene settings record and the two light sets.
#pragma once

#include "console/types.h"

struct SceneBlock;

inline constexpr u32 kSceneSettingsBytes = 46;
inline constexpr u32 kLightSetBytes = 168;
// The light set's fog entries (12 bytes: level, r, g, b, s32 near, s32 far).
inline constexpr u32 kLightSetFog0 = 116, kLightSetFog1 = 128;

// Installs the light data (null block: drops it). The light set is chosen
// from the cold condition at installation.
void stsSetLightData(const SceneBlock& block);
const u8* stsGetSceneSettings();   // null without a scene
const u8* stsGetLightSet();        // null without a scene

// Queries; each answers 0 without a scene.
int stsIsRainOnPitch();
int stsIsClearDay();
int stsGetSceneVariant();
int stsIsSpecialLighting();
int stsSceneFlag4();
int stsSceneFlag8();
int stsSceneByte16();
int stsSceneByte17();
f32 stsSceneValue14();
int stsAreStandsSwapped();
int stsSceneMarkerEnabled();
int stsGetSceneMarker(f32* outX, f32* outZ);
int stsCommentaryQuery();
// Seven words: x0, y0, z0, x1, y1, z1 as floats, then the flag.
void stsGetFrontLine(u32* out);
void stsGetNetColour(int which, u8* out);   // halved channels
void stsGetClothColours(u8* ambient, u8* diffuse);
// The game work block's start-up entry; nothing of the scene reads it.
void stsSetLightSet(u32 set, int value);
