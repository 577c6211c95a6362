/*
 * Turns a kit entry's design bytes into seven matrices and runs them over the texture coordinates
 * of its first two part models. chrKitModelDesignMatrices reads the bytes and fills the matrices
 * from two builders, one that scales and shifts around the texture centre and one that maps a
 * table rectangle onto the whole texture. Matrix i belongs to pair i of kKitDesignPairs, so both
 * must keep the same order.
 */
#include "players/kit_design.h"

#include "gfx3d/model_draw.h"

namespace {

// (X, Y, W, H) in texture units (4096 a texture) by [flag][side][type].
constexpr u16 kRects[2][2][12][4] = {
    {{{3160, 664, 128, 368}, {3402, 760, 84, 368}, {3376, 760, 88, 368}, {3350, 760, 92, 368},
      {3324, 760, 96, 368}, {3302, 760, 108, 368}, {3270, 760, 124, 368}, {3232, 760, 128, 368},
      {3196, 760, 128, 368}, {3160, 760, 128, 368}, {3146, 760, 124, 368}, {3160, 856, 128, 368}},
     {{3926, 664, 220, 368}, {3540, 760, 112, 368}, {3576, 760, 120, 368}, {3614, 760, 132, 368},
      {3654, 760, 148, 368}, {3694, 760, 172, 368}, {3740, 760, 200, 368}, {3800, 760, 208, 368},
      {3862, 760, 212, 368}, {3926, 760, 220, 368}, {3948, 760, 216, 368}, {3926, 856, 220, 368}}},
    {{{3184, 588, 128, 328}, {3426, 668, 92, 328}, {3398, 668, 100, 328}, {3374, 668, 100, 328},
      {3342, 668, 100, 328}, {3320, 668, 104, 328}, {3292, 668, 120, 328}, {3254, 668, 124, 328},
      {3218, 668, 124, 328}, {3184, 668, 128, 328}, {3170, 668, 124, 328}, {3184, 756, 128, 328}},
     {{3930, 588, 212, 328}, {3556, 668, 112, 328}, {3592, 668, 120, 328}, {3628, 668, 128, 328},
      {3668, 668, 144, 328}, {3706, 668, 164, 328}, {3750, 668, 196, 328}, {3808, 668, 200, 328},
      {3870, 668, 204, 328}, {3930, 668, 212, 328}, {3952, 668, 208, 328}, {3930, 756, 212, 328}}},
};

void identity(ScePspFMatrix4* m) {
    for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
// Maps 0..28 to -1..1: 0 gives -1, 14 gives 0, 28 gives 1.
f32 n(u8 v) { return f32(v) / 14.0f - 1.0f; }
// Falls from 1 at v = 0 to 1/k at v = 28; with k = 2.5 the end value is 0.4.
f32 g(u8 v, f32 k) { return 1.0f / (1.0f + (k - 1.0f) * f32(v) / 28.0f); }

}  // namespace

const u8 kKitDesignPairs[14] = {17, 121, 6, 106, 15, 109, 13, 110, 14, 110, 4, 130, 3, 130};

// Scaling keeps the centre 2048 in place when x and y are 0: with s = 0.5, 2048 becomes 1024 +
// 1024. The shift is multiplied by s too.
void chrKitModelPlaceMatrix(ScePspFMatrix4* out, f32 x, f32 y, f32 s) {
    identity(out);
    out->m[0] = s;
    out->m[5] = s;
    out->m[12] = -2048.0f * s + 2048.0f + 4096.0f * x * s;
    out->m[13] = -2048.0f * s + 2048.0f + 4096.0f * y * s;
}

void chrKitModelRectMatrix(ScePspFMatrix4* out, int flag, int side, int type) {
    // An out-of-range type falls back to rectangle 0 instead of reading past the table.
    const u16* r = kRects[flag & 1][side & 1][type >= 0 && type < 12 ? type : 0];
    const f32 f = side == 1 ? -1.0f : 1.0f, ku = 4096.0f / f32(r[2]), kv = 4096.0f / f32(r[3]);
    identity(out);
    // u' = b + 2048 with b = (v - Y) kv; v' = 2048 - a with a = (u - X) f ku
    out->m[0] = 0.0f;
    // X and Y are the rectangle's centre and land on (2048, 2048). For {3926, 664, 220, 368} on
    // side 1, u = 4036 gives v' = 2048 + 110 * 4096 / 220 = 4096.
    out->m[1] = -f * ku;
    out->m[4] = kv;
    out->m[5] = 0.0f;
    out->m[12] = 2048.0f - f32(r[1]) * kv;
    out->m[13] = 2048.0f + f32(r[0]) * f * ku;
}

int chrKitModelDesignMatrices(const KitModelEntry* e, ScePspFMatrix4 m[7]) {
    u8 d[12] = {};  // d[2] .. d[11]
    for (int i = 2; i < 12; ++i) d[i] = e->designKey[i - 2];
    const u8 d13 = e->designBytes[1], d14 = e->designBytes[2], d15 = e->designBytes[3];
    // Returning here leaves the matrices unwritten, so callers must test the result.
    if (d[2] > 28) return 0;
    chrKitModelPlaceMatrix(&m[0], 0.0f, 5.0f * n(d[2]), g(d[3], 3.0f));
    chrKitModelPlaceMatrix(&m[1], 0.0f, 1.1f * n(d[4]), g(d[5], 2.5f));
    chrKitModelPlaceMatrix(&m[2], 2.0f * n(d[7]), 2.5f * n(d[6]), g(d[8], 3.2f));
    chrKitModelPlaceMatrix(&m[3], 2.3f * n(d[10]), 2.8f * n(d[9]), g(d[11], 3.2f));
    // Same as matrix 3 with x negated, which mirrors the placement.
    chrKitModelPlaceMatrix(&m[4], -2.3f * n(d[10]), 2.8f * n(d[9]), g(d[11], 3.2f));
    const int flag = d15 == 1 ? 1 : 0;
    chrKitModelRectMatrix(&m[5], flag, 1, d14 % 12);
    if (e->kitModelId == 22) chrKitModelRectMatrix(&m[6], flag, 1, d14 % 12);
    else chrKitModelRectMatrix(&m[6], flag, 0, d13 % 12);
    return 1;
}

void chrKitModelApplyDesign(KitModelEntry* e) {
    ScePspFMatrix4 m[7];
    if (!e || !chrKitModelDesignMatrices(e, m)) return;
    for (int p = 0; p < 2; ++p)
        if (const ModelData* model = e->parts[p].get()) mdlTransformMeshUvs(model, kKitDesignPairs, m, 7);
}
