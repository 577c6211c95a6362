// The match squad list accessor and the ad hoc settings update flag.
#include "console/memory.h"
#include "match/match_players.h"
#include "sound/misc/adhoc_envset_flag.h"
#include "sound/misc/squad_list.h"

#include <gtest/gtest.h>

TEST(SquadListAccessor, ReadsTheListInRangeOnly) {
    mem::init();
    for (u32 side = 0; side < 2; ++side)
        for (u32 slot = 0; slot < 32; ++slot) mchSetSquadId(side, slot, 1000 + side * 100 + slot);
    mchSetSquadId(1, 31, 0xfedc);  // the top bit of a 16-bit id stays unsigned
    struct { int side, slot, id; } cases[] = {
        {0, 0, 1000}, {0, 31, 1031}, {1, 0, 1100}, {1, 31, 0xfedc},
        {2, 0, 0},    {0, 32, 0},    {-1, 0, 0},   {0, -1, 0},     {-2147483647 - 1, 5, 0},
    };
    for (auto c : cases) EXPECT_EQ(mchMatchSquadPlayerId(c.side, c.slot), c.id) << c.side << "," << c.slot;
    EXPECT_EQ(mchSquadIds()->ids[1][31], 0xfedc);  // reading writes nothing
}

TEST(AdhocSettingsFlag, StoresWhatItIsGiven) {
    for (int v : {5, 0, -3, 1}) {
        adhoc_envset_set_updated(v);
        EXPECT_EQ(adhoc_envset_is_updated(), v);
    }
    adhoc_envset_idle();
    EXPECT_EQ(adhoc_envset_is_updated(), 1);
    adhoc_envset_set_updated(0);
}
