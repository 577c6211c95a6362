// Material overrides over every model of an instance, or one slot.
#include "gfx3d/model_instance.h"

namespace {

using ModelOp = void (*)(const ModelData*, ModelWork*, u32 texId, const void* arg);

// Empty slots, slots whose work area could not be allocated and data without the model tag are
// passed over without notice, so the operations below may assume a real model and its work area.
void applyTo(const ModelData* model, ModelWork* work, u32 texId, ModelOp op, const void* arg) {
    if (!model || !work || model->tag != kMdlModelTag) return;
    op(model, work, texId, arg);
}

// A texture id may occur in several models; each has its own work area, so the change is repeated
// for every slot. The operation runs before this returns, which is why callers can pass the
// address of a local or a parameter as arg.
void forEachModel(ModelInstance* inst, u32 texId, ModelOp op, const void* arg) {
    if (!inst) return;
    for (int i = 0; i < inst->partCount; ++i)
        applyTo(inst->parts.get()[i].model.get(), inst->parts.get()[i].work.get(), texId, op, arg);
    for (int i = 0; i < inst->morphCount; ++i)
        applyTo(inst->morphs.get()[i].model.get(), inst->morphs.get()[i].work.get(), texId, op, arg);
    for (int i = 0; i < inst->subCount; ++i)
        applyTo(inst->subs.get()[i].model.get(), inst->subs.get()[i].work.get(), texId, op, arg);
    for (int i = 0; i < inst->extraCount; ++i)
        applyTo(inst->extras.get()[i].model.get(), inst->extras.get()[i].work.get(), texId, op, arg);
}

// Stores reciprocals: a scale of 2 by 4 gives m[0] = 0.5 and m[5] = 0.25. Neither scale may be 0.
void uvScale(const ModelData* m, ModelWork* w, u32 id, const void* arg) {
    if (!mdlUsesTexture(m, id)) return;
    ScePspFMatrix4* uv = mdlSlotUvMatrixFor(m, w, id);
    if (!uv) return;
    const f32* s = static_cast<const f32*>(arg);
    // Everything else goes to 0, including the offset in m[12] and m[13], so scaling has to come
    // before uvOffset.
    for (int i = 0; i < 16; ++i) uv->m[i] = 0;
    uv->m[0] = 1.0f / s[0];
    uv->m[5] = 1.0f / s[1];
}
// Writes two elements and keeps the rest: after a scale of 2 by 4, an offset of (0.25, 0) leaves
// 0.5 and 0.25 on the diagonal and puts 0.25 in m[12].
void uvOffset(const ModelData* m, ModelWork* w, u32 id, const void* arg) {
    if (!mdlUsesTexture(m, id)) return;
    ScePspFMatrix4* uv = mdlSlotUvMatrixFor(m, w, id);
    if (!uv) return;
    const f32* o = static_cast<const f32*>(arg);
    uv->m[12] = o[0];
    uv->m[13] = o[1];
}
void uvOn(const ModelData* m, ModelWork* w, u32 id, const void* arg) {
    mdlSetSlotUvOn(m, w, id, *static_cast<const int*>(arg));
}
void texture(const ModelData* m, ModelWork* w, u32 id, const void* arg) {
    mdlSetSlotTexture(m, w, id, *static_cast<const u32*>(arg));
}
void palette(const ModelData* m, ModelWork* w, u32 id, const void* arg) {
    mdlSetSlotPalette(m, w, id, *static_cast<const u32*>(arg));
}
// One id is passed for texture and palette together; use texture and palette separately when the
// two differ.
void both(const ModelData* m, ModelWork* w, u32 id, const void* arg) {
    mdlSetSlotTextureAndPalette(m, w, id, *static_cast<const u32*>(arg));
}

}  // namespace

void mdiSetUvScale(ModelInstance* inst, u32 texId, f32 su, f32 sv) {
    const f32 s[2] = {su, sv};
    forEachModel(inst, texId, uvScale, s);
}
void mdiSetUvOffset(ModelInstance* inst, u32 texId, f32 u, f32 v) {
    const f32 o[2] = {u, v};
    forEachModel(inst, texId, uvOffset, o);
}
void mdiSetUvOn(ModelInstance* inst, u32 texId, int on) { forEachModel(inst, texId, uvOn, &on); }
void mdiSetTexture(ModelInstance* inst, u32 texId, u32 id) { forEachModel(inst, texId, texture, &id); }
void mdiSetPalette(ModelInstance* inst, u32 texId, u32 id) { forEachModel(inst, texId, palette, &id); }
void mdiSetTextureAndPalette(ModelInstance* inst, u32 texId, u32 id) { forEachModel(inst, texId, both, &id); }

// The index is checked before the slot is read, because the tables lie back to back and a wrong
// index would land in the next one.
void mdiSetPartTexture(ModelInstance* inst, int i, u32 texId, u32 id) {
    if (inst && i >= 0 && i < inst->partCount)
        applyTo(inst->parts.get()[i].model.get(), inst->parts.get()[i].work.get(), texId, texture, &id);
}
void mdiSetPartTextureAndPalette(ModelInstance* inst, int i, u32 texId, u32 id) {
    if (inst && i >= 0 && i < inst->partCount)
        applyTo(inst->parts.get()[i].model.get(), inst->parts.get()[i].work.get(), texId, both, &id);
}
void mdiSetSubTexture(ModelInstance* inst, int i, u32 texId, u32 id) {
    if (inst && i >= 0 && i < inst->subCount)
        applyTo(inst->subs.get()[i].model.get(), inst->subs.get()[i].work.get(), texId, texture, &id);
}
// As with the other single-slot calls, an index out of range or an empty slot changes nothing.
void mdiSetMorphTexture(ModelInstance* inst, int i, u32 texId, u32 id) {
    if (inst && i >= 0 && i < inst->morphCount)
        applyTo(inst->morphs.get()[i].model.get(), inst->morphs.get()[i].work.get(), texId, texture, &id);
}
