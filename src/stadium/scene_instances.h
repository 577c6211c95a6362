// The scene's object records of the kinds that place model instances (the
// players' and kits' kinds among them), the instance copy and the placement.
#pragma once

#include "console/types.h"

struct ModelInstance;

struct SceneKindObject {
    Ptr32<ModelInstance> instance;
    u32 cleared;        // the word a copied instance starts without
    u8 placement;       // index into the kind's placement table
    u8 pad[3];
};
static_assert(sizeof(SceneKindObject) == 12);

// A placement record: position (x, y, z, w) and angles (x, y, z, w).
struct ScenePlacement {
    f32 position[4];
    f32 angles[4];
};

// A new instance with the slot counts and models of the given one (the joint
// scale table copied); null when there is none or no room.
ModelInstance* stsCopyInstance(const ModelInstance* instance);
void stsPlaceObject(SceneKindObject* object, const ScenePlacement* placement, int, int);
