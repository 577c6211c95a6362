/*
 * Loads a light set into preset set 0 as two parallel banks, then works out for each character a
 * blend and a shadow factor from its position. chrApplyLightSet writes the current set, the shade
 * floor and flag and the positions; chrUpdateLight and the getters read them, so a change of set
 * shows at the next update. The default set stands in while none is current, except in
 * chrCurrentLightSet, which then returns null.
 */
#include "players/character_light.h"

#include "console/codemap.h"
#include "console/memory.h"
#include "football/kits.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_instance.h"
#include "players/character_record.h"

#include <cstring>

namespace {

constexpr LightSet kDefault = {
    4,
    {8, 15, 20},
    {},
    {{1, {140, 720, -150}, {80, 85, 90}}, {2, {85, 76, 86}, {25, 30, 21}}, {3, {210, 230, -120}, {80, 80, 80}}},
    {8, 15, 20},
    {},
    {{1, {140, 720, -150}, {80, 85, 90}}, {2, {85, 76, 86}, {25, 30, 21}}, {3, {210, 230, -150}, {80, 80, 80}}},
    {{53, {48, 50, 52}, 512, 3840}, {32, {96, 101, 112}, 2720, 65535}},
    {{0, 0, 0}, {0, 0, 0}},
    {},
    100.0f,
    0.0f,
    0.25f,
    0.2f,
    2.5f,
    0.35f,
    0.7f,
};

// Points at the caller's set, not at a copy: that memory must stay in place until another set is
// applied or the lighting is reset.
const LightSet* gCurrent = nullptr;
f32 gShadeFloor = 0.3f;
u8 gShadeFlag = 1;
LightPosition gPositions[3] = {{1, -540, -720, 450}, {}, {}};
u32 gTableBase = 0, gTableSize = 0;

bool inTable(u32 at, u32 bytes) {
    // Compares against size minus bytes, since at + bytes could wrap around 32 bits and pass.
    return gTableBase && bytes <= gTableSize && at >= gTableBase && at - gTableBase <= gTableSize - bytes;
}
u32 rd32(u32 at) {
    u32 v;
    std::memcpy(&v, mem::ptr(at), 4);
    return v;
}

void hundredths(f32 out[4], const u16 in[3]) {
    for (int i = 0; i < 3; ++i) out[i] = f32(in[i]) / 100.0f;
    out[3] = 1.0f;
}

}  // namespace

void chrApplyLightSet(const LightSet* set) {
    if (!set) set = &kDefault;
    gCurrent = set;
    int count = 0;
    for (const LightSetLight& l : set->bank0) count += l.kind != 0;
    switch (set->mode) {
    case 0:
    case 2: {
        gShadeFlag = 1;
        gShadeFloor = 0.3f;
        int next = 0;
        // Lights of kind 1 are packed to the front of the positions, whatever their place in
        // bank0.
        for (const LightSetLight& l : set->bank0)
            if (l.kind == 1 && next < 3) gPositions[next++] = {1, l.vector[0], l.vector[1], l.vector[2]};
        break;
    }
    case 1: gShadeFlag = 1, gShadeFloor = 0.9f; break;
    case 3: gShadeFlag = 1, gShadeFloor = 0.3f; break;
    case 4: gShadeFlag = 0, gShadeFloor = 0.0f; break;
    default: break;
    }
    LightPresetSet* p = lgtPresetSet(0);
    lgtResetPreset(p, count, 0);
    f32 amb[4];
    hundredths(amb, set->ambient0);
    lgtApplyAmbientPreset(p, 0, amb);
    hundredths(amb, set->ambient1);
    lgtApplyAmbientPreset(p, 1, amb);
    int l = 0;
    for (int i = 0; i < 3; ++i) {
        const u32 kind = set->bank0[i].kind;
        // i walks the slots and l the preset lights, so a gap closes up: kinds 1, 0, 2 become
        // lights 0 and 1, in step with the count given to lgtResetPreset. bank0's kind decides for
        // both banks.
        if (!kind) continue;
        const LightSetLight* banks[2] = {&set->bank0[i], &set->bank1[i]};
        for (int s = 0; s < 2; ++s) {
            f32 v[4], c[4], e[4];
            for (int k = 0; k < 3; ++k) {
                v[k] = f32(banks[s]->vector[k]);
                e[k] = f32(banks[s]->vector[k]) / 100.0f;
            }
            v[3] = e[3] = 0.0f;
            hundredths(c, banks[s]->colour);
            lgtSetPresetLight(p, l, s, v, c, e, int(kind));
        }
        ++l;
    }
    lgtSetPresetValueB(set->presetB);
    lgtSetPresetValueA(set->presetA);
    lgtSetPresetValueC(tkitSpecialKitFlag() ? 2.25f : set->shadowStrength);
}

void chrSetLightTable(u32 block, u32 size) {
    gTableBase = block;
    gTableSize = block ? size : 0;
}

void chrApplyLightTableEntry(u32 table, u32 index) {
    const LightSet* set = nullptr;
    if (table < 2 && inTable(gTableBase + 4 * table, 4)) {
        const u32 record = rd32(gTableBase + 4 * table);
        if (record && inTable(record + 4, 4)) {
            const u32 array = rd32(record + 4);
            const u32 at = array + index * u32(sizeof(LightSet));
            // The index bound keeps index * 168 from wrapping to an address that looks valid. The
            // set is read in place, so its address must be a multiple of 4.
            if (array && index < gTableSize / sizeof(LightSet) && inTable(at, sizeof(LightSet)) && !(at & 3))
                set = mem::ptr<const LightSet>(at);
        }
    }
    chrApplyLightSet(set);
}

void chrUpdateLight(CharacterRecord* c) {
    ModelInstance* inst = c ? c->instance.get() : nullptr;
    if (!inst) return;
    const f32* pos = c->positionPtr ? mem::ptr<const f32>(c->positionPtr) : c->position;
    f32 b = 1.0f;
    const LightSet* set = gCurrent ? gCurrent : &kDefault;
    // In mode 4 the callback is skipped and b stays 1.
    if (set->mode != 4 && c->lightCallback) b = codemap::call<f32, f32, f32>(c->lightCallback, pos[0], pos[2]);
    f32 hi = 1.0f;
    // Below a height of -200 a ceiling falls from 1 to 0 at -1200; at -700 it is 0.5. It counts
    // only when lower than b.
    if (pos[1] < -200.0f) {
        f32 t = (pos[1] + 1200.0f) / 1000.0f;
        if (t < 0.0f) t = 0.0f;
        if (t < b) hi = t;
    }
    inst->lightBlend = b > 1.0f ? 1.0f : b;
    inst->shadowFactor1 = b < gShadeFloor ? gShadeFloor : b > hi ? hi : b;
}

f32 chrGetShadeFloor() { return gShadeFloor; }
u8 chrGetShadeFlag() { return gShadeFlag; }
// The mask keeps any n within the two entries.
const LightSetFog* chrGetFogEntry(int n) { return &(gCurrent ? gCurrent : &kDefault)->fog[n & 1]; }
const u8* chrGetClearColour(int n) { return (gCurrent ? gCurrent : &kDefault)->clear[n & 1]; }
const LightSet* chrCurrentLightSet() { return gCurrent; }
const LightSet* chrDefaultLightSet() { return &kDefault; }
const LightPosition* chrLightPositions() { return gPositions; }
void chrResetLighting() {
    gCurrent = nullptr;
    gShadeFloor = 0.3f;
    gShadeFlag = 1;
    gPositions[0] = {1, -540, -720, 450};
    gPositions[1] = gPositions[2] = {};
    gTableBase = gTableSize = 0;
}
