/*
 * Turns the goal net's shape into draw records by arithmetic on point and cell numbers. A point
 * number gives a rest position, a cell number gives its four corner points, and the strip builder
 * relies on the order of the cells to chain them. gnetCreateDrawRecord runs the whole path: it
 * takes one zeroed block, then fills in the vertices, ties and strips. The header's addresses lead
 * into that same block, so one free releases everything.
 */
#include "stadium/goal_net_geometry.h"

#include "console/memory.h"
#include "runtime/heap.h"
#include "stadium/scene_conditions.h"

#include <cstring>

namespace {

constexpr f32 kGoalLine = 13440.0f;
constexpr f32 kBackDepth[7] = {13935, 13935, 13935, 13935, 13935, 13935, 13935};
constexpr f32 kRowStep = 106.666664f, kColStep = 118.875f, kRoofStep = 116.5f;
constexpr u32 kVertexBytes = 48;
constexpr u8 kWhite[4] = {255, 255, 255, 255};
// Full-net point numbers of the coarse vertices. kCoarseStrips indexes this list, so a 4 there
// stands for full point 41.
constexpr int kCoarse[kGnetCoarsePoints] = {0, 6, 14, 35, 41, 56, 77, 83, 91, 112, 118, 119, 139, 163, 183, 187, 211};
constexpr f32 kSupport[4][3] = {{14200, -730, -1100}, {14180, -702, -357.7466f}, {14180, -702, 357.7466f}, {14200, -730, 1100}};
constexpr int kTieTarget[4] = {0, 35, 77, 112};

struct Fixed {
    s16 point;
    u8 v, u;
};
constexpr Fixed kCoarseStrips[8][5] = {
    {{0, 0, 5}, {1, 6, 5}, {2, 0, 3}, {4, 6, 0}, {3, 0, 0}}, {{3, 0, 6}, {4, 6, 6}, {5, 0, 3}, {7, 6, 0}, {6, 0, 0}},
    {{6, 0, 5}, {7, 6, 5}, {8, 0, 3}, {10, 6, 0}, {9, 0, 0}}, {{0, 4, 5}, {11, 0, 5}, {2, 4, 3}, {12, 0, 0}, {3, 4, 0}},
    {{3, 4, 6}, {12, 0, 6}, {5, 4, 3}, {13, 0, 0}, {6, 4, 0}}, {{6, 4, 5}, {13, 0, 5}, {8, 4, 3}, {14, 0, 0}, {9, 4, 0}},
    {{11, 0, 4}, {15, 6, 4}, {0, 0, 0}, {1, 6, 0}, {-1, 0, 0}}, {{9, 0, 4}, {10, 6, 4}, {14, 0, 0}, {16, 6, 0}, {-1, 0, 0}},
};

f32 gRest[3] = {};
f32 gStaticPoints[5][4] = {};

struct Sizes {
    u32 points, entries, strips;
};
// The strip counts include the end marker: the 208 full cells chain into 40 strips, which need 2 *
// 208 + 2 * 40 = 496 entries.
constexpr Sizes kSizes[2] = {{kGnetPoints, 496, 41}, {kGnetCoarsePoints, 38, 9}};

}  // namespace

bool gnetCellCorners(GnetCorners* out, int cell) {
    int a, b, c, d;
    if (cell < 0 || cell >= kGnetCells) return false;
    // Back wall, sixteen columns of six cells: point + 7 is the next column and point + 1 the next
    // row down. Cell 7 has k = 8, so a 15, b 8, c 16, d 9.
    if (cell < 96) {
        const int k = cell % 6 + cell / 6 * 7;
        a = k + 7, b = k, c = k + 8, d = k + 1;
    } else if (cell < 160) {
        const int col = (cell - 96) / 4, step = (cell - 96) % 4, p = 119 + col * 4 + step;
        a = p + 4, b = p;
        // The last roof step ends on the top row of the back wall: cell 99 takes b 122, a 126, d 0
        // and c 7.
        if (step == 3) c = col * 7 + 7, d = col * 7;
        else c = p + 5, d = p + 1;
    } else if (cell < 184) {
        // The side at z -951, from the crossbar down. Its top cells borrow the first roof column
        // and its last step borrows back column 0; cell 160 gives l = 207, b 119, a 120, c 208.
        const int step = (cell - 160) / 6, h = (cell - 160) % 6, l = step - 4 * h + 207;
        b = h == 0 ? 119 + step : l + 4;
        d = l;
        if (step == 3) a = h, c = h + 1;
        else c = l + 1, a = b + 1;
    } else {
        // The opposite side runs from the back wall towards the goal line, borrowing back column
        // 16 (points 112 to 118) and roof points 183 to 186.
        const int k = (cell - 184) / 6, h = (cell - 184) % 6, l = 234 - k - 4 * h;
        c = l;
        a = h == 0 ? 186 - k : l + 4;
        if (k == 0) d = h + 113, b = h + 112;
        else d = l + 1, b = a + 1;
    }
    *out = {s16(a), s16(c), s16(b), s16(d)};
    return true;
}

// The result lives in gRest and the next call overwrites it, so a caller that needs it longer must
// copy it, as gnetBuildTies does.
const f32* gnetRestPosition(int p) {
    if (p < 0 || p >= kGnetPoints) return gRest;
    f32 x, y, z;
    if (p < 119) {
        const int col = p / 7, row = p % 7;
        x = kBackDepth[row], y = -640.0f + kRowStep * f32(row), z = -951.0f + kColStep * f32(col);
    } else if (p < 187) {
        const int col = (p - 119) / 4, step = (p - 119) % 4;
        x = kGoalLine + kRoofStep * f32(step), y = -640.0f, z = -951.0f + kColStep * f32(col);
    } else {
        const int q = p < 211 ? p - 187 : p - 211, row = q / 4, step = q % 4;
        x = kGoalLine + f32(step) * (kBackDepth[row] - kGoalLine) / 4.0f;
        y = -kRowStep * f32(row);
        z = p < 211 ? -951.0f : 951.0f;
    }
    if (y > 0) y = 0;
    gRest[0] = x, gRest[1] = y, gRest[2] = z;
    return gRest;
}

GnetDrawRecord* gnetAllocDrawRecord(int kind) {
    const Sizes& s = kSizes[kind ? 1 : 0];
    const u32 bytes = kind ? kGnetCoarseBytes : kGnetFullBytes;
    auto* base = static_cast<u8*>(memCalloc(stsEffectHeap(), 1, bytes));
    if (!base) return nullptr;
    auto* r = reinterpret_cast<GnetDrawRecord*>(base);
    // The arrays follow the header without gaps and, with the 28 tie vertices, fill the block
    // exactly: 48 + 11280 + 1984 + 164 + 672 = 14148 for the full net. A changed count needs a
    // changed byte total.
    u32 at = mem::addrOf(base) + sizeof(GnetDrawRecord);
    r->vertices = at;
    at += s.points * kVertexBytes;
    r->stripEntries = at;
    at += s.entries * sizeof(GnetStripEntry);
    r->stripList = at;
    at += s.strips * sizeof(GnetStripRange);
    r->ties = at;
    return r;
}

void gnetFillRestVertices(GnetDrawRecord* r, int kind) {
    const int n = kind ? kGnetCoarsePoints : kGnetPoints;
    for (int i = 0; i < n; ++i) {
        const f32* p = gnetRestPosition(kind ? kCoarse[i] : i);
        f32* v = mem::ptr<f32>(r->vertices + u32(i) * kVertexBytes);
        v[0] = p[0], v[1] = p[1], v[2] = p[2], v[3] = 1.0f;
    }
}

void gnetBuildTies(GnetDrawRecord* r) {
    auto* t = mem::ptr<GnetTieVertex>(r->ties);
    // Writes corner k of tie quad q. Height is negative upwards, so a raise of 12 moves the corner
    // towards the ground.
    auto put = [&](int q, int k, const f32* p, f32 raise, f32 u, f32 v) {
        GnetTieVertex& o = t[4 * q + k];
        o = {p[0], p[1] + raise, p[2], {r->colour[0], r->colour[1], r->colour[2], r->colour[3]}, u, v};
    };
    for (int i = 0; i < 4; ++i) {
        f32 target[3];
        std::memcpy(target, gnetRestPosition(kTieTarget[i]), sizeof target);
        put(i, 0, kSupport[i], 0, 0, 0.004f);
        put(i, 1, kSupport[i], 12, 0, 0.06f);
        put(i, 2, target, 0, 1.0f, 0.004f);
        put(i, 3, target, 12, 1.0f, 0.06f);
    }
    for (int i = 0; i < 3; ++i) {
        put(4 + i, 0, kSupport[i], 0, 0, 0.06f);
        put(4 + i, 1, kSupport[i], 12, 0, 0.12f);
        put(4 + i, 2, kSupport[i + 1], 0, 1.0f, 0.06f);
        put(4 + i, 3, kSupport[i + 1], 12, 1.0f, 0.12f);
    }
}

void gnetBuildStrips(GnetDrawRecord* r, int kind) {
    auto* e = mem::ptr<GnetStripEntry>(r->stripEntries);
    auto* list = mem::ptr<GnetStripRange>(r->stripList);
    int n = 0, strips = 0;
    if (kind) {
        for (const auto& strip : kCoarseStrips) {
            list[strips].first = s16(n);
            for (const Fixed& f : strip)
                if (f.point >= 0) e[n++] = {f.point, f.v, f.u};
            list[strips].count = s16(n - list[strips].first);
            ++strips;
        }
    } else {
        s16 prevC = -1, prevD = -1;
        int counter = 0, open = -1;
        for (int cell = 0; cell < kGnetCells; ++cell) {
            GnetCorners k;
            gnetCellCorners(&k, cell);
            // A cell whose a and b are the previous c and d shares that edge and adds only two
            // entries. Cell 0 writes 7, 0, 8, 1 and cell 1 just 9, 2; cell 6 starts at 14, 7 and
            // opens a new strip.
            if (k.a != prevC || k.b != prevD) {
                if (open >= 0) list[strips++] = {s16(open), s16(n - open)};
                open = n;
                e[n++] = {k.a, 0, 0};
                e[n++] = {k.b, 0, 1};
                counter = 1;
            }
            e[n++] = {k.c, u8(counter), 0};
            e[n++] = {k.d, u8(counter), 1};
            prevC = k.c, prevD = k.d;
            ++counter;
        }
        if (open >= 0) list[strips++] = {s16(open), s16(n - open)};
    }
    // gnetStripCount stops at this marker; without it the count would run on into the tie
    // vertices.
    list[strips] = {-1, 0};
}

GnetDrawRecord* gnetCreateDrawRecord(int kind) {
    GnetDrawRecord* r = gnetAllocDrawRecord(kind);
    if (!r) return nullptr;
    r->pointCount = kind ? kGnetCoarsePoints : kGnetPoints;
    // Must come before gnetBuildTies, which copies this colour into each tie vertex.
    std::memcpy(r->colour, kWhite, 4);
    r->tieFlags = 36;
    r->tieCount = 7;
    std::memcpy(r->tieColour, kWhite, 4);
    gnetFillRestVertices(r, kind);
    gnetBuildTies(r);
    gnetBuildStrips(r, kind);
    return r;
}

void gnetFreeDrawRecord(GnetDrawRecord* r) {
    if (r) memFree(r);
}

void gnetStaticInit() {
    const f32 k[5][4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    std::memcpy(gStaticPoints, k, sizeof k);
}

f32* gnetVertexAt(GnetDrawRecord* r, int i) {
    if (!r || i < 0 || u32(i) >= r->pointCount) return nullptr;
    return mem::ptr<f32>(r->vertices + u32(i) * kVertexBytes);
}
GnetTieVertex* gnetTieEntryAt(GnetDrawRecord* r, int i) {
    if (!r || i < 0 || i >= kGnetTieVertices) return nullptr;
    return mem::ptr<GnetTieVertex>(r->ties) + i;
}
// Offset 4 is pointCount, and offset 24 in the next function is tieFlags, so the order of the
// record's fields must not change.
void* gnetStripsOf(GnetDrawRecord* r) { return reinterpret_cast<u8*>(r) + 4; }
void* gnetTiesOf(GnetDrawRecord* r) { return reinterpret_cast<u8*>(r) + 24; }
int gnetStripCount(const GnetDrawRecord* r) {
    const auto* list = mem::ptr<const GnetStripRange>(r->stripList);
    int n = 0;
    while (list[n].first != -1) ++n;
    return n;
}
