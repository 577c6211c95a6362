#include "stadium/mascot.h"

#include "console/memory.h"
#include "gfx3d/model_instance.h"
#include "matchview/extra_slots.h"
#include "matchview/motion.h"
#include "players/character_record.h"
#include "players/prop_kinds.h"
#include "stadium/extra_model_step.h"
#include "stadium/prop_chars.h"
#include "stadium/props.h"

#include <numbers>

namespace {

constexpr u32 kSlot = 0;
constexpr u32 kMascotKind = 4;
bool gOwned = false;   // the slot's character is the mascot's

CharacterRecord* characterOf(const ExtraModelSlot* s) { return s && s->character ? mem::ptr<CharacterRecord>(s->character) : nullptr; }

// Scene placement from the slot's match position and facing.
void place(const ExtraModelSlot* s, ModelInstance* inst) {
    inst->position = Vec4{-s->pos[0] / 5, s->pos[1] / 5, s->pos[2] / 5, 1};
    constexpr f32 kPi = std::numbers::pi_v<f32>;
    inst->euler = Vec4{0, -(f32(s->facing) * 2 * kPi / 65536 - kPi / 2), 0, 0};
}

}  // namespace

int stsMascotStart(f32 x, f32 z, u16 facing) {
    stsMascotStop();
    rtbExtraModelInit(kSlot);
    ExtraModelSlot* s = rtbExtraModelSlot(kSlot);
    CharacterRecord* c = characterOf(s);
    ModelInstance* fig = c ? stsInstFromTable(kPropFigureEntry, 1, 1) : nullptr;
    if (!fig) {
        gOwned = true;   // the record it made goes again
        stsMascotStop();
        return 0;
    }
    stsInstBuildSkeletons(fig, nullptr);
    // the record's own instance is empty until the characters build one
    if (ModelInstance* old = c->instance.get()) mdiDestroy(old);
    c->instance.set(fig);
    const u8 source[2] = {0, 0};
    stsPropCharSetup(c, kMascotKind, source);
    stsPropCharFinish(c);
    s->pos[0] = x, s->pos[1] = 0, s->pos[2] = z;
    s->facing = facing;
    rtbExtraModelStartMotion(s, kMascotMotion, 0);
    mcmExtraSlotSetDrawn(kSlot, 1);
    place(s, fig);
    fig->enabled = 1;
    gOwned = true;
    return 1;
}

void stsMascotStep() {
    ExtraModelSlot* s = rtbExtraModelSlot(kSlot);
    CharacterRecord* c = characterOf(s);
    ModelInstance* inst = c ? c->instance.get() : nullptr;
    if (!gOwned || !s->active || !inst) return;
    const s32 len = motLength(s->motion);
    if (len > 0 && s->frame >= f32(len)) s->frame -= f32(len);
    rtbExtraModelStep(kSlot);
    place(s, inst);
}

void stsMascotStop() {
    if (!gOwned) return;
    gOwned = false;
    ExtraModelSlot* s = rtbExtraModelSlot(kSlot);
    if (CharacterRecord* c = characterOf(s)) {
        stsInstRemove(c->instance.get());
        c->instance.set(nullptr);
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
