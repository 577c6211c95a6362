/*
 * Keeps a table of object kinds and a fixed pool of objects made from it. Another part of the
 * program registers a kind's callbacks and models, and stsCreateSceneKindObjects then releases the
 * old objects and makes one for each entry of the current list. The pool fills from the front and
 * is emptied only as a whole, so gMadeCount is both the number in use and the next free index.
 * Kinds must be registered before the list is made, because an entry whose kind has no set-up
 * yields no object.
 */
#include "stadium/scene_kinds.h"

#include "console/codemap.h"
#include "console/memory.h"
#include "gfx3d/model_instance.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

SceneObjectKind gKinds[kSceneObjectKinds];

// Holds the variant beside the 12-byte object record; stsKindObjectVariant finds it again by
// comparing object addresses.
struct Made {
    SceneKindObject object;
    s8 variant;
};
Made gMade[kSceneKindObjects];
int gMadeCount = 0;

// The match scene's objects that depend on the players: each side's shirt,
// hung beyond the far touchline either side of halfway and turned over as
// the scene's models are, and each side's first pitch-end object. A
// silhouette (kind 36) copies a whole player and is for the scenes that show
// one: the match's heaps keep no room for it.
constexpr f32 kTurnedOver = 3.14159265f;
constexpr SceneKindPlacement kMatchList[] = {
    {37, 0, {0, 0, 0, 0}, {{-300, 0, -1950, 0}, {kTurnedOver, 0, 0, 0}}},
    {37, 0, {1, 0, 0, 0}, {{300, 0, -1950, 0}, {kTurnedOver, 0, 0, 0}}},
    {38, 0, {0, 0, 0, 0}, {}},
    {38, 5, {1, 0, 0, 0}, {}},
};
SceneKindPlacement gList[kSceneKindObjects];
// The initialiser also fills gList, so the four match entries stand until stsSetSceneKindList
// replaces them.
int gListCount = [] {
    std::copy(std::begin(kMatchList), std::end(kMatchList), gList);
    return int(std::size(kMatchList));
}();

}  // namespace

SceneObjectKind* stsObjectKind(u32 kind) { return kind < kSceneObjectKinds ? &gKinds[kind] : nullptr; }

void stsSetObjectKind(u32 kind, const SceneObjectKind& record) {
    if (SceneObjectKind* k = stsObjectKind(kind)) *k = record;
}

SceneKindObject* stsCreateKindObject(u32 kind, const u8* args, u8 placement, const ScenePlacement* at) {
    const SceneObjectKind* k = stsObjectKind(kind);
    if (!k || !k->setup || gMadeCount >= kSceneKindObjects) return nullptr;
    const u8 variant = k->variant ? codemap::call<u8>(k->variant, args) : 0;
    // The slot is taken before any model is looked up, so an object without a model or instance
    // still counts and still gets its set-up.
    Made& m = gMade[gMadeCount++];
    m = {};
    m.variant = s8(variant);
    m.object.placement = placement;
    const ModelData* model = nullptr;
    // A variant past the list leaves the model null: with modelCount 2, variants 0 and 1 have a
    // model and variant 2 has none.
    if (k->models && variant < k->modelCount) model = mem::ptr<const ModelData>(mem::ptr<const u32>(k->models)[variant]);
    if (model) {
        if (ModelInstance* in = mdiCreate(0, 1, 0, 0, 0)) {
            mdiSetPart(in, 0, model);
            m.object.instance.set(in);
            if (at) stsPlaceObject(&m.object, at, 0, 0);
        }
    }
    codemap::call<void>(k->setup, &m.object, args);
    // The instance is read again because the set-up receives the object and may have given it one
    // or changed it.
    if (ModelInstance* in = m.object.instance.get()) mdiAddToLayer(in, 1);
    return &m.object;
}

int stsKindObjectVariant(const SceneKindObject* object) {
    for (int i = 0; i < gMadeCount; ++i)
        if (&gMade[i].object == object) return gMade[i].variant;
    return -1;
}

int stsKindObjectCount() { return gMadeCount; }
SceneKindObject* stsKindObject(int i) { return i >= 0 && i < gMadeCount ? &gMade[i].object : nullptr; }

void stsReleaseKindObjects() {
    for (int i = 0; i < gMadeCount; ++i)
        if (ModelInstance* in = gMade[i].object.instance.get()) {
            // The instance leaves its layer before it is destroyed, so that the layer does not go
            // on referring to freed memory.
            mdiRemoveFromLayer(in);
            mdiDestroy(in);
        }
    gMadeCount = 0;
}

void stsSetSceneKindList(const SceneKindPlacement* list, int count) {
    // A count of 20 is cut to 16 and a negative one to 0; a null list empties the scene's list.
    gListCount = list ? std::clamp(count, 0, kSceneKindObjects) : 0;
    if (gListCount) std::memcpy(gList, list, sizeof(SceneKindPlacement) * size_t(gListCount));
}

void stsCreateSceneKindObjects() {
    stsReleaseKindObjects();
    for (int i = 0; i < gListCount; ++i) stsCreateKindObject(gList[i].kind, gList[i].args, gList[i].placement, &gList[i].at);
}

// ---- the instance copy and the placement the kinds' objects use

ModelInstance* stsCopyInstance(const ModelInstance* from) {
    if (!from) return nullptr;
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
    ModelInstance* in = object && p ? object->instance.get() : nullptr;
    if (!in) return;
    in->position = Vec4{p->position[0], p->position[1], p->position[2], p->position[3]};
    in->euler = Vec4{p->angles[0], p->angles[1], p->angles[2], p->angles[3]};
    mdiBuildWorldMatrix(in);
}
