#include "character_samples.h"

#include "character_tables.h"

#include "motion_writer.h"
#include "packed_writer.h"
#include "players/character_light.h"
#include "players/kit_cache.h"
#include "texture_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace chrw {

namespace {

using mdlw::Mesh;
using mdlw::Model;
using mdlw::Vertex;

Vertex vtx(float x, float y, float z, u32 colour) {
    Vertex v;
    v.x = x, v.y = y, v.z = z, v.colour = colour;
    v.u = x / 16, v.v = y / 16;
    return v;
}

Mesh rigid(u16 joint, u32 slot, u8 part) {
    Mesh m;
    m.joints = {joint};
    m.slot = slot;
    m.part = part;
    m.shading = 6;
    m.colours = true;
    return m;
}

void colourAll(Mesh& m, u32 c) {
    for (Vertex& v : m.vertices) v.colour = c;
}

Model skeletal() {
    Model m;
    m.boneCommands = true;
    m.joints = playerJoints();
    for (u32 t = 100; t <= 130; ++t) m.slots.push_back(t);
    return m;
}

std::vector<u8> block(const std::vector<std::vector<u8>>& members, u32 align = 64) {
    packw::RelocBlockWriter w(u32(members.size()));
    for (size_t i = 0; i < members.size(); ++i)
        if (!members[i].empty()) w.add(u32(i), members[i].data(), members[i].size(), align);
    return w.finish();
}

u32 mix(u32 a) {
    a ^= a >> 16;
    a *= 0x45d9f3bu;
    a ^= a >> 16;
    return a;
}

std::vector<u8> t8(u32 id, int w, int h, bool clut, u32 seed, const std::vector<u8>* pixels = nullptr) {
    texw::Record r;
    r.id = id;
    r.kind = texw::kT8;
    r.w = w, r.h = h;
    r.withClut = clut;
    std::vector<u8> px(size_t(w) * size_t(h));
    for (size_t i = 0; i < px.size(); ++i) px[i] = pixels ? (*pixels)[i] : u8(1 + (mix(seed + u32(i / 8)) & 0x3F));
    r.levels = {px};
    if (clut) {
        r.clut.resize(1024);
        for (int i = 0; i < 256; ++i) {
            const u32 c = mix(seed * 257 + u32(i)) | 0xFF000000u;
            std::memcpy(&r.clut[4 * i], &c, 4);
        }
    }
    return texw::recordBytes(r);
}

}  // namespace

const BackPanel kBackPanels[3] = {
    {4, -7, -10, 7, 14, -6.5f, 0.05f, 0.35f, 0.55f, 0.5f},   // the shirt, from the kit picture's shirt
    {21, -6.5f, -9, 6.5f, -4.5f, -7.0f, 0, 0, 1, 1},         // the name, across the shoulders
    {6, -5, -3.5f, 5, 6.5f, -7.0f, 0, 0, 1, 1},              // the number, most of the back below it
};

const BackPanel kChestNumber = {10, -2.5f, -9, 2.5f, -4, 7.0f, 1, 0, 0, 1};

mdlw::Vertex backVertex(const BackPanel& b, int i, int j) {
    Vertex v;
    v.x = i ? b.x1 : b.x0, v.y = j ? b.y1 : b.y0, v.z = b.z;
    v.u = i ? b.u1 : b.u0, v.v = j ? b.v1 : b.v0;
    v.nx = 0, v.ny = 0, v.nz = b.z < 0 ? -1.0f : 1.0f;
    return v;
}

const std::vector<mdlw::Joint>& playerJoints() {
    static const std::vector<mdlw::Joint> joints = [] {
        std::vector<mdlw::Joint> j;
        const auto& parents = motw::playerParents();
        for (int i = 0; i < 19; ++i)
            j.push_back({mdlw::translate(motw::kPlayerJointPos[i][0], motw::kPlayerJointPos[i][1], motw::kPlayerJointPos[i][2]), parents[i]});
        return j;
    }();
    return joints;
}

mdlw::Model kitPart(int detail, u32 style, int lastPart) {
    Model m = skeletal();
    m.parts = u32(lastPart + 1);
    const float width = 10.0f - 0.8f * float(detail);
    Mesh torso = rigid(6, 0, 0);
    // from the hips up to the neck, so that the neck and the legs join it
    torso.box(0, 0, 0, width, 14, 5);
    // the torso wears the kit picture's shirt, white so the kit's colours show
    // as they are (the levels differ in width); characters draw by texture
    // without a depth test, so the back's quads come after it in its texture
    torso.slot = kBackPanels[0].slot;
    for (Vertex& v : torso.vertices) {
        v.u = kBackPanels[0].u0 + v.u * (kBackPanels[0].u1 - kBackPanels[0].u0);
        v.v = kBackPanels[0].v0 + v.v * (kBackPanels[0].v1 - kBackPanels[0].v0);
    }
    m.meshes.push_back(torso);
    for (const BackPanel* b : {&kBackPanels[0], &kBackPanels[1], &kBackPanels[2], &kChestNumber}) {
        Mesh q = rigid(6, b->slot, 0);
        q.quad(backVertex(*b, 0, 0), backVertex(*b, 1, 0), backVertex(*b, 0, 1), backVertex(*b, 1, 1));
        m.meshes.push_back(q);
    }
    // The parts every level shows make the rest of the figure: the legs in
    // the kit's shorts and socks (part 4, or 3 with the cold-weather kit) and
    // the neck and arms with a head of its own for the far levels (part 30),
    // which the head model covers where it is drawn. The pieces reach well
    // past their joints, so that no build's bone scales part them. Each is one
    // texel of the kit picture: shorts, socks or shirt.
    struct Piece {
        u16 joints[4];
        float cy, cz, hx, hy, hz, u, v;
    };
    constexpr float kShorts[2] = {0.3f, 0.78f}, kSocks[2] = {0.8f, 0.86f}, kShirt[2] = {0.3f, 0.2f};
    const Piece legs[] = {{{2, 3}, 11, 0, 3, 15, 3, kShorts[0], kShorts[1]},
                          {{4, 5}, 10, 0, 2.5f, 16, 2.5f, kSocks[0], kSocks[1]},
                          {{12, 13}, 0, -1.5f, 2.5f, 5, 4, kSocks[0], kSocks[1]}};
    const Piece upper[] = {{{11}, 0, 0, 2.5f, 11, 2.5f, kSocks[0], kSocks[1]},
                           {{16}, -5, 0, 4, 5.3f, 4, kSocks[0], kSocks[1]},   // inside the head model's box
                           {{9, 10, 14, 15}, 6, 0, 3.5f, 9, 3, kShirt[0], kShirt[1]},
                           {{17, 18}, 0, 0, 2.5f, 4, 2.5f, kSocks[0], kSocks[1]}};
    auto addPieces = [&](u8 part, const Piece* from, size_t count) {
        for (size_t i = 0; i < count; ++i)
            for (u16 j : from[i].joints) {
                if (!j) break;
                Mesh b = rigid(j, kBackPanels[0].slot, part);
                b.box(0, from[i].cy, from[i].cz, from[i].hx, from[i].hy, from[i].hz);
                for (Vertex& x : b.vertices) x.u = from[i].u, x.v = from[i].v, x.colour = 0xFFFFFFFFu;
                m.meshes.push_back(b);
            }
    };
    // (the players' kits; the special kits keep their small pieces in their smaller buffer)
    const bool player = lastPart > 30;
    for (u8 p = 1; p <= lastPart; ++p) {
        if (player && (p == 3 || p == 4)) {
            addPieces(p, legs, std::size(legs));
            continue;
        }
        if (player && p == 30) {
            addPieces(p, upper, std::size(upper));
            continue;
        }
        const u16 joint = u16(p % 19);
        Mesh q = rigid(joint, u32(p % 31), p);
        const float s = 1.5f + 0.05f * float(p);
        const u32 c = 0xFF000000u | (mix(p * 7 + style) & 0x00FFFFFFu);
        q.quad(vtx(-s, -s, 3, c), vtx(s, -s, 3, c), vtx(-s, s, 3, c), vtx(s, s, 3, c));
        m.meshes.push_back(q);
    }
    return m;
}

mdlw::Model refereeKitPart(int detail) {
    Model m = skeletal();
    m.parts = 13;
    const float width = 10.0f - 0.8f * float(detail);
    // Plain colours on the body's texture (the referee binds no kit picture):
    // black modulates any texel to black.
    struct Piece {
        u16 joint;
        float cy, hx, hy, hz;
        u32 colour;
    };
    constexpr u32 kBlack = 0xFF141414u, kWhite = 0xFFF0F0F0u;
    const Piece pieces[] = {{6, 0, width, 14, 5, kBlack},       {6, 14, width * 0.55f, 1, 5.3f, kWhite},
                            {2, 11, 3, 15, 3, kBlack},          {3, 11, 3, 15, 3, kBlack},
                            {4, 10, 2.5f, 16, 2.5f, kBlack},    {5, 10, 2.5f, 16, 2.5f, kBlack}};
    for (const Piece& p : pieces) {
        Mesh b = rigid(p.joint, 0, 0);
        b.box(0, p.cy, 0, p.hx, p.hy, p.hz);
        for (Vertex& v : b.vertices) v.u = 0.5f, v.v = 0.5f, v.colour = p.colour;
        m.meshes.push_back(b);
    }
    return m;
}

std::vector<u8> kitModelFile(u32 id) {
    if (id == 257) {
        std::vector<std::vector<u8>> versions;
        for (int d = 0; d < 6; ++d) versions.push_back(mdlw::build(refereeKitPart(d)));
        return block(versions);
    }
    if (id < 256) return block({mdlw::build(kitPart(0, id, 42))});
    if (id == 256) return block({mdlw::build(kitPart(0, id, 42)), mdlw::build(kitPart(1, id, 42))});
    std::vector<std::vector<u8>> versions;
    // the special kits show parts 0-12 only, and their buffer is smaller
    for (int d = 0; d < 6; ++d) versions.push_back(mdlw::build(kitPart(d, id, 12)));
    return block(versions);
}

std::vector<u8> bodyPartsFile(int variant) {
    std::vector<std::vector<u8>> parts;
    const u16 joints[4] = {9, 10, 4, 5};
    for (int i = 0; i < 4; ++i) {
        Model m = skeletal();
        Mesh limb = rigid(joints[i], 0, 0);
        limb.box(0, 6, 0, 2.5f + 0.5f * float(variant), 8, 2.5f);
        colourAll(limb, 0xFF80A0C0u + u32(i) * 0x10);
        m.meshes.push_back(limb);
        parts.push_back(mdlw::build(m));
    }
    return block(parts);
}

mdlw::Model bodyTemplateModel() {
    Model m = skeletal();
    // drawn at the body's head joint, as the body files are
    for (mdlw::Joint& j : m.joints) j.matrix = mdlw::translate(0, 0, 0);
    const u16 joints[5] = {6, 2, 3, 12, 13};
    for (u16 j : joints) {
        Mesh b = rigid(j, 0, 0);
        b.box(0, 4, 0, 3, 5, 3);
        // white, so the skin shows in its own tone; each side one turn of the
        // skin's shading (a column of 32 texels), in its second part's rows
        colourAll(b, 0xFFFFFFFFu);
        for (Vertex& v : b.vertices) v.u *= 0.25f, v.v = (34 + 14 * v.v) / 128;
        m.meshes.push_back(b);
    }
    return m;
}

std::vector<std::array<s16, 48>> bodyMoves() {
    // the spine box's eight corners, in model units times 16
    std::vector<std::array<s16, 48>> out;
    for (int k = 0; k < 8; ++k) {
        std::array<s16, 48> r{};
        r[0] = s16(16 * ((k & 1) ? 3 : -3));
        r[1] = s16(16 * (4 + ((k & 2) ? 5 : -5)));
        r[2] = s16(16 * ((k & 4) ? 3 : -3));
        for (int w = 0; w < 15; ++w) r[3 + 3 * w] = s16(w == k % 15 ? (r[0] > 0 ? 8 : -8) : 0);
        out.push_back(r);
    }
    return out;
}

std::vector<u8> bodyTemplateFile() {
    std::vector<u8> moves;
    for (const auto& r : bodyMoves()) {
        const u8* p = reinterpret_cast<const u8*>(r.data());
        moves.insert(moves.end(), p, p + 96);
    }
    moves.resize(moves.size() + 96, 0);   // the end record
    return block({mdlw::build(bodyTemplateModel()), moves});
}

bool skinTexelOf(int part, int x, int y) {
    const bool mid = x >= 32 && x < 96;
    int owner;
    if (y < 32) owner = 0;
    else if (y < 50) owner = 1;
    else if (y < 54) owner = mid ? 2 : 1;
    else if (y < 82) owner = mid ? 2 : 3;
    else if (y < 98) owner = mid ? 4 : 3;
    else owner = 5;
    return owner == part;
}

const int kSkinPartPlace[6][4] = {{0, 0, 128, 32}, {0, 32, 128, 32}, {32, 50, 64, 32},
                                  {0, 54, 64, 64}, {32, 82, 64, 32}, {0, 98, 64, 32}};

std::vector<u8> skinPartFile(int part, const std::vector<u8>& pixels) {
    return block({t8(0, kSkinPartPlace[part][2], kSkinPartPlace[part][3], false, 0, &pixels)}, 16);
}

std::vector<u8> partPatternFile(int part, u16 code) {
    const int px = kSkinPartPlace[part][0], py = kSkinPartPlace[part][1], w = kSkinPartPlace[part][2], h = kSkinPartPlace[part][3];
    std::vector<u8> pixels(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (py + y < 128 && skinTexelOf(part, px + x, py + y)) pixels[size_t(y) * w + x] = u8(1 + (code + x / 8 + y / 8) % 200);
    return skinPartFile(part, pixels);
}

std::vector<u8> bodyFile(u32 key) {
    std::vector<u8> blocks;
    for (int i = 0; i < 32 * 32; ++i) {
        const u32 idx = mix(key + u32(i) / 64);
        const u16 c0 = u16(mix(key) | 0x8000), c1 = u16(mix(key * 3));
        u8 b[8];
        std::memcpy(b, &idx, 4);
        std::memcpy(b + 4, &c0, 2);
        std::memcpy(b + 6, &c1, 2);
        blocks.insert(blocks.end(), b, b + 8);
    }
    return bodyFileWith(key, blocks);
}

std::vector<u8> bodyFileWith(u32 key, const std::vector<u8>& blocks) {
    Model m = skeletal();
    // Like the head the body is drawn at the body's head joint, so its own
    // joints stand at the origin: its boxes make the neck below the head.
    for (mdlw::Joint& j : m.joints) j.matrix = mdlw::translate(0, 0, 0);
    for (u16 j : {u16(6), u16(2), u16(3), u16(4), u16(5)}) {
        Mesh b = rigid(j, 0, 0);
        b.box(0, 4, 0, 3.5f, 6, 3.5f);
        colourAll(b, 0xFF000000u | (mix(key) & 0x00FFFFFFu));
        m.meshes.push_back(b);
    }
    const std::vector<u8> tex = texw::recordBytes(texw::fromDxt1Blocks(0, 128, 128, {blocks}));
    const std::vector<u8> model = mdlw::build(m);
    packw::RelocBlockWriter w(3);
    w.add(0, model.data(), model.size(), 64);
    const u32 texAt = w.add(1, tex.data(), tex.size(), 16);
    // entry 2 ends the skin; it points at padding so that it lies inside the block
    const u8 pad[16] = {};
    w.append(pad, sizeof pad, 16);
    w.setEntry(2, texAt + u32(tex.size()));
    return w.finish();
}

// The face picture over the head's box: the whole picture on the front
// (+z); a strip of its edge, hair over the skin below it, on the sides and the
// back; its crown of hair on top and the skin under its chin below, so that
// one face looks out of the front alone. y runs from top to bottom.
namespace {
void headPictureUvs(Mesh& head, float top, float bottom) {
    for (Vertex& v : head.vertices) {
        const float down = (v.y - top) / (bottom - top);
        const float across = v.x > 0 ? 1.0f : 0.0f, back = v.z > 0 ? 0.0f : 1.0f;
        if (v.nz > 0.5f) v.u = across, v.v = down;                                    // the face
        else if (v.nz < -0.5f) v.u = (1 + 4 * across) / 128, v.v = 0.72f * down;    // the back of the head
        else if (v.nx != 0) v.u = (1 + 4 * back) / 128, v.v = 0.72f * down;        // the sides
        else if (v.ny < 0) v.u = 0.2f + 0.6f * across, v.v = (2 + 10 * back) / 128;   // the crown
        else v.u = 0.35f + 0.3f * across, v.v = (112 + 10 * back) / 128;             // under the chin
    }
}
}  // namespace

mdlw::Model headModelOf(u32 key, bool textures) {
    // the vertices the body variants bend, in the model's 1/16 units
    static const s16 bend[16][3] = {{-23, -486, -517}, {-23, -486, 517},  {66, -240, -437},      {66, -240, 437},
                                    {117, -524, -517}, {117, -524, 517},  {5949, -5709, 31713},  {5948, -5708, -31713},
                                    {7864, -8478, 30659}, {7864, -8478, -30659}, {3638, -7998, 31567},
                                    {3638, -7998, -31567}, {-753, -7473, 31895}, {-753, -7473, -31895},
                                    {-1277, -4717, 32401}, {-1277, -4717, -32401}};
    Model m = skeletal();
    // the head is drawn at the body's head joint: its own joints stand at the origin
    for (mdlw::Joint& j : m.joints) j.matrix = mdlw::translate(0, 0, 0);
    // With its pictures the head wears its own (texture 114), and over it the
    // skin (113), whose palette's alpha lets the picture show through.
    Mesh head = rigid(16, textures ? 14 : 0, 0);
    head.box(0, -5, 0, 4.5f, 5.5f, 4.5f);
    colourAll(head, textures ? 0xFFFFFFFFu : 0xFF000000u | (mix(key) & 0x00FFFFFFu));
    if (textures) headPictureUvs(head, -10.5f, 0.5f);
    m.meshes.push_back(head);
    if (textures) {
        Mesh skin = head;
        skin.slot = 13;
        m.meshes.push_back(skin);
    }
    Mesh neck = rigid(11, 1, 0);
    for (const auto& b : bend) neck.vertices.push_back(vtx(b[0] / 16.0f, b[1] / 16.0f, b[2] / 16.0f, 0xFF808080u));
    // The bend's positions are another model's raw values, far outside this small
    // head: the neck keeps them to be bent but draws one triangle of no area.
    neck.indices = {0, 0, 0};
    m.meshes.push_back(neck);
    return m;
}

std::vector<u8> headModel(u32 key, bool textures) { return mdlw::build(headModelOf(key, textures)); }

std::vector<u8> headFileWith(u32 key, const std::vector<u8>& face, const std::vector<u8>& small) {
    return block({headModel(key, true), face, small}, 64);
}

std::vector<u8> headFile(u32 key, bool textures) {
    if (!textures) {
        const std::vector<u8> model = headModel(key, false);
        packw::RelocBlockWriter w(1);
        w.add(0, model.data(), model.size(), 64);
        return w.finish();
    }
    return headFileWith(key, t8(0, 128, 128, true, key), t8(0, 64, 64, false, key + 1));
}

std::vector<u8> indexedRecord(int w, int h, const std::vector<u8>& pixels, const std::vector<u32>* clut) {
    texw::Record r;
    r.kind = texw::kT8;
    r.w = w, r.h = h;
    r.withClut = clut != nullptr;
    r.levels = {pixels};
    if (clut) {
        r.clut.resize(1024);
        std::memcpy(r.clut.data(), clut->data(), std::min<size_t>(clut->size(), 256) * 4);
    }
    return texw::recordBytes(r);
}

std::vector<u8> sharedModelFile(u32 fileId) {
    const int count = fileId == 0x10030 ? 2 : fileId == 0x118a5 ? 6 : 4;
    std::vector<std::vector<u8>> models;
    for (int i = 0; i < count; ++i) {
        Model m = skeletal();
        Mesh b = rigid(u16(fileId == 0x118a6 ? 17 + i % 2 : 16), 0, 0);
        b.box(0, 0, 0, 1.0f + 0.5f * float(i), 1, 1);
        colourAll(b, 0xFF000000u | (mix(fileId + u32(i)) & 0x00FFFFFFu));
        m.meshes.push_back(b);
        models.push_back(mdlw::build(m));
    }
    return block(models);
}

std::vector<u32> textureSetIds(u32 fileId) {
    std::vector<u32> all = {129, 1000, 1004, 1100, 1101, 1300, 1310, 1312, 4200, 4201, 4220, 4221, 8000};
    for (u32 i = 0; i < 6; ++i) all.insert(all.end(), {1010 + i, 1020 + i, 2006 + i});
    for (u32 i = 0; i < 17; ++i) all.insert(all.end(), {1103 + i, 1201 + i});
    for (u32 i = 0; i < 4; ++i) all.push_back(4005 + i);
    int n = 0;
    for (u32 f : kTextureSetFiles) {
        if (f == fileId) break;
        ++n;
    }
    std::vector<u32> out;
    for (size_t i = 0; i < all.size(); ++i)
        if (int(i % 14) == n) out.push_back(all[i]);
    return out;
}

namespace {

std::vector<u8> indexed(u32 id, int w, int h, const std::vector<u8>& pixels, const std::vector<u32>& clut) {
    texw::Record r;
    r.id = id;
    r.kind = texw::kT8;
    r.w = w, r.h = h;
    r.levels = {pixels};
    r.clut.resize(1024);
    std::memcpy(r.clut.data(), clut.data(), std::min<size_t>(clut.size(), 256) * 4);
    return texw::recordBytes(r);
}

// A mark sheet: mark A in the left half, mark B in the right, indices 1-23
// (0 stays clear); the palette's entries 0-23 are the marks' colours.
std::vector<u8> markSheet(u32 id, int w, int h) {
    std::vector<u8> px(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int half = x < w / 2 ? 0 : 1, lx = x % (w / 2);
            const bool inside = (lx - w / 4) * (lx - w / 4) * 4 + (y - h / 2) * (y - h / 2) * 4 < (w / 4) * (w / 4) * 4;
            if (inside) px[size_t(y) * w + x] = u8(1 + half * 11 + (lx + y) % 11);
        }
    std::vector<u32> clut(256, 0);
    for (int i = 1; i < 24; ++i) clut[size_t(i)] = 0xFF000000u | u32(40 + 9 * i) << 16 | u32(200 - 6 * i) << 8 | u32(60 + 8 * i);
    return indexed(id, w, h, px, clut);
}

// A patch: a framed square of indices 1-83, drawn at 84 x the patch variant.
std::vector<u8> patch(u32 id, int size) {
    std::vector<u8> px(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool frame = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            px[size_t(y) * size + x] = u8(frame ? 1 : 2 + (x * 7 + y * 3) % 82);
        }
    std::vector<u32> clut(256, 0);
    for (int i = 1; i < 84; ++i) clut[size_t(i)] = 0xFF000000u | u32(3 * i) << 16 | u32(250 - 2 * i) << 8 | u32(128 + i);
    return indexed(id, size, size, px, clut);
}

// The kit's base palette: light grey ramps that the colour slots tint, and
// the six fixed colours 204-209 taken unchanged.
// The part kits' base palette: each colour slot's range a grey ramp from white
// (the part's index 1, its flat cloth) down to the shades of its folds, so a
// tinted part shows the slot's colour itself where it is flat.
std::vector<u8> basePalette(u32 id) {
    std::vector<u32> clut(256, 0xFF808080u);
    for (int slot = 0; slot < 15; ++slot) {
        int first = 0, count = 0;
        chrKitColourSlotRange(slot, &first, &count);
        for (int j = 0; j < count && first + j < 256; ++j) {
            const u32 v = u32(255 - j * 100 / (count > 1 ? count - 1 : 1));
            clut[size_t(first + j)] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    }
    const u32 fixed[6] = {0xFF000000u, 0xFFFFFFFFu, 0xFF0000C0u, 0xFF00C000u, 0xFFC00000u, 0xFF00C0C0u};
    for (int i = 0; i < 6; ++i) clut[size_t(204 + i)] = fixed[i];
    return indexed(id, 8, 8, std::vector<u8>(64, 204), clut);
}

}  // namespace

std::vector<u8> kitDecorationTexture(u32 id) {
    switch (id) {
    case 8000: return basePalette(id);
    case 4200: return markSheet(id, 32, 16);
    case 4201: return markSheet(id, 8, 4);
    case 4220: return patch(id, 24);
    case 4221: return patch(id, 8);
    }
    return {};
}

std::vector<u8> textureSetFile(u32 fileId) {
    std::vector<std::vector<u8>> members;
    for (u32 id : textureSetIds(fileId)) {
        const std::vector<u8> decoration = kitDecorationTexture(id);
        members.push_back(decoration.empty() ? t8(id, 8, 8, true, id) : decoration);
    }
    return texw::textureSet(members);
}

std::vector<u8> shapeAndLightFile(const std::vector<u8>& shape) {
    // the light table: two record offsets; record 0 {1 set, its offset}
    const LightSet* set = chrDefaultLightSet();
    std::vector<u8> light(16 + sizeof(LightSet), 0);
    const u32 rec = 8, count = 1, sets = 16;
    std::memcpy(&light[0], &rec, 4);
    std::memcpy(&light[8], &count, 4);
    std::memcpy(&light[12], &sets, 4);
    std::memcpy(&light[16], set, sizeof(LightSet));
    return block({shape, light}, 16);
}

std::vector<u8> tablesFile(u32 fileId) {
    auto bytes = [](std::initializer_list<u8> v) { return std::vector<u8>(v); };
    switch (fileId) {
    case 0x118ab: return shapeAndLightFile(bodyShapeData(sampleBodyShape()));
    case 0x118aa: return block({bytes({0, 10, 20, 30, 40, 50, 60, 70}), bytes({0, 1, 2, 3, 4, 5, 6, 7})}, 4);
    case 0x118a9: return block({bytes({0, 5, 15, 25, 35, 45, 55, 65})}, 4);
    case 0x118a8: return block({bytes({0, 1, 2, 0, 1, 2, 0, 1})}, 4);
    case 0x286: {
        // the sample clubs' kit bank groups (their base team ids) at positions 0 and 1
        const s16 groups[4] = {68, 69, 3, 0};
        std::vector<u8> b(sizeof groups);
        std::memcpy(b.data(), groups, sizeof groups);
        return block({b}, 4);
    }
    }
    return {};
}

std::vector<u8> expressionFile(u32 fileId) {
    // 0x1057a motions' faces, 0x1057b idle faces (0-8 with their own hands,
    // 9 the default face), 0x1057c motions' hands, 0x1057d idle hands
    const int file = int(fileId - 0x1057a);
    const int counts[4] = {4, 12, 4, 2};
    std::vector<ExpressionGroup> groups;
    for (int g = 0; g < counts[file & 3]; ++g) {
        ExpressionGroup e;
        const u16 frames = u16(40 + 10 * g);
        const bool hands = file == 2 || file == 3;
        e.kind = file == 1 && g < 9 ? 3 : 0;
        if (!hands) e.curves.push_back(expressionCurve(6, frames, g % 6));
        if (hands || e.kind == 3)
            for (int h = 0; h < 2; ++h) e.curves.push_back(expressionCurve(9, frames, (g + h) % 9));
        groups.push_back(e);
    }
    return expressionGroupsFile(groups);
}

}  // namespace chrw
