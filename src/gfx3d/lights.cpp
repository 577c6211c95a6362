/*
 * Keeps the light records, turns them into a short list of view-space directions and colours, and
 * sends that list to the GE. Setters fill a record and raise the change flags; lgtUpdate sees a
 * raised flag, transforms the directions by the view matrix and rebuilds the list that the senders
 * and getters read. A newly set light therefore joins the list only at the next lgtUpdate. The
 * preset functions store light definitions and pass them on to the same setters.
 */
#include "gfx3d/lights.h"

#include "gfx3d/render_state.h"
#include "gfx3d/view.h"

#include <cmath>
#include <cstring>

namespace {

struct LightBlock {
    LightRecord rec[kLgtRecords];
    u32 lightsChanged, viewChanged;
    u32 activeCount;
    // Points into rec, so a new colour in a listed record shows through at once, while membership
    // waits for collect.
    LightRecord* active[kLgtMaxActive];
    u8 listChanged;
};

LightBlock gL{};
LightPresetSet gSets[2]{};
f32 gValueA = 0, gValueB = 0, gShadowStrength = 1.0f;

bool valid(int i) { return i >= 0 && i < kLgtRecords; }

// Clamps before the cast, because converting a float outside the range of u32 is undefined.
u32 channel(f32 v) { return u32(v > 0.0f ? (v < 1.0f ? v * 255.0f : 255.0f) : 0.0f); }   // NaN gives 0

void setDirectional(int i, u32 kind, const f32* dir, const f32* colour, f32 factor) {
    LightRecord& r = gL.rec[i];
    r = LightRecord{};
    r.kind = kind;
    const f32 x = dir[0], y = dir[1], z = dir[2];
    // A zero vector has no length to divide by, so it becomes the +z direction.
    if (x == 0.0f && y == 0.0f && z == 0.0f) {
        r.direction[2] = 1.0f;
    } else {
        const f32 len = std::sqrt(x * x + y * y + z * z);
        r.direction[0] = x / len;
        r.direction[1] = y / len;
        r.direction[2] = z / len;
    }
    for (int k = 0; k < 3; ++k) r.towardLight[k] = -r.direction[k];
    gL.lightsChanged = 1;
    std::memcpy(r.colour, colour, sizeof r.colour);
    r.packedColour = lgtPackColour(colour);
    r.luminance = 0.3f * colour[0] + 0.6f * colour[1] + 0.1f * colour[2];
    // A colour with negative luminance still gets a positive intensity, so collect can list it.
    r.intensity = std::fabs(r.luminance);
    r.factor = factor;
    gL.viewChanged = 1;
}

// Lists kind 1 records in index order and leaves out those with zero intensity, such as black
// ones.
void collect() {
    gL.activeCount = 0;
    for (LightRecord*& a : gL.active) a = nullptr;
    for (LightRecord& r : gL.rec)
        if (r.kind == 1 && r.intensity > 0.0f && gL.activeCount < kLgtMaxActive) gL.active[gL.activeCount++] = &r;
}

void sendLights(bool lit) {
    const f32* amb = rstSwitches().ambient;
    sceGuAmbient(lgtPackColour(amb));
    const int n = lgtActiveCount();
    // The GE has four hardware lights, fewer than the list has room for.
    for (int i = 0; i < n && i < 4; ++i) {
        const f32* d = lgtActiveDirection(i);
        const ScePspFVector3 v{d[0], d[1], d[2]};
        sceGuLight(i, GU_DIRECTIONAL, GU_DIFFUSE, &v);
        sceGuLightColor(i, GU_DIFFUSE, lgtPackColour(lgtActiveColor(i)));
    }
    sceGuLightMode(0);
    if (n > 0 && lit) {
        sceGuEnable(GU_LIGHTING);
        for (int i = 0; i < n && i < 4; ++i) sceGuEnable(GU_LIGHT0 + i);
    }
}

}  // namespace

// {1, 0.5, 0, 1} gives the channels 255, 127, 0 and 255, packed as 0xFF007FFF; 127.5 is cut, not
// rounded.
u32 lgtPackColour(const f32* c) { return channel(c[0]) | channel(c[1]) << 8 | channel(c[2]) << 16 | channel(c[3]) << 24; }

void lgtClearAll() { gL = LightBlock{}; }

void lgtSetKind1(int i, const f32* d, const f32* c) {
    if (valid(i)) setDirectional(i, 1, d, c, 1.0f);
}
void lgtSetKind1Half(int i, const f32* d, const f32* c) {
    if (valid(i)) setDirectional(i, 1, d, c, 0.5f);
}
void lgtSetKind4(int i, const f32* d, const f32* c) {
    if (valid(i)) setDirectional(i, 4, d, c, 1.0f);
}

void lgtSetKind2(int i, const f32* position, const f32* colour, f32 n, f32 f) {
    if (!valid(i)) return;
    static const f32 kDefault[3] = {0, 0, 1};
    setDirectional(i, 2, kDefault, colour, 0.0f);
    LightRecord& r = gL.rec[i];
    std::memcpy(r.position, position, sizeof r.position);
    r.rangeNear = n;
    r.rangeFar = f;
    // Both pairs give 1 at distance n and 0 at f, as linearA * d + linearB and as inverseA / d +
    // inverseB. With n = 2 and f = 10 they are -0.125 and 1.25, and 2.5 and -0.25. n must differ
    // from f.
    r.linearA = 1.0f / (n - f);
    r.linearB = -f / (n - f);
    r.inverseA = -n * f / (n - f);
    r.inverseB = n / (n - f);
}

// Raises no change flag, so a listed record stays listed until an lgtUpdate that finds a flag set.
void lgtClear(int i) {
    if (valid(i)) gL.rec[i].kind = 0;
}
void lgtAllOff() {
    for (LightRecord& r : gL.rec) r.kind = 0;
}
LightRecord* lgtRecord(int i) { return valid(i) ? &gL.rec[i] : nullptr; }

void lgtMarkDirty() { gL.lightsChanged = gL.viewChanged = 1; }

int lgtUpdate() {
    if (!gL.lightsChanged && !gL.viewChanged) return 0;
    gL.lightsChanged = gL.viewChanged = 0;
    const ScePspFMatrix4* v = vwGetViewMatrix();
    for (LightRecord& r : gL.rec) lgtTransformDirection(r.viewDirection, v, r.towardLight);
    collect();
    gL.listChanged = 1;
    return 1;
}

int lgtTakeChanged() {
    if (gL.listChanged != 1) return 0;
    gL.listChanged = 0;
    return 1;
}

int lgtActiveCount() { return int(gL.activeCount); }
const f32* lgtActiveColor(int k) {
    static const f32 kNone[4] = {};
    return k >= 0 && u32(k) < gL.activeCount ? gL.active[k]->colour : kNone;
}
const f32* lgtActiveDirection(int k) {
    static const f32 kNone[4] = {0, 0, 1, 0};
    return k >= 0 && u32(k) < gL.activeCount ? gL.active[k]->viewDirection : kNone;
}

// Row vector times the upper 3x3 part: translation is left out and w passes through. The input is
// read before anything is written, so out may be the same array as in.
void lgtTransformDirection(f32* out, const ScePspFMatrix4* m, const f32* in) {
    const f32* a = m->m;
    const f32 x = in[0], y = in[1], z = in[2], w = in[3];
    for (int c = 0; c < 3; ++c) out[c] = x * a[c] + y * a[4 + c] + z * a[8 + c];
    out[3] = w;
}

LightPresetSet* lgtPresetSet(int set) { return set == 0 || set == 1 ? &gSets[set] : nullptr; }

void lgtApplyAmbientPreset(LightPresetSet* set, int index, const f32* colour) {
    if (!set || index < 0 || index > 1) return;
    std::memcpy(set->ambient[index], colour, 16);
    vwSetAmbientColor(colour[0], colour[1], colour[2]);
}

void lgtSetPresetLight(LightPresetSet* set, int l, int s, const f32* vector, const f32* colour, const f32* extra, int kind) {
    if (!set || !valid(l) || s < 0 || s > 1) return;
    LightPresetDef& d = set->defs[l][s];
    d.kind = u32(kind);
    std::memcpy(d.vector, vector, 12);
    std::memcpy(d.colour, colour, 16);
    switch (kind) {
    case 0:
    case 3: lgtSetKind4(l, vector, colour); break;
    case 1:
    case 4: lgtSetKind1(l, vector, colour); break;
    case 2: {
        // For this kind extra replaces the stored vector and also colours the live light; the
        // other kinds never read it.
        std::memcpy(d.vector, extra, 16);
        static const f32 kDown[4] = {0, 1, 0, 0};
        lgtSetKind1Half(l, kDown, extra);
        break;
    }
    case 5:
        lgtSetKind2(l, vector, colour, 0.0f, 1.0f);
        break;
    default: break;
    }
}

void lgtResetPreset(LightPresetSet* set, int count, int flag) {
    if (!set) return;
    // The old count says which records to switch off, so this must come before the set is wiped.
    if (set->count || set->flag) {
        for (s32 i = 0; i < s32(set->count) && i < kLgtRecords; ++i) lgtClear(i);
    }
    *set = LightPresetSet{};
    // Narrowing to s8 keeps the sign: 200 is stored as -56, and the loops that read count as s32
    // then clear nothing.
    set->count = u32(s32(s8(count)));
    set->flag = u32(s32(s8(flag)));
}

void lgtClearPresets() {
    for (LightPresetSet& s : gSets) {
        for (s32 i = 0; i < s32(s.count) && i < kLgtRecords; ++i) lgtClear(i);
        s.count = 0;
        s.flag = 0;
    }
}

void lgtSetPresetValueA(f32 x) { gValueA = x; }
void lgtSetPresetValueB(f32 x) { gValueB = -x; }
void lgtSetPresetValueC(f32 x) { gShadowStrength = x; }
f32 lgtPresetValueA() { return gValueA; }
f32 lgtPresetValueB() { return gValueB; }
f32 lgtShadowStrength() { return gShadowStrength; }

void lgtSend() {
    lgtUpdate();
    sendLights(true);
}

void lgtSendAll() { sendLights(true); }
