#include "stadium/mascot.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/model_instance.h"
#include "matchview/extra_slots.h"
#include "matchview/motion.h"
#include "players/character.h"
#include "players/character_record.h"
#include "stadium/extra_model_step.h"
#include "stadium/prop_chars.h"

namespace {

constexpr u32 kSlot = 0;
constexpr u32 kMascotKind = 4;

// The mascot's look under its costume: a player's build and head.
struct Look {
    u8 skinTone, bodyKind, height, weight;
    u16 playerModel;
};
constexpr Look kLook{0, 2, 175, 72, 1};   // body kind 2: a body file of its own (body 0)

bool gOwned = false;   // the slot's character is the mascot's
bool gBuilt = false;   // its model is built and it walks

CharacterRecord* characterOf(const ExtraModelSlot* s) { return s && s->character ? mem::ptr<CharacterRecord>(s->character) : nullptr; }

void dress(CharacterRecord* c) {
    c->side = kMascotSide;
    chrSkinTone(c) = kLook.skinTone;
    chrBodyKind(c) = kLook.bodyKind;
    c->appearance[9] = kLook.height;
    c->appearance[10] = kLook.weight;
    chrSetModelId(c, kLook.playerModel);
}

// The models have arrived: built, bound, and off it walks.
bool finish(ExtraModelSlot* s, CharacterRecord* c) {
    if (!stsPropCharFinish(c)) return false;
    gBuilt = true;
    rtbExtraModelStartMotion(s, kMascotMotion, 0);
    c->position[0] = s->pos[0], c->position[2] = s->pos[2];
    c->facing = s16(s->facing);
    chrPlaceInstance(c);
    mcmExtraSlotSetDrawn(kSlot, 1);
    logf("stadium: the mascot is built: character %u of kind %u in kit model %u", c->index, c->kind, c->kitModelId);
    return true;
}

}  // namespace

int stsMascotStart(f32 x, f32 z, u16 facing) {
    stsMascotStop();
    rtbExtraModelInit(kSlot);
    ExtraModelSlot* s = rtbExtraModelSlot(kSlot);
    CharacterRecord* c = characterOf(s);
    gOwned = true;   // whatever the slot made goes again with a stop
    if (!c) {
        stsMascotStop();
        return 0;
    }
    dress(c);
    const u8 source[2] = {u8(kMascotKitModel), u8(kMascotKitModel >> 8)};
    stsPropCharSetup(c, kMascotKind, source);
    s->pos[0] = x, s->pos[1] = 0, s->pos[2] = z;
    s->facing = facing;
    finish(s, c);
    return 1;
}

void stsMascotStep() {
    ExtraModelSlot* s = rtbExtraModelSlot(kSlot);
    CharacterRecord* c = characterOf(s);
    if (!gOwned || !s->active || !c) return;
    if (!gBuilt) {
        finish(s, c);
        return;
    }
    const s32 len = motLength(s->motion);
    if (len > 0 && s->frame >= f32(len)) s->frame -= f32(len);
    rtbExtraModelStep(kSlot);
    chrPlaceInstance(c);
}

void stsMascotStop() {
    if (!gOwned) return;
    gOwned = gBuilt = false;
    ExtraModelSlot* s = rtbExtraModelSlot(kSlot);
    if (CharacterRecord* c = characterOf(s)) {
        // an unbuilt record still has the empty instance it was made with
        if (c->modelState != 2 && c->instance.get()) {
            mdiDestroy(c->instance.get());
            c->instance.set(nullptr);
        }
        stsPropCharRelease(c, 0);
    }
    s->character = 0;
    rtbExtraModelClear(kSlot);
    mcmExtraSlotSetDrawn(kSlot, 0);
}

int stsMascotActive() {
    const ExtraModelSlot* s = rtbExtraModelSlot(kSlot);
    return gOwned && s->active && characterOf(s) ? 1 : 0;
}

int stsMascotBuilt() { return stsMascotActive() && gBuilt ? 1 : 0; }
