// The match sound's set-up: the start's order of work, the team and kit rules,
// the hook registry, the channel wrappers, the latch and the scene preset.
#include "crowd_rig.h"

#include "football/kits.h"
#include "sound/crowd_entry.h"
#include "sound/match_hooks.h"
#include "sound/sound_sfx.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_setters.h"

namespace {

using crig::CrowdRig;

// countA adds up its first argument and countB its second, in separate slots, so a total shows
// both which callback ran and that its arguments arrived in the right order.
int gCalls[8];
void countA(int a, int) { gCalls[0] += a; }
void countB(int, int b) { gCalls[1] += b; }

TEST_F(CrowdRig, MatchStartInstallsTheCrowdHooksAndHandlers) {
    msndMarkMatchSound();
    EXPECT_EQ(msndMatchSoundFlag(), 1);
    msndMatchStartFull();
    // The full start uses up the mark, so the flag reads 1 only between marking and starting.
    EXPECT_EQ(msndMatchSoundFlag(), 0);
    EXPECT_EQ(sdirGet()->active, 1);
    EXPECT_EQ(mhkInstalled(), 1);
    EXPECT_EQ(crwdAmbienceView().setUp, 1);
    // handler 12 resets the ambience, 11 is its kick-off: the first call arms the timer
    mhkCallEvent(12);
    mhkCallEvent(11);
    EXPECT_EQ(crwdAmbienceView().step, 1);
    EXPECT_EQ(crwdAmbienceView().timer, 14u);
    mhkCallEvent(20);   // past the table: nothing
    // These calls have no expectation of their own: they pass by returning.
    mhkCall(7);
    mhkCall(-1);
    mhkCallSide(2, 0);
    mhkCallSide(0, 3);
}

TEST_F(CrowdRig, VoicesAllowedFollowsTheBaseTeams) {
    struct {
        u16 a, b;
        int allowed;
    } cases[] = {{52, 240, 0}, {52, 60, 1}, {233, 58, 0}, {59, 241, 1}};
    // The answer depends on the pair, not on one side: 52 is allowed with 60 but refused with 240.
    for (auto c : cases) {
        sdirReset();
        mstSetup()->teamId[0] = c.a;
        mstSetup()->teamId[1] = c.b;
        msndMatchStartFull();
        EXPECT_EQ(sfxVoicesAllowed(), c.allowed) << c.a << " " << c.b;
    }
}

TEST_F(CrowdRig, SpecialKitsSetTheSideCallbacks) {
    tkitSetSpecialKit(0, 2);
    tkitSetSpecialKit(1, 0);
    msndMatchStartFull();
    // Kit 2 fills the side's slots 0 and 1 and leaves slot 2 null, while kit 0 on the other side
    // installs nothing in slot 0.
    EXPECT_NE(mhkSide(0, 0), nullptr);
    EXPECT_NE(mhkSide(0, 1), nullptr);
    EXPECT_EQ(mhkSide(0, 2), nullptr);
    EXPECT_EQ(mhkSide(1, 0), nullptr);
    // kit 4 leaves a side as it was
    mhkSetSide(1, 2, countA);
    tkitSetSpecialKit(1, 4);
    sdirReset();
    msndMatchStartFull();
    // countA was put in by hand, so finding it after a second start shows that the slot was
    // neither cleared nor replaced.
    EXPECT_EQ(mhkSide(1, 2), countA);
    tkitSetSpecialKit(0, 0);
    tkitSetSpecialKit(1, 0);
}

TEST_F(CrowdRig, RegistryCallsByNumberAndPassesArguments) {
    gCalls[0] = gCalls[1] = 0;
    HookSet h{};
    h.hooks[3] = countA;
    mhkInstall(&h);
    mhkCall(3, 5, 0);
    EventTable t{};
    t.events[19] = countB;
    mhkSetEvents(&t);
    mhkCallEvent(19, 0, 7);
    mhkCallEvent(3);   // empty entry
    mhkSetSide(1, 2, countA);
    mhkCallSide(1, 2, 2, 0);
    // 5 from hook 3 and 2 from the side callback make 7; the event's 7 went to countB's slot
    // instead.
    EXPECT_EQ(gCalls[0], 7);
    EXPECT_EQ(gCalls[1], 7);
    mhkClear();
    mhkCall(3, 5, 0);
    // A hook that survived the clear would have made this 12.
    EXPECT_EQ(gCalls[0], 7);
}

TEST_F(CrowdRig, ChannelWrappersRefuseTheTrainingRange) {
    gwbGet()->gameMode = GAME_MODE_TRAINING;
    EXPECT_EQ(msndPlayBgm(100), 0);
    EXPECT_TRUE(crig::gStreams.empty());
    // The mode alone does not refuse: 50 still opens a stream in training, where 100 returned 0
    // and opened none.
    msndPlayBgm(50);
    ASSERT_EQ(crig::gStreams.size(), 1u);
    EXPECT_EQ(crig::gStreams[0].file, 50u);
    gwbGet()->gameMode = GAME_MODE_EXHIBITION;
}

TEST_F(CrowdRig, LatchAnswersOnceUntilReset) {
    // Passing 0 re-arms the latch and itself answers 0; the next nonzero call gets the single 1.
    mnSeEnableOnce(0);
    EXPECT_EQ(mnSeEnableOnce(2), 1);
    EXPECT_EQ(mnSeEnableOnce(2), 0);
    EXPECT_EQ(mnSeEnableOnce(0), 0);
    EXPECT_EQ(mnSeEnableOnce(2), 1);
    sndSoundCodeSet(9);
    // Code 0 is ignored, so the 9 stays.
    mnSeCodeSet(0);
    EXPECT_EQ(sndSoundCodeGet(), 9u);
    mnSeCodeSet(44);
    EXPECT_EQ(sndSoundCodeGet(), 44u);
}

TEST_F(CrowdRig, ScenePresetByTeamStadiumAndLanguage) {
    struct {
        u16 team;
        u8 stadium;
        int preset;
    } cases[] = {{117, 10, 18}, {117, 6, 4}, {124, 10, 19}, {117, 13, 20}, {44, 6, 3}, {44, 13, 20}, {50, 2, 16}};
    // Setting 1 stays at 0 for the whole table, so only team and stadium vary: stadium 10 gives 18
    // for team 117 but 19 for 124, while stadium 13 gives 20 for both 117 and 44.
    cfgSet(1, 0);
    for (auto c : cases) {
        mstSetup()->teamId[0] = c.team;
        stsConditions()->stadium = c.stadium;
        EXPECT_EQ(msndScenePreset(), c.preset) << c.team << " at " << int(c.stadium);
    }
    cfgSet(1, 2);
    stsConditions()->stadium = 6;
    mstSetup()->teamId[0] = 50;
    EXPECT_EQ(msndScenePreset(), 6);
    cfgSet(1, 7);
    EXPECT_EQ(msndScenePreset(), 1);
    // The override lasts for one read, after which the preset is worked out again.
    msndSetPresetOverride(25);
    EXPECT_EQ(msndScenePreset(), 25);
    EXPECT_EQ(msndScenePreset(), 1);
    cfgSet(1, 0);
    // the set-up clears the weather and sets the scene from the set-up record
    mstSetup()->weather = 1;
    mstSetup()->stadium = 13;
    // The first condition ends up as the scene's variant, the second as extra model 1.
    mstSetup()->matchCondition[0] = 1;
    mstSetup()->matchCondition[1] = 2;
    msndSceneSetUp();
    EXPECT_EQ(mstSetup()->weather, 0);
    EXPECT_EQ(stsConditions()->preset, 20);
    EXPECT_EQ(stsConditions()->variant, 1);
    EXPECT_EQ(stsExtraModel(1), 2);
}

}  // namespace
