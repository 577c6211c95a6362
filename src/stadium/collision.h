// The stadium's collision quads: installed inflated by the ball's radius, and
// the segment query that bounces the ball off them.
#pragma once

#include "console/types.h"

struct SceneBlock;

inline constexpr u32 kCollisionQuadBytes = 30;

// Installs set 0, 1 or 2 (other types prepare the block only); an empty
// block clears the set. A block whose lists lie outside it is refused.
void stsSetCollisionSet(int type, const SceneBlock& block);
int stsHasCollisionSet(int type);
// Inflates `count` quads at `quads` by the ball radius (28 units).
void stsInflateQuads(u8* quads, int count);
// 0 no hit, 1 hit in set 1, 2 hit in set 0. Vectors are three floats.
int stsCollideStands(f32* outHit, f32* outReflect, const f32* pos, const f32* move);
int stsIsOffPitchArea(const f32* pos);
int stsGetCollisionMarker(f32* outX, f32* outZ);
