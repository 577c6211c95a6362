/*
 * Draws a value as a bar by stretching one layout instance horizontally, with optional instances
 * behind and in front of it. Mn_MeterInit builds the instances and starts a task whose work area
 * holds just a pointer to the meter, so a value stored by Mn_MeterSetValue reaches the screen at
 * the task's next update. The caller owns the meter and ends it with Mn_MeterDelete.
 */
#include "menu/meter.h"

#include "gfx2d/layout.h"
#include "menu/menu_task.h"
#include "runtime/heap.h"

#include <initializer_list>

namespace {

int meterUpdate(void* work) {
    MnMeter* m = *static_cast<MnMeter**>(work);
    const f32 scale[4] = {mnMeterScale(m), 1, 1, 1};
    lytSetScale(m->bar, scale);
    return 0;
}

int meterInit(void* work, u32, MnTask*) { return meterUpdate(work); }

LayoutInst* newInst(LayoutRes* layout, s32 anim, const MnMeterDesc* d) {
    if (anim < 0 || !layout) return nullptr;
    LayoutInst* inst = lytNewInst(layout);
    if (!inst) return nullptr;
    lytSetAnim(inst, anim);
    lytSetVisible(inst, 1);
    const f32 pos[4] = {f32(d->x), f32(d->y), inst->pos[2], inst->pos[3]};
    lytSetPos(inst, pos);
    return inst;
}

}  // namespace

// The ratio has no upper limit: 30 of 40 gives 0.75 and 50 of 40 gives 1.25.
f32 mnMeterScale(const MnMeter* m) {
    // A meter without a maximum shows nothing rather than an endless bar.
    if (!m || m->value <= 0 || m->scaleMax == 0) return 0.0f;
    return f32(m->value) / f32(m->scaleMax);
}

MnMeter* Mn_MeterInit(const MnMeterDesc* d) {
    if (!d) return nullptr;
    auto* m = static_cast<MnMeter*>(memCallocAny(1, sizeof(MnMeter)));
    if (!m) return nullptr;
    m->layout = lytFind(d->layoutKey);
    m->back = newInst(m->layout, d->backAnim, d);
    m->bar = newInst(m->layout, d->barAnim, d);
    m->front = newInst(m->layout, d->frontAnim, d);
    m->value = d->value;
    m->scaleMax = m->maximum = d->maximum;
    // The rectangle is read before the task exists, so it is taken ahead of the first scaling.
    if (m->bar) lytGetAnchorRect(m->bar, m->barRect, d->barAnchor);
    m->task = mnTaskCreate(meterInit, meterUpdate, nullptr, sizeof(MnMeter*), 0, "Mn_MeterInit");   // the work holds the meter
    if (m->task) {
        *static_cast<MnMeter**>(mnTaskGetWork(m->task)) = m;
        mnTaskListAdd(mnTaskHookList(), m->task);
    }
    return m;
}

void Mn_MeterSetValue(MnMeter* m, s32 value) {
    if (m) m->value = value;
}

void Mn_MeterSetVisible(MnMeter* m, int on) {
    if (!m) return;
    for (LayoutInst* i : {m->back, m->bar, m->front})
        if (i) lytSetVisible(i, on);
}

void Mn_MeterSetZ(MnMeter* m, f32 z) {
    if (!m) return;
    if (m->bar) lytSetDepth(m->bar, z);
    if (m->front) lytSetDepth(m->front, z);
}

void Mn_MeterDelete(MnMeter* m) {
    if (!m) return;
    for (LayoutInst* i : {m->back, m->bar, m->front})
        if (i) lytFreeInst(i);
    // The task reaches the meter through its stored pointer, so it has to go before the meter's
    // memory does.
    mnTaskKill(m->task);
    memFree(m);
}

void mnNullProcA() {}
void mnNullProcB() {}
int mnNullProcZero() { return 0; }
