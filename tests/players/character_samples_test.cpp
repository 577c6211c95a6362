// The characters' sample files fit the parts of the pools they load into,
// packed and expanded, and carry the layouts their readers expect.
#include "character_art.h"
#include "character_samples.h"
#include "packed_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

TEST(CharacterSamples, EachFileFitsItsPoolPart) {
    struct {
        const char* what;
        std::vector<u8> file;
        size_t packedMax, unpackedMax;
    } cases[] = {
        {"kit 0", chrw::kitModelFile(0), 30720, 84992},
        {"kit 256", chrw::kitModelFile(256), 30720, 84992},
        {"referee kit", chrw::kitModelFile(257), 18368, 68128},
        {"shared parts 1", chrw::bodyPartsFile(1), 19456, 67520},
        {"shared parts 2", chrw::bodyPartsFile(2), 19456, 67520},
        {"body file", chrw::bodyFile(0x1195b), 14528, 1u << 20},
        {"head", chrw::headFile(0x12b92, true), 23552, 1u << 20},
        {"skin part 0", chrw::partPatternFile(0, 2), 0xc00, 1u << 20},
        {"skin part 5", chrw::partPatternFile(5, 434), 14528 - 0x2740, 1u << 20},
        // the disc's art in the same parts
        {"body art", chrw::bodyArtFile(0x1195b), 14528, 1u << 20},
        {"head art", chrw::headArtFile(0x12b92), 23552, 1u << 20},
        {"skin part 0 art", chrw::partArtFile(0, 2), 0xc00, 1u << 20},
        {"skin part 5 art", chrw::partArtFile(5, 434), 14528 - 0x2740, 1u << 20},
    };
    for (const auto& c : cases) {
        EXPECT_LE(packw::packZlib(c.file).size(), c.packedMax) << c.what;
        EXPECT_LE(c.file.size(), c.unpackedMax) << c.what;
    }
}

}  // namespace

namespace {

u32 word(const std::vector<u8>& b, u32 at) {
    u32 v = 0;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// Pieces of the body and head files by their entry table, before relocation.
TEST(CharacterSamples, BodyAndHeadPiecesFitTheirBuffers) {
    const auto body = chrw::bodyFile(0x1195b);
    ASSERT_EQ(word(body, 0), 3u);
    const u32 t = word(body, 4), e0 = word(body, t), e1 = word(body, t + 4), e2 = word(body, t + 8);
    EXPECT_LE(e1 - e0, 15360u);
    EXPECT_LT(e2, body.size());   // inside the block, as relocation asks
    EXPECT_EQ(body[e1 + 25], 8);   // DXT1
    const auto head = chrw::headFile(0x12b92, true);
    ASSERT_EQ(word(head, 0), 3u);
    const u32 h = word(head, 4);
    EXPECT_LE(word(head, h + 4) - word(head, h), 11392u);
}

}  // namespace

// The referee reads as a referee: almost all black, a light trim, no other
// colour, on one texture and in the part every level shows.
TEST(CharacterSamples, RefereeKitIsBlackWithALightTrim) {
    for (int d = 0; d < 6; ++d) {
        const mdlw::Model m = chrw::refereeKitPart(d);
        std::set<u32> colours;
        size_t dark = 0, all = 0;
        for (const mdlw::Mesh& mesh : m.meshes) {
            EXPECT_EQ(mesh.part, 0) << d;
            EXPECT_EQ(mesh.slot, m.meshes[0].slot) << d;
            for (const mdlw::Vertex& v : mesh.vertices) {
                colours.insert(v.colour);
                const u32 r = v.colour & 255, g = v.colour >> 8 & 255, b = v.colour >> 16 & 255;
                dark += r + g + b < 96;
                ++all;
            }
        }
        ASSERT_GT(all, 0u);
        EXPECT_LE(colours.size(), 2u) << d;
        EXPECT_GE(dark * 10, all * 8) << d;
        EXPECT_LT(dark, all) << d;
    }
}
