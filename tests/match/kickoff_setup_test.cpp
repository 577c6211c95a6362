// The actors at kick-off: bound by the squad order under the ends, their
// paces and form, tiredness, parking, and the engine's formation places.
#include "match_rig.h"

#include "football/formations.h"
#include "football/match_team_data.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "players/character_resource.h"
#include "players/character_record.h"
#include "players/match_characters.h"
#include "players/player_pose.h"
#include "players/match_rate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Boots the rig and prepares one seeded match for each test, so changes a test makes to squads,
// tactics or actors end with its own halt. An ASSERT failure in SetUp skips the test body, but
// gtest still calls TearDown.
class Kickoff : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(5));
    }
    void TearDown() override { matchrig::halt(); }
};

// The order swap, the ability and the ends flag are all written before mchSetupActors, because the
// binding reads them. With the ends swapped, actors 1 to 11 belong to team 1, so actor 1 takes
// order place 0, which now holds squad slot 12.
TEST_F(Kickoff, ActorsFollowTheOrderUnderTheEnds) {
    SideTeamRecord* t1 = mtdSideTeam(1);
    std::swap(t1->order[0], t1->order[12]);
    mchPlayer(1, 12)->abilities.bytes[17] = 99;
    mchRun()->endsSwapped = 1;
    mchSetupActors();
    const MatchActor* a = mchActor(1);
    EXPECT_EQ(a->team, 1);
    EXPECT_EQ(a->slot, 12);
    EXPECT_EQ(a->side, 0);
    EXPECT_EQ(a->sideFactor, 1);
    EXPECT_EQ(a->sideAngle, 0);
    EXPECT_EQ(a->playerId, s16(mchPlayer(1, 12)->playerId));
    EXPECT_EQ(a->paceMax, 34720);   // q 98: 24576 + 7840 + 2304
    EXPECT_EQ(mchActor(12)->team, 0);
    EXPECT_EQ(mchActor(12)->sideFactor, -1);
    EXPECT_EQ(mchActor(12)->sideAngle, 32768);
}

// On side 0 an actor's id is its order place plus one here, so squad slot 4 is actor 5 and slot 6
// is actor 7. Tiredness starts below half of the full stamina: 60000 of 100000 gives 0, while an
// empty stamina gives the full frame count.
TEST_F(Kickoff, FormTirednessAndParking) {
    MatchPlayer* p = mchPlayer(0, 4);
    p->condition = 0;
    p->abilities.bytes[3] = 15;
    p->staminaFull = 100000;
    p->stamina = 60000;
    MatchPlayer* gone = mchPlayer(0, 6);
    gone->inPlay = 0;
    mchSetupActors();
    mchSetupActors();   // the tiredness follows the binding of the call before
    // The pointer stays on the live actor, so the later checks see each fatigue update without
    // fetching it again.
    const MatchActor* a = mchActor(5);
    EXPECT_EQ(a->formValue, 0);
    EXPECT_EQ(a->tiredness, 0);
    p->stamina = 0;
    mchUpdateActorFatigue();
    EXPECT_EQ(a->tiredness, evsFramesFor60Hz(20));
    EXPECT_EQ(a->tiredness2, evsFramesFor60Hz(30));
    p->stamina = 25000;
    mchUpdateActorFatigue();
    // Half of 100000 is split into one share per frame. If the frame count were 20, a share would
    // be 2500 and 25000 would give 10.
    EXPECT_EQ(a->tiredness, u8(25000 / (50000 / u32(evsFramesFor60Hz(20)))));
    // a stamina too small to divide into frames counts as fresh
    p->staminaFull = 5;
    // Half of 5 is 2 in whole numbers, and 2 divided by a larger frame count is 0, which could not
    // serve as a divisor. Stamina 1 lies below that half, so the check does reach this case.
    p->stamina = 1;
    mchUpdateActorFatigue();
    EXPECT_EQ(a->tiredness, 0);
    const MatchActor* parked = mchActor(7);
    EXPECT_EQ(parked->controller->active, 0);
    EXPECT_EQ(parked->pos[0], kParkX);
    EXPECT_EQ(parked->pos[2], kParkZ);
    mchClearActorFatigue();
    EXPECT_EQ(a->tiredness2, 129);
}

// Each side's eleven stand at its formation's places, side 1 mirrored; two
// formations stand apart.
TEST_F(Kickoff, TheEngineStandsTheElevensAtTheirFormationPlaces) {
    SideTacticsRecord* st = mtdSideTactics(1);
    const u8 o[4] = {12, 0, 2, 0};   // 3-5-2 against the default
    u8 body[kFormationBodySize] = {};
    frmApplyPreset(body, nullptr, o);
    // Both copies are needed: the places are checked against curCoords, the position codes against
    // formations[0]. The 20 bytes are ten pairs, the 11 codes include the first player.
    std::memcpy(st->curCoords, body + kBodyCoords, 20);
    std::memcpy(st->formations[0] + kFbCodes, body + kBodyCodes, 11);
    mchResetForKickoff();
    gmoRestartBegin();
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* a = mchActor(id);
        const u32 k = (id - 1) % 11;
        const u8* c = mtdSideTactics(a->team)->curCoords;
        f32 x, z;
        // The first of each eleven has no stored pair and stands at the fixed 2, 52. The others
        // are shifted by one: k = 3 reads bytes 4 and 5.
        gmoFormationPoint(a->side, k ? c[2 * (k - 1)] : 2, k ? c[2 * (k - 1) + 1] : 52, &x, &z);
        EXPECT_EQ(a->pos[0], x) << id;
        EXPECT_EQ(a->pos[2], z) << id;
        EXPECT_EQ(a->posCode, mtdSideTactics(a->team)->formations[0][kFbCodes + k]) << id;
    }
    EXPECT_LT(mchActor(2)->pos[0], 0.0f);   // side 0 in its own half
    EXPECT_GT(mchActor(13)->pos[0], 0.0f);
    bool apart = false;
    // Equal formations would mirror to exactly opposite z values for every pair, so a single
    // mismatch proves that side 1 uses its own.
    for (u32 k = 1; k < 11; ++k) apart = apart || mchActor(1 + k)->pos[2] != -mchActor(12 + k)->pos[2];
    EXPECT_TRUE(apart);
    EXPECT_EQ(balGet()->active, 1);
    EXPECT_EQ(mchRun()->markerX, 32767);
}

// Characters share the actors' numbering, with 0 for the referee. The states set beforehand cover
// a loaded model that is kept, a hidden player and a release.
TEST_F(Kickoff, ModelKindsAndTheExtraMotion) {
    pmdInit();
    mchSetupActors();
    mchActor(5)->controller->active = 0;
    chrMatchCharacter(3)->modelState = 2;
    chrMatchCharacter(0)->modelState = 1;
    mchInitActorModelKindsRelease();
    EXPECT_EQ(chrMatchCharacter(0)->kind, 2);
    EXPECT_EQ(chrMatchCharacter(1)->kind, 0);
    EXPECT_EQ(chrMatchCharacter(12)->kind, 0);
    EXPECT_EQ(chrMatchCharacter(13)->kind, 1);
    EXPECT_EQ(chrMatchCharacter(2)->modelState, 1);   // shown and not loaded: reloaded
    EXPECT_EQ(chrMatchCharacter(3)->modelState, 2);
    EXPECT_EQ(chrMatchCharacter(5)->modelState, 0);   // not shown
    EXPECT_EQ(chrMatchCharacter(0)->modelState, 0);   // the referee's model is released
    EXPECT_EQ(chrMatchCharacter(0)->shown, 0);
    mchRun()->extraMotionIndex = 210;
    EXPECT_EQ(mchLoadExtraMotionStep(), 1);   // no extra motion
    // Unlike 210, index 4 names a motion, so the step returns 0 and the file key in the resource
    // slot shows what was requested.
    mchRun()->extraMotionIndex = 4;
    EXPECT_EQ(mchLoadExtraMotionStep(), 0);
    EXPECT_EQ(chrResourceSlots()[4].fileId, motExtraFileKey(4));
}

}  // namespace
