#include "scene_kind_samples.h"

#include "model_writer.h"
#include "packed_writer.h"
#include "texture_writer.h"

namespace skindw {

namespace {

mdlw::Vertex vtx(float x, float y, float z, float u, float v) {
    mdlw::Vertex p;
    p.x = x, p.y = y, p.z = z, p.u = u, p.v = v, p.nx = 0, p.ny = 0, p.nz = -1;
    return p;
}

mdlw::Mesh flat(u32 slot) {
    mdlw::Mesh m;
    m.joints = {0};
    m.slot = slot;
    return m;
}

// A face in the z = 0 plane from (x0, y0) to (x1, y1) with its texture corners.
void face(mdlw::Mesh& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, float z = 0) {
    m.quad(vtx(x0, y0, z, u0, v1), vtx(x1, y0, z, u1, v1), vtx(x0, y1, z, u0, v0), vtx(x1, y1, z, u1, v0));
}

// The shirt, 120 across the shoulders and 140 long, hanging from y = 200: the
// body and sleeves from the kit picture's shirt, the number and the collar on
// the front.
mdlw::Model shirt(bool longSleeves) {
    mdlw::Model m;
    m.joints = {mdlw::Joint{}};
    m.slots = {kKitSlot, kNumberTex, kDetailTex};
    mdlw::Mesh body = flat(0);
    const float top = 200, bottom = 60, u0 = 0.05f, v0 = 0.35f, u1 = 0.55f, v1 = 0.5f;
    face(body, -40, bottom, 40, top, u0, v0, u1, v1);
    const float sleeve = longSleeves ? 70 : 30;
    face(body, -40 - sleeve, top - 40, -40, top, u0, v0, u0 + 0.1f, v1);
    face(body, 40, top - 40, 40 + sleeve, top, u1 - 0.1f, v0, u1, v1);
    body.cull = 0;
    m.meshes.push_back(body);
    mdlw::Mesh number = flat(1);
    face(number, -20, 100, 20, 160, 0, 0, 1, 1, -1);
    m.meshes.push_back(number);
    mdlw::Mesh collar = flat(2);
    face(collar, -40, 180, 40, 200, 0, 0, 1, 1, -1);
    m.meshes.push_back(collar);
    return m;
}

// The bench: a frame 200 wide and 120 high, its roof, and in the rain a cover
// closed over the front.
mdlw::Model bench(bool wet) {
    mdlw::Model m;
    m.joints = {mdlw::Joint{}};
    m.slots = {kFrameTex, kCoverTex};
    mdlw::Mesh frame = flat(0);
    frame.box(0, 30, 0, 100, 30, 30);
    m.meshes.push_back(frame);
    mdlw::Mesh cover = flat(1);
    cover.box(0, 125, 0, 110, 5, 45);
    if (wet) cover.box(0, 80, -45, 110, 40, 2);
    m.meshes.push_back(cover);
    return m;
}

// A 4-bit record whose indices and palette are given.
std::vector<u8> indexed(u32 id, int w, int h, u8 (*index)(int, int), const std::vector<u32>& palette) {
    texw::Record r;
    r.id = id, r.kind = texw::kT4, r.w = w, r.h = h;
    std::vector<u8> level(size_t(texw::rowBytes(texw::kT4, w)) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) level[size_t(y * w + x) / 2] |= u8(index(x, y) << (x & 1 ? 4 : 0));
    r.levels = {level};
    r.clut.assign(64, 0);
    for (size_t i = 0; i < palette.size() && i < 16; ++i)
        for (int c = 0; c < 4; ++c) r.clut[i * 4 + size_t(c)] = u8(palette[i] >> (8 * c));
    return texw::recordBytes(r);
}

}  // namespace

bool coldShirt(u32 v) { return (v >= 7 && v <= 13) || v == 26 || (v >= 28 && v % 2 == 1); }

std::vector<u8> modelFile() {
    const std::vector<u8> warm = mdlw::build(shirt(false)), cold = mdlw::build(shirt(true));
    const std::vector<u8> dry = mdlw::build(bench(false)), wet = mdlw::build(bench(true));
    packw::RelocBlockWriter w(kEntries);
    const u32 warmAt = w.add(0, warm.data(), warm.size(), 64), coldAt = w.add(7, cold.data(), cold.size(), 64);
    for (u32 v = 0; v < kShirtVariants; ++v) w.setEntry(v, coldShirt(v) ? coldAt : warmAt);
    w.add(kShirtVariants, dry.data(), dry.size(), 64);
    w.add(kShirtVariants + 1, wet.data(), wet.size(), 64);
    return w.finish();
}

u32 styleColour(u32 k, u32 s) {
    // style k's first colour runs round the hues, the others darken it
    const u32 r = (k * 97) % 256, g = (k * 53 + 128) % 256, b = 255 - (k * 31) % 256;
    const u32 f = 8 - s;
    return 0xFF000000u | (b * f / 7) << 16 | (g * f / 7) << 8 | (r * f / 7);
}

std::vector<u8> textureFile() {
    std::vector<std::vector<u8>> members;
    // the number: a "1" of colour 1 with an edge of colour 2, in a cell of 0
    members.push_back(indexed(kNumberTex, 16, 16, [](int x, int y) -> u8 {
        if (y < 2 || y > 13 || x < 5 || x > 10) return 0;
        return x == 5 || x == 10 || y == 2 || y == 13 ? 2 : 1;
    }, {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u}));
    for (u32 k = 0; k < 16; ++k) {
        std::vector<u32> pal(8, 0xFF000000u);
        for (u32 s = 1; s < 8; ++s) pal[s] = styleColour(k, s);
        members.push_back(indexed(kNumberStyles + k, 8, 8, [](int, int) -> u8 { return 1; }, pal));
    }
    // the bench's frame and cover pictures, in the palettes' ranges the scene binds
    auto stripes = [](int x, int) -> u8 { return u8(1 + (x / 2) % 2); };
    members.push_back(indexed(kFrameTex, 16, 16, stripes, {0, 0xFF808080u, 0xFF606060u}));
    members.push_back(indexed(kCoverTex, 16, 16, stripes, {0, 0xFF808080u, 0xFF606060u}));
    members.push_back(indexed(kFramePalette, 8, 8, stripes, {0, 0xFF2050C0u, 0xFF103080u}));
    members.push_back(indexed(kCoverPalette, 8, 8, stripes, {0, 0xFFE0E0E0u, 0xFFB0B0B0u}));
    // the collar: its own picture a plain magenta, the detail gold bands on blue
    members.push_back(indexed(kDetailTex, 16, 16, [](int, int) -> u8 { return 1; }, {0, 0xFFFF00FFu}));
    members.push_back(indexed(kDetailPicture, 32, 8, [](int x, int) -> u8 { return u8(1 + (x / 4) % 2); },
                              {0, 0xFF40C0F0u, 0xFF802010u}));
    return texw::textureSet(members);
}

}  // namespace skindw
