// The scene's table of object kinds and the objects made from it: each kind
// has a set-up callback, a variant callback whose answer picks the kind's
// model, its model list and a data word. Other subsystems fill the kinds that
// depend on them; the match's scene makes its kind objects once the match
// characters stand.
#pragma once

#include "console/types.h"
#include "stadium/scene_instances.h"

struct ModelData;

struct SceneObjectKind {
    u32 flags;
    u32 setup;        // code address of void (SceneKindObject*, const u8* args)
    u32 variant;      // code address of u8 (const u8* args); 0: variant 0
    u32 models;       // console address of `modelCount` model addresses, by variant; 0: none
    u32 modelCount;
};
static_assert(sizeof(SceneObjectKind) == 20);

inline constexpr u32 kSceneObjectKinds = 40;
inline constexpr int kSceneKindObjects = 16;

// A kind's record; null past the table.
SceneObjectKind* stsObjectKind(u32 kind);
void stsSetObjectKind(u32 kind, const SceneObjectKind& record);

// One object of the scene's list: its kind, argument bytes, placement index
// and where the scene stands it (a kind's set-up may place it again).
struct SceneKindPlacement {
    u8 kind;
    u8 placement;
    u8 args[4];
    ScenePlacement at;
};

// Makes an object of `kind`: the variant picks its model (an instance of it
// in layer 1, when the kind has one), placed at `at` when given, then the
// set-up runs. Null when the kind is unknown or all objects are taken.
SceneKindObject* stsCreateKindObject(u32 kind, const u8* args, u8 placement, const ScenePlacement* at = nullptr);
// The variant the object was made with; -1 for an object of no kind.
int stsKindObjectVariant(const SceneKindObject* object);
int stsKindObjectCount();
SceneKindObject* stsKindObject(int i);   // null past the count
// Removes every kind object and frees the instances they hold.
void stsReleaseKindObjects();

// The scene's own list, made again (after the old objects go) by
// stsCreateSceneKindObjects.
void stsSetSceneKindList(const SceneKindPlacement* list, int count);
void stsCreateSceneKindObjects();
