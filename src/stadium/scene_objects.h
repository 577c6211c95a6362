// The 26 scene objects of the stadium, their operations and draw groups, and
// the VRAM copies of two base models and texture 10000.
#pragma once

#include "console/gu.h"
#include "console/types.h"

struct ModelData;
struct ModelWork;

struct alignas(16) SceneObject {
    Ptr32<const ModelData> model;   // null: no object
    Ptr32<ModelWork> work;
    u32 pad[2];
    ScePspFMatrix4 matrix;          // fourth row: the translation
    u8 flags;                       // bit 0 clip planes, bit 1 back-face culling
    u8 visible;
    u8 mip;                         // 255 unchanged, 253 levels off, else levels on
    u8 pad2;
    u32 hiddenParts;                // parts switched off, also kept for objects without a model
    u8 pad3[8];
};
static_assert(sizeof(SceneObject) == 96);
static_assert(offsetof(SceneObject, matrix) == 16);

inline constexpr int kSceneObjects = 26;
inline constexpr u32 kVramModelA = 0x8800, kVramModelB = 0x6800, kVramTexture = 0x2b00;

SceneObject* stsObjects();   // null while no scene stands
int stsObjectGroup(int object);
u8 stsObjectLoadFlags(int object);

void stsSetObjectVisible(int object, int on);
void stsSetObjectsVisible(int first, int count, int on);
void stsCopyObjectVisible(int dst, int src);
int stsIsObjectVisible(int object);
void stsShowAllObjects();
void stsSetObjectPartVisible(int object, int part, int on);
void stsSetObjectClip(int object);
void stsClearObjectClip(int object);
void stsResetObjectFlags();
void stsSetObjectMipMode(int object, int mip);
void stsSetObjectPosition(int object, f32 x, f32 y, f32 z);
void stsSetObjectTexture(int object, u32 texId, u32 newTexId, u32 paletteId);
void stsSetObjectTextureScroll(int object, u32 texId, u32 newTexId, f32 vOffset, f32 vScale);
void stsSetObjectTexVOffset(int object, u32 firstTexId, int count, f32 vOffset);
// The switches as the camera's presets read them back; 0 while no scene stands.
int stsObjectVisible(int object);   // the byte, with or without a model
int stsObjectPartVisible(int object, int part);
int stsObjectMipMode(int object);
int stsObjectClip(int object);
int stsObjectLayer(int object);     // the flags byte
void stsSetObjectLayer(int object, int flags);
void stsDrawObject(int object);
void stsDrawObjectGroup(int group);
// Objects drawn since the counter was last read (tests and benches).
u32 stsTakeDrawnObjectCount();
u32 stsTakeBatchCount();
// Called with each object as it is drawn (tests).
void stsSetDrawTrace(void (*fn)(int object));

void stsAllocObjects();
// Sets `count` objects from `firstObject` from the entries of a model table.
struct SceneBlock;
void stsLoadObjects(const SceneBlock& table, int firstEntry, int firstObject, int count);
void stsReleaseObjects(int first, int count);
void stsFreeObjects();
void stsClearObjectArray();
void stsLoadBaseObjects();
void stsReleaseBaseObjects();
void stsApplyEffectData();

// The VRAM buffers, made once at start-up.
void stsAllocVramBuffers();
// Where a base model or texture 10000 went into VRAM (null when it stayed put).
const void* stsVramModelA();
const void* stsVramModelB();
const void* stsVramTexture();
void stsForgetVramSources();
