// The 2D rig with the sample emblem sets 1 and 2 loaded and an empty emblem
// image cache.
#pragma once

#include "gfx2d/g2d_rig.h"
#include "gfx2d/image_set.h"
#include "gfx2d_samples.h"
#include "menu/emblem_cache.h"
#include "menu/menu_list.h"

namespace emblemrig {

struct Rig : g2d::Rig {
    void SetUp() override {
        g2d::Rig::SetUp();
        static const u32 kSizes[3] = {144, 210, 12};
        imsReset();
        imsInitTable(3, imsBootFileTable());
        imsSetCategorySizesFrom(kSizes);
        for (int set : {1, 2}) {
            g2d::loadSet(set, g2dw::sampleImageSet(set));
            ASSERT_EQ(imsIsLoaded(set), 1);
        }
        mnListPoolReset();
        mnTeamImgCacheForget();
        mnTeamImgCacheInit();
    }
};

}  // namespace emblemrig
