// The geometry of a cached emblem image: a bank image's own corners, or the
// size class's defaults; a reference without an image entry writes no corners.
#include "gfx2d/image_set.h"
#include "menu/emblem_cache.h"
#include "players/team_kits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Feeds a table of cached emblem entries to unxEmblemImageUv and checks the normalised corners,
// texel corners and rectangle it fills in. One hand-built image entry serves the bank case and is
// reached through sprite, reference and entry pointers; the second sprite stops at a reference
// that has no entry. The output arrays are refilled with marker values before each call, so
// corners that were written can be told from corners left alone.
TEST(EmblemImageUv, BankImagesAndTheSizeClasses) {
    ImageSetEntry entry{};
    for (int i = 0; i < 4; ++i) {
        // Corner 3 becomes 0.75, 0.5 here and 13, 23 below, which cannot be mistaken for the
        // default corner of 1, 1.
        entry.uvNorm[i][0] = 0.25f * f32(i), entry.uvNorm[i][1] = 0.5f, entry.uvNorm[i][2] = 1;
        entry.uvTexel[i][0] = s16(10 + i), entry.uvTexel[i][1] = s16(20 + i);
    }
    ImageRef withEntry{}, withoutEntry{};
    withEntry.entry = &entry;
    ImageSprite bankA{}, bankB{};
    bankA.ref = &withEntry;
    bankB.ref = &withoutEntry;
    struct {
        const char* what;
        EmblemId id;
        s32 size;
        ImageSprite* image;
        // Id 10 expects 64 by 48 and id 354 expects 32 by 32, both with size 0, so the id counts
        // as well as the size.
        f32 w, h;
        bool ownCorners, untouched;
    } cases[] = {
        {"bank image", 12, 1, &bankA, 64, 64, true, false},
        {"354 small", 354, 0, nullptr, 32, 32, false, false},
        {"445 large", 445, 1, nullptr, 64, 64, false, false},
        {"id 10 of no bank image", 10, 0, nullptr, 64, 48, false, false},
        {"a reference without its entry", 12, 0, &bankB, 32, 32, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MnTeamImgEntry e{};
        e.id = c.id, e.size = c.size, e.image = c.image;
        f32 norm[4][3];
        s16 texel[4][2];
        f32 rect[4] = {-1, -1, -1, -1};
        for (auto& n : norm) n[0] = n[1] = n[2] = -7;
        for (auto& t : texel) t[0] = t[1] = -7;
        unxEmblemImageUv(&e, norm, texel, rect);
        EXPECT_EQ(rect[0], 0.0f);
        EXPECT_EQ(rect[2], c.w);
        EXPECT_EQ(rect[3], c.h);
        // The rectangle was still filled in this case; just the corners keep their markers.
        if (c.untouched) {
            EXPECT_EQ(norm[3][0], -7.0f);
            EXPECT_EQ(texel[3][1], -7);
        } else if (c.ownCorners) {
            EXPECT_EQ(std::memcmp(norm, entry.uvNorm, sizeof norm), 0);
            EXPECT_EQ(std::memcmp(texel, entry.uvTexel, sizeof texel), 0);
        } else {
            EXPECT_EQ(norm[3][0], 1.0f);
            EXPECT_EQ(norm[3][1], 1.0f);
            EXPECT_EQ(texel[3][0], s16(c.w));
            EXPECT_EQ(texel[3][1], s16(c.h));
            EXPECT_EQ(texel[0][0], 0);
        }
        // null outputs are skipped
        unxEmblemImageUv(&e, nullptr, nullptr, nullptr);
    }
    unxEmblemImageUv(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
