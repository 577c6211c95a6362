#include "mascot_samples.h"

#include "character_samples.h"
#include "packed_writer.h"
#include "texture_writer.h"

#include <cstring>

namespace chrw {

namespace {

// Texel centres of the suit's and the trim's halves.
constexpr float kSuitU = 0.25f, kTrimU = 0.75f, kMidV = 0.5f;

mdlw::Mesh piece(u16 joint, u32 slot, float cy, float hx, float hy, float hz, float u) {
    mdlw::Mesh m;
    m.joints = {joint};
    m.slot = slot;
    m.part = 0;
    m.shading = 6;
    m.colours = true;
    m.box(0, cy, 0, hx, hy, hz);
    for (mdlw::Vertex& v : m.vertices) v.u = u, v.v = kMidV, v.colour = 0xFFFFFFFFu;
    return m;
}

}  // namespace

mdlw::Model mascotCostume() {
    mdlw::Model m;
    m.boneCommands = true;
    m.joints = playerJoints();
    m.slots = {kMascotSuitTexture};
    // A round suit over the whole figure, gloves and boots in the trim; the
    // pieces reach past their joints like the kits' so that no pose parts them.
    struct P {
        u16 joints[4];
        float cy, hx, hy, hz, u;
    };
    const P pieces[] = {{{6}, 0, 12, 15, 8, kSuitU},           {{2, 3}, 11, 4, 15, 4, kSuitU},
                        {{4, 5}, 10, 3.5f, 16, 3.5f, kSuitU},  {{12, 13}, 0, 3, 5, 5, kTrimU},
                        {{9, 10}, 6, 4, 9, 4, kSuitU},         {{14, 15}, 6, 3.5f, 8, 3.5f, kSuitU},
                        {{17, 18}, 0, 3.5f, 4.5f, 3.5f, kTrimU}, {{11}, 0, 5, 3, 5, kTrimU}};
    for (const P& p : pieces)
        for (u16 j : p.joints) {
            if (!j) break;
            m.meshes.push_back(piece(j, 0, p.cy, p.hx, p.hy, p.hz, p.u));
        }
    return m;
}

std::vector<u8> mascotKitModelFile() {
    const std::vector<u8> model = mdlw::build(mascotCostume());
    packw::RelocBlockWriter w(1);
    w.add(0, model.data(), model.size(), 64);
    return w.finish();
}

std::vector<u8> mascotSuitTextureRecord() {
    texw::Record r;
    r.id = kMascotSuitTexture;
    r.kind = texw::kT8;
    r.w = r.h = 16;
    r.withClut = true;
    std::vector<u8> px(256);
    for (int i = 0; i < 256; ++i) px[size_t(i)] = i % 16 < 8 ? kMascotSuitIndex : kMascotTrimIndex;
    r.levels = {px};
    // light greys: the number colours tint them nearly as they are
    r.clut.assign(1024, 0);
    for (int i = 0; i < 256; ++i) {
        const u8 v = i < 32 ? 240 : i < 64 ? 250 : 128;
        const u8 e[4] = {v, v, v, 255};
        std::memcpy(&r.clut[size_t(4 * i)], e, 4);
    }
    return texw::recordBytes(r);
}

}  // namespace chrw
