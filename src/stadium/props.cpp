/*
 * Builds model instances from object table 0, hands them to the prop records and drives their
 * skeletons through animation channels. A prop's kind selects a row that says which model type to
 * make and which callbacks to run. New instances start disabled until the prop is placed. A
 * channel is started with a motion or an animation, then advanced and posed; the loop step only
 * tests and rewinds its time. Joint colours live in a side table here, so instances must go
 * through stsInstRemove for those arrays to be freed.
 */
#include "stadium/props.h"

#include "console/memory.h"
#include "gfx3d/animation.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "matchview/motion.h"
#include "players/character_record.h"
#include "players/extra_pose.h"
#include "players/prop_kinds.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "stadium/object_tables.h"

#include <cmath>
#include <cstring>

namespace {

struct PropKind {
    u8 partModel, subModel, extra;
    void (*init)(PropRecord*, u32);
    void (*step)(PropRecord*);
    const u8* skeleton;   // the mirror map the skeletons are built with; null none
};
// Kinds 1 and 3-7 show part models, 2 and 10 sub models; 8-10 are the
// player models' figures.
constexpr PropKind kKinds[kPropKinds] = {
    {0, 0, 0, nullptr, nullptr, nullptr},      {1, 0, 0, nullptr, nullptr, nullptr},
    {0, 1, 0, nullptr, nullptr, nullptr},      {1, 0, 0, nullptr, nullptr, nullptr},
    {1, 0, 0, nullptr, nullptr, nullptr},      {1, 0, 0, nullptr, nullptr, nullptr},
    {1, 0, 0, nullptr, nullptr, nullptr},      {1, 0, 0, nullptr, nullptr, nullptr},
    {0, 0, 0, kitPropInit8, nullptr, nullptr}, {0, 0, 0, kitPropInit9, kitPropStep9, nullptr},
    {0, 1, 0, kitPropInit10, kitPropStep10, nullptr}};

PropRecord gProps[kPropRecords];

// Instances made here and their joint colour arrays.
struct Made {
    // A null inst marks a free row. The row owns the colour array, which the instance reads
    // through jointScales.
    ModelInstance* inst;
    f32* colours;
    u32 joints;
};
Made gMade[64];

Made* madeOf(const ModelInstance* inst) {
    for (Made& m : gMade)
        if (inst && m.inst == inst) return &m;
    return nullptr;
}

// Each joint takes 16 bytes, four floats that start at 1. If the allocation fails the row is kept
// with its joint count but null colours, so users must test the pointer and not the count. With
// all 64 rows taken the instance still works, without colours of its own.
Made* remember(ModelInstance* inst, u32 joints) {
    for (Made& m : gMade)
        if (!m.inst) {
            m.inst = inst;
            m.joints = joints;
            m.colours = joints ? static_cast<f32*>(memAllocAny(joints * 16)) : nullptr;
            for (u32 i = 0; m.colours && i < 4 * joints; ++i) m.colours[i] = 1;
            if (m.colours) inst->jointScales.set(reinterpret_cast<const Vec4*>(m.colours));
            return &m;
        }
    return nullptr;
}

void identityLocal(ModelInstance* inst) {
    std::memset(&inst->local, 0, sizeof inst->local);
    for (int r = 0; r < 4; ++r) inst->local.m[r][r] = 1;
}

PropListEntry listEntry(u8 slot, u8 kind, f32 s, f32 w) {
    PropListEntry e{};
    e.slot = slot, e.kind = kind;
    e.scale[0] = e.scale[1] = e.scale[2] = s, e.scale[3] = w;
    return e;
}

}  // namespace

// Flag 1 makes a part model and wins over flag 2, a sub model; flag 4 adds extra slots. `count`
// sizes the slots, but only slot 0 gets the model here, so with a count of 3 the caller fills
// slots 1 and 2. Null comes back for an empty entry or one of 40 and more.
ModelInstance* stsInstFromTable(u32 entry, int count, u32 flags) {
    const ObjectTable* t = stsTable(0);
    if (entry >= 40 || count < 1 || !(flags & 3) || !t) return nullptr;
    const auto* model = mem::ptr<const ModelData>(t->entries[entry]);
    if (!t->entries[entry] || !model) return nullptr;
    const int extras = flags & 4 ? count : 0;
    ModelInstance* inst = nullptr;
    if (flags & 1) {
        inst = mdiCreate(1, count, 0, 0, extras);
        if (!inst) return nullptr;
        mdiSetPart(inst, 0, model);
        if (extras) {
            mdiSetExtra(inst, 0, model);
            // The extra works from the part slot's work data, so the part has to be set first.
            mdiSetExtraParams(inst, 0, inst->parts.get()[0].work.get(), 0);
        }
        remember(inst, model->jointCount);
    } else {
        inst = mdiCreate(0, 0, 0, count, extras);
        if (!inst) return nullptr;
        mdiSetSub(inst, 0, model);
        inst->subs.get()[0].shown = 1;
        // Without a matrix of its own the sub model stands at the local matrix: the identity.
        mdiSetSubMatrix(inst, 0, nullptr);
        identityLocal(inst);
        remember(inst, 0);
    }
    mdiAddToLayer(inst, 1);
    inst->enabled = 0;
    return inst;
}

// The copy shares the source's model data but has its own slots, work data and colours. Skeletons
// are not built here; a clone that is to be animated needs stsInstBuildSkeletons.
ModelInstance* stsInstClone(const ModelInstance* src) {
    if (!src) return nullptr;
    ModelInstance* c = mdiCreate(src->skelCount, src->partCount, src->morphCount, src->subCount, src->extraCount);
    if (!c) return nullptr;
    for (int i = 0; i < src->partCount; ++i) mdiSetPart(c, i, src->parts.get()[i].model.get());
    for (int i = 0; i < src->extraCount; ++i) {
        mdiSetExtra(c, i, src->extras.get()[i].model.get());
        // Takes the clone's own work data, not the source's, so the extras follow the clone.
        if (c->partCount) mdiSetExtraParams(c, i, c->parts.get()[0].work.get(), 0);
    }
    for (int i = 0; i < src->morphCount; ++i) mdiSetMorph(c, i, src->morphs.get()[i].model.get());
    for (int i = 0; i < src->subCount; ++i) {
        const MdiSubSlot& s = src->subs.get()[i];
        mdiSetSub(c, i, s.model.get());
        c->subs.get()[i].shown = s.shown;
        c->subs.get()[i].cull = s.cull;
        mdiSetSubMatrix(c, i, nullptr);
    }
    c->local = src->local;
    const Made* m = madeOf(src);
    // Both rows have the same joint count, so the copy fits the new array.
    if (Made* n = remember(c, m ? m->joints : 0); n && m && m->colours && n->colours)
        std::memcpy(n->colours, m->colours, m->joints * 16);
    mdiAddToLayer(c, 1);
    c->enabled = 0;
    return c;
}

void stsInstRemove(ModelInstance* inst) {
    if (!inst) return;
    // Off the layer first, then the colours, then the instance: nothing on the layer may point at
    // freed memory.
    mdiRemoveFromLayer(inst);
    if (Made* m = madeOf(inst)) {
        memFree(m->colours);
        *m = Made{};
    }
    mdiDestroy(inst);
}

f32* stsInstJointColours(const ModelInstance* inst, u32* joints) {
    const Made* m = madeOf(inst);
    if (joints) *joints = m ? m->joints : 0;
    return m ? m->colours : nullptr;
}

PropRecord* stsProp(int i) { return i >= 0 && i < kPropRecords ? &gProps[i] : nullptr; }

// Replaces whatever the record showed. A return of 1 means the kind was accepted, not that a model
// exists: the table entry may be empty, and some kinds leave the instance to their init callback.
int stsPropCreate(PropRecord* p, u8 slot, u8 kind, u32 param, const f32* scale) {
    // Kinds past the table's eleven rows are refused.
    if (!p || kind >= kPropKinds) return 0;
    stsInstRemove(p->instance);
    p->instance = nullptr;
    p->kind = kind;
    p->state = 0;
    p->param = param;
    p->chan = PropChannel{};
    const PropKind& k = kKinds[kind];
    if (k.partModel || k.subModel) {
        p->instance = stsInstFromTable(slot, 1, (k.partModel ? 1 : 2) | (k.extra ? 4 : 0));
        if (p->instance && k.partModel) stsInstBuildSkeletons(p->instance, k.skeleton);
        if (p->instance && scale) {
            u32 joints = 0;
            if (f32* c = stsInstJointColours(p->instance, &joints))
                for (u32 j = 0; j < joints; ++j) c[4 * j] = scale[0], c[4 * j + 1] = scale[1], c[4 * j + 2] = scale[2], c[4 * j + 3] = scale[0];
            Mat4& l = p->instance->local;
            std::memset(&l, 0, sizeof l);
            for (int r = 0; r < 4; ++r) l.m[r][r] = scale[r];
        }
    }
    // Runs last, so the callback finds the instance, param and cleared channel in place.
    if (k.init) k.init(p, param);
    return 1;
}

// Entry i goes to record i, up to the first kind 0, maxEntries or 28. The ordinal counts earlier
// entries of the same kind: kinds 9, 10, 9 get ordinals 0, 0, 1. A refused kind still uses up its
// record and ordinal. Records past the list are left as they are.
void stsPropsCreateList(PropRecord* props, const PropListEntry* list, u32 maxEntries) {
    u8 kinds[16] = {}, counts[16] = {};
    int distinct = 0;
    for (u32 i = 0; i < maxEntries && i < u32(kPropRecords) && list[i].kind; ++i) {
        int k = 0;
        while (k < distinct && kinds[k] != list[i].kind) ++k;
        if (k == distinct && distinct < 16) kinds[distinct++] = list[i].kind;
        props[i].ordinal = k < 16 ? counts[k]++ : 0;
        stsPropCreate(&props[i], list[i].slot, list[i].kind, list[i].param, list[i].scale);
    }
}

void stsPropsCreate(const PropListEntry* list, u32 maxEntries) { stsPropsCreateList(gProps, list, maxEntries); }

void stsPropsRemoveAll() {
    for (PropRecord& p : gProps) {
        stsInstRemove(p.instance);
        p = PropRecord{};
    }
}

// The props a list made (one a list entry, from record 0).
void stsPropsRemoveList(const PropListEntry* list, u32 maxEntries) {
    for (u32 i = 0; list && i < maxEntries && i < u32(kPropRecords) && list[i].kind; ++i) {
        stsInstRemove(gProps[i].instance);
        gProps[i] = PropRecord{};
    }
}

void stsPropsCreateListA(u32 value) {
    static const u8 kSlots[10] = {0, 1, 0, 1, 1, 0, 1, 0, 1, 1};
    // One entry more than is filled: the zeroed last one has kind 0 and ends the list.
    PropListEntry list[11] = {};
    for (int i = 0; i < 10; ++i) list[i] = listEntry(kSlots[i], 10, 0.390625f, 1), list[i].param = value;
    stsPropsRemoveAll();
    stsPropsCreateList(gProps, list, 11);
}

void stsPropsCreateListB(u32 value) {
    PropListEntry list[9] = {};
    for (int i = 0; i < 8; ++i) list[i] = listEntry(0, 9, 1, 1), list[i].param = value;
    stsPropsRemoveAll();
    stsPropsCreateList(gProps, list, 9);
}

// Call once a frame until it returns 1, four calls at the least. The step goes back to 0 with that
// 1, so a further call starts the load again.
int stsPropsLoadStep(PropLoadRequest* r) {
    if (!r) return 0;
    switch (r->step) {
    case 0:
        for (int s = 0; s < 4; ++s) stsTableFree(s);
        stsTableLoad(r->fileId, 0);
        r->step = 1;
        return 0;
    case 1:
        // Waits for every pending file, not just this table's, so other loads hold it up too.
        if (fileAllDone()) r->step = 2;
        return 0;
    case 2:
        stsPropsCreate(r->list, r->listEntries);
        r->step = 3;
        return 0;
    case 3: r->step = 0; return 1;
    default: return 0;
    }
}

// This is what makes a new instance visible; the yaw goes into the second angle.
void stsPropPlaceAt(PropRecord* p, const f32* scenePos, f32 yaw) {
    if (!p || !p->instance) return;
    ModelInstance* inst = p->instance;
    inst->position = Vec4{scenePos[0], scenePos[1], scenePos[2], 1};
    inst->euler = Vec4{0, yaw, 0, 0};
    inst->enabled = 1;
    p->state = 1;
}

void stsPropKindStep(PropRecord* p) {
    if (p && p->kind < kPropKinds && kKinds[p->kind].step) kKinds[p->kind].step(p);
}

void stsInstBuildSkeletons(ModelInstance* inst, const u8* mirrorMap) {
    if (inst) mdiBuildSkeletons(inst, mirrorMap);
}

int stsInstPartVisible(const ModelInstance* inst, int part, int slot) {
    if (!inst || slot < 0 || slot >= inst->partCount || part < 0) return 0;
    const MdiPartSlot& s = inst->parts.get()[slot];
    if (!s.model || !s.work || part >= mdlPartCount(s.model.get())) return 0;
    return mdlPartVisible(s.work.get(), part) ? 1 : 0;
}

// Applies to every part slot that has this part, while stsInstPartVisible asks about one slot.
void stsInstSetPartVisible(PropRecord* owner, int part, int on) {
    if (!owner || !owner->instance || part < 0) return;
    ModelInstance* inst = owner->instance;
    for (int i = 0; i < inst->partCount; ++i) {
        MdiPartSlot& s = inst->parts.get()[i];
        if (s.model && s.work && part < mdlPartCount(s.model.get())) mdlSetPartVisible(s.work.get(), part, on ? 1 : 0);
    }
}

namespace {
// Only a prop with a skeleton shows an animation (the blocks were checked when their files arrived).
bool playable(const ModelInstance* inst, const u8* block) { return block && mdiSkeleton(inst, 0); }

void pose(PropRecord* p) {
    if (Skeleton* s = mdiSkeleton(p->instance, 0); s && p->anim) sklSetAnimation(s, p->anim, anmFramesToTime(p->chan.time));
}
}  // namespace

// All checks come before the first write, so a refused motion leaves the running one untouched.
int stsChanStartMotion(PropRecord* p, u32 motion, f32 frames) {
    if (!p || !p->instance) return 0;
    const auto* h = reinterpret_cast<const u8*>(motGetHeader(motion));
    u16 off = 0;
    // The header holds at byte 24 a 16-bit offset from its own start to the skeletal block; 0
    // means the motion has none.
    if (h) std::memcpy(&off, h + 24, 2);
    const u8* block = h && off ? h + off : nullptr;
    if (!playable(p->instance, block)) return 0;
    p->motion = u16(motion);
    p->anim = block;
    const f32 len = f32(motLength(motion));
    // A speed set earlier survives the restart; only a channel without one takes the default.
    stsChanStart(&p->chan, len, p->chan.speed > 0 ? p->chan.speed : motFrameFactor());
    // A start past the end is held there: frame 50 of a 40-frame motion starts at 40.
    p->chan.time = frames < len ? frames : len;
    pose(p);
    return 1;
}

// The record's motion number is not changed, so stsMotionAtEnd and the header bounds in
// stsPropMotionStep still go by the last motion. Use stsChanAtEnd for an animation's end.
int stsChanStartAnim(PropRecord* p, u32 anim, f32 time) {
    const ObjectTable* t = stsTable(2);
    if (!p || !p->instance || anim >= 60 || !t || !t->entries[anim]) return 0;
    const u8* block = mem::ptr<const u8>(t->entries[anim]);
    if (!playable(p->instance, block)) return 0;
    p->anim = block;
    const f32 len = anmTimeToFrames(sklAnimLength(block));
    stsChanStart(&p->chan, len, p->chan.speed > 0 ? p->chan.speed : 1);
    p->chan.time = time < len ? time : len;
    pose(p);
    return 1;
}

void stsChanSetSpeed(PropRecord* p, f32 speed) {
    // Length is the width of one step, which the near tests halve for their window, so it has to
    // follow the speed.
    if (p) p->chan.speed = speed, p->chan.length = speed;
}

void stsPropAdvance(PropRecord* p, int loop) {
    if (!p || !p->instance) return;
    stsChanAdvance(&p->chan, loop);
    pose(p);
}

int stsMotionAtEnd(const PropRecord* p) { return p && f32(motLength(p->motion)) <= p->chan.time + 0.001f ? 1 : 0; }

// The window is open below and closed above, so steady steps hit a frame once: at speed 1, times
// 9.5 and 10.5 around frame 10 give no and yes. stsChanNear takes both.
int stsMotionNear(const PropRecord* p, f32 frame) {
    if (!p) return 0;
    const f32 d = p->chan.time - frame, half = p->chan.length / 2;
    return -half < d && d <= half ? 1 : 0;
}

void stsChanStart(PropChannel* c, f32 length, f32 speed) {
    if (!c) return;
    *c = PropChannel{0, speed, speed, length, 1, 0};
}

void stsChanAdvance(PropChannel* c, int loop, int keep) {
    if (!c || !c->playing) return;
    c->time += c->speed;
    c->frameFlags &= keep ? kPropChanKeptFlag : 0;
    // A wrap drops the overshoot: at time 29, speed 2 and end 30 the 31 becomes 0, or 30 without
    // loop. The channel stays marked as playing at its end.
    if (c->time >= c->end) c->time = loop ? 0 : c->end;
}

int stsChanNear(const PropChannel* c, f32 t) { return c && std::fabs(c->time - t) <= c->length / 2 ? 1 : 0; }

int stsChanAtEnd(const PropChannel* c) { return c && (c->time == 0 || (c->playing && c->time >= c->end)) ? 1 : 0; }

// Neither advances nor poses, so the caller does that with stsPropAdvance. With a = 10, b = 50 and
// count = 3, the first two arrivals at 50 go back to 10; the third returns 1, clears the loop
// count and leaves the time at 50.
int stsPropMotionStep(PropRecord* p, u32 a, u32 b, u32 count) {
    if (!p || !p->instance) return 0;
    const MotionHeader* h = motGetHeader(p->motion);
    auto bound = [&](u32 v, bool end) -> f32 {
        // Plain values are frames. With bit 15 set the other bits are ignored and the header's
        // value is doubled: a loop start of 12 gives frame 24. Without a header the bound is 0.
        if (!(v & 0x8000)) return f32(v);
        if (!h) return 0;
        return f32(2 * (end ? h->loopEnd2 : h->loopStart2));
    };
    const f32 fa = bound(a, false), fb = bound(b, true);
    PropChannel& c = p->chan;
    // The loop's end: near frame b when b is given, else the channel's end
    // (a channel at time 0 counts as at its end).
    const bool atB = b && stsChanNear(&c, fb);
    if (atB || stsChanAtEnd(&c)) {
        // a count of 0 is never reached: the loop runs on
        if (++p->loops == count) {
            p->loops = 0;
            return 1;
        }
        c.time = fa;
    }
    return 0;
}
