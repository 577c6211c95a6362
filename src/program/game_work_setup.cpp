/*
 * Gives the game work block and the match subsystems their start values in two stages. The first
 * is a reset routine that gwbInstallHooks registers with the work block; the second is
 * gwbStartValues, which the match flow calls before play. Both reach the engine's records and
 * entry points only while its overlay is ready in its area, and skip those parts otherwise.
 */
#include "program/game_work_setup.h"

#include "runtime/game_work.h"

#include "competition/career_record.h"
#include "competition/league_bridges.h"
#include "console/memory.h"
#include "football/formations.h"
#include "football/side_swap.h"
#include "football/match_team_data.h"
#include "gfx3d/display_frame.h"
#include "match/effective_abilities.h"
#include "match/match_host.h"
#include "match/match_runtime.h"
#include "match/match_users.h"
#include "match/user_actors.h"
#include "matchview/match_camera.h"
#include "net/block_transfer.h"
#include "overlays/game/game.h"
#include "players/match_rate.h"
#include "players/player_setup.h"
#include "runtime/overlay.h"
#include "runtime/settings.h"
#include "runtime/sys_utils.h"
#include "screens/setup/match_officials.h"
#include "screens/setup/setup_flow.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_settings.h"
#include "stadium/stadium_scene.h"

#include <cstring>

namespace {

constexpr u32 kNoTeam = 0xffff;
constexpr s32 kNetSetupValue = 573;
constexpr u32 kStartLightSet = 0x10066;

// The engine's records, only while it is in its area: the reset also runs at
// boot, when another overlay holds area 10.
GmoRecords* engineRecords() {
    // The area can name the engine's overlay before it is ready, so both tests must pass. Callers
    // have to handle the null.
    if (ovlGetAreaOverlay(kGmoArea) != kGmoOverlay || !ovlIsAreaReady(kGmoArea)) return nullptr;
    return gmoRecords();
}

bool engineResident() { return engineRecords() != nullptr; }

// Any nonzero rate flag picks entry 1, which keeps the index inside the two rates used here.
u8 logicRate() { return LogicFpsTable[cfgGetRateFlag() ? 1 : 0]; }

// The match-independent start values after the block is cleared: the
// subsystems' own resets, in their order.
void resetSubsystems() {
    GameWorkBlock* g = gwbGet();
    if (GmoRecords* r = engineRecords()) std::memset(r->setup, 0, sizeof r->setup);

    mcmSetPresetTable();
    stsSetDefaultTable();
    mchInstallModelHook();

    for (int side = 0; side < 2; side++) lupRebuildForTeam(side, kNoTeam);
    for (int side = 0; side < 2; side++) frmResetSide(side);

    MatchSetup* setup = mstSetup();
    mcmSettings()->cameraType = 2;
    setup->night = 0;
    setup->weather = 0;
    mtdSetOptionLevel(2);

    for (int side = 0; side < 2; side++) frmClearTacticsBytes(side);
    mchSetAbilityFlagA(0);
    mchSetAbilityFlagB(0);

    mchResetUsers();

    setup->stadium = 0;
    if (GmoRecords* r = engineRecords()) std::memset(r->sideTable, 0, sizeof r->sideTable);

    mchSetFlagWordAll(0, 1);
    mchSetFlagWord(1, 1);

    // Comes from the same flag as logicRate, so the host's rate type and logicFrameRate stay in
    // step.
    mchSetFrameRateType(cfgGetRateFlag() ? 1 : 0);
    gfxSetDisplayParam(2);

    g->logicFrameRate = logicRate();

    stfxSetEffectBuffer();
    mchSetStaminaReset(1);
    mchClearActorWords();
}

}  // namespace

void gwbInstallHooks() { gwbSetResetHook(resetSubsystems); }

// Runs at step 3 of the match mode and in flowMatchSessionStart. It returns 1 even when the engine
// is not resident.
int gwbStartValues() {
    GameWorkBlock* g = gwbGet();
    mchUpdateElapsedTime();

    nbxOpen();
    nbxResetStep();
    nbxAddHandler(0, mtdNetFlagHandlerNode());
    if (sysIsNetSession()) nbxAddHandler(0, mtdNetSessionHandlerNode());

    // Derived again here, so a rate flag changed since the reset takes effect with this match.
    g->logicFrameRate = logicRate();

    const bool engine = engineResident();
    if (engine) {
        gmoEventNodeSet(0);
        gmoReplayStart(1);
        if (sysIsNetSession()) gmoNetSetup(kNetSetupValue);
        else gmoLocalSetup();
        mstCopyOfficialsToMatch();
    }

    // finishMatch tests this flag at the end of the match, but a demonstration match returns
    // before clearing it. A request left standing would send the next match to the main menu.
    g->run.returnToMenu = 0;

    for (int side = 0; side < 2; side++) {
        frmSetFormationByte(side, 11);
        frmSetComControlledBit(side);
    }

    stsSetLightSet(kStartLightSet, 4);

    g->kitBytes[0] = 0;
    // Must be set before aprKitStep below, which receives this byte as its second argument.
    g->kitBytes[1] = 1;
    const MatchSetup* setup = mstSetup();
    const u8 setupBytes[4] = {setup->stadium, setup->night, setup->weather, setup->winter};
    aprKitStep(setupBytes, g->kitBytes[1]);

    if (engine) {
        const s32 answer = gmoStartQuery(0);
        if (GmoRecords* r = engineRecords()) r->startAnswer = answer;
    }

    g->hookBytes[0] = 0;
    g->hookBytes[1] = 1;
    // Both the hook table and its first slot may be null.
    if (MchFrameHook* hooks = mchGetFrameHooks())
        if (hooks[0]) hooks[0](0, 0);

    // The comparison and the test join before the choice: the flag is 1 only in competition mode
    // with mdbNoRecord nonzero, and other modes never call mdbNoRecord.
    g->endRecordFlag = g->gameMode == GAME_MODE_COMPETITION && mdbNoRecord() ? 1 : 0;
    g->careerPlayerId = g->gameMode == GAME_MODE_CAREER ? mdaCareerPlayerId() : 0;
    g->startByte = 0;
    return 1;
}
