// Writer of 3D model blocks and float-curve blocks, independent of the
// program's reader: vertex data in the GE's layout, index lists, joint and
// skin lists, texture settings, bounds, morph data, patch tables and mesh
// display lists assembled with the GE assembler.
#pragma once

#include "console/types.h"

#include <array>
#include <vector>

namespace mdlw {

using Mat = std::array<float, 16>;   // row by row, translation in row 3
Mat identity();
Mat translate(float x, float y, float z);
Mat rotateX(float a);
Mat rotateZ(float a);
Mat mul(const Mat& a, const Mat& b);
Mat rigidInverse(const Mat& m);

struct Vertex {
    float weights[8] = {};
    float u = 0, v = 0;          // texture repeats
    u32 colour = 0xFFFFFFFF;     // r | g << 8 | b << 16 | a << 24
    float nx = 0, ny = 0, nz = 1;
    float x = 0, y = 0, z = 0;   // model units
};

struct MorphRange {
    u16 firstMorph, firstVertex, count;
};

struct Patch {
    int uCount = 4, vCount = 4;
    bool closed[4] = {};          // U start, U end, V start, V end
    std::vector<u16> indices;     // into the shared points; empty = own points below
    std::vector<Vertex> points;
};

struct Mesh {
    std::vector<Vertex> vertices;   // patch meshes: the shared control points (may be empty)
    std::vector<u16> indices;       // one triangle strip; empty = not indexed
    std::vector<u16> joints, skins;
    int weights = 0;                // 0, or the weight count (joints + skins) when skinned
    bool colours = false;           // 32-bit vertex colours (shading 6)
    u32 slot = 0;
    u8 shading = 0, noDraw = 0, part = 0, cull = 0;
    u8 wrapU = 0, wrapV = 0, minFilter = 1, magFilter = 1, levels = 0;
    float diffuse[4] = {128, 128, 128, 128};
    float ambient[4] = {64, 64, 64, 128};
    float specular[4] = {0, 0, 0, 128};
    float secondPass = 0;
    bool bounds = true;
    std::vector<MorphRange> morphRanges;
    bool ownList = false;           // draw through its own display list
    std::vector<Patch> patches;     // a patch mesh when not empty

    // One four-corner face as a strip, joined to the strip so far by degenerate triangles.
    void quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
    // A box of six faces with outward normals; uv repeats once per face.
    void box(float cx, float cy, float cz, float hx, float hy, float hz);
    // A sphere of `rings` x `segments` quads.
    void sphere(float r, int rings, int segments);
    void join(const std::vector<u16>& strip);
};

struct Joint {
    Mat matrix = identity();   // initial model-space matrix
    s16 parent = -1;
};

struct SkinBone {
    s16 joint = 0;
    Mat matrix = identity();   // inverse of the joint's bind matrix
};

struct MorphDelta {
    s16 dx, dy, dz;
    u16 vertex;
};

struct Model {
    bool floatPositions = false;
    bool boneCommands = false;
    bool initialMatrices = true;
    std::vector<Joint> joints;
    std::vector<SkinBone> skins;
    std::vector<Mesh> meshes;
    std::vector<Mesh> patchMeshes;
    std::vector<u32> slots;
    u32 parts = 1;
    std::vector<std::array<s16, 3>> morphBase;
    std::vector<std::vector<MorphDelta>> morphTargets;
    bool bounds = true;
};

// The GE vertex type and stride a mesh gets.
u32 vertexType(const Model& m, const Mesh& mesh);
u32 patchVertexType(const Model& m, const Mesh& mesh);
u32 strideOf(u32 type);
// Encodes vertices in the layout of `type`.
std::vector<u8> encodeVertices(const std::vector<Vertex>& v, u32 type);

// The model block. Lay it at a 64-byte aligned address.
std::vector<u8> build(const Model& m);

// A float-curve block: interpolation type, frame count and per channel its
// keys (frame, value bits 0-31).
struct CurveKey {
    u16 frame;
    u8 value;
};
std::vector<u8> buildCurve(u8 interpType, u16 frames, const std::vector<std::vector<CurveKey>>& channels);

}  // namespace mdlw
