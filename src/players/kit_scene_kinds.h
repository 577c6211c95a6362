// The stadium scene's object kinds that depend on the match's players and
// kits: a black silhouette of a match player (36), a shirt in a team's kit
// and number colours (37), and an object at one end of the pitch, turned for
// the other side, with a rain variant (38).
#pragma once

#include "console/types.h"

struct SceneKindObject;

void chrSceneSilhouetteSetup(SceneKindObject* object, const u8* args);
void chrSceneSilhouettePreDraw(u32);
void chrSceneShirtSetup(SceneKindObject* object, const u8* args);
u8 chrSceneShirtVariant(const u8* args);
void chrScenePitchEndSetup(SceneKindObject* object, const u8* args);
u8 chrScenePitchEndVariant(const u8* args);

// Kinds 36-38 of the stadium scene's kind table get these callbacks.
void chrInstallSceneKinds();

// The models of kinds 37 and 38, loaded with the match: one block whose
// entries are the shirt's models by variant (0-33), then the pitch end's dry
// and wet, and a texture set of what they draw with.
inline constexpr u32 kSceneKindModelFile = 0x2F200, kSceneKindTextureFile = 0x2F201;
inline constexpr u32 kShirtModels = 34, kPitchEndModels = 2;
inline constexpr u32 kSceneKindModels = kShirtModels + kPitchEndModels;
// The model file's load callback: the block is kept when its table holds
// every entry and each is a sound model, else freed (logged).
struct FileLoadResult;
void chrSceneKindModelsOnLoaded(const FileLoadResult* result);
// Asks for the files not yet in.
void chrSceneKindModelsRequest();
// Sets the kinds' model lists from a loaded block; 0 when there is none.
int chrSceneKindModelsInstall();
// Clears the kinds' model lists and frees the models and textures.
void chrReleaseSceneKindModels();

// The shirt model number of a team's own kit (ids 328 and above: 1).
u8 chrShirtModelOfTeam(u32 team);
