// Cloth in the stands: crowd flags swung on poles, banners held at one end,
// and the giant flag passed over an end's crowd, all in the sides' colours.
#include "stadium/effects/effect_kinds.h"

#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/model_draw.h"
#include "runtime/settings.h"
#include "stadium/effects/effect_common.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/stand_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <span>

using namespace stfx;

namespace {

// A flag is 6 rows of 5 points, the giant flag 11 rows of 11.
constexpr int kFlagsPerEnd = 6, kBannersPerEnd = 14, kFlagPts = 30, kGrid = 121;
// Sides times triangles per quad times quads: 80 for a flag and 20 for a banner.
constexpr int kFlagTris = 2 * 2 * 4 * 5, kBannerTris = 2 * 2 * 5;
constexpr f32 kDeg = kPi / 180;
constexpr f32 kAttach[5] = {-300, -262.5f, -225, -187.5f, -150};

// sx and sz mirror offsets and swings for the facing end. The array index is the end number, which
// differs from the stand number: end 0 is stand 1.
struct EndInfo {
    int stand;
    f32 sx, sz, yaw;
};
constexpr EndInfo kEnds[2] = {{1, 1, 1, 0}, {0, -1, -1, kPi}};

// stfxSetupCloth fills this and must run before the layouts and stfxGiantFlagInit, which read it
// to decide which ends get cloth. ends follows the order of kEnds.
struct ClothShared {
    u8 on = 0;
    u8 ends[2] = {};
};
ClothShared gCloth;

u32 endTexture(int end) {
    // Looked up at each draw, so the cloth changes colours when the ends are swapped without a new
    // layout. Unswapped, end 0 has 28990 and end 1 has 28991.
    const bool swap = stsConditions()->endsSwapped != 0;
    return (end == 0 && swap) || (end == 1 && !swap) ? 28991 : 28990;
}

// Two-sided cloth light: the front takes d, the back -d.
u8 clothLevel(f32 s, f32 d) {
    // y grows downwards, so a negative d faces up and is brighter. With s = 1, d = 0 gives 139 and
    // d = -1 gives 346, cut to 255; with s = 0.5, d = -1 gives 173.
    const f32 v = d < 0 ? s * (139.2f + 207 * -d) : s * 139.2f;
    return u8(std::clamp(int(v), 0, 255));
}

void lightPair(MeshVertex& front, MeshVertex& back, const f32* n, f32 s, f32 ly) {
    const f32 d = n[1] * ly;
    front.r = front.g = front.b = clothLevel(s, d);
    back.r = back.g = back.b = clothLevel(s, -d);
    front.a = back.a = 255;
}

void vertexAt(MeshVertex& v, const f32* p) { v.x = p[0], v.y = p[1], v.z = p[2]; }

// Normal at grid point (r, c) of a rows x cols sheet: the normalised sum of
// the cross products of neighbouring edge pairs around it.
template <typename Get>
void gridNormal(Get pt, int r, int c, int rows, int cols, f32* n) {
    n[0] = n[1] = n[2] = 0;
    const f32* o = pt(r, c);
    static const int kDir[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    // Goes around the point in one turning direction, so the products agree in sign. Pairs that
    // leave the sheet are skipped: an inner point adds four products, an edge point two and a
    // corner one.
    for (int k = 0; k < 4; ++k) {
        const int r1 = r + kDir[k][0], c1 = c + kDir[k][1], r2 = r + kDir[(k + 1) % 4][0], c2 = c + kDir[(k + 1) % 4][1];
        if (r1 < 0 || r1 >= rows || c1 < 0 || c1 >= cols || r2 < 0 || r2 >= rows || c2 < 0 || c2 >= cols) continue;
        const f32* a = pt(r1, c1);
        const f32* b = pt(r2, c2);
        const f32 e1[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]}, e2[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
        f32 x[3];
        cross3(e1, e2, x);
        for (int j = 0; j < 3; ++j) n[j] += x[j];
    }
    norm3(n);
}

// Quads of a rows x cols sheet whose point (r, c) is vertex base + r * cols + c;
// the back copy starts `back` vertices later and winds the other way.
int sheetIndices(u16* out, int base, int rows, int cols, int back) {
    int n = 0;
    for (int side = 0; side < 2; ++side)
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < cols; ++c) {
                const int p = base + side * back + r * cols + c;
                const int t[6] = {p, p + cols, p + 1, p + 1, p + cols, p + cols + 1};
                // For the back the index swaps the first and last corner of each triangle: k = 0,
                // 1, 2 reads 2, 1, 0 and k = 3, 4, 5 reads 5, 4, 3.
                for (int k = 0; k < 6; ++k) out[n++] = u16(side ? t[k - k % 3 + 2 - k % 3] : t[k]);
            }
    return n;
}

// The 8-corner culling box of the points, grown by `grow` (corner order of the box test).
void boxOf(f32* box, const f32* pts, int n, int stride, f32 grow) {
    // n must be above 0, or the box stays inside out; the callers check this. stride counts floats
    // from one point to the next, 3 for packed points and 4 for the giant flag's grid.
    f32 lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], pts[i * stride + k]), hi[k] = std::max(hi[k], pts[i * stride + k]);
    // The origin is left at 0 because the corners are written as absolute positions.
    box[0] = box[1] = box[2] = 0;
    static const int kCorner[8][3] = {{0, 1, 1}, {0, 0, 1}, {1, 1, 1}, {1, 0, 1}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}};
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < 3; ++k) box[3 + 3 * c + k] = kCorner[c][k] ? hi[k] + grow : lo[k] - grow;
}

void drawBatch(u32 texture, const MeshBlock& b) {
    mdrBeginList(0);
    mdrResetState();
    mdrSetBlend(0x2a, 0);
    mdrSetCull(1);
    mdrApplyState();
    mdrBindTex(texture);
    mdrDrawMesh(&b);
    mdrEndList();
}

// Steps the items of both ends, skipping (outside the layout) an end whose
// box is out of view and an item whose cube of half-size `half` is.
template <typename State, typename PosOf, typename Step>
void stepInView(State* s, f32 half, PosOf posOf, Step step) {
    // Nothing is stepped before a layout has placed the items.
    if (!s->laidOut) return;
    bool culled[2];
    // The count is tested first, so the box of an empty end, which the layouts do not fill, is not
    // read.
    for (int en = 0; en < 2; ++en) culled[en] = !s->ends[en].count || (!s->layout && stfxBoxCulled(0, s->ends[en].box, 2));
    if (!s->layout && culled[0] && culled[1]) return;
    for (int en = 0; en < 2; ++en) {
        auto& end = s->ends[en];
        if (!end.count || (!s->layout && culled[en])) continue;
        for (u32 j = 0; j < end.count; ++j) {
            const f32* at = posOf(end, j);
            const f32 cube[4] = {at[0], at[1], at[2], half};
            // During a layout the view tests are bypassed, so an item out of sight still gets its
            // first shape and lit vertices.
            if (!s->layout && stfxBoxCulled(1, cube, 2)) continue;
            step(end, en, j);
        }
    }
}

// ---- crowd flags

struct CrowdFlag {
    // pos is the foot of the pole. Row 0 of pts is tied to the pole and the other five rows trail
    // behind it; vel belongs to those. shade is 1 minus the stand's value and scales the light.
    f32 pos[3];
    f32 shade;
    u16 period, counter;
    f32 pts[kFlagPts][3], vel[kFlagPts][3];
};
struct FlagEnd {
    u32 count, pause;
    CrowdFlag flags[kFlagsPerEnd];
    f32 box[27];
    MeshVertex cloth[kFlagsPerEnd][2 * kFlagPts];
    MeshVertex pole[kFlagsPerEnd][8];
    MeshBlock clothBatch, poleBatch;
};
// Both ends share the index lists, since their vertex arrays have the same order. The batches hold
// addresses within this block, so it must not be moved after Init.
struct CrowdFlagState {
    u32 laidOut, layout;
    s32 variant;
    u16 clothIdx[kFlagsPerEnd * kFlagTris * 3];
    u16 poleIdx[kFlagsPerEnd * 8 * 3];
    FlagEnd ends[2];
};
static_assert(sizeof(CrowdFlagState) <= kCrowdFlagStateBytes);

// Gives the pole's turn for the flag's counter: a swing for the first period steps, then a rest of
// `rest` steps. The angles are built in radians, and tumble takes degrees.
void poleRotation(const CrowdFlag& f, const EndInfo& e, u32 rest, Mat4* m) {
    f32 ax, az;
    if (f.counter < f.period) {
        // az goes from -90 degrees to 0 at half time and back, while ax sways by 15 degrees twice.
        // With the pole upright at t = 0.5, both angles are 0.
        const f32 t = f32(f.counter) / f32(f.period);
        ax = e.sx * -15 * kDeg * std::sin(4 * kPi * t);
        az = e.sz * -45 * kDeg * (1 + std::cos(2 * kPi * t));
    } else {
        // Starts and ends at ax 0 and az -90, just like the swing, so the pole does not jump
        // between the two. Half way through, az is -70.
        const f32 r = f32(f.counter - f.period) / f32(rest);
        ax = e.sx * -30 * kDeg * std::sin(kPi * r);
        az = e.sz * (-90 * kDeg + 20 * kDeg * std::sin(kPi * r));
    }
    *m = tumble(ax / kDeg, 0, az / kDeg);
}

// Puts p at exactly dist from anchor on the line it already lies on. With addVel the shift also
// goes into the velocity, so a pull from the neighbour carries over to the next step.
void moveTo(f32* p, const f32* anchor, f32 dist, f32* vel, bool addVel) {
    f32 d[3] = {p[0] - anchor[0], p[1] - anchor[1], p[2] - anchor[2]};
    const f32 l = len3(d);
    // A point on top of its anchor gives no direction and would divide by zero, so it stays put.
    if (l == 0) return;
    for (int k = 0; k < 3; ++k) {
        const f32 to = anchor[k] + d[k] * dist / l;
        // Has to read p[k] before the next line replaces it.
        if (addVel) vel[k] += to - p[k];
        p[k] = to;
    }
}

// Advances one flag: counter, pole, cloth, light and pole mesh, in that order, because the first
// cloth row follows the pole and the light needs the final points.
void stepFlag(CrowdFlagState* s, FlagEnd& end, const EndInfo& e, int j) {
    CrowdFlag& f = end.flags[j];
    const u32 rest = rateFlag() ? 100 : 120;
    const f32 gravity = rateFlag() ? 0.72f : 0.6f;
    const bool layout = s->layout != 0;
    if (layout) {
        // A random period and start keep the flags from swinging in unison. Both are chosen at
        // layout alone.
        f.period = u16((rateFlag() ? 100 : 120) + rndInt(rateFlag() ? 8 : 10));
        f.counter = u16(rndInt(int(rest)));
    } else if (!(end.pause && f.counter == 0)) {
        ++f.counter;
    }
    // With pause at 0 the swing starts over at period and the rest part is passed over. A non-zero
    // pause lets the counter run on through the rest, after which it stays at 0.
    if (!end.pause && f.counter >= f.period) f.counter = 0;
    if (f.counter >= f.period + rest) f.counter = 0;
    Mat4 m;
    poleRotation(f, e, rest, &m);
    for (int l = 0; l < 5; ++l) {
        // The tied row is set straight from the pole and has no physics of its own.
        const f32 a[3] = {0, kAttach[l], 0};
        f32 r[3];
        rotate(m, a, r);
        for (int k = 0; k < 3; ++k) f.pts[l][k] = f.pos[k] + r[k];
    }
    // Rows go outwards from the pole, since a point is pulled towards the row before it and the
    // neighbour to its left, and both must already be at their new places. 46 is the cloth's 230
    // divided by 5 rows.
    for (int row = 1; row < 6; ++row)
        for (int l = 0; l < 5; ++l) {
            f32* p = f.pts[row * 5 + l];
            f32* v = f.vel[row * 5 + l];
            for (f32& c : std::span<f32>(v, 3)) c *= 0.78f;
            v[1] += gravity;
            for (int k = 0; k < 3; ++k) p[k] += v[k];
            // At layout the corrections stay out of the velocity, so the first placement does not
            // fling the cloth.
            moveTo(p, f.pts[(row - 1) * 5 + l], 46, v, !layout);
            if (l > 0) moveTo(p, f.pts[row * 5 + l - 1], 37.5f, v, !layout);
            // Stops the cloth half a unit above y = 0 and takes away its fall speed.
            if (p[1] > -0.5f) p[1] = -0.5f, v[1] = 0;
        }
    MeshVertex* front = end.cloth[j];
    MeshVertex* back = front + kFlagPts;
    auto pt = [&](int r, int c) { return f.pts[r * 5 + c]; };
    for (int row = 0; row < 6; ++row)
        for (int l = 0; l < 5; ++l) {
            f32 n[3];
            gridNormal(pt, row, l, 6, 5, n);
            const int i = row * 5 + l;
            vertexAt(front[i], f.pts[i]);
            vertexAt(back[i], f.pts[i]);
            lightPair(front[i], back[i], n, f.shade, 1);
        }
    // The pole is a square tube of radius 1.6: vertex 2 * o is the top of an edge and 2 * o + 1
    // its foot, the order that poleIdx expects.
    static const f32 kRing[4][3] = {{1.6f, 0, 0}, {0, 0, 1.6f}, {-1.6f, 0, 0}, {0, 0, -1.6f}};
    const u8 grey = u8(std::clamp(int(128 * f.shade), 0, 255));
    for (int o = 0; o < 4; ++o) {
        const f32 top[3] = {kRing[o][0], kAttach[0], kRing[o][2]};
        f32 a[3], b[3];
        rotate(m, top, a);
        rotate(m, kRing[o], b);
        for (int k = 0; k < 3; ++k) a[k] += f.pos[k], b[k] += f.pos[k];
        vertexAt(end.pole[j][2 * o], a);
        vertexAt(end.pole[j][2 * o + 1], b);
        for (int q = 0; q < 2; ++q) {
            MeshVertex& v = end.pole[j][2 * o + q];
            v.r = v.g = v.b = grey, v.a = 255;
        }
    }
}

CrowdFlagState* crowdFlags() { return static_cast<CrowdFlagState*>(stfxState(1)); }

}  // namespace

// The sides' cloth textures, until team pictures take their ids: the side's
// colour with a white band across. They live on the scene heap from the
// scene's build to its stop.
TexImage* gClothTex[2] = {};

// Makes the side's texture on the first call and repaints the same one on later calls. A missing
// colour or a side other than 0 and 1 is ignored.
void stfxSetClothColours(int side, const u8* rgba) {
    if (side < 0 || side > 1 || !rgba) return;
    const u32 id = 28990 + u32(side);
    TexImage* t = txmFind(id);
    if (t && t != gClothTex[side]) return;   // a picture of its own stands under the id
    if (!t) {
        void* buf = memCalloc(stsSceneHeap(), 1, u32(txmBytesNoClut(kTexKind8888, 16, 16)));
        t = buf ? txmCreateNoClut(buf, id, kTexKind8888, 16, 16) : nullptr;
        // gClothTex is set only after the texture is registered, so a failed attempt leaves it
        // null and a later call can try again.
        if (!t || txmRegister(t) != 0) {   // 0 is registered
            memFree(buf);
            return;
        }
        gClothTex[side] = t;
    }
    u8 px[16 * 16 * 4];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            u8* o = px + 4 * (16 * y + x);
            // Rows 6 to 9 of the 16 are white.
            const bool band = y >= 6 && y < 10;
            for (int k = 0; k < 3; ++k) o[k] = band ? 255 : rgba[k];
            o[3] = 255;
        }
    txmSetPixels(t, px);
}

void stfxFreeClothTextures() {
    for (TexImage*& t : gClothTex) {
        if (!t) continue;
        // Another picture may have taken the id in the meantime, so the entry is removed only if
        // it is still this one. The memory is released either way, and the null lets the next
        // setup build anew.
        if (txmFind(t->id) == t) txmUnregister(t);
        memFree(t);
        t = nullptr;
    }
}

void stfxSetupCloth() {
    static const u8 kFirst[4] = {40, 60, 200, 255}, kSecond[4] = {200, 40, 40, 255};
    // Fallback colours go in only where no texture has been made, so colours set earlier are kept.
    if (!gClothTex[0]) stfxSetClothColours(0, kFirst);
    if (!gClothTex[1]) stfxSetClothColours(1, kSecond);
    // Stand 1 goes to end 0 and stand 0 to end 1, matching kEnds.
    gCloth.ends[0] = u8(stsStandSupporters(1));
    gCloth.ends[1] = u8(stsStandSupporters(0));
    gCloth.on = u8(gCloth.ends[0] || gCloth.ends[1]);
}
int stfxClothSwitch() { return gCloth.on; }
u32 stfxEndTexture(int end) { return endTexture(end); }

void stfxCrowdFlagsInit(void* p) {
    auto* s = new (p) CrowdFlagState{};
    // -1 keeps the first layout of variant 0 from being taken for a repeat.
    s->variant = -1;
    for (int j = 0; j < kFlagsPerEnd; ++j) {
        // Each flag owns 60 vertices, 30 for the front and 30 for the back, so flag 2 starts at
        // vertex 120.
        sheetIndices(s->clothIdx + j * kFlagTris * 3, j * 2 * kFlagPts, 6, 5, kFlagPts);
        for (int o = 0; o < 4; ++o) {
            // The last side wraps round to the first edge: for flag 0, o = 3 joins vertices 6 and
            // 7 to 0 and 1.
            const int a = j * 8 + 2 * o, b = j * 8 + (2 * o + 2) % 8;
            const u16 t[6] = {u16(a), u16(a + 1), u16(b), u16(b), u16(a + 1), u16(b + 1)};
            std::memcpy(s->poleIdx + j * 24 + 6 * o, t, sizeof t);
        }
    }
    for (FlagEnd& e : s->ends) {
        e.clothBatch.flags = 3 | MESH_COLOURS | MESH_UV;
        e.clothBatch.vertices = mem::addrOf(e.cloth);
        e.clothBatch.indices = mem::addrOf(s->clothIdx);
        e.poleBatch.flags = 3 | MESH_COLOURS;
        e.poleBatch.vertices = mem::addrOf(e.pole);
        e.poleBatch.indices = mem::addrOf(s->poleIdx);
    }
}

void stfxLayoutCrowdFlags(int variant) {
    CrowdFlagState* s = crowdFlags();
    // Repeating the present variant does nothing, so flags in motion are not reset.
    if (!gCloth.on || !s || s->variant == variant) return;
    s->laidOut = 1;
    s->variant = variant;
    for (int en = 0; en < 2; ++en) {
        FlagEnd& end = s->ends[en];
        const EndInfo& e = kEnds[en];
        end.count = gCloth.ends[en] ? u32(std::min(stsFlagPointCount(variant, e.stand), kFlagsPerEnd)) : 0;
        end.pause = 0;
        f32 centres[kFlagsPerEnd][3];
        for (u32 j = 0; j < end.count; ++j) {
            CrowdFlag& f = end.flags[j];
            f32 g[3], value = 0;
            // One point that cannot be found leaves the whole end without flags.
            if (!stsFlagPoint(variant, e.stand, int(j), g, &value)) {
                end.count = 0;
                break;
            }
            toScene(g, f.pos);
            std::memcpy(centres[j], f.pos, 12);
            f.shade = 1 - value;
            // The cloth starts flat with its pole lying along x, from 300 to 150 units off the
            // foot, which is the pose poleRotation gives at counter 0. Rows are 46 apart, as
            // stepFlag keeps them.
            for (int k = 0; k < 6; ++k)
                for (int l = 0; l < 5; ++l) {
                    f32* pt = f.pts[k * 5 + l];
                    pt[0] = f.pos[0] + (150 * f32(l) / 4 - 300) * e.sx;
                    pt[1] = f.pos[1];
                    pt[2] = f.pos[2] - 230 * (f32(k) / 5) * e.sz;
                    std::memset(f.vel[k * 5 + l], 0, 12);
                    for (int side = 0; side < 2; ++side) {
                        MeshVertex& v = end.cloth[j][side * kFlagPts + k * 5 + l];
                        v.u = f32(k) / 5, v.v = 0.74f * f32(l) / 4;
                    }
                }
        }
        // Grown by the pole's length of 300, because the box is built from the feet alone.
        if (end.count) boxOf(end.box, &centres[0][0], int(end.count), 3, 300);
        // The index list runs flag by flag, so a shorter count draws just the first flags.
        end.clothBatch.count = u16(end.count * kFlagTris);
        end.poleBatch.count = u16(end.count * 8);
    }
    // One step with layout set picks the timing and fills the vertices, so there is something to
    // draw before the first regular update.
    s->layout = 1;
    stfxCrowdFlagsUpdate(s);
    s->layout = 0;
}

u32 stfxCrowdFlagCount(int end) {
    const CrowdFlagState* s = crowdFlags();
    return s && s->laidOut && (end == 0 || end == 1) ? s->ends[end].count : 0;
}

void stfxCrowdFlagsUpdate(void* p) {
    auto* s = static_cast<CrowdFlagState*>(p);
    // The half-size of 300 matches the pole's length around its foot.
    stepInView(s, 300, [](FlagEnd& e, u32 j) { return e.flags[j].pos; },
               [s](FlagEnd& e, int en, u32 j) { stepFlag(s, e, kEnds[en], int(j)); });
}

void stfxCrowdFlagsDraw(void* p) {
    auto* s = static_cast<CrowdFlagState*>(p);
    if (!s->laidOut) return;
    for (int en = 0; en < 2; ++en) {
        FlagEnd& end = s->ends[en];
        if (!end.count || stfxBoxCulled(0, end.box, 2)) continue;
        drawBatch(endTexture(en), end.clothBatch);
        mdrBeginList(0);
        mdrApplyState();
        mdrDrawMesh(&end.poleBatch);
        mdrEndList();
    }
}

// ---- banners

namespace {

// base is the point the banner turns about. period and counter fit in a byte because a period
// stays at about 110 steps or less.
struct Banner {
    f32 base[3];
    f32 shade;
    u8 kind, period, counter, pad;
    f32 pts[12][3];   // rows of a left and a right point
};
// rot is the end's fixed lean and facing, combined with the banner's own swing at every step.
struct BannerEnd {
    u32 count;
    Mat4 rot;
    Banner banners[kBannersPerEnd];
    f32 box[27];
    MeshVertex verts[kBannersPerEnd][24];
    MeshBlock batch;
};
struct BannerState {
    u32 laidOut, layout;
    s32 variant;
    u16 idx[kBannersPerEnd * kBannerTris * 3];
    BannerEnd ends[2];
};
static_assert(sizeof(BannerState) <= kBannerStateBytes);

BannerState* banners() { return static_cast<BannerState*>(stfxState(2)); }

Mat4 endRotation(const EndInfo& e) {
    const Mat4 tilt = tumble(0, 0, -35);
    const Mat4 yaw = tumble(0, e.yaw / kDeg, 0);
    Mat4 m;
    geoMatMul(&m, &tilt, &yaw);
    return m;
}

void stepBanner(BannerState* s, BannerEnd& end, int j) {
    Banner& b = end.banners[j];
    // Kind and period are chosen at layout and then kept. Kind 0 takes about 80 steps a cycle and
    // kind 1 about 100, both cut to 50/60 with rateFlag.
    if (s->layout) {
        b.kind = u8(rndInt(2));
        int per = b.kind ? 100 + rndInt(10) : 80 + rndInt(5);
        if (rateFlag()) per = per * 50 / 60;
        b.period = u8(per);
        b.counter = 0;
    } else if (++b.counter >= b.period) {
        b.counter = 0;
    }
    const f32 t = b.period ? f32(b.counter) / f32(b.period) : 0;
    Mat4 h;
    if (b.kind == 0) {
        // Kind 0 sways 35 degrees to either side.
        h = tumble(35 * std::sin(2 * kPi * t), 0, 0);
    } else {
        // w climbs from 0 to 1, drops to 0 at half time and goes on to -1. The drop does not show:
        // the tilt is 0 at that moment, and the held points then lie on the y axis, which the turn
        // leaves in place.
        const f32 w = t < 0.5f ? 2 * t : -2 * (t - 0.5f);
        const Mat4 tilt = tumble(0, 0, 35 * std::fabs(std::sin(2 * kPi * t))), turn = tumble(0, 180 * w, 0);
        geoMatMul(&h, &tilt, &turn);
    }
    Mat4 eh;
    geoMatMul(&eh, &h, &end.rot);
    // The held edge is 30 long, between 120 and 150 above the base.
    const f32 l0[3] = {0, -150, 0}, r0[3] = {0, -120, 0};
    f32 a[3], c[3];
    rotate(eh, l0, a);
    rotate(eh, r0, c);
    for (int k = 0; k < 3; ++k) b.pts[0][k] = b.base[k] + a[k], b.pts[1][k] = b.base[k] + c[k];
    const f32 sag = rateFlag() ? 0.36f : 0.3f;
    // The rest of the cloth has no speed: a point sinks by sag and is then pulled to 10 from the
    // point before it in its own chain. It trails the held edge because it starts from its last
    // position. Row order matters, as row 1 must be placed before row 2.
    for (int row = 1; row < 6; ++row)
        for (int side = 0; side < 2; ++side) {
            f32* p = b.pts[2 * row + side];
            p[1] += sag;
            f32 none[3] = {};
            moveTo(p, b.pts[2 * (row - 1) + side], 10, none, false);
        }
    MeshVertex* front = end.verts[j];
    MeshVertex* back = front + 12;
    auto pt = [&](int r, int c) { return b.pts[2 * r + c]; };
    for (int row = 0; row < 6; ++row)
        for (int side = 0; side < 2; ++side) {
            f32 n[3];
            gridNormal(pt, row, side, 6, 2, n);
            const int i = 2 * row + side;
            vertexAt(front[i], b.pts[i]);
            vertexAt(back[i], b.pts[i]);
            lightPair(front[i], back[i], n, b.shade, 1);
        }
}

}  // namespace

void stfxBannersInit(void* p) {
    auto* s = new (p) BannerState{};
    s->variant = -1;
    // A banner has 24 vertices, with the back copy 12 after the front.
    for (int j = 0; j < kBannersPerEnd; ++j) sheetIndices(s->idx + j * kBannerTris * 3, j * 24, 6, 2, 12);
    for (BannerEnd& e : s->ends) {
        e.batch.flags = 3 | MESH_COLOURS | MESH_UV;
        e.batch.vertices = mem::addrOf(e.verts);
        e.batch.indices = mem::addrOf(s->idx);
    }
}

void stfxLayoutBanners(int variant) {
    BannerState* s = banners();
    if (!gCloth.on || !s || s->variant == variant) return;
    s->laidOut = 1;
    s->variant = variant;
    for (int en = 0; en < 2; ++en) {
        BannerEnd& end = s->ends[en];
        const EndInfo& e = kEnds[en];
        end.count = gCloth.ends[en] ? u32(std::min(stsStandCount(variant, e.stand), kBannersPerEnd)) : 0;
        end.rot = endRotation(e);
        for (u32 j = 0; j < end.count; ++j) {
            Banner& b = end.banners[j];
            f32 g[3], value = 0;
            // As with the flags, one failed draw empties the whole end.
            if (!stsRandomAreaWithValue(variant, e.stand, g, &value)) {
                end.count = 0;
                break;
            }
            // Game units to scene units. y grows downwards, so adding 100 sets the base lower than
            // the chosen spot.
            b.base[0] = -0.2f * g[0], b.base[1] = 0.2f * g[1] + 100, b.base[2] = 0.2f * g[2];
            b.shade = 1 - value;
            for (int row = 0; row < 6; ++row) {
                // The cloth starts stretched out from the held edge in rows 10 apart, the length
                // that stepBanner keeps.
                const f32 l[3] = {0, -150, -10 * f32(row)}, r[3] = {0, -120, -10 * f32(row)};
                f32 a[3], c[3];
                rotate(end.rot, l, a);
                rotate(end.rot, r, c);
                for (int k = 0; k < 3; ++k) b.pts[2 * row][k] = b.base[k] + a[k], b.pts[2 * row + 1][k] = b.base[k] + c[k];
                for (int side = 0; side < 2; ++side)
                    for (int copy = 0; copy < 2; ++copy) {
                        MeshVertex& v = end.verts[j][copy * 12 + 2 * row + side];
                        v.u = f32(row) / 5, v.v = side ? 0.74f : 0;
                    }
            }
        }
        if (end.count) {
            // Built from all cloth points at layout, and grown by 120 to leave room for the swing.
            f32 all[kBannersPerEnd * 12][3];
            int n = 0;
            for (u32 j = 0; j < end.count; ++j)
                for (const auto& q : end.banners[j].pts) std::memcpy(all[n++], q, 12);
            boxOf(end.box, &all[0][0], n, 3, 120);
        }
        end.batch.count = u16(end.count * kBannerTris);
    }
    s->layout = 1;
    stfxBannersUpdate(s);
    s->layout = 0;
}

u32 stfxBannerCount(int end) {
    const BannerState* s = banners();
    return s && s->laidOut && (end == 0 || end == 1) ? s->ends[end].count : 0;
}

void stfxBannersUpdate(void* p) {
    auto* s = static_cast<BannerState*>(p);
    stepInView(s, 120, [](BannerEnd& e, u32 j) { return e.banners[j].base; },
               [s](BannerEnd& e, int, u32 j) { stepBanner(s, e, int(j)); });
}

void stfxBannersDraw(void* p) {
    auto* s = static_cast<BannerState*>(p);
    if (!s->laidOut) return;
    for (int en = 0; en < 2; ++en)
        if (s->ends[en].count && !stfxBoxCulled(0, s->ends[en].box, 2)) drawBatch(endTexture(en), s->ends[en].batch);
}

void stfxLayoutCrowd(int variant) {
    stfxLayoutCrowdFlags(variant);
    stfxLayoutBanners(variant);
}

// ---- giant flag

namespace {

// One end's sheet. h is the wave height at a grid point, vel its speed and hPrev the heights from
// before the step. grid is borrowed from the stand data and read at each step, so it must outlive
// this state.
struct GiantEnd {
    u32 active;
    u32 counter;
    f32 amplitude;
    const f32* grid;   // 121 points {x, y, z, shade value}, game units
    f32 h[kGrid], hPrev[kGrid], vel[kGrid];
    MeshVertex out[kGrid];
    MeshBlock batch;
    f32 box[27];
};
struct GiantFlagState {
    u32 init;
    f32 weight[kGrid];
    u16 idx[600];
    GiantEnd ends[2];
};
static_assert(sizeof(GiantFlagState) <= kGiantFlagStateBytes);

GiantFlagState* giant() { return static_cast<GiantFlagState*>(stfxState(3)); }

// Starts a new push with a random strength of at least 0.3.
void rearm(GiantEnd& e) {
    e.amplitude = 0.3f + rndFloat(0.7f);
    e.counter = 0;
}

void stepGiant(GiantFlagState* s, GiantEnd& e) {
    const u32 period = rateFlag() ? 33 : 40;
    if (s->init) {
        rearm(e);
        std::memset(e.h, 0, sizeof e.h);
        std::memset(e.hPrev, 0, sizeof e.hPrev);
        std::memset(e.vel, 0, sizeof e.vel);
    }
    // The min keeps the index at 120 or below should rndInt return its limit.
    const int k = std::min(rndInt(kGrid), kGrid - 1);
    ++e.counter;
    // The push replaces the point's speed and follows half a sine over 40 steps, or 33 with
    // rateFlag. A different random point is hit at each step.
    e.vel[k] = e.amplitude * std::sin(kPi * f32(e.counter) / f32(period));
    // A push ends with its period, or earlier by chance.
    if (e.counter >= period || rndInt(50) == 0) rearm(e);
    // Neighbours are read from this copy, so points already updated in this pass do not affect
    // those after them.
    std::memcpy(e.hPrev, e.h, sizeof e.h);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) {
            const int i = r * 11 + c;
            const f32 self = e.hPrev[i];
            // A missing neighbour counts as the point's own height, so the rim is not pulled
            // towards 0.
            const f32 l = c > 0 ? e.hPrev[i - 1] : self, rt = c < 10 ? e.hPrev[i + 1] : self;
            const f32 u = r > 0 ? e.hPrev[i - 11] : self, d = r < 10 ? e.hPrev[i + 11] : self;
            const f32 a = (l + rt + u + d) / 4;
            // Pulls the point towards the mean of its neighbours and loses 4 percent of speed. On
            // a flat sheet a push of 0.5 gives speed 0.48 and height 0.096; in the next step that
            // adds 0.024 to a neighbour's speed before the loss.
            e.vel[i] = (e.vel[i] + (a - self)) * 0.96f;
            e.h[i] = e.h[i] + 0.2f * e.vel[i];
        }
    f32 pos[kGrid][3];
    for (int i = 0; i < kGrid; ++i) {
        pos[i][0] = e.grid[4 * i];
        // Subtracting lifts the point, as y grows downwards. The weight limits the lift by its
        // place in the sheet.
        pos[i][1] = e.grid[4 * i + 1] - 200 * s->weight[i] * e.h[i];
        pos[i][2] = e.grid[4 * i + 2];
        vertexAt(e.out[i], pos[i]);
    }
    auto pt = [&](int r, int c) { return pos[r * 11 + c]; };
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) {
            f32 n[3];
            gridNormal(pt, r, c, 11, 11, n);
            const int i = r * 11 + c;
            const f32 d = -n[1];
            const f32 sv = 1 - e.grid[4 * i + 3];
            // The same light rule as clothLevel, but with the sign of the normal's y turned and
            // for one side only.
            const u8 v = u8(std::clamp(int(d < 0 ? sv * (139.2f + 207 * -d) : sv * 139.2f), 0, 255));
            e.out[i].r = e.out[i].g = e.out[i].b = v;
            e.out[i].a = 255;
        }
}

}  // namespace

void stfxGiantFlagInit(void* p) {
    auto* s = new (p) GiantFlagState{};
    int n = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            const u16 q = u16(r * 11 + c);
            // A single-sided sheet of 100 quads, which gives the 600 indices and 200 triangles.
            const u16 t[6] = {q, u16(q + 11), u16(q + 1), u16(q + 1), u16(q + 11), u16(q + 12)};
            std::memcpy(s->idx + n, t, sizeof t);
            n += 6;
        }
    // The held edges: sin is exactly 0 at both ends, so the corners never move.
    auto edge = [](int i) { return i == 0 || i == 10 ? 0.0f : std::sin(kPi * f32(i) / 10); };
    // The centre gets weight 1, the middle of an edge 0.5 and a corner 0.
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) s->weight[r * 11 + c] = (edge(r) + edge(c)) / 2;
    for (int en = 0; en < 2; ++en) {
        GiantEnd& e = s->ends[en];
        const f32* grid = nullptr;
        // An end stays inactive without supporters or without a full grid of 121 points.
        if (!gCloth.ends[en] || stsGiantFlagGrid(kEnds[en].stand, &grid) != kGrid || !grid) continue;
        e.active = 1;
        e.grid = grid;
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 11; ++c) e.out[r * 11 + c].u = f32(c) / 10, e.out[r * 11 + c].v = 0.74f * f32(r) / 10;
        e.batch.flags = 3 | MESH_COLOURS | MESH_UV;
        e.batch.count = 200;
        e.batch.vertices = mem::addrOf(e.out);
        e.batch.indices = mem::addrOf(s->idx);
        boxOf(e.box, grid, kGrid, 4, 0);
    }
    // The first step clears the waves and skips the view tests, so active sheets have valid
    // vertices from the start.
    s->init = 1;
    stfxGiantFlagUpdate(s);
    s->init = 0;
}

f32 stfxGiantFlagHeight(int end, int point) {
    const GiantFlagState* s = giant();
    if (!s || end < 0 || end > 1 || point < 0 || point >= kGrid || !s->ends[end].active) return 0;
    // Resting y minus present y, so a lifted point gives a positive height.
    return s->ends[end].grid[4 * point + 1] - s->ends[end].out[point].y;
}
int stfxGiantFlagActive(int end) {
    const GiantFlagState* s = giant();
    return s && (end == 0 || end == 1) ? int(s->ends[end].active) : 0;
}

void stfxGiantFlagUpdate(void* p) {
    auto* s = static_cast<GiantFlagState*>(p);
    bool culled[2];
    // An inactive end counts as culled before its box is looked at. A sheet out of view keeps its
    // waves as they are until it is seen again.
    for (int en = 0; en < 2; ++en) culled[en] = !s->ends[en].active || (!s->init && stfxBoxCulled(0, s->ends[en].box, 0));
    if (!s->init && culled[0] && culled[1]) return;
    for (int en = 0; en < 2; ++en)
        if (s->ends[en].active && (s->init || !culled[en])) stepGiant(s, s->ends[en]);
}

void stfxGiantFlagDraw(void* p) {
    auto* s = static_cast<GiantFlagState*>(p);
    bool any = false;
    for (GiantEnd& e : s->ends) any = any || (e.active && !stfxBoxCulled(0, e.box, 0));
    if (!any) return;
    for (int en = 0; en < 2; ++en) {
        GiantEnd& e = s->ends[en];
        if (!e.active || stfxBoxCulled(0, e.box, 0)) continue;
        mdrBeginList(0);
        mdrResetState();
        mdrSetWorldScale(2);
        mdrApplyState();
        mdrBindTex(endTexture(en));
        mdrDrawMesh(&e.batch);
        mdrEndList();
    }
}
