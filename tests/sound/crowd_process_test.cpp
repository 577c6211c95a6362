// The crowd's processes: reactions and their peer rule, the scene codes, the
// chant sequencer's sides, sources and fades, the entry chain's ambience
// handlers and the excitement.
#include "crowd_rig.h"

#include "overlays/game/game_fouls.h"
#include "sound/crowd_entry.h"
#include "sound/sound_driver.h"
#include "sound/sound_output.h"
#include "sound/sound_router.h"

#include <set>

namespace {

using crig::CrowdRig;
using crig::gCues;
using crig::gStreams;

// One process alone on the director, with its own work area.
DirectorNode* only(int id) {
    sdirOpen({crwdStart, nullptr, crwdFrame, nullptr, nullptr});
    return crwdSpawn(crwdFirstState, id, crwdWork(id));
}

TEST_F(CrowdRig, Process14PicksItsVariantRangeBySideAndHolds) {
    struct {
        u8 actor;
        std::set<int> entries;
    } cases[] = {{5, {0, 1, 2, 3}}, {15, {4, 5, 6}}};
    for (const auto& c : cases) {
        std::set<int> seen;
        for (u32 seed = 1; seed <= 40; ++seed) {
            rndSeed(seed * 2654435761u);
            gCues.clear();
            only(14);
            crwdFields()->sideFlag[0] = 1;
            crwdFields()->sideFlag[1] = 0;
            MatchActor* a = mchActor(c.actor);
            a->runSpeed = 100;
            a->pos[0] = 8000.0f * f32(a->sideFactor);   // deep: the classifier answers 1
            gmoPresentationState()->focusBody = c.actor;
            frames(2);
            ASSERT_EQ(gCues.size(), 1u);
            for (int e = 0; e < 8; ++e)
                if (crwdReactionCue(e) == gCues[0].cue) seen.insert(e);
            frames(4 * 30 - 1);
            EXPECT_EQ(stops(gCues[0].cue), 0);
            frames(1);
            EXPECT_EQ(stops(gCues[0].cue), 1);
            sdirReset();
        }
        for (int e : seen) EXPECT_TRUE(c.entries.count(e)) << "entry " << e << " actor " << int(c.actor);
        EXPECT_GE(seen.size(), 2u);
    }
}

int idle(DirectorNode*) { return 0; }

TEST_F(CrowdRig, APeerPlayingTheCueKeepsASecondProcessSilent) {
    sdirOpen({crwdStart, nullptr, crwdFrame, nullptr, nullptr});
    CrowdWork peer{};
    crwdSpawn(idle, 99, &peer);
    DirectorNode* n = crwdSpawn(crwdFirstState, 15, crwdWork(15));
    crwdFields()->sideFlag[0] = 0;
    // a recent shot of an unfavoured side: variant 2, entry 10
    gmoPresentationState()->focusBody = 5;
    GmoPresentationEvent& e = gmoPresentationState()->events[0];
    e.body = 5;
    e.phase = 2;
    e.step = mchRun()->stepCount;
    const int cue = crwdReactionCue(10);
    peer.w[9] = 0;
    peer.w[10] = u32(cue);
    frames(3);
    EXPECT_EQ(plays(cue), 0);
    EXPECT_EQ(n->work->w[9], kCrowdNone);
    peer.w[9] = kCrowdNone;
    frames(1);
    EXPECT_EQ(plays(cue), 1);
    EXPECT_EQ(n->work->w[9], 2u);
}

TEST_F(CrowdRig, Process41ReplaysEveryTwoSecondsAndNeverStops) {
    only(41);
    over().flow[1] = 1;
    gmoPresentationState()->focusBody = 3;
    balGet()->x = 12000.0f;   // inside side 0's penalty area
    balGet()->z = 0.0f;
    frames(2 + 6 * 30);
    EXPECT_EQ(plays(int(crwdReactionCue(85))), 4);   // side 0 favoured: variant 0
    EXPECT_EQ(gCues.size(), 4u);   // no stops
}

TEST_F(CrowdRig, Process21NeverPlays) {
    only(21);
    over().flow[0] = 4;
    over().flow[1] = 1;
    gmoPresentationState()->focusBody = 3;
    frames(200);
    EXPECT_TRUE(gCues.empty());
    EXPECT_EQ(crwdWork(21)->w[9], kCrowdNone);
}

// ---- scene codes

u32 sceneAfter(int frames) {
    sndSoundCodeSet(0);
    for (int i = 0; i < frames; ++i) sdirFrame();
    return sndSoundCodeGet();
}

DirectorNode* scene46() {
    sdirOpen({crwdStart, nullptr, crwdFrame, nullptr, nullptr});
    return crwdSpawn(crwdScene46, 46, nullptr);
}

TEST_F(CrowdRig, SceneCodesOfTheMatch) {
    scene46();
    mchRun()->restartByte = 0;
    EXPECT_EQ(sceneAfter(3), 0u);   // waits for the kick-off's 7
    mchRun()->restartByte = 7;
    EXPECT_EQ(sceneAfter(1), 4u);
    // restart byte 0, a dead ball with both stoppages: 74 wins
    mchRun()->restartByte = 0;
    over().stoppages = 1u << 28 | 1u << 30;
    EXPECT_EQ(sceneAfter(1), 74u);
    over().stoppages = 1u << 28;
    EXPECT_EQ(sceneAfter(1), 73u);
    // the overrides belong to restart byte 0 alone
    mchRun()->restartByte = 2;
    EXPECT_EQ(sceneAfter(1), 58u);
    mchRun()->restartByte = 8;
    EXPECT_EQ(sceneAfter(1), 0u);
    // a replay freezes the code, but leaving the match flow still ends the process
    mchRun()->restartByte = 2;
    over().replay = 1;
    EXPECT_EQ(sceneAfter(2), 0u);
    EXPECT_EQ(crwdIsRunning(46), 1);
    flowSetMode(0, FLOW_MAIN_MENU);
    EXPECT_EQ(sceneAfter(1), 1u);
    EXPECT_EQ(sdirGet()->runHead->next, sdirGet()->runHead);
}

// ---- chants

void startChant() {
    sdirOpen({crwdStart, nullptr, crwdFrame, nullptr, nullptr});
    crwdSpawn(chantFirstState, 1, nullptr);
    mchRun()->countdownActive = 1;   // play runs
    gmoPresentationState()->focusBody = 3;
    gmoCondOverrides()->cond['L' - 'A'] = 1;   // a break in play arms the chants
}

// The first stop of channel 1 in the recorded streams, -1 none.
int firstStopMs() {
    for (const crig::StreamEvent& e : gStreams)
        if (e.file == 0 && e.ch == 1) return e.ms;
    return -1;
}

TEST_F(CrowdRig, ChantsFirstBySideZeroFromItsClubsSet) {
    startChant();
    frames(6);
    ASSERT_FALSE(gStreams.empty());
    const u32 first = gStreams[0].file;
    EXPECT_GE(first, 289u);
    EXPECT_LE(first, 293u);
    EXPECT_EQ(crwdChantWork()->singingSide, 0);
    EXPECT_EQ(gStreams[0].ch, 1);
}

TEST_F(CrowdRig, ChantFadesByHowLongTheyRan) {
    // a chant ended by the long wait (30 s) fades over 240 frames
    startChant();
    frames(6);
    ASSERT_EQ(gStreams.size(), 1u);
    frames(30 * 30 - 6);
    EXPECT_EQ(firstStopMs(), -1);
    frames(6);
    EXPECT_EQ(firstStopMs(), 8000);
    // one ended early by the ball deep in a half fades over 80
    sdirReset();
    gStreams.clear();
    startChant();
    frames(6 + 5 * 30);
    EXPECT_EQ(firstStopMs(), -1);
    mchActor(3)->pos[0] = 10000.0f;
    frames(1);
    EXPECT_EQ(firstStopMs(), 2666);
}

// A goal celebration's first phase while the next chant waits cuts what plays
// on channel 1 over 40000 / fps ms.
TEST_F(CrowdRig, ACelebrationCutsChannelOneWhileTheStartStateWaits) {
    sndRouterReset();
    strmSetFake(0, 0);
    strmSetFake(1, 0);
    SD_initHost(mem::ptr<void>(0x09000000));
    startChant();
    gmoPresentationState()->focusBody = 0;   // nothing lets a chant start
    frames(6);
    EXPECT_TRUE(gStreams.empty());
    msndPlayOn(51, 1, 0, 0);
    ASSERT_NE(msndChannelBusy(1), 0);
    over().flow[1] = 12;
    over().eventPhase = 0;
    frames(1);
    EXPECT_EQ(firstStopMs(), 1333);
    sdrvStopManual();
    strmSetFake(0, -1);
    strmSetFake(1, -1);
    SD_resetState();
}

TEST_F(CrowdRig, ChantSources) {
    u32 base;
    const u32* rec;
    crwdFields()->crowdLevel = 1;
    chantSource(68, &base, &rec);
    EXPECT_EQ(base, 284u);
    EXPECT_EQ(rec, nullptr);
    crwdFields()->crowdLevel = 3;
    chantSource(69, &base, &rec);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec[0], 294u);
    // past the table: the default set, never streams 0-4
    chantSource(400, &base, &rec);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec[0], 161u);
}

// ---- ambience handlers and excitement

TEST_F(CrowdRig, AmbienceHandlersKeepTimeAndPlayNothing) {
    crwdCueSetup();
    crwdAmbReset();
    for (int i = 0; i < 14; ++i) crwdAmbKickoff();
    EXPECT_EQ(crwdAmbienceView().step, 1);
    crwdAmbKickoff();
    EXPECT_EQ(crwdAmbienceView().step, 2);
    for (int i = 0; i < 5; ++i) crwdAmbKickoff();
    EXPECT_EQ(crwdAmbienceView().step, 2);
    crwdAmbReset();
    crwdAmbArmA();
    EXPECT_EQ(crwdAmbienceView().pending, 1u);
    crwdAmbArmB();   // the timer runs: no effect
    EXPECT_EQ(crwdAmbienceView().pending, 1u);
    for (int i = 0; i < 10; ++i) crwdAmbTick();
    EXPECT_EQ(crwdAmbienceView().timer, 0u);
    EXPECT_TRUE(gStreams.empty());
}

TEST_F(CrowdRig, ExcitementRisesDeepInOwnHalfAndResetsOnASideChange) {
    balGet()->x = -5000.0f;   // deep in side 0's own half
    mchRun()->ballHolder = 3;
    EXPECT_EQ(crwdExcitementUpdate(), 1);   // tracking off: reset
    crwdFields()->excitementOn = 1;
    mchRun()->ballHolder = 4;   // a new holder of the same side: +1
    crwdExcitementUpdate();
    EXPECT_FLOAT_EQ(crwdExcitement(), 1.0f);
    for (int i = 0; i < 60; ++i) crwdExcitementUpdate();
    EXPECT_NEAR(crwdExcitement(), 2.0f, 1e-4);
    int answer = 1;
    for (int i = 0; i < 20; ++i) {
        mchRun()->ballHolder = u8(3 + i % 2);
        answer = crwdExcitementUpdate();
    }
    EXPECT_EQ(answer, 0);   // above 16
    for (int i = 0; i < 30; ++i) {
        mchRun()->ballHolder = u8(3 + i % 2);
        crwdExcitementUpdate();
    }
    EXPECT_FLOAT_EQ(crwdExcitement(), 32.0f);
    mchRun()->ballHolder = 15;   // the other side
    EXPECT_EQ(crwdExcitementUpdate(), 1);
    EXPECT_FLOAT_EQ(crwdExcitement(), 0.0f);
}

}  // namespace
