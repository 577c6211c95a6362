/*
 * Builds the binary files of a stadium scene in memory, in two layers. The lower layer lays out
 * single blocks (collision lists, shadow map, lights, stands, camera shots) by reserving a head of
 * offsets, appending the data and patching each offset in. The upper layer invents sample stadiums
 * from simple quads, boxes and generated textures, wraps them with table, the packers and
 * container, and collects the results by file id in sampleSceneFiles. Positions inside tables and
 * containers carry the meaning, so the order of entries must not change. Models are in scene
 * units, a fifth of the game units that the collision, shadow, stand and shot data use.
 */
#include "scene_writer.h"

#include "crowd_art.h"
#include "mascot_samples.h"

#include "model_samples.h"
#include "model_writer.h"
#include "packed_writer.h"
#include "texture_writer.h"

#include <cmath>
#include <cstring>

namespace scnw {

namespace {

// The put functions overwrite bytes that must already exist, so the buffer is sized or extended
// before them; the app functions grow it. put copies the host's byte order while app writes low
// byte first, and the two agree on a little-endian host.
void put16(std::vector<u8>& b, u32 at, u16 v) { std::memcpy(b.data() + at, &v, 2); }
void put32(std::vector<u8>& b, u32 at, u32 v) { std::memcpy(b.data() + at, &v, 4); }
void app16(std::vector<u8>& b, u16 v) { b.insert(b.end(), {u8(v), u8(v >> 8)}); }
void app32(std::vector<u8>& b, u32 v) { b.insert(b.end(), {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}); }
// Pads with zeros to a multiple of a and returns the new size, which callers store as the offset
// of whatever they append next.
u32 align(std::vector<u8>& b, u32 a) {
    while (b.size() % a) b.push_back(0);
    return u32(b.size());
}

}  // namespace

// An empty member keeps its index but gets no data, so later members do not move up. The block is
// preceded by 32 zero bytes, which table does not add.
std::vector<u8> container(const std::vector<std::vector<u8>>& members) {
    packw::RelocBlockWriter w(u32(members.size()));
    for (u32 i = 0; i < members.size(); ++i)
        if (!members[i].empty()) w.add(i, members[i].data(), members[i].size(), 4);
    std::vector<u8> out(32, 0);
    const std::vector<u8>& rb = w.finish();
    out.insert(out.end(), rb.begin(), rb.end());
    return out;
}

std::vector<u8> storedMember(const std::vector<u8>& data) { return packw::packStored(data); }

// Like container, an empty entry holds its place without data. Entries are aligned to 64 here
// instead of 4, and the whole is padded to a multiple of 64.
std::vector<u8> table(const std::vector<std::vector<u8>>& entries) {
    packw::RelocBlockWriter w(u32(entries.size()));
    for (u32 i = 0; i < entries.size(); ++i)
        if (!entries[i].empty()) w.add(i, entries[i].data(), entries[i].size(), 64);
    std::vector<u8> out = w.finish();
    align(out, 64);
    return out;
}

// Reaching a list takes two steps: head word h gives a holder, and the holder gives the list,
// which is a 16-bit count followed by its quads. With four empty lists and no marker the holders
// are at 20, 24, 28 and 32, the lists at 36, 38, 40 and 42, and the block is 44 bytes long.
std::vector<u8> collisionSet(const std::array<std::vector<Quad>, 4>& lists, const Marker* marker) {
    std::vector<u8> b(20 + 16, 0);   // five words, four holders
    for (int h = 0; h < 4; ++h) put32(b, 4 * h, 20 + 4 * h);
    for (int h = 0; h < 4; ++h) {
        // The offset is taken before the count is appended, so it names the count. An empty list
        // still gets an offset, to a count of zero.
        const u32 at = align(b, 2);
        put32(b, 20 + 4 * h, at);
        app16(b, u16(lists[h].size()));
        for (const Quad& q : lists[h]) {
            for (s16 c : q.corners) app16(b, u16(c));
            for (s16 n : q.normal) app16(b, u16(n));
        }
    }
    // Without a marker the fifth head word stays 0. With one, it gives an 18-byte record whose
    // bytes between the four written fields remain zero.
    if (marker) {
        const u32 at = align(b, 4);
        put32(b, 16, at);
        b.resize(at + 18, 0);
        put16(b, at, u16(marker->enabled));
        put16(b, at + 10, u16(marker->flag));
        put16(b, at + 12, u16(marker->x));
        put16(b, at + 16, u16(marker->z));
    }
    return b;
}

// The head's three words locate the cells, the triangles and the vertices. There are 900 cells of
// 8 bytes whatever the caller passes: missing ones stay zero and those past 900 are ignored. The
// cells' own triangle lists follow from byte 7212 on.
std::vector<u8> shadowMap(const std::vector<ShadowCell>& cells, const std::vector<std::array<s16, 3>>& triangles,
                          const std::vector<ShadowVertexW>& vertices) {
    std::vector<u8> b(12, 0);
    put32(b, 0, 12);
    b.resize(12 + 900 * 8, 0);
    for (size_t i = 0; i < cells.size() && i < 900; ++i) {
        const ShadowCell& c = cells[i];
        // A cell is a 16-bit triangle count, a 16-bit shade and the offset of its index list; cell
        // 555 starts at 12 + 8 * 555 = 4452. The indices refer to the shared triangle array, whose
        // entries in turn index the vertices.
        put16(b, u32(12 + 8 * i), u16(c.triangles.size()));
        put16(b, u32(12 + 8 * i + 2), c.shade);
        const u32 at = align(b, 2);
        put32(b, u32(12 + 8 * i + 4), at);
        for (s16 t : c.triangles) app16(b, u16(t));
    }
    put32(b, 4, align(b, 2));
    for (const auto& t : triangles)
        for (s16 v : t) app16(b, u16(v));
    put32(b, 8, align(b, 2));
    for (const ShadowVertexW& v : vertices) {
        app16(b, u16(v.x));
        app16(b, u16(v.z));
        app16(b, v.shade);
    }
    return b;
}

// Three parts behind a 16-byte head whose last word stays 0. With a 48-byte settings block and
// 168-byte light sets, as the samples use, the offsets are 16, 64 and 232.
std::vector<u8> lightData(const std::vector<u8>& settings, const std::vector<u8>& normal, const std::vector<u8>& cold) {
    std::vector<u8> b(16, 0);
    put32(b, 0, u32(b.size()));
    b.insert(b.end(), settings.begin(), settings.end());
    put32(b, 4, align(b, 4));
    b.insert(b.end(), normal.begin(), normal.end());
    put32(b, 8, align(b, 4));
    b.insert(b.end(), cold.begin(), cold.end());
    return b;
}

// A fixed record of 168 bytes in which what is not set below stays zero. The colour goes in twice,
// as three 16-bit values at 4 and again at 60.
std::vector<u8> lightSet(u32 mode, std::array<u16, 3> colour, const Fog& fog) {
    std::vector<u8> b(168, 0);
    put32(b, 0, mode);
    for (int i = 0; i < 3; ++i) {
        put16(b, u32(4 + 2 * i), colour[i]);
        put16(b, u32(60 + 2 * i), colour[i]);
    }
    b[116] = fog.level, b[117] = fog.r, b[118] = fog.g, b[119] = fog.b;
    put32(b, 120, u32(fog.near));
    put32(b, 124, u32(fog.far));
    const float g[3] = {1.0f, 1.0f, 1.0f};
    std::memcpy(b.data() + 140, &g[0], 4);
    std::memcpy(b.data() + 144, &g[1], 4);
    std::memcpy(b.data() + 164, &g[2], 4);
    return b;
}

std::vector<u8> sceneSettings(bool rainOnPitch, std::array<u8, 3> net1, std::array<u8, 3> net2) {
    std::vector<u8> b(48, 0);
    b[2] = rainOnPitch ? 1 : 0;
    b[4] = 1;
    // The two net colours lie back to back, at bytes 40 to 42 and 43 to 45.
    for (int i = 0; i < 3; ++i) b[40 + i] = net1[i], b[43 + i] = net2[i];
    return b;
}

// Four bytes of head, then four an entry. The count has a single byte, so a table must keep to 255
// entries.
std::vector<u8> boardTable(u8 mode, const std::vector<BoardEntry>& entries) {
    std::vector<u8> b = {mode, u8(entries.size()), 0, 0};
    for (const BoardEntry& e : entries) b.insert(b.end(), {e.panel, e.quarter, e.scrolling, 0});
    return b;
}

// ---- the sample stadiums

namespace {

using mdlw::Mesh;
using mdlw::Model;
using mdlw::Vertex;

// Scene units: a fifth of the match's, y down; the pitch is 2688 x 1741.
// The camera's scene-part presets switch parts 0-9 of the boards off by view.
constexpr u8 kBoardPart = 10;
constexpr float kHalfX = 2688, kHalfZ = 1741, kBoardZ = 1900, kBoardX = 2900;

// The normal points up, which is -1 because y runs down.
Vertex vtx(float x, float y, float z, float u, float v, u32 colour = 0xFFFFFFFFu) {
    Vertex p;
    p.x = x, p.y = y, p.z = z, p.u = u, p.v = v, p.colour = colour;
    p.nx = 0, p.ny = -1, p.nz = 0;
    return p;
}

// The slot is an index into the model's own slot list, not a texture id; model() receives the ids
// in that order.
Mesh unlit(u32 slot) {
    Mesh m;
    m.joints = {0};
    m.slot = slot;
    m.shading = 1;
    return m;
}

Model model(std::vector<u32> slots) {
    Model m;
    m.floatPositions = true;
    m.joints = {mdlw::Joint{}};
    m.slots = std::move(slots);
    return m;
}

// The sides of a quad a mesh holds: the scene objects are drawn with back faces culled, so a face seen
// from one side only (the ground from above, the sky from inside) holds that side alone.
enum class Sides { both, front, back };
// Shared by all mesh building below through the function both. Whoever narrows it must set it back
// to Sides::both, or the models built next lose one of their sides.
Sides gSides = Sides::both;
// Swapping a with b and c with d reverses the winding, which gives the same quad seen from behind.
// In the default state each call therefore stores two quads.
void both(Mesh& m, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    if (gSides != Sides::back) m.quad(a, b, c, d);
    if (gSides != Sides::front) m.quad(b, a, d, c);
}

// A quad from four corners in a grid of n x n pieces (the GE drops triangles
// that reach behind the eye), u and v repeating `ru` and `rv` times.
void face(Mesh& m, const float* a, const float* b, const float* c, const float* d, float ru = 1, float rv = 1, int n = 1) {
    // Blends the four corners: s runs from a to b and from c to d, t from the first pair to the
    // second, so s = t = 0.5 is the mean of all four.
    auto at = [&](float s, float t, float* o) {
        for (int k = 0; k < 3; ++k) o[k] = (1 - t) * ((1 - s) * a[k] + s * b[k]) + t * ((1 - s) * c[k] + s * d[k]);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Texture coordinates come from the same fractions as the positions, so the picture
            // runs on across the pieces. With ru = 8 and n = 8 each piece spans one whole repeat
            // along u.
            const float s0 = float(j) / n, s1 = float(j + 1) / n, t0 = float(i) / n, t1 = float(i + 1) / n;
            float p[4][3];
            at(s0, t0, p[0]), at(s1, t0, p[1]), at(s0, t1, p[2]), at(s1, t1, p[3]);
            both(m, vtx(p[0][0], p[0][1], p[0][2], ru * s0, rv * t0), vtx(p[1][0], p[1][1], p[1][2], ru * s1, rv * t0),
                 vtx(p[2][0], p[2][1], p[2][2], ru * s0, rv * t1), vtx(p[3][0], p[3][1], p[3][2], ru * s1, rv * t1));
        }
}

// The colours are held at full brightness and darkened by dim when the textures are made. The sky
// pair is the exception: it goes into vertex colours as it stands, so night needs a pair of its
// own.
struct Look {
    u32 crowd[2], seat, roof, sky[2], grass[2], surround;
    u8 dim;   // 255 by day
};

Look lookOf(int stadium, bool night) {
    Look l{{0xFFC06040u, 0xFFE0E0E0u}, 0xFFA05030u, 0xFFB8B0B0u, {0xFFE0B060u, 0xFFF0E0C0u}, {0xFF30A030u, 0xFF288828u},
           0xFF306030u, 255};
    // Any stadium number other than 1 keeps the default colours. Night is applied afterwards and
    // leaves the stadium's colours alone, changing the sky and the dimming.
    if (stadium == 1) l.crowd[0] = 0xFF3030C8u, l.seat = 0xFF2020A0u, l.roof = 0xFF909090u;
    if (night) l.sky[0] = 0xFF301008u, l.sky[1] = 0xFF502010u, l.dim = 110;
    return l;
}

// Scales each colour byte by d / 255, rounding down, and keeps alpha. At d = 110 the grass colour
// 0xFF30A030 becomes 0xFF144514, since 48 gives 20 and 160 gives 69; d = 255 changes nothing.
u32 dim(u32 c, u8 d) {
    u32 out = c & 0xFF000000u;
    for (int s = 0; s < 24; s += 8) out |= (((c >> s) & 0xFF) * d / 255) << s;
    return out;
}

// fn is called once a texel and returns the colour with alpha in the top byte and red in the
// lowest. The picture is then converted to an 8-bit record, with levels passed on to the
// converter.
std::vector<u8> tex8(u32 id, int w, int h, int levels, auto fn) {
    texw::Picture p;
    p.w = w, p.h = h;
    p.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.set(x, y, fn(x, y));
    texw::Record r;
    texw::fromPicture(p, texw::kT8, id, levels, &r);
    return texw::recordBytes(r);
}

std::vector<u8> flat(u32 id, u32 colour) {
    return tex8(id, 16, 16, 0, [=](int, int) { return colour; });
}

// The gradient lives in the vertices, from the top colour to the low one, while the sky's texture
// is plain white.
Model sky(const Look& l) {
    Model m = model({kTexSky});
    Mesh s = unlit(0);
    s.shading = 6;
    s.colours = true;
    const float r = 8000;
    const u32 top = l.sky[0], low = l.sky[1];
    // Four walls and a lid around the eye; the ground hides the lower half. The sky follows the eye, which
    // sees its walls from inside alone.
    const float c[4][2] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
    gSides = Sides::back;
    for (int i = 0; i < 4; ++i) {
        const float* a = c[i];
        const float* b = c[(i + 1) % 4];
        // Each wall is cut into 8 strips; the first wall runs from x = -8000 to 8000, so its first
        // strip ends at -6000.
        for (int k = 0; k < 8; ++k) {
            const float t0 = float(k) / 8, t1 = float(k + 1) / 8;
            auto lerp = [&](float t, float p, float q) { return p + t * (q - p); };
            const float x0 = lerp(t0, a[0], b[0]), z0 = lerp(t0, a[1], b[1]), x1 = lerp(t1, a[0], b[0]), z1 = lerp(t1, a[1], b[1]);
            both(s, vtx(x0, -r, z0, 0, 0, top), vtx(x1, -r, z1, 1, 0, top), vtx(x0, 3000, z0, 0, 1, low), vtx(x1, 3000, z1, 1, 1, low));
        }
    }
    // Restored before the lid, which therefore holds both of its sides, unlike the walls.
    gSides = Sides::both;
    both(s, vtx(-r, -r, -r, 0, 0, top), vtx(r, -r, -r, 1, 0, top), vtx(-r, -r, r, 0, 1, top), vtx(r, -r, r, 1, 1, top));
    m.meshes.push_back(s);
    return m;
}

// The ground round the pitch's grass, out to beyond the stands: a ring, so that
// nothing is drawn twice under the pitch.
Model surround() {
    Model m = model({kTexSurround});
    Mesh g = unlit(0);
    const float gx = 3000, gz = 2000, ox = 9000, oz = 8000;
    // Each row is x0, z0, x1, z1: two strips across the full width, then the two pieces between
    // them. The hole they leave, 3000 by 2000 from the centre, is larger than the pitch's 2688 by
    // 1741, so the grass must cover a margin too.
    const float rings[4][4] = {{-ox, -oz, ox, -gz}, {-ox, gz, ox, oz}, {-ox, -gz, -gx, gz}, {gx, -gz, ox, gz}};
    for (const auto& r : rings) {
        const float a[3] = {r[0], 1, r[1]}, b[3] = {r[2], 1, r[1]}, c[3] = {r[0], 1, r[3]}, d[3] = {r[2], 1, r[3]};
        gSides = Sides::back;   // seen from above alone
        // One repeat of the picture covers 500 units whatever the piece's size: the first strip,
        // 18000 by 6000, repeats it 36 by 12 times.
        face(g, a, b, c, d, (r[2] - r[0]) / 500, (r[3] - r[1]) / 500, 8);
        gSides = Sides::both;
    }
    m.meshes.push_back(g);
    return m;
}

// A stand along one side: a raked bank of seats rising away from the pitch, and its back wall.
Model stand(int side, u32 seatTex) {
    Model m = model({kTexCrowd, kTexConcrete, seatTex});
    Mesh crowd = unlit(0), wall = unlit(1), front = unlit(2);
    // Sides 0 and 1 run along x at +z and -z, sides 2 and 3 along z at +x and -x. The inner edge,
    // 2050 or 3050, stays behind the boards at 1900 and 2900.
    const bool alongX = side < 2;
    const float sgn = side % 2 ? -1.0f : 1.0f;
    const float inner = alongX ? 2050 : 3050, outer = inner + 1300, len = alongX ? 3000 : 2000;
    // Lets the three faces be written once for all four sides: along follows the stand, and depth
    // is the distance from the pitch's centre with the side's sign put on.
    auto P = [&](float along, float y, float depth, float* out) {
        if (alongX) out[0] = along, out[1] = y, out[2] = sgn * depth;
        else out[0] = sgn * depth, out[1] = y, out[2] = along;
    };
    float a[3], b[3], c[3], d[3];
    P(-len, -40, inner, a), P(len, -40, inner, b), P(-len, -720, outer, c), P(len, -720, outer, d);
    // the crowd's picture repeats 8 times along and twice up: a seat some 23 units wide, a row 46 deep
    face(crowd, a, b, c, d, 8, 2, 8);
    P(-len, 0, inner, a), P(len, 0, inner, b), P(-len, -40, inner, c), P(len, -40, inner, d);
    // The low wall at the foot of the bank, 40 units high, is the part that takes the seat texture
    // given by the caller.
    face(front, a, b, c, d, 30, 1, 8);
    P(-len, -720, outer, a), P(len, -720, outer, b), P(-len, 0, outer, c), P(len, 0, outer, d);
    face(wall, a, b, c, d, 20, 4, 8);
    m.meshes = {crowd, front, wall};
    return m;
}

Model roof() {
    Model m = model({kTexRoof});
    Mesh r = unlit(0);
    // Over the far stand (model +z).
    const float a[3] = {-3100, -900, 2300}, b[3] = {3100, -900, 2300}, c[3] = {-3100, -980, 3500}, d[3] = {3100, -980, 3500};
    // Reaches from z = 2300 to 3500 above side 0, whose bank runs from 2050 to 3350: the front
    // rows stay uncovered and the back wall lies under the roof.
    face(r, a, b, c, d, 12, 3, 6);
    m.meshes.push_back(r);
    return m;
}

// Six numbers make a box: the centre, then half the size along each axis. A goal post with centre
// y = -64 and half height 64 thus stands from 0 to -128.
Model boxes(u32 tex, const std::vector<std::array<float, 6>>& list) {
    Model m = model({tex});
    Mesh b = unlit(0);
    for (const auto& x : list) b.box(x[0], x[1], x[2], x[3], x[4], x[5]);
    m.meshes.push_back(b);
    return m;
}

// Boards on slots 10300 + first .. first + 3: along both touchlines (8 boards
// of 1200) or behind both goals (4).
Model boards(int first, int count, bool touchlines) {
    std::vector<u32> slots;
    // Each board has a slot of its own, so that its picture can differ from its neighbours'.
    for (int i = 0; i < count; ++i) slots.push_back(kBoardSlot + u32(first + i));
    Model m = model(slots);
    m.parts = kBoardPart + 1;
    const int perSide = count / 2;
    for (int i = 0; i < count; ++i) {
        Mesh b = unlit(u32(i));
        b.part = kBoardPart;
        // Centres the row on the pitch. With four boards a side they start at -2400, -1200, 0 and
        // 1200; with two, at -1200 and 0. The first half of the boards goes to the negative side.
        const float side = i < perSide ? -1.0f : 1.0f, s0 = -1200.0f * float(perSide) / 2 + 1200.0f * float(i % perSide);
        const float s1 = s0 + 1200;
        float a[3], bb[3], c[3], d[3];
        // Touchline boards share one z and run along x; the others share one x and run along z.
        if (touchlines) a[0] = c[0] = s0, bb[0] = d[0] = s1, a[2] = bb[2] = c[2] = d[2] = side * kBoardZ;
        else a[2] = c[2] = s0, bb[2] = d[2] = s1, a[0] = bb[0] = c[0] = d[0] = side * kBoardX;
        a[1] = bb[1] = -50, c[1] = d[1] = 0;
        face(b, a, bb, c, d);
        m.meshes.push_back(b);
    }
    return m;
}
Model touchlineBoards() { return boards(0, kBoards, true); }
// Starts at board 4, so the goal ends draw with the same texture ids as touchline boards 4 to 7.
Model endBoards() { return boards(4, 4, false); }

// The goal frames at both ends, around the net: goal line 2688, back 2787, posts at 190.2, bar at 128.
Model goalFrames() {
    std::vector<std::array<float, 6>> parts;
    for (float s : {-1.0f, 1.0f}) {
        const float x = s * kHalfX, r = 3;
        parts.push_back({x, -64, -190.2f, r, 64, r});
        parts.push_back({x, -64, 190.2f, r, 64, r});
        parts.push_back({x, -128, 0, r, r, 193});
        // The bars on the ground that carry the frame back from each post: centred 50 behind the
        // goal line with half length 50, they end at 2788.
        parts.push_back({x + s * 50, -1, -190.2f, 50, 1, 1.5f});
        parts.push_back({x + s * 50, -1, 190.2f, 50, 1, 1.5f});
    }
    return boxes(kTexFrame, parts);
}

std::vector<u8> boardTexture(u32 id, int i, u8 d) {
    static const u32 kColours[kBoards] = {0xFFD02020u, 0xFF2020D0u, 0xFFE0A020u, 0xFFF0C010u,
                                          0xFF20C0C0u, 0xFFF08020u, 0xFFF0F0F0u, 0xFFA02080u};
    return artw::boardTexture(id, i, kColours[i % kBoards], d);
}

// Night is baked into the pictures: the same set of ids is made with darker colours. The plain
// white ones (sky, lines, frames) are not dimmed.
std::vector<u8> baseTextures(const Look& l) {
    const u8 d = l.dim;
    std::vector<std::vector<u8>> t;
    // Two mowing stripes of 16 texels each.
    t.push_back(tex8(kTexGrass, 32, 32, 0, [&](int x, int) { return dim(x < 16 ? l.grass[0] : l.grass[1], d); }));
    t.push_back(flat(kTexSky, 0xFFFFFFFFu));
    t.push_back(artw::crowdTexture(kTexCrowd, l.crowd[0], l.crowd[1], l.seat, d));
    t.push_back(tex8(kTexRoof, 16, 16, 0, [&](int x, int) { return dim(x % 8 ? l.roof : 0xFF606060u, d); }));
    t.push_back(flat(kTexLines, 0xFFFFFFFFu));
    t.push_back(flat(kTexSurround, dim(l.surround, d)));
    t.push_back(tex8(kTexConcrete, 16, 16, 0, [&](int, int y) { return dim(y % 8 ? 0xFF989090u : 0xFF787070u, d); }));
    t.push_back(flat(kTexFrame, 0xFFFFFFFFu));
    for (int i = 0; i < kBoards; ++i) t.push_back(boardTexture(kBoardSlot + u32(i), i, d));
    return texw::textureSet(t);
}

std::vector<u8> variantTextures(u32 colour, u8 d) { return texw::textureSet({flat(kTexVariant, dim(colour, d))}); }

std::vector<u8> effectData(bool night) {
    // Set 0: walls behind the boards, by side.
    auto wall = [](s16 x0, s16 z0, s16 x1, s16 z1, std::array<s16, 3> n) {
        return Quad{{x0, 0, z0, x1, 0, z1, x0, -600, z0, x1, -600, z1}, n};
    };
    // The lists go by side, -x, +z, -z, +x, and each normal points back towards the pitch.
    // sampleSceneFile keeps the same order for its boards.
    const std::array<std::vector<Quad>, 4> walls = {
        std::vector<Quad>{wall(-15200, -10000, -15200, 10000, {4096, 0, 0})},
        std::vector<Quad>{wall(-15200, 10000, 15200, 10000, {0, 0, -4096})},
        std::vector<Quad>{wall(-15200, -10000, 15200, -10000, {0, 0, 4096})},
        std::vector<Quad>{wall(15200, -10000, 15200, 10000, {-4096, 0, 0})}};
    const Marker marker{1, 0, 0, 0};
    // A stand shadow over the far touchline, fading into the pitch through one cell of triangles.
    std::vector<ShadowCell> cells(900);
    // Rows 19 to 29 are in even shadow across all 30 columns, and the rows before them keep the
    // default shade.
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 30; ++col)
            if (row >= 19) cells[size_t(row * 30 + col)].shade = 30000;
    // Cell 555, just before the shaded rows, uses both triangles. They form a rectangle whose
    // shade climbs from 0 at z = 6000 to 30000 at z = 8000, the value of the shaded cells.
    cells[18 * 30 + 15].triangles = {0, 1};
    const std::vector<std::array<s16, 3>> tris = {{0, 1, 2}, {0, 2, 3}};
    const std::vector<ShadowVertexW> verts = {{0, 6000, 0}, {0, 8000, 30000}, {2000, 8000, 30000}, {2000, 6000, 0}};
    const std::vector<u8> stands = standData(sampleStands());
    const Fog day{200, 200, 215, 230, 6000, 40000}, dark{255, 8, 10, 24, 2500, 9000};
    const Fog& fog = night ? dark : day;
    // The two light sets differ in mode and colour but share the fog, which is what night changes
    // for both apart from the first set's mode.
    const std::vector<u8> light = lightData(sceneSettings(true, {255, 255, 255}, {235, 235, 255}),
                                            lightSet(night ? 3 : 1, {100, 100, 100}, fog), lightSet(4, {90, 90, 110}, fog));
    // Five entries told apart by position: the outer walls, a set with four empty lists, the
    // shadow map, the stands and the lights.
    return table({collisionSet(walls, &marker), collisionSet({}, nullptr), shadowMap(cells, tris, verts), stands, light});
}

std::vector<u8> propContainer() {
    // Each shot set is packed on its own, so either can be expanded without the other.
    return table({packw::packZlib(shotTable(sampleShots(0))), packw::packZlib(shotTable(sampleShots(1)))});
}

std::vector<u8> modelBytes(const Model& m) { return mdlw::build(m); }

}  // namespace

// Appends the float's bit pattern unchanged; the copy through memcpy avoids reading a float
// through an integer pointer.
void appF(std::vector<u8>& b, f32 v) {
    u32 u;
    std::memcpy(&u, &v, 4);
    app32(b, u);
}

std::vector<u8> standData(const StandDataW& d) {
    std::vector<u8> out(4 * 13, 0);
    // Records the current end of the buffer as the offset in the given head word. It must run
    // immediately before the section is appended, or the word would point elsewhere.
    auto here = [&](u32 word) {
        const u32 off = u32(out.size());
        std::memcpy(out.data() + 4 * word, &off, 4);
    };
    // The first four words do not follow the stands' numbering: word 0 locates stand 1, word 1
    // stand 3, word 2 stand 2 and word 3 stand 0.
    static const int kStandOfWord[4] = {1, 3, 2, 0};
    for (u32 w = 0; w < 4; ++w) {
        here(w);
        const auto& list = d.areas[size_t(kStandOfWord[w])];
        app32(out, u32(list.size()));
        for (const StandAreaW& a : list) {
            for (const auto& c : a.p)
                for (f32 v : c) appF(out, v);
            appF(out, a.facingX), appF(out, a.facingZ), appF(out, a.value);
            app16(out, a.kinds), app16(out, 0);
        }
    }
    // A 32-bit count, then 16 bytes a point. An empty list still takes its 4-byte count, so its
    // offset stays valid.
    auto points = [&](u32 word, const std::vector<PointW>& list) {
        here(word);
        app32(out, u32(list.size()));
        for (const PointW& p : list) appF(out, p.x), appF(out, p.y), appF(out, p.z), appF(out, p.value);
    };
    // Flags fill words 4 to 7 with the variant as the slower index: v = 1, e = 0 goes to word 6.
    for (u32 v = 0; v < 2; ++v)
        for (u32 e = 0; e < 2; ++e) points(4 + 2 * v + e, d.flags[v][e]);
    here(8);
    app32(out, u32(d.lights.size()));
    // A light takes 20 bytes: its size, two 16-bit values and a position.
    for (const LightW& l : d.lights) {
        appF(out, l.size);
        app16(out, u16(l.group)), app16(out, u16(l.flare));
        appF(out, l.x), appF(out, l.y), appF(out, l.z);
    }
    points(10, d.grids[0]);
    points(11, d.grids[1]);
    // Words 9 and 12 name an empty list each.
    here(9);
    app32(out, 0);
    here(12);
    app32(out, 0);
    return out;
}

// Stands 0 and 1 behind the goals (game x < 0 and > 0), 2 the far side
// (game z > 0), 3 the near side; each crowd bank rises from the front row
// at y -200 to the back at y -3600.
StandDataW sampleStands() {
    StandDataW d;
    for (int s = 0; s < 4; ++s) {
        const bool side = s >= 2;
        const f32 sgn = (s == 0 || s == 3) ? -1.0f : 1.0f;
        // These match the drawn banks of stand() at five times the size: 10250 is 5 * 2050, 21750
        // is 5 * 4350, and the heights -200 and -3600 are -40 and -720 there. A change to one
        // needs the same change to the other, or the crowd areas leave the seats.
        const f32 inner = side ? 10250 : 15250, outer = side ? 16750 : 21750, len = side ? 15000 : 10000;
        for (int i = 0; i < 4; ++i) {
            // Cuts the stand's length into four equal areas; on a 30000 long side they start at
            // -15000, -7500, 0 and 7500.
            const f32 a0 = -len + 2 * len * f32(i) / 4, a1 = a0 + 2 * len / 4;
            auto P = [&](f32 along, f32 y, f32 depth) {
                return side ? std::array<f32, 3>{along, y, sgn * depth} : std::array<f32, 3>{sgn * depth, y, along};
            };
            StandAreaW a{};
            a.p = {P(a0, -200, inner), P(a1, -200, inner), P(a0, -3600, outer), P(a1, -3600, outer)};
            // Facing the pitch, in scene axes (x negated).
            a.facingX = side ? 0 : sgn;
            a.facingZ = side ? -sgn : 0;
            a.value = 0.1f * f32(i);
            // The four areas get different bit sets: 0x63, 0x67, 0x63 and 0x65 for i = 0 to 3.
            a.kinds = u16(0x61 | (i % 2 ? 0x4 : 0x2) | (i == 1 ? 0x6 : 0));
            d.areas[size_t(s)].push_back(a);
        }
    }
    for (int v = 0; v < 2; ++v)
        for (int e = 0; e < 2; ++e) {
            const f32 sgn = e == 0 ? 1.0f : -1.0f;
            // Variant 0 has four flags and variant 1 six, each 2800 further along z. Odd ones
            // stand 800 further out and 300 higher.
            for (int i = 0; i < 4 + 2 * v; ++i)
                d.flags[size_t(v)][size_t(e)].push_back({sgn * (16000 + 800 * f32(i % 2)), -600 - 300 * f32(i % 2),
                                                        -7000 + 2800 * f32(i), 0.2f * f32(i % 3)});
        }
    for (int e = 0; e < 2; ++e) {
        const f32 sgn = e == 0 ? 1.0f : -1.0f;
        // A grid of 11 by 11 points, 121 an end, stored row by row. Each row lies 500 further back
        // and 260 higher, from y = -400 to -3000.
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 11; ++c)
                d.grids[size_t(e)].push_back({sgn * (16000 + 500 * f32(r)), -400 - 260 * f32(r), -3000 + 600 * f32(c), 0.05f * f32(r)});
    }
    for (int i = 0; i < 4; ++i) {
        // One light near each corner: the lowest bit of i picks the x side, and the first two
        // lights share +z and group 0.
        const f32 x = i % 2 ? 15000.0f : -15000.0f, z = i < 2 ? 12000.0f : -12000.0f;
        d.lights.push_back({1, s16(i < 2 ? 0 : 1), 1, x, -7000, z});
    }
    return d;
}

std::vector<u8> shotTable(const std::vector<ShotW>& shots) {
    std::vector<u8> out;
    app32(out, u32(shots.size()));
    const size_t table = out.size();
    // The offset table is reserved before any record, because shots vary in length with their
    // commands. For two shots it takes bytes 4 to 11, so the first record starts at 12.
    out.resize(out.size() + 4 * shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        const u32 off = u32(out.size());
        // The address is worked out afresh for each shot, since appending a record may move the
        // vector's storage.
        std::memcpy(out.data() + table + 4 * i, &off, 4);
        const ShotW& s = shots[i];
        app32(out, s.duration);
        app16(out, s.curveXz), app16(out, s.curveY);
        appF(out, s.focal0);
        for (f32 v : s.eye0) appF(out, v);
        for (f32 v : s.target0) appF(out, v);
        appF(out, s.focal1);
        for (f32 v : s.eye1) appF(out, v);
        for (f32 v : s.target1) appF(out, v);
        app32(out, 0);   // the word before the commands is not read
        for (u32 w : s.commands) app32(out, w);
        // Appended after every shot's commands, whatever words the shot's own list ends with.
        app32(out, 0xff000001u);
    }
    return out;
}

// Set 0 sweeps from behind one goal along the far stand to the broadcast
// view; set 1 (the looping set) rises over the near side.
std::vector<ShotW> sampleShots(int set) {
    // Each shot begins with the focal length, eye and target on which the one before it ended, so
    // the cuts do not show. Set 0 ends on focal length 400 and eye (0, -9000, 19000), the
    // broadcast view that scene_render.cpp uses. Keep both ends equal when a shot is changed.
    const u32 kEffects = 0xff000004u, kHide = 0xff000002u, kParts = 0xff000003u, kFog = 0xff000005u;
    if (set == 0)
        return {{40, 3, 3, 300, {-12500, -2500, 7000}, {0, -500, 0}, 360, {-14000, -5000, 17000}, {0, 0, 0},
                 {kEffects, 0x200 | 0x400 | 0x80 | 0x40 | 0x10, kHide, 1u << 7}},
                {30, 2, 0, 360, {-14000, -5000, 17000}, {0, 0, 0}, 400, {6000, -7000, 19000}, {0, 0, 0},
                 {kEffects, 0x200 | 0x40 | 0x80 | 0x1 | 0x4, kFog, 0}},
                {24, 1, 1, 400, {6000, -7000, 19000}, {0, 0, 0}, 400, {0, -9000, 19000}, {0, 0, 0},
                 {kEffects, 0x200 | 0x400, kParts, 18, 1, 0xff000001u}}};
    return {{60, 3, 3, 320, {-20000, -4000, -15000}, {0, -500, 0}, 400, {0, -9000, 19000}, {0, 0, 0},
             {kEffects, 0x200 | 0x400 | 0x40 | 0x80 | 0x2 | 0x8 | 0x10}},
            {40, 3, 1, 400, {0, -9000, 19000}, {0, 0, 0}, 380, {14000, -6000, 16000}, {0, 0, 0},
             {kEffects, 0x200 | 0x40}}};
}

// The objects as the camera's scene-part presets see them: 0 sky, 1 the
// ground, 4 scoreboard, 5 the pitch with the goal frames, 6 corner poles,
// 7 dugouts, 8 and 9 the end stands, 10 the far and 11 the near stand,
// 16 the far stand's roof, 18 and 19 the boards.
std::vector<u8> sampleBaseFile(int stadium, bool night) {
    const Look l = lookOf(stadium, night);
    // Indices that are not filled below remain empty and reach the table as entries without data.
    std::vector<std::vector<u8>> objects(26);
    objects[0] = modelBytes(sky(l));
    objects[1] = modelBytes(surround());
    objects[3] = modelBytes(endBoards());   // replaced by the scene file's
    objects[4] = modelBytes(boxes(kTexConcrete, {{0, -1000, 3450, 300, 60, 20}}));   // scoreboard
    Model pitch = mdlw::pitchWith(kTexGrass, kTexLines, 28);
    // The goal frames are merged into the pitch model. Their meshes name slot 0 of their own
    // model, so the frame texture is added to the pitch's slots and each mesh is pointed at that
    // new last slot; otherwise they would draw with the pitch's first texture.
    pitch.slots.push_back(kTexFrame);
    for (Mesh f : goalFrames().meshes) {
        f.slot = u32(pitch.slots.size() - 1);
        pitch.meshes.push_back(f);
    }
    objects[5] = modelBytes(pitch);
    objects[6] = modelBytes(boxes(kTexFrame, {{-kHalfX, -15, -kHalfZ, 1, 15, 1}, {kHalfX, -15, -kHalfZ, 1, 15, 1},
                                              {-kHalfX, -15, kHalfZ, 1, 15, 1}, {kHalfX, -15, kHalfZ, 1, 15, 1}}));
    objects[7] = modelBytes(boxes(kTexConcrete, {{0, -20, -1950, 200, 20, 30}}));
    // The half turn of every object puts model +z on the far side (game -z, away
    // from the main stand) and model +x at the game's +x end.
    objects[8] = modelBytes(stand(2, kTexCrowd));
    objects[9] = modelBytes(stand(3, kTexCrowd));
    // Side 0 alone takes kTexVariant for its front wall. Members 4 to 6 below each carry that same
    // id in another colour, so whichever of them is loaded colours this wall.
    objects[10] = modelBytes(stand(0, kTexVariant));
    objects[11] = modelBytes(stand(1, kTexCrowd));
    objects[16] = modelBytes(roof());
    objects[18] = modelBytes(touchlineBoards());   // replaced by the scene file's
    objects[19] = modelBytes(endBoards());
    const u8 d = l.dim;
    std::vector<std::vector<u8>> members(7);
    members[0] = packw::packZlib(baseTextures(l));
    members[1] = packw::packZlib(table(objects));
    members[2] = packw::packZlib(effectData(night));
    // Stored without compression, as the two shot tables inside are already packed.
    members[3] = storedMember(propContainer());
    members[4] = packw::packZlib(variantTextures(0xFFA05030u, d));
    members[5] = packw::packZlib(variantTextures(0xFF50A030u, d));
    members[6] = packw::packZlib(variantTextures(0xFFC03020u, d));
    return container(members);
}

// The two versions differ in the collision lines along the touchlines, at 9600 instead of 9500;
// their models are the same.
std::vector<u8> sampleSceneFile(bool second) {
    const std::vector<u8> models = table({modelBytes(touchlineBoards()),
                                          modelBytes(boxes(kTexConcrete, {{-600, -20, -1980, 150, 20, 30}, {600, -20, -1980, 150, 20, 30}})),
                                          modelBytes(endBoards())});
    auto board = [](s16 x0, s16 z0, s16 x1, s16 z1, std::array<s16, 3> n) {
        return Quad{{x0, 0, z0, x1, 0, z1, x0, -250, z0, x1, -250, z1}, n};
    };
    const s16 z = second ? 9600 : 9500;
    // Agrees with the drawn boards at five times the scale: 14500 is 5 * 2900, 9500 is 5 * 1900,
    // 12000 and 6000 are the half lengths of the rows, and 250 is the height of 50.
    const std::array<std::vector<Quad>, 4> lists = {
        std::vector<Quad>{board(-14500, -6000, -14500, 6000, {4096, 0, 0})},
        std::vector<Quad>{board(-12000, z, 12000, z, {0, 0, -4096})},
        std::vector<Quad>{board(-12000, s16(-z), 12000, s16(-z), {0, 0, 4096})},
        std::vector<Quad>{board(14500, -6000, 14500, 6000, {-4096, 0, 0})}};
    return container({packw::packZlib(models), packw::packZlib(collisionSet(lists, nullptr))});
}

std::vector<u8> samplePresetFile() {
    std::vector<std::vector<u8>> panels;
    static const u32 kPanel[4][4] = {{0xFFC01010u, 0xFF1010C0u, 0xFF10A010u, 0xFFC0C010u},
                                     {0xFFC0C0C0u, 0xFF202020u, 0xFFF08010u, 0xFF1080F0u},
                                     {0xFFC01080u, 0xFF80C010u, 0xFF1080C0u, 0xFF808080u},
                                     {0xFFF0F0F0u, 0xFFF01010u, 0xFF1010F0u, 0xFF10F010u}};
    // Each panel stacks four quarters of 16 rows, one colour each, crossed by white diagonals
    // where the sum of the 4-texel block numbers divides by 5.
    for (u32 p = 0; p < 4; ++p)
        panels.push_back(tex8(kBoardPanel + p, 32, 64, 0, [=](int x, int y) { return (x / 4 + y / 4) % 5 ? kPanel[p][y / 16] : 0xFFFFFFFFu; }));
    std::vector<BoardEntry> boards;
    // Panels and quarters advance together through 0 to 3, so boards 0 to 3 all look different;
    // every second board scrolls.
    for (int i = 0; i < kBoards; ++i) boards.push_back({u8(i % 4), u8(i % 4), u8(i % 2)});
    return container({packw::packZlib(texw::textureSet(panels)), packw::packZlib(boardTable(0, boards))});
}

std::vector<u8> sampleCommonTextures() {
    std::vector<std::vector<u8>> t;
    t.push_back(tex8(kTexTies, 16, 16, 0, [](int, int) { return 0xFFE8E8E8u; }));
    // The net: a square mesh of threads, clear between them; two smaller levels.
    t.push_back(tex8(kTexNet, 16, 16, 2, [](int x, int y) { return x < 2 || y < 2 ? 0xFFFFFFFFu : 0x00FFFFFFu; }));
    // Soft round sprites: the floodlight glows (two groups), the photo flashes,
    // the smoke puff, and the lens flare's sheet of four cells and its ring.
    auto soft = [](f32 dx, f32 dy, f32 r, u32 rgb) {
        // Alpha falls with the square of the distance left to the rim: at half the radius 255 *
        // 0.5 * 0.5 gives 63, which the mask lowers to 0x30. Masking leaves at most 16 alpha
        // steps, which keeps the number of colours low for the 8-bit palette.
        const f32 d = std::sqrt(dx * dx + dy * dy) / r;
        const u32 a = d >= 1 ? 0 : u32(255 * (1 - d) * (1 - d));
        return (a & 0xF0u) << 24 | rgb;
    };
    t.push_back(tex8(10048, 32, 32, 0, [&](int x, int y) { return soft(f32(x) - 15.5f, f32(y) - 15.5f, 16, 0xFFF0D0u); }));
    t.push_back(tex8(11010, 32, 32, 0, [&](int x, int y) { return soft(f32(x) - 15.5f, f32(y) - 15.5f, 16, 0xFFFFFFu); }));
    t.push_back(tex8(11006, 16, 16, 0, [&](int x, int y) {
        // The centre lies between texels 7 and 8, so the test below takes two texel columns and
        // two rows and draws a white cross over the soft disc.
        const f32 dx = f32(x) - 7.5f, dy = f32(y) - 7.5f;
        return std::fabs(dx) < 1 || std::fabs(dy) < 1 ? 0xFFFFFFFFu : soft(dx, dy, 6, 0xFFFFFFu);
    }));
    t.push_back(tex8(11001, 32, 32, 0, [&](int x, int y) { return soft(f32(x) - 15.5f, f32(y) - 15.5f, 16, 0xE8E8E8u); }));
    t.push_back(tex8(11007, 32, 32, 0, [&](int x, int y) {
        // Picks the centre of the 16 x 16 cell the texel is in, so each cell gets a whole sprite;
        // the left and right halves differ in colour.
        const int cx = x < 16 ? 8 : 24, cy = y < 16 ? 8 : 24;
        return soft(f32(x - cx) + 0.5f, f32(y - cy) + 0.5f, 8, x < 16 ? 0x80C0FFu : 0xFFC080u);
    }));
    t.push_back(tex8(11008, 32, 32, 0, [&](int x, int y) {
        const f32 d = std::sqrt((f32(x) - 15.5f) * (f32(x) - 15.5f) + (f32(y) - 15.5f) * (f32(y) - 15.5f));
        // A band around radius 12, a little under 4 texels wide, at constant alpha 0x60 and clear
        // elsewhere.
        return std::fabs(d - 12) < 2 ? 0x60A0FFA0u : 0x00000000u;
    }));
    // The corner flags' cloth: red and yellow halves.
    t.push_back(tex8(10052, 16, 16, 0, [](int x, int) { return x < 8 ? 0xFFE02020u : 0xFFF0D020u; }));
    return packw::packZlib(texw::textureSet(t));
}

// Ids come in runs of a base file and two scene files, such as 74451, 74452 and 74453. The same
// two scene files serve every run, so the stadiums differ through their base files alone.
std::map<u32, std::vector<u8>> sampleSceneFiles() {
    std::map<u32, std::vector<u8>> f;
    f[kCommonTextures] = sampleCommonTextures();
    const std::vector<u8> scene = sampleSceneFile(false), scene14 = sampleSceneFile(true);
    // Stadium 0 by day and by night (one base file), stadium 1 by day and by night.
    f[74445] = sampleBaseFile(0, false);
    f[74446] = scene, f[74447] = scene14;
    f[74451] = sampleBaseFile(1, false);
    f[74452] = scene, f[74453] = scene14;
    f[74454] = sampleBaseFile(1, true);
    f[74455] = scene, f[74456] = scene14;
    f[kFastDrawBase] = sampleBaseFile(0, false);
    f[74590] = scene, f[74591] = scene14;
    f[kSamplePreset0] = samplePresetFile();
    f[kColdFiles[0]] = packw::packZlib(texw::textureSet({flat(kTexCold, 0xFF808080u)}));
    f[kColdFiles[1]] = packw::packZlib(texw::textureSet({flat(kTexCold, 0xFFF0F0F0u)}));
    f[kVariantFiles[0]] = packw::packZlib(texw::textureSet({flat(kTexVariantFile, 0xFF404040u)}));
    f[kVariantFiles[1]] = packw::packZlib(texw::textureSet({flat(kTexVariantFile, 0xFFA04040u)}));
    return f;
}

// Ids without a name of their own fall through to the number, so 74445 becomes scene_74445.bin.
std::string sampleFileName(u32 id) {
    switch (id) {
    case kCommonTextures: return "scene_common.bin";
    case kSamplePreset0: return "scene_preset00.bin";
    case kFastDrawBase: return "scene_fast.bin";
    case kColdFiles[0]: return "scene_mild.bin";
    case kColdFiles[1]: return "scene_cold.bin";
    case kVariantFiles[0]: return "scene_variant1.bin";
    case kVariantFiles[1]: return "scene_variant2.bin";
    default: return "scene_" + std::to_string(id) + ".bin";
    }
}

// The four boxes meet without gaps: foot 0 to -4, stem to -20, cup to -36 and rim to -40.
std::vector<u8> sampleTrophyModel() {
    // A cup on a stem and a foot, 40 units high, standing on y = 0.
    return modelBytes(boxes(kTexTrophy, {{0, -2, 0, 8, 2, 8}, {0, -12, 0, 2, 8, 2}, {0, -28, 0, 9, 8, 9}, {0, -38, 0, 11, 2, 11}}));
}

// Two entries, the models and then their textures, each behind 32 zero bytes of its own and left
// unpacked. The texture set must hold the ids that both the trophy and the figure draw with.
std::vector<u8> sampleObjectTable() {
    std::vector<u8> m0(32, 0), m1(32, 0);
    const std::vector<u8> models = table({sampleTrophyModel(), mdlw::build(mdlw::figure())});
    // the figure in a yellow suit with a light face; the mascot's suit, which its side's colours tint
    const std::vector<u8> set = texw::textureSet({flat(kTexTrophy, 0xFFE8C040u), flat(mdlw::kTexKit, 0xFF10D0F0u),
                                                  flat(mdlw::kTexFace, 0xFF90B8E8u), flat(mdlw::kTexWhite, 0xFFFFFFFFu),
                                                  chrw::mascotSuitTextureRecord()});
    m0.insert(m0.end(), models.begin(), models.end());
    m1.insert(m1.end(), set.begin(), set.end());
    packw::RelocBlockWriter w(2);
    w.add(0, m0.data(), m0.size(), 64);
    w.add(1, m1.data(), m1.size(), 64);
    return w.finish();
}

}  // namespace scnw
