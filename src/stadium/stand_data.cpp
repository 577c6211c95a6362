/*
 * Serves crowd areas, flag points, grids and lights out of one stand data block, plus flash spots
 * from a separate list. stsSetStandData turns header words into lists, each a count word followed
 * by fixed-size entries, and stsResetStandAreas then prepares the areas for picking. The random
 * area queries go through stsPickStandArea, which marks areas as used inside the block itself. The
 * block must therefore stay writable and in place while installed.
 */
#include "stadium/stand_data.h"

#include "runtime/settings.h"
#include "stadium/scene_blocks.h"
#include "stadium/scene_conditions.h"

#include <cstring>

namespace {

struct List {
    u8* p = nullptr;   // the count word
    u32 count = 0;
};

struct StandModule {
    SceneBlock block{};
    List areas[4];
    List flags[2][2];   // variant, end (0: stand 1, 1: the other end)
    List grids[2];
    List lights;
    // The kinds of all the stand's areas ORed together, so a pick can fail early without a search.
    u8 kinds[4] = {};
    const u8* spots = nullptr;
};
StandModule gStand;

// The list at header word `word`, with `entry` bytes per entry after its count.
List listAt(const SceneBlock& b, u32 word, u32 entry) {
    const u32 off = rdU32(b.p + 4 * word);
    // The offset is compared with the size first, so the subtraction cannot wrap.
    if ((off & 3) || off > b.size || b.size - off < 4) return {};
    const u32 n = rdU32(b.p + off);
    if (u64(n) * entry > b.size - off - 4) return {};
    return {b.p + off, n};
}

StandArea* area(const List& l, u32 i) { return reinterpret_cast<StandArea*>(l.p + 4 + 64 * i); }

const List* areasOf(int stand) { return stand >= 0 && stand < 4 ? &gStand.areas[stand] : nullptr; }

// Flag and grid lists exist for two ends only; any stand other than 1 shares the second.
int endOf(int stand) { return stand == 1 ? 0 : 1; }

}  // namespace

void stsSetStandData(const SceneBlock& block) {
    // The flash spots come from their own call, so they are carried over the reset.
    const u8* spots = gStand.spots;
    gStand = StandModule{};
    gStand.spots = spots;
    if (!block.p || block.size < 4 * kStandHeaderWords) return;
    gStand.block = block;
    // Stand 0 is word 3, stand 1 word 0, stand 2 word 2, stand 3 word 1.
    static const u32 kAreaWord[4] = {3, 0, 2, 1};
    for (int s = 0; s < 4; ++s) gStand.areas[s] = listAt(block, kAreaWord[s], 64);
    // Words 4 to 7: variant 1 at end 0 is word 6.
    for (int v = 0; v < 2; ++v)
        for (int e = 0; e < 2; ++e) gStand.flags[v][e] = listAt(block, 4 + 2 * u32(v) + u32(e), 16);
    gStand.lights = listAt(block, 8, 20);
    gStand.grids[0] = listAt(block, 10, 16);
    gStand.grids[1] = listAt(block, 11, 16);
    stsResetStandAreas();
}

int stsHasStandData() { return gStand.block.p ? 1 : 0; }

void stsResetStandAreas() {
    for (int s = 0; s < 4; ++s) {
        gStand.kinds[s] = 0;
        const List& l = gStand.areas[s];
        for (u32 i = 0; i < l.count; ++i) {
            StandArea* a = area(l, i);
            a->used = 0;
            gStand.kinds[s] |= u8(a->kinds);
        }
    }
}

u8 stsStandKinds(int stand) { return stand >= 0 && stand < 4 ? gStand.kinds[stand] : 0; }

// The second team's supporters fill stand 1 when the ends are swapped, else stand 0.
static int levelAt(int stand) {
    const SceneConditions& c = *stsConditions();
    // Stands 2 and 3 match neither case and so follow crowdLevel[0].
    const int second = c.endsSwapped ? stand == 1 : stand == 0;
    return c.crowdLevel[second ? 1 : 0];
}

int stsStandSupporters(int stand) { return levelAt(stand) != 0 ? 1 : 0; }

// The count depends on the crowd level, but only if the stand has a place for the variant: kind
// bit 1 for variant 0, bit 2 for variant 1. Level 2 gives 8 or 10, and level 0 gives none.
int stsStandCount(int variant, int stand) {
    static const u8 kCounts[2][4] = {{0, 6, 8, 12}, {0, 6, 10, 14}};
    const int level = levelAt(stand) & 3;
    const u8 k = stsStandKinds(stand);
    if (variant) return k & 4 ? kCounts[1][level] : 0;
    return k & 2 ? kCounts[0][level] : 0;
}

// Walks the list once round from a random start and takes the first area of a wanted kind not yet
// used, so areas do not repeat until the cycle runs out. With three matching areas that all pass
// the height test, the fourth pick finds them used, clears them and starts over.
StandArea* stsPickStandArea(int stand, u32 kindMask) {
    const List* l = areasOf(stand);
    if (!gStand.block.p || !l || l->count == 0) return nullptr;
    if (kindMask && !(gStand.kinds[stand] & kindMask)) return nullptr;
    const u32 start = u32(rndInt(int(l->count & 0xffff))) % l->count;
    // Without a mask any area will do, and none is marked used.
    if (kindMask == 0) return area(*l, start);
    // A cycle that ends without a pick clears the used bits once and tries
    // again; a second fruitless cycle means no area can ever pass.
    for (int cycle = 0; cycle < 2; ++cycle) {
        u32 i = start;
        do {
            StandArea* a = area(*l, i);
            if ((a->kinds & kindMask) && !(a->used & kindMask)) {
                // Marked before the height test, so an area that is too low is also passed over
                // for the rest of the cycle.
                a->used = u16(a->used | kindMask);
                // Only masks with one of bits 0 to 2 need all four corners above -4600; other
                // masks take the area as it is.
                if (!(kindMask & 7)) return a;
                if (a->p[0][1] > -4600 && a->p[1][1] > -4600 && a->p[2][1] > -4600 && a->p[3][1] > -4600) return a;
            }
            i = i + 1 == l->count ? 0 : i + 1;
        } while (i != start);
        // Only the wanted bits are cleared, so the cycles of other kinds keep their progress.
        for (u32 k = 0; k < l->count; ++k) area(*l, k)->used = u16(area(*l, k)->used & ~kindMask);
    }
    return nullptr;
}

// Goes the same share s along edges 0-1 and 2-3, then t of the way between those two points.
// Corner 2 must therefore lie across from corner 0, and corner 3 across from corner 1.
void stsRandomAreaPoint(f32* out, const StandArea* a) {
    const f32 s = rndFloat(1), t = rndFloat(1);
    for (int k = 0; k < 3; ++k) {
        const f32 e = a->p[0][k] + (a->p[1][k] - a->p[0][k]) * s;
        const f32 f = a->p[2][k] + (a->p[3][k] - a->p[2][k]) * s;
        out[k] = e + (f - e) * t;
    }
}

int stsRandomCrowdPoint(f32* out, int stand) {
    if (!stsStandSupporters(stand)) return 0;
    const StandArea* a = stsPickStandArea(stand, 1);
    if (!a) return 0;
    stsRandomAreaPoint(out, a);
    return 1;
}

int stsRandomAreaWithValue(int kindFlag, int stand, f32* out, f32* outValue) {
    const StandArea* a = stsPickStandArea(stand, kindFlag ? 4 : 2);
    if (!a) return 0;
    if (outValue) *outValue = a->value;
    stsRandomAreaPoint(out, a);
    return 1;
}

// Picks along the edge from corner 0 to corner 1 only. outFacing, if given, needs room for three
// floats.
int stsRandomEdgePoint(f32* out, f32* outFacing, int stand, u32 kindMask) {
    if (!stsStandSupporters(stand)) return 0;
    const StandArea* a = stsPickStandArea(stand, kindMask);
    if (!a) return 0;
    const f32 s = rndFloat(1);
    for (int k = 0; k < 3; ++k) out[k] = a->p[0][k] + (a->p[1][k] - a->p[0][k]) * s;
    if (outFacing) outFacing[0] = a->facingX, outFacing[1] = 0, outFacing[2] = a->facingZ;
    return 1;
}

int stsFlagPointCount(int variant, int stand) {
    if (!gStand.block.p || !stsStandSupporters(stand)) return 0;
    return int(gStand.flags[variant ? 1 : 0][endOf(stand)].count);
}

int stsFlagPoint(int variant, int stand, int i, f32* outPos, f32* outValue) {
    if (!gStand.block.p || i < 0) return 0;
    const List& l = gStand.flags[variant ? 1 : 0][endOf(stand)];
    if (u32(i) >= l.count) return 0;
    // A flag entry is three position floats followed by its value.
    const u8* e = l.p + 4 + 16 * u32(i);
    for (int k = 0; k < 3; ++k) outPos[k] = rdF32(e + 4 * k);
    if (outValue) *outValue = rdF32(e + 12);
    return 1;
}

int stsGiantFlagGrid(int stand, const f32** outPoints) {
    if (!gStand.block.p || !stsStandSupporters(stand)) return 0;
    const List& l = gStand.grids[endOf(stand)];
    // The caller gets a pointer into the block, four floats per entry, which is valid only while
    // this block stays installed.
    if (outPoints) *outPoints = l.count ? reinterpret_cast<const f32*>(l.p + 4) : nullptr;
    return int(l.count);
}

int stsLightPointCount() {
    if (!gStand.block.p) return 0;
    return gStand.lights.count < u32(kMaxLightPoints) ? int(gStand.lights.count) : kMaxLightPoints;
}

int stsLightPoint(int i, f32* outPos, f32* outSize, int* outGroup, int* outFlare) {
    // Checked against the capped count, so entries past the first 28 cannot be reached.
    if (i < 0 || i >= stsLightPointCount()) return 0;
    const u8* e = gStand.lights.p + 4 + 20 * u32(i);
    if (outSize) *outSize = rdF32(e);
    if (outGroup) *outGroup = s16(rdU16(e + 4));
    if (outFlare) *outFlare = s16(rdU16(e + 6));
    for (int k = 0; k < 3; ++k) outPos[k] = rdF32(e + 8 + 4 * k);
    return 1;
}

// Only the pointer is kept, so the list must outlive its use here.
void stsSetFlashSpots(const void* list) { gStand.spots = static_cast<const u8*>(list); }

int stsRandomFlashSpot(f32* out) {
    if (!gStand.spots) return 0;
    // Only the low 16 bits hold the count; the points start after the whole word.
    const u32 n = rdU32(gStand.spots) & 0xffff;
    if (!n) return 0;
    const u8* p = gStand.spots + 4 + 12 * u32(rndInt(int(n)));
    for (int k = 0; k < 3; ++k) out[k] = rdF32(p + 4 * k);
    return 1;
}
