/*
 * Owns the linked list of character records, from creation through the release of models and
 * caches to the visibility test. New records go to the head of the list, so walks meet the newest
 * first. Other code names a character by pointer or by console address, and the address forms
 * treat 0 as no character. chrUpdateVisibility sets hidden, and at times far, which the choice of
 * detail level reads.
 */
#include "players/character_record.h"

#include "players/character.h"
#include "players/kit_scene_kinds.h"

#include "console/codemap.h"
#include "console/memory.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/model_instance.h"
#include "match/match_host.h"
#include "runtime/heap.h"
#include "runtime/sys_utils.h"

#include <cmath>

namespace {

CharacterRecord* gHead = nullptr;
const ModelInstance* gFarRef = nullptr;

CharacterRecord* recordAt(u32 character) { return character ? mem::ptr<CharacterRecord>(character) : nullptr; }

// The neighbour takes over the link before it is cleared, otherwise the rest of the list would be
// lost.
void unlink(CharacterRecord* c) {
    if (gHead == c) {
        gHead = c->next.get();
    } else {
        for (CharacterRecord* p = gHead; p; p = p->next.get())
            if (p->next.get() == c) {
                p->next = c->next;
                break;
            }
    }
    c->next.set(nullptr);
}

void dropModel(CharacterRecord* c) {
    if (c->modelState == 2 && c->instance.get()) {
        // The instance leaves its layer before it is destroyed, so that the layer holds no dead
        // instance.
        mdiRemoveFromLayer(c->instance.get());
        mdiDestroy(c->instance.get());
        c->instance.set(nullptr);
    }
    c->eyeUvMatrix = 0;
    c->modelState = 0;
}

void releaseOne(CharacterRecord* c) {
    dropModel(c);
    // A kept record loses its model and caches but stays allocated and in the list, so
    // chrReleaseAll does not necessarily empty it.
    if (c->kept == 1) {
        chrReleaseCaches(c, 0);
        return;
    }
    chrReleaseCaches(c, 1);
    c->listed = 0;
    unlink(c);
    memFree(c);
}

// Converting a float outside the integer's range is undefined in C++, so such values and NaN
// become 0.
s32 truncToInt(f32 v) { return std::isfinite(v) && std::fabs(v) < 2.0e9f ? s32(v) : 0; }

}  // namespace

CharacterRecord* chrCreate(u32 index) {
    auto* c = static_cast<CharacterRecord*>(memCallocAny(sizeof(CharacterRecord), 1));
    if (!c) return nullptr;
    c->index = u8(index);
    c->shown = 1;
    // Starts at the record's own position; users follow the pointer, so it can be aimed elsewhere.
    c->positionPtr = mem::addrOf(c->position);
    for (u8& d : c->detailBytes) d = 7;
    c->instance.set(mdiCreate(0, 0, 0, 0, 0));
    c->listed = 1;
    c->next.set(gHead);
    gHead = c;
    return c;
}

void chrRelease(CharacterRecord* c) {
    if (c) releaseOne(c);
}

void chrReleaseAll() {
    // the scene's silhouettes share the players' models
    chrReleaseSceneKindModels();
    for (CharacterRecord* c = gHead; c;) {
        // Must be read first: releaseOne may clear the link and free the record.
        CharacterRecord* next = c->next.get();
        releaseOne(c);
        c = next;
    }
}

void chrReleaseModels() {
    for (CharacterRecord* c = gHead; c; c = c->next.get()) dropModel(c);
}

// Forgets the records without freeing them.
void chrResetList() {
    gHead = nullptr;
    gFarRef = nullptr;
}
CharacterRecord* chrListHead() { return gHead; }
CharacterRecord* chrByIndex(u32 index) {
    for (CharacterRecord* c = gHead; c; c = c->next.get())
        if (c->index == index) return c;
    return nullptr;
}

void chrSetShown(CharacterRecord* c, int on) {
    if (c) c->shown = u8(on);
}
void chrSetKind(CharacterRecord* c, u32 kind) { c->kind = kind; }
void chrSetLevelHandlers(CharacterRecord* c, u32 table) { c->levelHandlers = table; }
void chrSetLevelTable(CharacterRecord* c, u32 thresholds, u32 count) {
    c->levelThresholds = thresholds;
    c->levelCount = u8(count);
}
// While the lock is set, chrSelectLevel keeps the current level.
void chrSetSetupLock(u32 character, int on) {
    if (CharacterRecord* c = recordAt(character)) c->levelLock = u8(on);
}
int chrSetupLock(u32 character) {
    CharacterRecord* c = recordAt(character);
    return c ? c->levelLock : 0;
}
// The table holds six function addresses, for n from 0 to 5; an empty slot is skipped.
void chrCallHandler(u32 character, int n) {
    CharacterRecord* c = recordAt(character);
    if (!c || !c->levelHandlers || n < 0 || n > 5) return;
    const u32 fn = mem::ptr<u32>(c->levelHandlers)[n];
    if (fn) codemap::call<void, CharacterRecord*>(fn, c);
}
void chrSetFarReference(const ModelInstance* instance) { gFarRef = instance; }

void chrUpdateVisibility() {
    for (CharacterRecord* c = gHead; c; c = c->next.get()) {
        const int net = sysIsNetSession();
        ModelInstance* inst = c->instance.get();
        if (!c->shown || c->modelState != 2 || !inst) {
            c->hidden = 1;
            continue;
        }
        if (c->alwaysVisible == 1) {
            c->refresh = 0;
            c->hidden = 0;
            continue;
        }
        // A refresh request shows the character once without the view test. In a network session
        // it is not honoured here and the test runs as usual.
        if (c->refresh == 1 && !net) {
            c->refresh = 0;
            c->hidden = 0;
            continue;
        }
        // Outside this mode far keeps its last value.
        if (mchIsDrawAfterUpdate() == 1) {
            if (!gFarRef) {
                c->far = 0;
            } else {
                const s64 dx = truncToInt(gFarRef->world.m[3][0] - inst->world.m[3][0]);
                const s64 dz = truncToInt(gFarRef->world.m[3][2] - inst->world.m[3][2]);
                // Far means more than 512 units away on the ground, height ignored: 512 squared is
                // 0x40000, so exactly 512 is still near. With differences below 2.0e9 the sum of
                // squares fits 64 bits.
                c->far = dx * dx + dz * dz >= 0x40001 ? 1 : 0;
            }
        }
        const MdiPartSlot* part = inst->partCount ? inst->parts.get() : nullptr;
        const ModelData* model = part ? part->model.get() : nullptr;
        // a part without its work area (or its joint matrices) has nothing to test or draw
        const ModelWork* work = model ? part->work.get() : nullptr;
        if (!work || !work->jointMatrices.get()) model = nullptr;
        // The first part's model stands for the whole character; without a usable one the
        // character counts as outside and is hidden.
        const int outside = model ? mdlIsOutsideView(model, part->work.get(),
                                                     reinterpret_cast<const ScePspFMatrix4*>(&inst->world))
                                  : 1;
        if (outside) {
            c->hidden = 1;
        } else {
            c->refresh = 0;
            c->hidden = 0;
        }
    }
}
