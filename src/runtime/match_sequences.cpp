#include "runtime/match_sequences.h"

#include "runtime/file_loader.h"
#include "runtime/game_work.h"

namespace {
MldStatsHooks gStats{};
MldCharHooks gChar{};
MldBallHooks gBall{};
void (*gDynamics)(int) = nullptr;
u8 gCharStep = 0;
MldStepFn gStadiumLoad = nullptr;
MldStopFn gStadiumStop = nullptr;
void (*gModelKinds)() = nullptr;
void (*gActorSetup)() = nullptr;
int gFullStep = 0;   // 0 the stadium and the players, 1 the character resources
}  // namespace

void mldSetStatsHooks(const MldStatsHooks& hooks) { gStats = hooks; }

void mldSetStadiumHooks(MldStepFn load, MldStopFn stop) {
    gStadiumLoad = load;
    gStadiumStop = stop;
}

void mldSetCharHooks(const MldCharHooks& hooks) { gChar = hooks; }
void mldSetBallHooks(const MldBallHooks& hooks) { gBall = hooks; }
void mldSetDynamicsHook(void (*enable)(int on)) { gDynamics = enable; }

int mldCharResources(u32 mask) {
    switch (gCharStep) {
    case 0:
        for (int slot = 0; slot < 4; ++slot)
            if ((mask >> slot & 1) && gChar.loadResource) gChar.loadResource(slot);
        gCharStep = 1;
        [[fallthrough]];
    case 1:
        if (!fileAllDone()) return 0;
        gCharStep = 2;
        return 1;
    case 2:
        return 1;
    default:
        gCharStep = 0;
        return mldCharResources(mask);
    }
}

void mldSetModelKindsHook(void (*modelKinds)()) { gModelKinds = modelKinds; }

int mldPlayers() {
    if (gChar.players) gChar.players();
    if (gModelKinds) gModelKinds();
    if (gChar.acquireAll) gChar.acquireAll();
    return 1;
}

int mldFull() {
    if (gFullStep == 0) {
        if (gStadiumLoad && !gStadiumLoad()) return 0;
        mldPlayers();
        if (gBall.request) gBall.request();
        gCharStep = 0;
        gFullStep = 1;
    }
    if (!mldCharResources(15)) return 0;
    if (gChar.buildAll) gChar.buildAll();
    if (gBall.build) gBall.build();
    gFullStep = 0;
    return 1;
}
int mldShort() { return 1; }
void mldSetActorSetupHook(void (*actorSetup)()) { gActorSetup = actorSetup; }

int mldMatchSetup() {
    if (gActorSetup) gActorSetup();
    if (gDynamics) gDynamics(1);
    if (gStats.startEventLog) gStats.startEventLog(-1);
    GameWorkBlock* g = gwbGet();
    g->run.matchOver = 0;
    g->run.setupByte = 210;
    return 1;
}
int mldMatchEnd() {
    if (gStats.stopEventLog) gStats.stopEventLog();
    return 1;
}
int mldUnload() {
    mldMatchEnd();
    if (gStadiumStop) gStadiumStop();
    if (gBall.release) gBall.release();
    return 1;
}
