// The display-list library: every call writes real GE command words
// (cmd << 24 | arg24) into the list being built. Lists execute when sent.
#pragma once

#include "console/types.h"

// Pixel formats
enum : int { GU_PSM_5650 = 0, GU_PSM_5551 = 1, GU_PSM_4444 = 2, GU_PSM_8888 = 3, GU_PSM_T4 = 4, GU_PSM_T8 = 5,
             // The T4 to T32 formats hold palette indexes, not colours, so a texture in one of
             // them also needs sceGuClutMode and sceGuClutLoad before it can be drawn.
             GU_PSM_T16 = 6, GU_PSM_T32 = 7, GU_PSM_DXT1 = 8 };
// Primitives
enum : int { GU_POINTS = 0, GU_LINES = 1, GU_LINE_STRIP = 2, GU_TRIANGLES = 3, GU_TRIANGLE_STRIP = 4,
             // A sprite is given by two vertices, its opposite corners, so n rectangles need a
             // count of 2 * n.
             GU_TRIANGLE_FAN = 5, GU_SPRITES = 6 };
// States for sceGuEnable / sceGuDisable
enum : int { GU_ALPHA_TEST = 0, GU_DEPTH_TEST = 1, GU_SCISSOR_TEST = 2, GU_STENCIL_TEST = 3, GU_BLEND = 4,
             // These are consecutive numbers, not bits, so they cannot be joined with |. GU_BLEND
             // | GU_FOG is 4 | 7 = 7, which names GU_FOG alone.
             GU_CULL_FACE = 5, GU_DITHER = 6, GU_FOG = 7, GU_CLIP_PLANES = 8, GU_TEXTURE_2D = 9, GU_LIGHTING = 10,
             GU_LIGHT0 = 11, GU_LIGHT1 = 12, GU_LIGHT2 = 13, GU_LIGHT3 = 14, GU_LINE_SMOOTH = 15, GU_PATCH_CULL_FACE = 16,
             GU_COLOR_TEST = 17, GU_COLOR_LOGIC_OP = 18, GU_FACE_NORMAL_REVERSE = 19, GU_PATCH_FACE = 20,
             GU_FRAGMENT_2X = 21 };
// Matrices
enum : int { GU_PROJECTION = 0, GU_VIEW = 1, GU_MODEL = 2, GU_TEXTURE = 3 };
// Vertex type bits
enum : int {
    // Each group fills its own bit field and 0 in a field means the vertex lacks that part; take
    // at most one value per group and join them with |. GU_TEXTURE_16BIT | GU_COLOR_8888 |
    // GU_VERTEX_16BIT is 2 + 28 + 256 = 286.
    GU_TEXTURE_8BIT = 1, GU_TEXTURE_16BIT = 2, GU_TEXTURE_32BITF = 3,
    GU_COLOR_5650 = 4 << 2, GU_COLOR_5551 = 5 << 2, GU_COLOR_4444 = 6 << 2, GU_COLOR_8888 = 7 << 2,
    GU_NORMAL_8BIT = 1 << 5, GU_NORMAL_16BIT = 2 << 5, GU_NORMAL_32BITF = 3 << 5,
    GU_VERTEX_8BIT = 1 << 7, GU_VERTEX_16BIT = 2 << 7, GU_VERTEX_32BITF = 3 << 7,
    GU_WEIGHT_8BIT = 1 << 9, GU_WEIGHT_16BIT = 2 << 9, GU_WEIGHT_32BITF = 3 << 9,
    GU_INDEX_8BIT = 1 << 11, GU_INDEX_16BIT = 2 << 11,
    // Bit 23 is the top bit of a 24-bit command argument, so the vertex type still fits in one
    // command word. It marks vertices already in screen coordinates, which the matrices do not
    // touch.
    GU_TRANSFORM_2D = 1 << 23,
};
// Stores the weight count less one in bits 14 to 16: 1 gives 0 and 4 gives 3 << 14 = 0xC000. The
// range is 1 to 8; the mask wraps others, so 9 gives the same bits as 1 and 0 the same as 8.
constexpr int GU_WEIGHTS(int n) { return ((n - 1) & 7) << 14; }
// Clear flags
enum : int { GU_COLOR_BUFFER_BIT = 1, GU_STENCIL_BUFFER_BIT = 2, GU_DEPTH_BUFFER_BIT = 4, GU_FAST_CLEAR_BIT = 16 };
// List contexts
enum : int { GU_DIRECT = 0, GU_CALL = 1, GU_SEND = 2 };
// Light types and components
enum : int { GU_DIRECTIONAL = 0, GU_POINTLIGHT = 1, GU_SPOTLIGHT = 2 };
// Unlike the light types, these are bits: 3 is ambient 1 plus diffuse 2, and 6 is diffuse 2 plus
// specular 4.
enum : int { GU_AMBIENT = 1, GU_DIFFUSE = 2, GU_SPECULAR = 4, GU_AMBIENT_AND_DIFFUSE = 3, GU_DIFFUSE_AND_SPECULAR = 6 };
// Callbacks
enum : int { GU_CALLBACK_SIGNAL = 1, GU_CALLBACK_FINISH = 4 };

// With four floats to a row, the translation sits in m[12], m[13] and m[14]. Points multiply from
// the left, so applying A and then B is the product A * B.
struct ScePspFMatrix4 { float m[16]; };   // row-vector form: rows x, y, z, translation
struct ScePspIMatrix4 { int m[16]; };
struct ScePspFVector3 { float x, y, z; };

// Lists
void sceGuInit();
void sceGuTerm();
// Opens the list that the following calls write into. The memory is the caller's and has to stay
// intact until the list has run.
void sceGuStart(int cid, void* list, int size);
int sceGuFinish();
int sceGuFinishId(unsigned int id);
int sceGuSendList(int mode, const void* list, void* context);
int sceGuSync(int mode, int what);
// The block is taken out of the open list itself, so it uses up that list's room and lasts as long
// as its memory.
void* sceGuGetMemory(int size);
void sceGuCallList(const void* list);
void* sceGuSetCallback(int signal, void (*callback)(int));

// Buffers, display, screen
void sceGuDrawBuffer(int psm, void* fbp, int fbw);
void sceGuDrawBufferList(int psm, void* fbp, int fbw);
void sceGuDispBuffer(int width, int height, void* dispbp, int dispbw);
void sceGuDepthBuffer(void* zbp, int zbw);
void* sceGuSwapBuffers();
int sceGuDisplay(int state);
void sceGuOffset(unsigned int x, unsigned int y);
void sceGuViewport(int cx, int cy, int width, int height);
void sceGuDepthRange(int near, int far);
void sceGuDepthOffset(unsigned int offset);
void sceGuScissor(int x, int y, int w, int h);
// A value in -8..7 takes four bits, so a row of four needs 16 bits and fits in one command
// argument.
void sceGuSetDither(const ScePspIMatrix4* matrix);   // 4 x 4 values in -8..7
void sceGuClearColor(unsigned int color);
void sceGuClearDepth(unsigned int depth);
void sceGuClearStencil(unsigned int stencil);
// Flags are joined with |, for example colour and depth as 1 | 4 = 5. The clear values must be set
// beforehand.
void sceGuClear(int flags);

// State switches
void sceGuEnable(int state);
void sceGuDisable(int state);
// Here each state is a bit, 1 << state: depth test and blending together are (1 << 1) | (1 << 4) =
// 18.
void sceGuSetAllStatus(int status);
int sceGuGetStatus(int state);

// Matrices and lights
void sceGuSetMatrix(int type, const ScePspFMatrix4* matrix);
void sceGuBoneMatrix(unsigned int index, const ScePspFMatrix4* matrix);
void sceGuMorphWeight(int index, float weight);
void sceGuLight(int light, int type, int components, const ScePspFVector3* position);
void sceGuLightColor(int light, int component, unsigned int color);
void sceGuLightAtt(int light, float atten0, float atten1, float atten2);
void sceGuLightSpot(int light, const ScePspFVector3* direction, float exponent, float cutoff);
void sceGuLightMode(int mode);
void sceGuAmbient(unsigned int color);
void sceGuAmbientColor(unsigned int color);
void sceGuMaterial(int mode, unsigned int color);
void sceGuColor(unsigned int color);
void sceGuModelColor(unsigned int emissive, unsigned int ambient, unsigned int diffuse, unsigned int specular);
void sceGuSpecular(float power);
void sceGuColorMaterial(int components);
void sceGuFog(float near, float far, unsigned int color);
void sceGuShadeModel(int mode);
void sceGuFrontFace(int order);

// Textures and palettes
void sceGuTexMode(int tpsm, int maxmips, int a2, int swizzle);
void sceGuTexImage(int mipmap, int width, int height, int tbw, const void* tbp);
void sceGuTexFunc(int tfx, int tcc);
void sceGuTexEnvColor(unsigned int color);
void sceGuTexFilter(int min, int mag);
void sceGuTexWrap(int u, int v);
void sceGuTexScale(float u, float v);
void sceGuTexOffset(float u, float v);
void sceGuTexMapMode(int mode, unsigned int a1, unsigned int a2);
void sceGuTexProjMapMode(int mode);
void sceGuTexLevelMode(unsigned int mode, float bias);
void sceGuTexSlope(float slope);
void sceGuTexFlush();
void sceGuTexSync();
void sceGuClutMode(unsigned int cpsm, unsigned int shift, unsigned int mask, unsigned int start);
void sceGuClutLoad(int blocks, const void* cbp);

// Per-fragment work
void sceGuAlphaFunc(int func, int value, int mask);
void sceGuDepthFunc(int function);
void sceGuDepthMask(int mask);
void sceGuStencilFunc(int func, int ref, int mask);
void sceGuStencilOp(int fail, int zfail, int zpass);
void sceGuBlendFunc(int op, int src, int dest, unsigned int srcfix, unsigned int destfix);
void sceGuPixelMask(unsigned int mask);

// Drawing
void sceGuDrawArray(int prim, int vtype, int count, const void* indices, const void* vertices);
void sceGuDrawSpline(int vtype, int ucount, int vcount, int uedge, int vedge, const void* indices, const void* vertices);
void sceGuPatchDivide(unsigned int ulevel, unsigned int vlevel);
void sceGuPatchPrim(int prim);

// Host-side inspection for tests.
namespace gu {
bool overflowed();        // the open (or last) list ran out of room
// A word is 4 bytes, so 10 dropped words stand for 40 bytes that did not fit.
u32 droppedWords();       // words refused since sceGuStart
}  // namespace gu
