// Kit models and their design placement: the kit model cache's entry record,
// and the layout of a kit's design (name, numbers, marks) on its part models
// from the kit's design bytes, as matrices on the meshes' texture coordinates.
#pragma once

#include "console/gu.h"
#include "console/types.h"

#include <cstddef>

struct ModelData;

struct KitModelEntry {
    u16 kitModelId;      // the shared entry: the loaded variant (1, 2; 0 none)
    u8 designKey[10];    // bytes 2-11 of the kit appearance block: d2-d11
    u8 designBytes[4];   // its bytes 72, 73, 74 and 78: d12-d15
    u8 state;            // 0 free, 1 loading, 2 ready
    u8 users;
    u8 slot;
    u8 failed;           // 1: its file did not arrive or does not fit its pool
    u32 size;
    u32 buffer;
    Ptr32<const ModelData> parts[6];
    u32 packedCopy;
    u32 packedLength;
};
static_assert(sizeof(KitModelEntry) == 60);
static_assert(offsetof(KitModelEntry, state) == 16 && offsetof(KitModelEntry, parts) == 28);

void chrKitModelPlaceMatrix(ScePspFMatrix4* out, f32 x, f32 y, f32 s);
void chrKitModelRectMatrix(ScePspFMatrix4* out, int flag, int side, int type);
// The seven design matrices of the entry; 0 when d2 is above 28 (no design).
int chrKitModelDesignMatrices(const KitModelEntry* e, ScePspFMatrix4 out[7]);
void chrKitModelApplyDesign(KitModelEntry* e);
extern const u8 kKitDesignPairs[14];   // (part, model texture) per matrix
