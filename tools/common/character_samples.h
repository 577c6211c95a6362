// The characters' sample data files, shared by mkdisc, the tests and qal-view:
// kit models with their detail versions, the shared body parts, the body
// template and its vertex move table, skin part pictures, body files, player
// (head) model files, the shared model lists, the character texture sets, the
// lookup tables and the expression files. Each returns the installed form (a
// relocatable block); mkdisc packs it.
#pragma once

#include "console/types.h"
#include "model_writer.h"

#include <vector>

namespace chrw {

// The player skeleton: 19 joints, their model-space positions (model units).
const std::vector<mdlw::Joint>& playerJoints();
// A kit part model: meshes for parts 0 to lastPart on model textures 100-130;
// detail 0-5 changes its colours and width, style the kit's colours.
// The kit models face +z; the back of the torso (joint 6) carries quads in
// model units with the texture slot (of textures 100-130) each shows: the
// kit picture's shirt, the name and the number; the chest its own number.
struct BackPanel {
    u32 slot;
    float x0, y0, x1, y1, z;
    float u0, v0, u1, v1;
};
extern const BackPanel kBackPanels[3];
mdlw::Vertex backVertex(const BackPanel& b, int i, int j);
// The small number on the chest, on the front's number texture (110): its u
// runs the other way, so that it reads from in front.
extern const BackPanel kChestNumber;
mdlw::Model kitPart(int detail, u32 style, int lastPart = 42);
// The referee's kit (model 257): black shirt with a white collar, black
// shorts and socks, all in the first mesh part, the one the referee always shows.
mdlw::Model refereeKitPart(int detail);
// Kit model file of a kit model id: one part (ids below 256), two (256), or
// six detail versions (above 256).
std::vector<u8> kitModelFile(u32 id);
// The shared body-parts file of a variant (1 or 2): four parts.
std::vector<u8> bodyPartsFile(int variant);

// The body template: entry 0 the model, entry 1 the vertex move table.
mdlw::Model bodyTemplateModel();
std::vector<u8> bodyTemplateFile();
// The move table's records as they are: base (3 s16), 15 deltas (3 s16 each).
std::vector<std::array<s16, 48>> bodyMoves();
// A skin part picture file: entry 0 a 8-bit texture of part's size. Each part
// is opaque only on the texels of the skin no other part reaches, so the
// composed skin does not depend on the order the parts arrive in.
// The pattern is the tests': blocks numbered from the code, so that every
// part code gives a picture of its own (the disc's art is partArtFile).
std::vector<u8> partPatternFile(int part, u16 code);
std::vector<u8> skinPartFile(int part, const std::vector<u8>& pixels);
// Where part p lies in the 128 x 128 skin: x, y, width, height.
extern const int kSkinPartPlace[6][4];
// Whether texel (x, y) of the 128 x 128 skin belongs to part p.
bool skinTexelOf(int part, int x, int y);
// A body file (kinds 2 and 3): model, DXT1 skin, end; the tests' pattern, or
// the given 32 x 32 DXT1 blocks of 8 bytes.
std::vector<u8> bodyFile(u32 key);
std::vector<u8> bodyFileWith(u32 key, const std::vector<u8>& blocks);
// A player model file: the head and, with textures, its 128 x 128 picture with
// palette and 64 x 64 pixels (the tests' noise; the disc's faces are
// headArtFile); without, the head alone.
std::vector<u8> headFile(u32 key, bool textures);
std::vector<u8> headModel(u32 key, bool textures);
// The head model before it is built: the head's box (texture 114, the face
// picture on its front) and, with textures, the skin over it (113).
mdlw::Model headModelOf(u32 key, bool textures);
std::vector<u8> headFileWith(u32 key, const std::vector<u8>& face, const std::vector<u8>& small);
// A texture record of 8-bit pixels, with the palette when one is given.
std::vector<u8> indexedRecord(int w, int h, const std::vector<u8>& pixels, const std::vector<u32>* clut);
// The shared model lists: the ball's shadow and landing marker (two), the
// extra pieces (six), the morph models (four).
std::vector<u8> sharedModelFile(u32 fileId);
// The character texture sets of lists E and F, by file id; the ids each holds.
std::vector<u8> textureSetFile(u32 fileId);
std::vector<u32> textureSetIds(u32 fileId);
// The kit composition's shared textures: the base palette 8000, the mark
// sheets 4200 (full size) and 4201 (quarter), the patches 4220 and 4221; empty for other ids.
std::vector<u8> kitDecorationTexture(u32 id);
inline constexpr u32 kTextureSetFiles[14] = {0x11928, 0x11929, 0x1192a, 0x1192b, 0x1192c, 0x1192d, 0x1192e,
                                              0x11933, 0x11934, 0x1192f, 0x11930, 0x11931, 0x11932, 0x11935};
// The lookup tables of list C, by file id (0x118ab, 0x118aa, 0x118a9, 0x118a8, 0x286).
std::vector<u8> tablesFile(u32 fileId);
// The tables file 0x118ab around a body shape member: entry 0 the shape, entry 1 the light table.
std::vector<u8> shapeAndLightFile(const std::vector<u8>& shape);
// An expression file of list D.
std::vector<u8> expressionFile(u32 fileId);

}  // namespace chrw
