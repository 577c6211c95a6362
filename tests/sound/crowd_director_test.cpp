// The crowd director's engine: the pool and its lists, the walk, delays and
// kills, the crowd level, the side flags, and the peer test.
#include "crowd_rig.h"

#include "net/online.h"

namespace {

using crig::CrowdRig;

int gRuns[4];
int stateA(DirectorNode* n) {
    gRuns[0]++;
    (void)n;
    return 0;
}
int stateB(DirectorNode*) {
    gRuns[1]++;
    return 0;
}
DirectorNode* gVictim = nullptr;
int killer(DirectorNode*) {
    if (gVictim) crwdKill(gVictim);
    return 0;
}
int selfReplace(DirectorNode* n) {
    crwdKill(n);
    crwdSpawn(stateB, 2, nullptr);
    return 0;
}

void openBare() {
    sdirOpen({nullptr, nullptr, crwdFrame, nullptr, nullptr});
    for (int& r : gRuns) r = 0;
}

int runLength() {
    const DirectorNode* h = sdirGet()->runHead;
    int n = 0;
    for (const DirectorNode* p = h->next; p != h; p = p->next) {
        EXPECT_EQ(p->next->prev, p);
        n++;
    }
    return n;
}

TEST_F(CrowdRig, PoolHoldsFortySixProcessesAndStaysIntactWhenFull) {
    openBare();
    for (int i = 0; i < 46; ++i) ASSERT_NE(crwdSpawn(stateA, 3, nullptr), nullptr) << i;
    EXPECT_EQ(crwdSpawn(stateA, 3, nullptr), nullptr);
    EXPECT_EQ(runLength(), 46);
    frames(1);
    EXPECT_EQ(gRuns[0], 46);
}

TEST_F(CrowdRig, KilledNodesRunOutTheirFrameAndSuccessorsRunAtOnce) {
    openBare();
    DirectorNode* a = crwdSpawn(killer, 1, nullptr);
    gVictim = crwdSpawn(stateA, 2, nullptr);
    crwdSpawn(selfReplace, 3, nullptr);
    frames(1);
    gVictim = nullptr;
    EXPECT_EQ(gRuns[0], 1);   // killed earlier in the walk, it still ran
    EXPECT_EQ(gRuns[1], 1);   // appended during the walk, it ran the same frame
    EXPECT_EQ(runLength(), 2);
    EXPECT_EQ(sdirGet()->runHead->next, a);
    // the recycled nodes head the free list again
    EXPECT_EQ(crwdSpawn(stateA, 9, nullptr)->killed, 0);
}

TEST_F(CrowdRig, DelayAndSuspension) {
    openBare();
    DirectorNode* n = crwdSpawn(stateA, 1, nullptr);
    n->delay = 3;
    frames(3);
    EXPECT_EQ(gRuns[0], 0);
    frames(1);
    EXPECT_EQ(gRuns[0], 1);
    static int answer = 0;
    crwdSuspend(n, [](DirectorNode*) { return answer; });
    frames(2);
    EXPECT_EQ(gRuns[0], 1);
    answer = 1;
    frames(1);   // the resume frame runs no state
    EXPECT_EQ(gRuns[0], 1);
    frames(1);
    EXPECT_EQ(gRuns[0], 2);
}

// The whole pool counts, so a finished process stays running until its node is reused.
TEST_F(CrowdRig, IsRunningScansThePoolAndFindPeerOnlyTheRunList) {
    openBare();
    EXPECT_EQ(crwdIsRunning(0), 1);   // the sentinels
    DirectorNode* e = crwdSpawn([](DirectorNode* n) { return crwdKill(n), 0; }, 38, nullptr);
    frames(1);
    EXPECT_EQ(crwdIsRunning(38), 1);
    DirectorNode* r = crwdSpawn(stateA, 5, nullptr);
    EXPECT_EQ(r, e);
    EXPECT_EQ(crwdIsRunning(38), 0);

    CrowdWork wa{}, wb{};
    DirectorNode* pa = crwdSpawn(stateA, 14, &wa);
    crwdSpawn(stateA, 32, nullptr);   // no work area: passed over
    wa.w[9] = 1;
    wa.w[10] = 26;
    EXPECT_EQ(crwdFindPeer(pa, 26), 0);
    DirectorNode* pb = crwdSpawn(stateA, 15, &wb);
    EXPECT_EQ(crwdFindPeer(pb, 26), 1);
    wa.w[9] = kCrowdNone;
    EXPECT_EQ(crwdFindPeer(pb, 26), 0);
}

TEST_F(CrowdRig, StartChoosesTheLevelCuesAndSideFlags) {
    struct {
        u8 a, b;
        int level;
        u32 cue0;
    } cases[] = {{0, 0, 0, 0x861478c9}, {1, 1, 3, 0x84087833}, {0, 3, 3, 0x84087833}, {3, 3, 3, 0x84087833}};
    for (auto c : cases) {
        sdirReset();
        mstSetup()->matchCondition[0] = c.a;
        mstSetup()->matchCondition[1] = c.b;
        install();
        EXPECT_EQ(crwdFields()->crowdLevel, c.level);
        EXPECT_EQ(sdirGet()->cues[0], c.cue0);
        EXPECT_EQ(crwdIsRunning(1), c.level != 0 ? 1 : 0);   // the chant sequencer
        EXPECT_EQ(sdirGet()->mode, 1);
    }
    sdirReset();
    crwdForceFullCrowd(1);
    mstSetup()->matchCondition[0] = mstSetup()->matchCondition[1] = 0;
    install();
    EXPECT_EQ(crwdFields()->crowdLevel, 3);
    u8 f[2];
    struct {
        int mode, index;
        u8 s0, s1;
    } sides[] = {{0, 2, 1, 1}, {1, 0, 1, 0}, {2, 2, 1, 1}, {3, 2, 0, 1}, {3, 9, 1, 1}, {7, 2, 1, 1}};
    for (auto s : sides) {
        crwdSetSideFlags(f, s.mode, s.index);
        EXPECT_EQ(f[0], s.s0);
        EXPECT_EQ(f[1], s.s1);
    }
}

TEST_F(CrowdRig, ProcessesRunInInstallOrder) {
    install();
    std::vector<int> ids;
    const DirectorNode* h = sdirGet()->runHead;
    for (const DirectorNode* p = h->next; p != h; p = p->next) ids.push_back(p->id);
    const std::vector<int> want = {0,  5,  6,  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 4, 26, 27,
                                   28, 29, 30, 31, 34, 35, 36, 41, 42, 43, 47, 1,  32, 44, 45, 46};
    EXPECT_EQ(ids, want);
    // a second install while one is active changes nothing
    crwdInit();
    EXPECT_EQ(runLength(), int(want.size()));
}

TEST_F(CrowdRig, ReadyHookHoldsTheWalkUntilTheMatchIsUp) {
    crwdInit();
    EXPECT_EQ(sdirGet()->hookFlag, 1);
    frames(5);
    EXPECT_EQ(gmoCrowdProcessFrames(), 0u);   // the engine's own process has not run
    sdirGet()->hookFlag = 0;
    frames(2);
    EXPECT_EQ(gmoCrowdProcessFrames(), 2u);
}

// In game mode 10 the processes run but their cue plays are silent.
TEST_F(CrowdRig, UserMusicModeSilencesTheCrowd) {
    gwbGet()->gameMode = GAME_MODE_USER_MUSIC;
    install();
    EXPECT_EQ(sdirGet()->mode, 0);
    frames(30);
    EXPECT_EQ(plays(0), 0);
    gwbGet()->gameMode = GAME_MODE_EXHIBITION;
}

TEST_F(CrowdRig, AmbienceStartsOnceAndHolds) {
    install();
    frames(60);
    EXPECT_EQ(plays(0), 1);
    EXPECT_EQ(stops(0), 0);
    EXPECT_EQ(plays(1), 0);   // cue 1 names no sound
}

}  // namespace
