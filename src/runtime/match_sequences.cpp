#include "runtime/match_sequences.h"

#include "runtime/file_loader.h"
#include "runtime/game_work.h"

namespace {
MldStatsHooks gStats{};
MldCharHooks gChar{};
u8 gCharStep = 0;
MldStepFn gStadiumLoad = nullptr;
MldStopFn gStadiumStop = nullptr;
void (*gModelKinds)() = nullptr;
void (*gActorSetup)() = nullptr;
MldScreenHooks gScreens{};
int gFullStep = 0;   // 0 the stadium and the players, 1 the character resources
}  // namespace

void mldSetScreenHooks(const MldScreenHooks& hooks) { gScreens = hooks; }

void mldSetStatsHooks(const MldStatsHooks& hooks) { gStats = hooks; }

void mldSetStadiumHooks(MldStepFn load, MldStopFn stop) {
    gStadiumLoad = load;
    gStadiumStop = stop;
}

void mldSetCharHooks(const MldCharHooks& hooks) { gChar = hooks; }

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
        gCharStep = 0;
        gFullStep = 1;
    }
    if (!mldCharResources(15)) return 0;
    if (gChar.buildAll) gChar.buildAll();
    gFullStep = 0;
    return 1;
}
int mldShort() { return 1; }
void mldSetActorSetupHook(void (*actorSetup)()) { gActorSetup = actorSetup; }

int mldMatchSetup() {
    if (gActorSetup) gActorSetup();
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
    if (gScreens.end) gScreens.end();
    return 1;
}
