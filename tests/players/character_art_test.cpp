// The disc's character art: skin tones that go fair to dark and shade with
// the light, and faces with hair over eyes, brows and a mouth, the heads of
// the disc apart in tone and hair; a head shows its face on the front alone.
#include "character_art.h"
#include "character_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

float luma(u32 c) { return 0.3f * float(c & 255) + 0.59f * float(c >> 8 & 255) + 0.11f * float(c >> 16 & 255); }

TEST(CharacterArt, SkinTonesDarkenAndShadesBrighten) {
    for (float tone = 0; tone < 5; tone += 0.5f)
        for (float s = 0; s < 1; s += 0.1f) {
            EXPECT_GT(luma(chrw::skinRgb(tone, s)), luma(chrw::skinRgb(tone + 0.5f, s))) << tone << " " << s;
            EXPECT_LT(luma(chrw::skinRgb(tone, s)), luma(chrw::skinRgb(tone, s + 0.1f))) << tone << " " << s;
        }
    // skin is warm: red over green over blue, in every tone
    for (float tone : {0.0f, 2.5f, 5.0f}) {
        const u32 c = chrw::skinRgb(tone, 0.5f);
        EXPECT_GT(c & 255, c >> 8 & 255);
        EXPECT_GT(c >> 8 & 255, c >> 16 & 255);
    }
}

TEST(CharacterArt, FacesHaveHairOverEyesBrowsAndAMouth) {
    std::set<u32> tones, hair;
    for (u32 key = 0x12b92; key <= 0x12b95; ++key) {
        const std::vector<u8> face = chrw::facePixels(key, 128);
        const std::vector<u32> pal = chrw::facePalette(key);
        ASSERT_EQ(face.size(), 128u * 128u);
        auto at = [&](int x, int y) { return face[size_t(y) * 128 + size_t(x)]; };
        // the crown is hair, the cheeks and chin skin
        EXPECT_GE(at(64, 4), 65) << key;
        EXPECT_LE(at(64, 4), 96) << key;
        EXPECT_LT(at(30, 80), 65) << key;
        EXPECT_LT(at(64, 120), 65) << key;
        // the eyes' white, iris and pupil, the brows and the lips, where a face has them
        std::set<u8> eyes, mouth;
        for (int y = 44; y < 70; ++y)
            for (int x = 20; x < 108; ++x) eyes.insert(at(x, y));
        for (int y = 92; y < 110; ++y)
            for (int x = 40; x < 88; ++x) mouth.insert(at(x, y));
        for (u8 v : {97, 98, 99, 100}) EXPECT_TRUE(eyes.count(v)) << key << " " << int(v);
        EXPECT_TRUE(mouth.count(101)) << key;
        // the small copy is the same face
        const std::vector<u8> small = chrw::facePixels(key, 64);
        EXPECT_GE(small[2 * 64 + 32], 65) << key;
        tones.insert(pal[33] & 0xffffff);
        hair.insert(pal[80] & 0xffffff);
    }
    EXPECT_EQ(tones.size(), 4u);
    EXPECT_GE(hair.size(), 3u);
}

// Each side of the head's box shows the part of the face picture its corners
// span: the front the eyes and the mouth, every other side none of them (a
// second face on the side or the back of the head would show them).
TEST(CharacterArt, TheHeadShowsItsFaceOnTheFrontAlone) {
    for (u32 key = 0x12b92; key <= 0x12b95; ++key) {
        const std::vector<u8> face = chrw::facePixels(key, 128);
        const mdlw::Model m = chrw::headModelOf(key, true);
        const mdlw::Mesh* head = nullptr;
        for (const mdlw::Mesh& mesh : m.meshes)
            if (mesh.slot == 14) head = &mesh;
        ASSERT_NE(head, nullptr);
        ASSERT_EQ(head->vertices.size(), 24u);   // six sides of four corners
        int fronts = 0;
        for (size_t side = 0; side < 6; ++side) {
            float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
            const mdlw::Vertex& n = head->vertices[side * 4];
            for (size_t k = 0; k < 4; ++k) {
                const mdlw::Vertex& c = head->vertices[side * 4 + k];
                u0 = std::min(u0, c.u), u1 = std::max(u1, c.u), v0 = std::min(v0, c.v), v1 = std::max(v1, c.v);
            }
            std::set<u8> seen;
            for (int y = int(v0 * 127); y <= int(v1 * 127); ++y)
                for (int x = int(u0 * 127); x <= int(u1 * 127); ++x) seen.insert(face[size_t(y) * 128 + size_t(x)]);
            const bool features = seen.count(98) || seen.count(99) || seen.count(101);   // iris, pupil, lips
            if (n.nz > 0.5f) {
                ++fronts;
                EXPECT_TRUE(features) << key;
                EXPECT_GT(u1 - u0, 0.9f) << key;   // the whole face across the front
            } else {
                EXPECT_FALSE(features) << key << " side " << side;
            }
        }
        EXPECT_EQ(fronts, 1) << key;
    }
}

}  // namespace
