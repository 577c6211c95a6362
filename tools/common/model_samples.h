// The sample models of the disc, shared by mkdisc, the tests and the
// benchmark: a football, a pitch with markings, a goal frame, and a jointed
// figure with rigid and skinned meshes, a morph target and a patch mesh, with
// the texture set they use and a curve for the figure's morph.
#pragma once

#include "model_writer.h"

#include <vector>

namespace mdlw {

// Texture ids of the model textures.
inline constexpr u32 kTexBall = 0x4D000001;
inline constexpr u32 kTexGrass = 0x4D000002;
inline constexpr u32 kTexWhite = 0x4D000003;
inline constexpr u32 kTexFace = 0x4D000004;
inline constexpr u32 kTexKit = 0x4D000005;
inline constexpr u32 kTexShine = 0x4D000006;   // second-pass environment map

// Figure joints.
enum : int { kHips, kChest, kHead, kArmL, kArmR, kLegL, kLegR, kFigureJoints };

Model football();
// The match ball in its texture 140, with `rings` x `segments` faces.
Model matchBall(int rings, int segments);
// The match ball's files: a two-entry block of the detailed and the simple
// ball, and its texture 140 as one texture block.
std::vector<u8> matchBallBlock();
std::vector<u8> matchBallTexture();
Model pitch();
// The pitch with its grass and line textures given.
Model pitchWith(u32 grassTex, u32 lineTex, float lineWidth = 6);
Model goalFrame();
Model figure();
// The figure's morph target weight over 60 frames: 0, up to 31/32 and back.
std::vector<u8> figureMorphCurve();
// Every model texture as a texture-set file, and each record alone.
std::vector<u8> modelTextureSet();
std::vector<std::vector<u8>> modelTextures();

}  // namespace mdlw
