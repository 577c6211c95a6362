// The model drawing state and its primitives: a held render state in the
// earlier console's register form, list open and close with the scene fog,
// texture binding, screen-space rectangles, mesh sets, mesh blocks and flat
// quads facing the camera, drawn from display-list memory.
#pragma once

#include "console/types.h"

#include <cstddef>

struct MdrState {
    u32 test[2];   // TEST register (low, high)
    u32 alpha[2];  // ALPHA register (low, high)
    u8 cull;       // 1: back faces culled
    u8 worldScale; // 0 none, 1 (-20, -20, 20), 2 (-0.2, 0.2, 0.2)
};

// Model data (read only; 32-bit pointers inside loaded blocks).
struct MeshSet {
    u32 unused0;
    u8 colour[4];     // r, g, b, a
    u32 positions;    // 48-byte records, x, y, z first
    u32 corners;      // MeshCorner[]
    u32 parts;        // MeshPart[], ended by first = -1
};
static_assert(offsetof(MeshSet, colour) == 4 && offsetof(MeshSet, parts) == 16);
struct MeshCorner {
    u16 position;
    u8 u, v;
};
struct MeshPart {
    s16 first;
    s16 count;
};
inline constexpr u32 kMeshPositionSize = 48;

struct MeshBlock {
    u16 flags;        // bits 0-3 kind (2 lines, 3 triangles, 4 quads); 4 colours; 5 uv; 6 strip; 7 fan; 8 reversed
    u16 count;        // primitives
    u8 colour[4];
    u32 vertices;     // MeshVertex[]
    u32 indices;      // u16[] or 0
};
static_assert(sizeof(MeshBlock) == 16);
struct MeshVertex {
    f32 x, y, z;
    u8 r, g, b, a;
    f32 u, v;
};
static_assert(sizeof(MeshVertex) == 24);

enum : u16 { MESH_COLOURS = 1 << 4, MESH_UV = 1 << 5, MESH_STRIP = 1 << 6, MESH_FAN = 1 << 7, MESH_REVERSED = 1 << 8 };

struct ShapeRecord {
    f32 position[3];
    f32 width, height;
    u32 uv;           // four (u, v) float pairs
    u32 flags;        // bit 1: a colour per corner; bit 2: corner 0, then the rest
    u32 colours;      // 4 bytes each
};
static_assert(offsetof(ShapeRecord, uv) == 20 && offsetof(ShapeRecord, colours) == 28);

void mdrResetState();
void mdrApplyState();
void mdrSetCull(int on);
void mdrSetWorldScale(int selector);
void mdrSetBlend(u32 low, u32 high);
void mdrSetDepthTest(u32 bits);
void mdrSetAlphaTest(u32 bits);
void mdrNoAlphaTest();
void mdrNoTests();
void mdrBindTexMip(int unused, u32 texture, u32 palette);
void mdrBindTexLinear(u32 texture, u32 palette);
void mdrBindTex(u32 texture);
void mdrBeginList(int layer);
void mdrEndList();
void mdrFillScreen(const u8* colour, f32 depth);
void mdrDrawRect(const s32* x, const s32* y, const u8* colour, f32 depth);
u32 mdrMeshSetSize(const MeshSet* set);
void mdrDrawMeshSet(const MeshSet* set);
u32 mdrMeshSize(const MeshBlock* block);  // 0 for a form that draws nothing
void mdrDrawMesh(const MeshBlock* block);
void mdrDrawShape(const ShapeRecord* shape);

const MdrState& mdrState();
// Vertices a block converts (the largest index + 1 with indices); 0 when refused.
u32 mdrMeshVertexCount(const MeshBlock* block);
