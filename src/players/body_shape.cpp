/*
 * Turns a character's height, weight and looks into overall body scales and a row of four scales
 * for each joint. An update loads the shared tables afresh, places height and weight within their
 * ranges and blends the widths from that; the detail bytes then pick the factor rows.
 * chrSetAppearance only stores the bytes read here, so chrUpdateBodyShape has to follow it before
 * poseBlock changes. The skeleton set-up at the end doesn't use the tables.
 */
#include "players/body_shape.h"

#include "console/memory.h"
#include "gfx3d/model_instance.h"
#include "players/character_kinds.h"
#include "players/character_record.h"
#include "players/shared_data.h"
#include "runtime/geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>

// Each parent comes before its children, and -1 marks the root. Joint 17, for example, hangs on
// 14, 9, 7, 6 and then 0.
const s16 kChrJointParents[kChrJoints] = {-1, 0, 1, 1, 2, 3, 0, 6, 6, 7, 8, 6, 4, 5, 9, 10, 11, 14, 15};

namespace {

// The bind pose of the shared skeletons: each joint's model-space position.
constexpr f32 kBindPositions[kChrJoints][3] = {
    {0, -50, 0},   {0, -48, 0},  {-5, -46, 0},  {5, -46, 0},  {-5, -25, 0}, {5, -25, 0},   {0, -60, 0},
    {-9, -72, 0},  {9, -72, 0},  {-13, -70, 0}, {13, -70, 0}, {0, -76, 0},  {-5, -4, 0},   {5, -4, 0},
    {-15, -58, 0}, {15, -58, 0}, {0, -82, 0},   {-16, -46, 0}, {16, -46, 0}};

enum Table { kHeights, kWeights, kHeads, kWidths, kFactors, kBodyTypes, kTables };
constexpr u32 kRecordBytes[kTables] = {8, 16, 12, 20, 72, 10};

// The tables of the shared data, each with the number of whole records it holds.
struct Shape {
    const u8* at[kTables];
    u32 count[kTables];
};

// The data opens with six absolute addresses, 24 bytes, and no table may start inside them. Sizes
// aren't stored: a count comes from the gap to the next higher address, so heights at base + 24
// with the next table at base + 40 hold 16 / 8 = 2 records.
bool load(Shape* s) {
    u32 length = 0;
    const u32 base = chrBodyShapeTable(&length);
    if (!base || length < 24) return false;
    u32 at[kTables];
    std::memcpy(at, mem::ptr(base), sizeof at);
    const u32 end = base + length;
    for (int i = 0; i < kTables; ++i) {
        if (at[i] < base + 24 || at[i] > end) return false;
        // a table reaches to the next table above it, or the end
        u32 next = end;
        for (int j = 0; j < kTables; ++j)
            if (at[j] > at[i] && at[j] < next) next = at[j];
        s->at[i] = mem::ptr(at[i]);
        s->count[i] = (next - at[i]) / kRecordBytes[i];
    }
    // Body types alone may be empty, since chrSetAppearance checks their count itself; on an empty
    // table record() would wrap count - 1.
    return s->count[kHeights] && s->count[kWeights] && s->count[kWidths] && s->count[kHeads] && s->count[kFactors];
}

f32 rdf(const u8* p, u32 i) {
    f32 v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

// A record of table t, its index clamped to the table.
const u8* record(const Shape& s, int t, u32 i) { return s.at[t] + kRecordBytes[t] * std::min(i, s.count[t] - 1); }

f32 heightT(const Shape& s, f32 h) {
    const f32 h0 = rdf(s.at[kHeights], 0), h1 = rdf(s.at[kHeights], 1);
    // a height range of no width puts every height at one end
    if (!(h1 != h0)) return h >= h1 ? 1.0f : 0.0f;
    return std::clamp((h - h0) / (h1 - h0), 0.0f, 1.0f);
}

f32 lerp(f32 a, f32 b, f32 t) { return a + t * (b - a); }

void weightRange(const Shape& s, f32 h, f32* lightest, f32* heaviest) {
    const f32 t = heightT(s, h);
    const u8* w = s.at[kWeights];
    *lightest = lerp(rdf(w, 0), rdf(w, 2), t);
    *heaviest = lerp(rdf(w, 1), rdf(w, 3), t);
}

f32 bend(f32 r) {
    if (r < 0.87f) r = (r - 0.87f) / 2 + 0.87f;
    if (r > 1.006f) r = (r - 1.006f) / 2 + 1.006f;
    return r;
}

}  // namespace

void chrUpdateBodyShape(CharacterRecord* c) {
    Shape s{};
    if (!c) return;
    if (!load(&s)) {
        // without the shared data the character keeps the standard build, unscaled
        f32 ones[kChrJoints][4];
        std::fill(&ones[0][0], &ones[0][0] + 4 * kChrJoints, 1.0f);
        std::memcpy(c->poseBlock, ones, sizeof ones);
        return;
    }
    const f32 height = c->appearance[9], weight = c->appearance[10];
    const f32 t = heightT(s, height);
    const f32 ratio = height / 183.789f;
    f32 lightest, heaviest;
    weightRange(s, height, &lightest, &heaviest);
    f32 w = weight;
    // Truncating can put w just under lightest, 60 for 60.7, which is why the share below is
    // clamped to 0 through 1.
    if (w < lightest) w = std::trunc(lightest);
    else if (w > heaviest) w = std::trunc(heaviest);
    const f32 span = heaviest - lightest;
    const f32 sw = span != 0 ? std::clamp((w - lightest) / span, 0.0f, 1.0f) : 0.0f;
    const u8* wd = s.at[kWidths];
    const f32 width = lerp(lerp(rdf(wd, 0), rdf(wd, 3), t), lerp(rdf(wd, 1), rdf(wd, 4), t), sw), depth = width;
    const u8* p = record(s, kHeads, c->appearance[12]);
    const u8* q = record(s, kHeads, c->appearance[13]);
    f32* out = c->bodyShape;
    out[0] = width, out[1] = ratio, out[2] = depth;
    out[5] = width * 1.07f * rdf(p, 0);
    out[6] = bend(ratio) * 1.11f * rdf(q, 1);
    out[7] = depth * 1.07f * rdf(p, 2);
    out[8] = ratio;

    // k is the detail byte that picks the row, i the float within its eighteen; a byte past the
    // table takes the last row.
    auto F = [&](int k, int i) { return rdf(record(s, kFactors, c->detailBytes[k]), u32(i)); };
    // Factors are held in eighths and the rows divided by 8 below; a component
    // without a factor takes 8 (a factor of one), or its bone would shrink to
    // an eighth.
    constexpr f32 k1 = 8;
    const f32 h = ratio, g = 2 * F(9, 17);
    // rows starts uninitialised and is divided as a whole, so the calls below must cover all
    // nineteen joints. Height goes in the first column, width and depth in the next two, except at
    // joint 16, whose head scales put width first.
    f32 rows[kChrJoints][4];
    auto set = [&](int j, f32 x, f32 y, f32 z, f32 tr) { rows[j][0] = x, rows[j][1] = y, rows[j][2] = z, rows[j][3] = tr; };
    set(0, h * g, width * F(5, 9), depth * F(5, 10), h * g);
    set(1, h * g, width * F(5, 11), depth * F(5, 12), h * g);
    for (int j : {2, 3}) set(j, h * g, width * F(7, 13), depth * F(7, 14), h * g);
    for (int j : {4, 5}) set(j, h * g, width * F(8, 15), depth * F(8, 16), h * g);
    set(6, h * k1, width * F(4, 7), depth * F(4, 8), h * k1);
    for (int j : {7, 8}) set(j, h * F(3, 4), width * F(4, 2), depth * F(2, 3), h * F(2, 3));
    for (int j : {9, 10, 14, 15}) set(j, h * k1, width * F(6, 6), depth * F(6, 5), h * k1);
    set(11, h * k1, width * F(1, 1), depth * F(1, 1), h * k1);
    for (int j : {12, 13}) set(j, h * g, width * k1, depth * k1, h * g);
    set(16, out[5] * k1, out[6] * k1, out[7] * k1, out[8] * F(0, 0));
    for (int j : {17, 18}) set(j, h * k1, width * k1, depth * k1, h * k1);
    for (auto& r : rows)
        for (f32& v : r) v /= 8;
    std::memcpy(c->poseBlock, rows, sizeof rows);
}

void chrUpdateBodyShapeAll() {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get()) chrUpdateBodyShape(c);
}

void chrSetAppearance(CharacterRecord* c, const u8* a) {
    if (!c || !a) return;
    c->kitModelId = u16(a[0] | a[1] << 8);
    std::memcpy(c->appearance, a + 2, sizeof c->appearance);
    u8& pair = c->appearance[22];
    // The copy above left a[24] here; it is replaced by two values packed in one, so a[24] of 3
    // and a[25] of 6 give 7.
    pair = u8(2 * a[24] + (a[25] >= 5 ? 1 : 0));
    const u8 type = a[13];
    Shape s{};
    // Type 0 keeps the detail bytes as they were; type n takes row n - 1, and a type past the
    // table takes the last row.
    if (type == 0 || !load(&s) || !s.count[kBodyTypes]) return;
    const u8* row = record(s, kBodyTypes, u32(type - 1));
    // Row entries are signed steps around 7: a stored 0xFE is -2 and gives 5.
    for (int i = 0; i < 10; ++i) c->detailBytes[i] = u8(7 + s8(row[i]));
}

f32 chrBodyMinWeight(f32 height) {
    Shape s{};
    f32 lo = 0, hi = 0;
    if (load(&s)) weightRange(s, height, &lo, &hi);
    return lo;
}

f32 chrBodyMaxWeight(f32 height) {
    Shape s{};
    f32 lo = 0, hi = 0;
    if (load(&s)) weightRange(s, height, &lo, &hi);
    return hi;
}

void chrInitSharedSkeletons() {
    Mat4 bind[kChrJoints] = {};
    for (int j = 0; j < kChrJoints; ++j) {
        for (int i = 0; i < 4; ++i) bind[j].m[i][i] = 1;
        for (int i = 0; i < 3; ++i) bind[j].m[3][i] = kBindPositions[j][i];
    }
    mdiBuildSharedSkeletons(bind, kChrJoints, kChrJointParents, kChrMirrorMap);
}
