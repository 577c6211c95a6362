/*
 * Turns a character whose cache entries have loaded into a model instance ready to draw. A build
 * checks the entries, reuses or creates the instance, fills its part slots from the kit entry,
 * gives the skeleton a first pose and then runs the kind's setup callback. The kind's restore
 * callback is a separate step: chrRebuildModel runs it right after a successful build, while
 * chrBuildModelAll does not, so chrRestoreKindData has to follow it.
 */
#include "players/character_build.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/model_instance.h"
#include "players/body_cache.h"
#include "players/body_shape.h"
#include "players/character_kinds.h"
#include "players/character_record.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"
#include "players/model_hooks.h"
#include "players/shared_data.h"

#include <algorithm>

namespace {

ChrModelBuiltHook gBuiltHook = nullptr;

// Kinds 0-2, 5 and 4 take their body and head; every kind takes its kit.
bool ready(CharacterRecord* c) {
    const KitModelEntry* k = chrKitModelRef(c->index);
    if (!k || k->state != 2) return false;
    if (c->kind > 5 || c->kind == 3) return true;
    const BodyEntry* b = chrBodyRef(c->index);
    const PlayerModelEntry* m = chrModelDataRef(c->index);
    return b && b->state == 2 && m && m->state == 2;
}

// Empties an instance that is being kept, so that a rebuild can refill it without destroying it.
// The slot counts stay as they were at creation.
void emptySlots(ModelInstance* in) {
    for (int i = 0; i < in->partCount; ++i) mdiFreePart(in, i);
    for (int i = 0; i < in->extraCount; ++i) mdiFreeExtra(in, i);
    for (int i = 0; i < in->extraCount; ++i) mdiClearExtraParam(in, i);
    for (int i = 0; i < in->morphCount; ++i) mdiFreeMorph(in, i);
    for (int i = 0; i < in->subCount; ++i) mdiFreeSub(in, i);
}

}  // namespace

const Vec4* chrJointScales(CharacterRecord* c) { return reinterpret_cast<const Vec4*>(c->poseBlock); }

int chrBuildModel(CharacterRecord* c) {
    const CharacterKindDesc* d = c ? chrKindDesc(c->kind) : nullptr;
    // an entry still loading, or failed, leaves the character unbuilt
    if (!d || !ready(c)) return 0;
    ModelInstance* in = c->instance.get();
    // State 2 means a finished instance, which is reused. In other states a leftover instance is
    // destroyed before a new one takes its place.
    if (c->modelState == 2 && in) {
        emptySlots(in);
    } else {
        if (in) mdiDestroy(in);
        in = mdiCreate(d->skeletons, d->parts, d->morphs, d->subs, d->extras);
        c->instance.set(in);
        if (!in) {
            // State 0 also makes chrBuildModelAll pass over this character from now on.
            c->modelState = 0;
            return 0;
        }
        mdiAddToLayer(in, 1);
        in->enabled = 1;
        c->modelState = 2;
    }
    // a character never shaped would be drawn with every joint scaled to nothing
    const u8* scales = c->poseBlock;
    if (std::all_of(scales, scales + sizeof c->poseBlock, [](u8 b) { return b == 0; })) chrUpdateBodyShape(c);
    in->jointScales.set(chrJointScales(c));
    const KitModelEntry* k = chrKitModelRef(c->index);
    constexpr int kKitParts = int(sizeof k->parts / sizeof k->parts[0]);
    // Kinds 8 and up put kit part 0 in every slot, so both slots of kind 9 get parts[0]. Lower
    // kinds match slot i to part i and fall back to part 0 past the array's end.
    for (int i = 0; i < in->partCount; ++i) mdiSetPart(in, i, k->parts[c->kind >= 8 || i >= kKitParts ? 0 : i].get());
    if (in->skelCount) {
        mdiBuildSkeletons(in, d->mirrorMap);
        if (const u8* anim = static_cast<const u8*>(chrDefaultAnimation(0))) {
            // Bytes 24 and 25 hold the pose's offset from the start of the data, low byte first:
            // 0x40 and 0x01 give 0x140, or 320 bytes in.
            const u16 off = u16(anim[24] | anim[25] << 8);
            mdiSetAnimation(in, anim + off, 0.0f);
        }
        Skeleton* s = mdiSkeleton(in, 0);
        // Must follow the pose above, since the parts take their joint matrices from skeleton 0.
        for (int i = 0; s && i < in->partCount; ++i) {
            MdiPartSlot& p = in->parts.get()[i];
            if (p.model.get() && p.work.get()) mdiCopyJointMatrices(s, p.work.get(), p.model.get(), in->jointScales.get());
        }
    }
    // The level table and lock are cleared before setup, because setup may install its own. Kind 3
    // installs none and so keeps the empty table.
    chrSetLevelTable(c, 0, 0);
    chrSetSetupLock(mem::addrOf(c), 0);
    chrMarkDirty(c);
    d->setup(c);
    if (gBuiltHook) gBuiltHook(c->index);
    return 1;
}

void chrSetModelBuiltHook(ChrModelBuiltHook fn) { gBuiltHook = fn; }
ChrModelBuiltHook chrModelBuiltHook() { return gBuiltHook; }

void chrBuildModelAll() {
    int built = 0, waiting = 0;
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get()) {
        if (c->modelState == 0) continue;
        if (chrBuildModel(c)) ++built;
        else ++waiting;
    }
    logf("chr: %d character models built, %d without their data", built, waiting);
}

void chrRebuildModel(CharacterRecord* c) {
    if (chrBuildModel(c)) chrRestoreKind(c);
}

void chrRestoreKind(CharacterRecord* c) {
    if (c && c->modelState == 2 && c->instance.get())
        if (const CharacterKindDesc* d = chrKindDesc(c->kind)) d->restore(c);
}

void chrRestoreKindData() {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get()) chrRestoreKind(c);
}

void chrMarkDirty(CharacterRecord* c) {
    if (!c) return;
    c->hidden = 0;
    c->refresh = 1;
}

void chrMarkAllDirty() {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->modelState) chrMarkDirty(c);
}
