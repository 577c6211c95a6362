// A match on the sample disc, watched from inside: after kick-off the players'
// models are posed afresh frame by frame and heads turn, and the ball's model is built,
// linked into its layer and placed where the ball is, and loads only when
// the ball changes.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "match/match_actors.h"
#include "players/ball_model.h"
#include "players/character_build.h"
#include "players/character_record.h"
#include "players/model_hooks.h"
#include "players/player_pose.h"
#include "overlays/game/game.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Seen {
    u32 frames = 0, posedActors = 0, looking = 0;
    u32 changes[23] = {};
    f32 last[23] = {};
    bool ballBuilt = false, ballInLayer = false, ballPlaced = true;
    u32 ballSubsShown = 0;
    u32 matricesChecked = 0, matricesOff = 0, matricesRefused = 0;
    std::vector<u32> hooked;
    bool reloadQuiet = false, buildKept = false, textureBefore = false, textureAfter = true, newRequests = false;
};
Seen gSeen;
u32 gFrom = 0;   // a second of play from here: the first frame of play after the opening presentation

f32 poseSum(u32 actor) {
    const CharacterRecord* c = chrByIndex(actor);
    const ModelInstance* in = c ? c->instance.get() : nullptr;
    const MdiSkelSlot* slot = in && in->skelCount ? in->curSkel.get() : nullptr;
    const Skeleton* s = slot ? slot->skeleton.get() : nullptr;
    if (!s || !s->bones) return 0.0f;
    f32 sum = 0.0f;
    for (int j = 0; j < 19; ++j) sum += s->bones[j].localRot.x * f32(j + 1) + s->bones[j].localRot.y;
    return sum;
}

// A joint's matrix is the posed joint the position query places in the world:
// its height above the actor and its reach from him are the same.
void checkJointMatrices() {
    for (u32 a = 1; a < 23; ++a)
        for (u32 j : {0u, 1u, 12u, 16u}) {
            f32 m[16], pos[3], at[4];
            if (!pmdGetJointMatrix(a, j, m) || !pmdGetJointPos(a, j, pos)) continue;
            if (chrByIndex(a)->far == 1) continue;
            ++gSeen.matricesChecked;
            mchGetActorPos(mchActor(a), at);
            const f32 reach = std::hypot(pos[0] - at[0], pos[2] - at[2]);
            if (std::fabs(pos[1] - at[1] - 5.0f * m[13]) > 0.05f || std::fabs(reach - 5.0f * std::hypot(m[12], m[14])) > 0.05f ||
                m[15] != 1.0f)
                ++gSeen.matricesOff;
        }
    f32 m[16];
    gSeen.matricesRefused = u32(!pmdGetJointMatrix(1, 19, m)) + u32(!pmdGetJointMatrix(23, 0, m)) + u32(!pmdGetJointMatrix(99, 0, m));
    // a build runs the hook once with the built character's index
    const ChrModelBuiltHook kept = chrModelBuiltHook();
    chrSetModelBuiltHook([](u32 index) { gSeen.hooked.push_back(index); });
    chrRebuildModel(chrByIndex(5));
    chrSetModelBuiltHook(kept);
}

void hook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    // the sample disc holds ball 9 only (ball 0's ids carry the disc's readme)
    if (frame > 505 && !pmdBallInstance() && !gFrom) {
        pmdBallSetVariant(9);
        pmdBallSetFiles(0x10012, 0x10013);
    }
    // (the stadium sweep plays whole before it)
    if (!gFrom && flowGetMode(0) == FLOW_MATCH && gmoFlowGet(0) == 4 && !gmoPresentationActive()) gFrom = frame;
    if (!gFrom) return;
    const u32 from = gFrom;
    if (frame >= from)
        for (u32 a = 1; a < 23; ++a) gSeen.looking += mchActor(a)->controller->look.weight ? 1 : 0;
    if (frame == from + 540) sysRequestExit();   // heads have had nine seconds of play to turn
    if (frame < from || frame >= from + 60) return;
    ++gSeen.frames;
    u32 posed = 0;
    for (u32 a = 1; a < 23; ++a) {
        const f32 v = poseSum(a);
        if (v != 0.0f) ++posed;
        if (frame > from && v != gSeen.last[a]) ++gSeen.changes[a];
        gSeen.last[a] = v;
    }
    gSeen.posedActors = std::max(gSeen.posedActors, posed);
    if (const ModelInstance* b = pmdBallInstance()) {
        gSeen.ballBuilt = true;
        for (const ModelInstance* i = mdiLayerHead(1); i; i = i->next.get())
            if (i == b) gSeen.ballInLayer = b->enabled != 0;
        gSeen.ballSubsShown = b->subs.get()[0].shown + b->subs.get()[1].shown;
        f32 p[3];
        mchGetBallPos(p);
        if (std::fabs(b->position.x + 0.2f * p[0]) > 0.01f || std::fabs(b->position.z - 0.2f * p[2]) > 0.01f)
            gSeen.ballPlaced = false;
    }
    if (frame == from + 30) checkJointMatrices();
    if (frame == from + 59 && fileAllDone()) {
        // the same ball again requests nothing; building again keeps the instance
        ModelInstance* before = pmdBallInstance();
        pmdBallLoad();
        gSeen.reloadQuiet = fileAllDone() == 1 && pmdBallData()->model != 0;
        pmdBallBuild();
        gSeen.buildKept = before && pmdBallInstance() == before;
        // another ball frees the block and texture 140 before its requests
        gSeen.textureBefore = txmFind(140) != nullptr;
        pmdBallSetVariant(3);
        pmdBallLoad();
        gSeen.textureAfter = txmFind(140) != nullptr;
        gSeen.newRequests = fileAllDone() == 0 && pmdBallData()->loadedVariant == 3;
    }
}

TEST(MatchModelsProgram, PlayersArePosedAfreshAndTheBallIsDrawn) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    gFrom = 0;
    EXPECT_EQ(rig::runProgramUndrawn(disc, 2400, hook), 0);
    ASSERT_EQ(gSeen.frames, 60u);
    EXPECT_GE(gSeen.posedActors, 20u);
    // the play runs 30 logic frames a second: most players' poses change on
    // most of them
    u32 moving = 0;
    for (u32 a = 1; a < 23; ++a) moving += gSeen.changes[a] >= 15 ? 1 : 0;
    EXPECT_GE(moving, 15u);
    // the engine's look requests turn heads
    EXPECT_GT(gSeen.looking, 0u);
    EXPECT_GE(gSeen.matricesChecked, 40u);
    EXPECT_EQ(gSeen.matricesOff, 0u);
    EXPECT_EQ(gSeen.matricesRefused, 3u);
    EXPECT_EQ(gSeen.hooked, std::vector<u32>{5});
    EXPECT_TRUE(gSeen.ballBuilt);
    EXPECT_TRUE(gSeen.ballInLayer);
    EXPECT_EQ(gSeen.ballSubsShown, 1u);
    EXPECT_TRUE(gSeen.ballPlaced);
    EXPECT_TRUE(gSeen.reloadQuiet);
    EXPECT_TRUE(gSeen.buildKept);
    EXPECT_TRUE(gSeen.textureBefore);
    EXPECT_FALSE(gSeen.textureAfter);
    EXPECT_TRUE(gSeen.newRequests);
}

}  // namespace
