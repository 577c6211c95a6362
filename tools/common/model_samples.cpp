/*
 * Builds sample models and textures in memory, with no input data. The model functions fill a
 * Model with joints, texture slots and meshes, and the byte functions pass such models through
 * build, or procedural pictures through texw, to get file data. Meshes refer to joints, skins and
 * texture slots by index, so the order in which a model's lists are filled must match the numbers
 * its meshes use. Lengths run at about 51.2 units to the metre, and y grows downwards, so anything
 * above the ground has a negative y. Nothing is kept between calls.
 */
#include "model_samples.h"

#include "packed_writer.h"

#include "texture_writer.h"

#include <cmath>

namespace mdlw {

namespace {

// The default normal (0, -1, 0) points up, because up is negative y; ground geometry can therefore
// leave the normal out.
Vertex vtx(float x, float y, float z, float u, float v, float nx = 0, float ny = -1, float nz = 0) {
    Vertex p;
    p.x = x, p.y = y, p.z = z, p.u = u, p.v = v, p.nx = nx, p.ny = ny, p.nz = nz;
    return p;
}

Mesh rigid(u16 joint, u32 slot) {
    // The mesh follows one joint, so its vertices are given relative to that joint and need no
    // weights.
    Mesh m;
    m.joints = {joint};
    m.slot = slot;
    return m;
}

// A flat strip on the ground (y up is negative) from a to b, w wide.
void groundStrip(Mesh& m, float ax, float az, float bx, float bz, float w) {
    const float dx = bx - ax, dz = bz - az, l = std::sqrt(dx * dx + dz * dz);
    // The direction turned by 90 degrees and scaled to half the width. From (-2688, -1741) to
    // (2688, -1741) with w = 6 it is (0, 3), so the strip covers z from -1744 to -1738. The two
    // ends must differ, since l is a divisor.
    const float px = -dz / l * w * 0.5f, pz = dx / l * w * 0.5f;
    // Half a unit above the grass at y = 0, so that the two surfaces do not share a depth.
    const float y = -0.5f;
    m.quad(vtx(ax - px, y, az - pz, 0, 0), vtx(ax + px, y, az + pz, 1, 0), vtx(bx - px, y, bz - pz, 0, 1),
           vtx(bx + px, y, bz + pz, 1, 1));
}

// Calls fn once per pixel. It is a plain function pointer, so a lambda passed here cannot capture
// anything.
texw::Picture picture(int w, int h, u32 (*fn)(int, int)) {
    texw::Picture p;
    p.w = w, p.h = h;
    p.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.set(x, y, fn(x, y));
    return p;
}

}  // namespace

Model football() {
    Model m;
    m.joints = {Joint{}};
    m.slots = {kTexBall};
    Mesh s = rigid(0, 0);
    s.sphere(5.6f, 8, 12);
    s.specular[0] = s.specular[1] = s.specular[2] = 128;
    s.secondPass = 1.0f;
    m.meshes.push_back(s);
    return m;
}

Model matchBall(int rings, int segments) {
    Model m = football();
    m.slots = {140};
    // A fresh mesh replaces the football's, which also drops its specular colour and second pass;
    // only the joint is kept.
    m.meshes[0] = rigid(0, 0);
    m.meshes[0].sphere(5.6f, rings, segments);
    return m;
}

std::vector<u8> matchBallBlock() {
    const std::vector<u8> fine = build(matchBall(8, 12)), simple = build(matchBall(4, 6));
    packw::RelocBlockWriter w(2);
    w.add(0, fine.data(), fine.size());
    w.add(1, simple.data(), simple.size());
    return w.finish();
}

std::vector<u8> matchBallTexture() {
    texw::Record r;
    // Adding the two cell numbers and testing the low bit gives a checkerboard of 8 x 8 pixel
    // squares.
    texw::fromPicture(picture(32, 32, [](int x, int y) { return ((x / 8 + y / 8) & 1) ? 0xFF202020u : 0xFFF8F8F8u; }),
                      texw::kT8, 140, 0, &r);
    return texw::recordBytes(r);
}

Model pitch() { return pitchWith(kTexGrass, kTexWhite); }

Model pitchWith(u32 grassTex, u32 lineTex, float lineWidth) {
    Model m;
    // The grass reaches 3000 units from the centre, while 16-bit positions in sixteenths of a unit
    // stop just short of 2048.
    m.floatPositions = true;
    m.joints = {Joint{}};
    m.slots = {grassTex, lineTex};
    // Half sizes: 2688 x 1741 for the marked field, about 105 m x 68 m in full, and 3000 x 2000
    // for the grass around it.
    const float hx = 2688, hz = 1741, ex = 3000, ez = 2000;
    Mesh grass = rigid(0, 0);
    // The grass is n rows of n cells. Each row is a strip of 2 * (n + 1) = 18 vertices, and
    // neighbouring rows repeat their common edge.
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        std::vector<u16> strip;
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k < 2; ++k) {
                const float fx = float(j) / n, fz = float(i + k) / n;
                strip.push_back(u16(grass.vertices.size()));
                grass.vertices.push_back(vtx(-ex + 2 * ex * fx, 0, -ez + 2 * ez * fz, fx * 16, fz * 10));
            }
        grass.join(strip);
    }
    m.meshes.push_back(grass);
    Mesh lines = rigid(0, 1);
    lines.shading = 1;
    const float w = lineWidth;
    groundStrip(lines, -hx, -hz, hx, -hz, w);
    groundStrip(lines, hx, -hz, hx, hz, w);
    groundStrip(lines, hx, hz, -hx, hz, w);
    groundStrip(lines, -hx, hz, -hx, -hz, w);
    groundStrip(lines, 0, -hz, 0, hz, w);
    const float r = 469;   // 9.15 m
    // The centre circle is drawn as 24 straight chords of 15 degrees each.
    for (int k = 0; k < 24; ++k) {
        const float a0 = 2 * float(M_PI) * k / 24, a1 = 2 * float(M_PI) * (k + 1) / 24;
        groundStrip(lines, r * std::cos(a0), r * std::sin(a0), r * std::cos(a1), r * std::sin(a1), w);
    }
    for (float sx : {-1.0f, 1.0f}) {
        // sx mirrors the box to either end: for -1 it runs from x = -2688 inwards to -1843.
        const float x0 = sx * hx, x1 = sx * (hx - 845), z = 1034;   // 16.5 m box, 40.3 m wide
        groundStrip(lines, x0, -z, x1, -z, w);
        groundStrip(lines, x1, -z, x1, z, w);
        groundStrip(lines, x1, z, x0, z, w);
    }
    m.meshes.push_back(lines);
    return m;
}

Model goalFrame() {
    Model m;
    m.joints = {Joint{}};
    m.slots = {kTexWhite};
    Mesh f = rigid(0, 0);
    // Boxes take a centre and half sizes. A post centred at -h / 2 thus spans y from -125 to 0,
    // and the crossbar's half length hw + r reaches the outer faces of the posts.
    const float hw = 187.5f, h = 125, r = 3;
    f.box(-hw, -h / 2, 0, r, h / 2, r);
    f.box(hw, -h / 2, 0, r, h / 2, r);
    f.box(0, -h, 0, hw + r, r, r);
    f.box(-hw, -1, 60, r, 1, 60);
    f.box(hw, -1, 60, r, 1, 60);
    f.diffuse[0] = f.diffuse[1] = f.diffuse[2] = 128;
    m.meshes.push_back(f);
    return m;
}

Model figure() {
    Model m;
    m.boneCommands = true;
    m.parts = 2;
    // Positions are in model space, not relative to the parent: the head at -80 sits 8 units above
    // the chest at -72. Parents come before their children.
    const float pos[kFigureJoints][3] = {{0, -50, 0}, {0, -72, 0}, {0, -80, 0}, {-14, -74, 0}, {14, -74, 0}, {-6, -50, 0}, {6, -50, 0}};
    const s16 parent[kFigureJoints] = {-1, 0, 1, 1, 1, 0, 0};
    for (int j = 0; j < kFigureJoints; ++j) m.joints.push_back({translate(pos[j][0], pos[j][1], pos[j][2]), parent[j]});
    // Skin 0 is the hips and skin 1 the chest. The inverse matrices take model-space vertices into
    // the joint's space, which is why the skinned meshes below are laid out in model space.
    m.skins = {{kHips, rigidInverse(m.joints[kHips].matrix)}, {kChest, rigidInverse(m.joints[kChest].matrix)}};
    m.slots = {kTexKit, kTexFace, kTexWhite};

    // Head: a box above the neck; its top four corners are the morph vertices.
    Mesh head = rigid(kHead, 1);
    head.box(0, -6, 0, 5, 6, 5);
    // A box repeats each corner on three faces, so the four top corners are 12 vertices. All
    // copies must be listed, or the faces would come apart when the morph moves.
    for (u16 i = 0; i < head.vertices.size(); ++i)
        if (head.vertices[i].y < -11.5f) {
            // Taken before the push below, so the size is the index of the entry about to be
            // added.
            head.morphRanges.push_back({u16(m.morphBase.size()), i, 1});
            const Vertex& v = head.vertices[i];
            // Sixteenths of a unit, the same scale encodeVertices uses for 16-bit positions; y =
            // -12 becomes -192.
            m.morphBase.push_back({s16(std::lround(v.x * 16)), s16(std::lround(v.y * 16)), s16(std::lround(v.z * 16))});
        }
    std::vector<MorphDelta> stretch;
    // Each delta lifts its morph vertex by 6 units, or 96 sixteenths.
    for (u16 k = 0; k < m.morphBase.size(); ++k) stretch.push_back({0, s16(-6 * 16), 0, k});
    m.morphTargets = {stretch};
    m.meshes.push_back(head);

    for (int side = 0; side < 2; ++side) {
        // Adding side relies on the right joint following the left one in the enum; the legs do
        // the same.
        Mesh arm = rigid(u16(kArmL + side), 0);
        arm.box(side ? 3.0f : -3.0f, 10, 0, 3, 12, 3);
        m.meshes.push_back(arm);
    }
    for (int side = 0; side < 2; ++side) {
        // Legs carry their own colours and are drawn unlit.
        Mesh leg = rigid(u16(kLegL + side), 2);
        leg.shading = 6;
        leg.colours = true;
        leg.box(0, 25, 0, 3.5f, 25, 3.5f);
        // Box vertices lie only at y = 0 and y = 50, so the test darkens just the foot end.
        for (Vertex& v : leg.vertices) v.colour = v.y > 40 ? 0xFF202020u : 0xFFF0F0F0u;
        m.meshes.push_back(leg);
    }

    // Torso: skinned over the hips and the chest, blended by height.
    Mesh torso;
    torso.skins = {0, 1};
    torso.slot = 0;
    const int rows = 6;
    const float y0 = -48, y1 = -76, hx = 10, hz = 5;
    // The first corner is repeated at the end so that side + 1 stays in range for the last side.
    const float corners[5][2] = {{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}, {-hx, -hz}};
    for (int side = 0; side < 4; ++side) {
        std::vector<u16> strip;
        // The midpoint of a side divided by the half size gives its unit normal; side 1 yields (1,
        // 0, 0).
        const float nx = (corners[side][0] + corners[side + 1][0]) * 0.5f / hx;
        const float nz = (corners[side][1] + corners[side + 1][1]) * 0.5f / hz;
        for (int r = 0; r <= rows; ++r) {
            const float t = float(r) / rows, y = y0 + (y1 - y0) * t;
            for (int c = 0; c < 2; ++c) {
                Vertex v = vtx(corners[side + c][0], y, corners[side + c][1], float(c), t, nx, 0, nz);
                // The weights follow the order of torso.skins and add up to 1: all hips at y =
                // -48, half and half at -62, all chest at -76.
                v.weights[0] = 1.0f - t;
                v.weights[1] = t;
                strip.push_back(u16(torso.vertices.size()));
                torso.vertices.push_back(v);
            }
        }
        torso.join(strip);
    }
    m.meshes.push_back(torso);

    // A back plate drawn through its own display list, half on each skin bone.
    Mesh plate;
    plate.skins = {0, 1};
    plate.slot = 2;
    plate.ownList = true;
    plate.shading = 6;
    plate.colours = true;
    for (int k = 0; k < 4; ++k) {
        // Half a unit outside the torso's side at z = 5, so the two do not coincide. Bit 0 of k
        // picks the side and bit 1 the height, which is strip order.
        Vertex v = vtx((k & 1) ? 6.0f : -6.0f, (k & 2) ? -70.0f : -56.0f, hz + 0.5f, float(k & 1), float(k >> 1), 0, 0, 1);
        v.weights[0] = v.weights[1] = 0.5f;
        v.colour = 0xFF00FF00u;   // green
        plate.vertices.push_back(v);
    }
    plate.indices = {0, 1, 2, 3};
    m.meshes.push_back(plate);

    // A cape behind the chest: one 4 x 4 patch on shared control points, in part 1.
    Mesh cape = rigid(kChest, 2);
    cape.part = 1;
    cape.shading = 6;
    cape.colours = true;
    Patch p;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Relative to the chest joint. The quadratic term bends the cape away from the back,
            // from z = -6 at the top row to -12 at the bottom.
            Vertex v = vtx(-9 + 6.0f * i, -2 + 8.0f * j, -6 - 2.0f * float(j * j) / 3.0f, i / 3.0f, j / 3.0f);
            v.colour = 0xFF00E0E0u;   // yellow
            p.indices.push_back(u16(cape.vertices.size()));
            cape.vertices.push_back(v);
        }
    // The patch carries indices and no points of its own; the filled cape.vertices makes the
    // writer use the shared layout.
    cape.patches = {p};
    m.patchMeshes.push_back(cape);
    return m;
}

// One channel with three keys. 31 is the largest value a key's five bits can hold.
std::vector<u8> figureMorphCurve() { return buildCurve(4, 60, {{{0, 0}, {30, 31}, {59, 0}}}); }

std::vector<std::vector<u8>> modelTextures() {
    struct Spec {
        u32 id;
        int w, h;
        u32 (*fn)(int, int);
    };
    const Spec specs[] = {
        {kTexBall, 32, 32, [](int x, int y) { return ((x / 8 + y / 8) & 1) ? 0xFF202020u : 0xFFF8F8F8u; }},
        {kTexGrass, 32, 32, [](int x, int) { return x < 16 ? 0xFF30A030u : 0xFF288828u; }},
        {kTexWhite, 16, 16, [](int, int) { return 0xFFFFFFFFu; }},
        {kTexFace, 32, 32, [](int x, int y) { return (y > 8 && y < 14 && (x / 6 == 1 || x / 6 == 3)) ? 0xFF401010u : 0xFF80B0E0u; }},
        {kTexKit, 32, 32, [](int x, int) { return (x / 4) & 1 ? 0xFF2020D0u : 0xFFE0E0E0u; }},
        {kTexShine, 32, 32, [](int x, int y) { return 0xFF000000u | u32((x + y) * 4) * 0x010101u; }},
    };
    std::vector<std::vector<u8>> out;
    for (const Spec& s : specs) {
        texw::Record r;
        texw::fromPicture(picture(s.w, s.h, s.fn), texw::kT8, s.id, 0, &r);
        out.push_back(texw::recordBytes(r));
    }
    return out;
}

std::vector<u8> modelTextureSet() { return texw::textureSet(modelTextures()); }

}  // namespace mdlw
