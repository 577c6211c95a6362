// A match on the sample disc, read from inside: once the match load is done
// every match character holds a ready kit model, body and player model entry,
// shared as the players' looks say, and the bank's motions have their lengths.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "gfx3d/animation.h"
#include "gfx3d/skeleton.h"
#include "matchview/motion.h"
#include "players/body_cache.h"
#include "players/character_record.h"
#include "players/character_resource.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

struct Seen {
    u32 readyFrame = 0;
    u8 kitUsers[23] = {}, bodyUsers[23] = {}, modelUsers[23] = {};
    u32 kitIds[23] = {}, bodyKeys[23] = {}, modelKeys[23] = {};
    std::vector<u8> looks[23];   // kit model id, then the appearance bytes
    bool distinctKits = true;
    s32 length447 = -1, anim447 = -2;
};
Seen gSeen;

bool allReady() {
    if (!chrIsResourceLoaded(3)) return false;
    for (u32 i = 0; i < 23; ++i) {
        const KitModelEntry* k = chrKitModelRef(i);
        const BodyEntry* b = chrBodyRef(i);
        const PlayerModelEntry* m = chrModelDataRef(i);
        if (!k || k->state != 2 || !b || b->state != 2 || !m || m->state != 2) return false;
    }
    return true;
}

void hook(u32 frame) {
    const bool press = frame >= 485 && frame < 488;
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (gSeen.readyFrame || !allReady()) return;
    gSeen.readyFrame = frame;
    for (u32 i = 0; i < 23; ++i) {
        gSeen.kitUsers[i] = chrKitModelRef(i)->users;
        gSeen.kitIds[i] = chrKitModelRef(i)->kitModelId;
        gSeen.bodyUsers[i] = chrBodyRef(i)->users;
        gSeen.bodyKeys[i] = chrBodyRef(i)->key;
        gSeen.modelUsers[i] = chrModelDataRef(i)->users;
        gSeen.modelKeys[i] = chrModelDataRef(i)->key;
        if (const CharacterRecord* c = chrByIndex(i)) {
            gSeen.looks[i] = {u8(c->kitModelId), u8(c->kitModelId >> 8)};
            gSeen.looks[i].insert(gSeen.looks[i].end(), c->appearance, c->appearance + sizeof c->appearance);
        }
    }
    const MotionHeader* h = motGetHeader(447);
    if (h) {
        u16 off;
        std::memcpy(&off, reinterpret_cast<const u8*>(h) + 24, 2);
        gSeen.anim447 = s32(anmTimeToFrames(sklAnimLength(reinterpret_cast<const u8*>(h) + off)) + 0.5f);
        gSeen.length447 = motLength(447);
    }
}

TEST(CharacterMatch, EveryMatchCharacterHoldsItsReadyEntries) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    EXPECT_EQ(rig::runProgramUndrawn(disc, 1500, hook), 0);
    ASSERT_GT(gSeen.readyFrame, 485u) << "the characters' entries were never all ready";
    // users count the characters of one look: a kit per side, the referee's
    // own; bodies by body file (kind 2) or by skin and part variants
    std::map<std::vector<u8>, int> looks;
    std::vector<std::vector<u8>> lookOf(23);
    for (u32 a = 0; a < 23; ++a) {
        const std::vector<u8>& block = gSeen.looks[a];
        ASSERT_EQ(block.size(), 44u) << a;
        const u16 kit = u16(block[0] | block[1] << 8);
        EXPECT_EQ(kit, a == 0 ? 257 : a < 12 ? 0 : 1) << a;
        EXPECT_EQ(gSeen.kitIds[a], kit) << a;
        EXPECT_EQ(gSeen.kitUsers[a], kit == 257 ? 1 : 11) << a;
        lookOf[a] = block[4] ? std::vector<u8>{block[4], block[18]}
                             : std::vector<u8>(block.begin() + 2, block.begin() + 3);
        if (!block[4]) lookOf[a].insert(lookOf[a].end(), block.begin() + 22, block.begin() + 43);
        looks[lookOf[a]]++;
    }
    std::map<u32, int> heads;
    for (u32 a = 0; a < 23; ++a) heads[gSeen.modelKeys[a]]++;
    for (u32 a = 0; a < 23; ++a) {
        EXPECT_EQ(gSeen.bodyUsers[a], looks[lookOf[a]]) << a;
        EXPECT_GE(gSeen.modelUsers[a], 1) << a;
    }
    // the keepers' and the referee's body files; the others composed
    EXPECT_EQ(gSeen.bodyKeys[0], 0x1195bu);
    EXPECT_EQ(gSeen.bodyKeys[1], 0x1195cu);
    EXPECT_EQ(gSeen.bodyKeys[12], 0x1195du);
    EXPECT_EQ(gSeen.bodyKeys[2], u32(kBodyTemplateFile));
    EXPECT_EQ(heads.size(), 4u);
    // heights (cm) and weights (kg) from the players' data, the keepers the tallest;
    // the block's bytes 11 and 12 follow the kit model id
    std::map<u8, int> heights;
    for (u32 a = 1; a < 23; ++a) {
        const u8 h = gSeen.looks[a][11], w = gSeen.looks[a][12];
        EXPECT_GE(h, 160) << a;
        EXPECT_LE(h, 195) << a;
        EXPECT_GE(w, 55) << a;
        EXPECT_LE(w, 98) << a;
        heights[h]++;
    }
    EXPECT_GE(gSeen.looks[1][11], 188);
    EXPECT_GE(gSeen.looks[12][11], 188);
    EXPECT_GT(heights.size(), 8u);
    EXPECT_EQ(gSeen.length447, gSeen.anim447);
    EXPECT_GT(gSeen.length447, 0);
}

}  // namespace
