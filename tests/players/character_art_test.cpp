// The disc's character art: skin tones that go fair to dark and shade with
// the light, and faces with hair over eyes, brows and a mouth, the heads of
// the disc apart in tone and hair.
#include "character_art.h"

#include <gtest/gtest.h>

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

}  // namespace
