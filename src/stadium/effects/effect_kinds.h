// The eleven effect kinds of the stadium scene, each with its create, free,
// update and draw, and the stand data the crowd kinds read. The framework
// dispatches to them by mask bit.
#pragma once

#include "console/types.h"

struct SceneBlock;

inline constexpr int kStfxKinds = 11;
inline constexpr u8 kStfxKindBits[kStfxKinds] = {0, 1, 2, 3, 6, 7, 11, 12, 13, 14, 15};

// Bytes of the state record of the kind at bit `bit`; 0 for no kind.
u32 stfxStateBytes(int bit);
// 1 when the kind at `bit` may be made now (the crowd kinds need supporters).
int stfxKindCanCreate(int bit);
// The kind's own set-up of a fresh state, its step and its drawing.
void stfxKindInit(int bit, void* state);
void stfxKindUpdate(int bit, void* state);
void stfxKindDraw(int bit, void* state, int pass);

void stsSetStandData(const SceneBlock& block);
int stsHasStandData();
// Lays the crowd flags and banners out for a variant.
void stfxSetupCloth(int variant);
// Arms flash groups by mask.
void stfxArmFlashes(u32 mask);
// The entrance effect's two selectors.
void stfxSetEntranceSelectors(int a, int b);
void stfxClearEntranceFlag();
