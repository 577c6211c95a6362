// Least form until the stadium scene's object kinds land: the instance copy
// and the placement the players' scene kinds rely on.
#include "stadium/scene_instances.h"

#include "gfx3d/model_instance.h"

ModelInstance* stsCopyInstance(const ModelInstance* from) {
    if (!from) return nullptr;
    // The copy gets the same five slot counts as its source, so each index the loops below write
    // exists in it.
    ModelInstance* in = mdiCreate(from->skelCount, from->partCount, from->morphCount, from->subCount, from->extraCount);
    if (!in) return nullptr;
    for (int i = 0; i < from->partCount; ++i) mdiSetPart(in, i, from->parts.get()[i].model.get());
    for (int i = 0; i < from->morphCount; ++i) mdiSetMorph(in, i, from->morphs.get()[i].model.get());
    for (int i = 0; i < from->subCount; ++i) mdiSetSub(in, i, from->subs.get()[i].model.get());
    for (int i = 0; i < from->extraCount; ++i) mdiSetExtra(in, i, from->extras.get()[i].model.get());
    in->jointScales = from->jointScales;
    return in;
}

void stsPlaceObject(SceneKindObject* object, const ScenePlacement* p, int, int) {
    // A null object, a null placement and an object without an instance all end as null here, and
    // the call then changes nothing.
    ModelInstance* in = object && p ? object->instance.get() : nullptr;
    if (!in) return;
    in->position = Vec4{p->position[0], p->position[1], p->position[2], p->position[3]};
    in->euler = Vec4{p->angles[0], p->angles[1], p->angles[2], p->angles[3]};
    // Runs last so that the matrix is built from the position and angles just stored.
    mdiBuildWorldMatrix(in);
}
