// The match sequences' and the attract demonstration's calls into the
// subsystems above the runtime.
#include "program/hooks.h"

#include "commentary/lifecycle.h"
#include "football/name_text_lists.h"
#include "football/attract_demo.h"
#include "football/formation_resources.h"
#include "football/match_conditions.h"
#include "football/match_image_slots.h"
#include "football/match_rules.h"
#include "football/match_situation.h"
#include "football/user_data.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_passes.h"
#include "match/kickoff_setup.h"
#include "match/match_host.h"
#include "match/match_runtime.h"
#include "match/match_stats.h"
#include "match/match_users.h"
#include "matchview/ball_trail.h"
#include "matchview/follow_camera.h"
#include "matchview/match_camera.h"
#include "net/block_transfer.h"
#include "net/online.h"
#include "overlays/formation/formation.h"
#include "overlays/game/game.h"
#include "players/character.h"
#include "players/character_build.h"
#include "players/character_record.h"
#include "players/character_resource.h"
#include "players/kit_blocks.h"
#include "players/kit_scene_kinds.h"
#include "players/team_kits.h"
#include "players/special_match.h"
#include "program/flow.h"
#include "program/game_work_setup.h"
#include "program/startup.h"
#include "runtime/game_work.h"
#include "runtime/match_sequences.h"
#include "runtime/overlay.h"
#include "screens/misc/pause_menu.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/setup_flow.h"
#include "sound/match_sound.h"
#include "sound/sound_director.h"
#include "stadium/scene_conditions.h"
#include "stadium/stadium_scene.h"

#include "console/codemap.h"
#include "players/look_at.h"
#include "program/match_ball_step.h"

namespace {

void draw3d(int on) {
    mdiSet3dOn(on);
    // The light presets go only when 3D is switched off; switching it on leaves them as they are.
    if (!on) lgtClearPresets();
}

void registerCallbacks() {
    gmoRegisterCallbackA();
    // The address goes through codemap::resident instead of being passed as a plain function
    // pointer. The function behind it, sysSetCallbackState, writes byte 4 of the callback record
    // and clears byte 5 when the value changes.
    gmoRegisterCallbackB(codemap::resident(&sysSetCallbackState), 0, 1);
}

void replayFlagHandOver() {
    const DbUserSettings* u = dbUserDataSettings();
    // Bit 1 of the flag byte, moved down to 0 or 1: 0x02 gives 1, 0x01 gives 0. Without user
    // settings the flag is cleared.
    gmoReplayFlagSet(u ? s32(u->flagByte >> 1 & 1) : 0);
}

void runStateClear() {
    mchSetFormationChanged(0);
    // Users 0 to 7 all get actor 255, so no assignment from an earlier match survives.
    for (int user = 0; user < 8; ++user) mchSetUserActor(user, 255);
    mchSetPeriod(0);
}

void formationLoad() {
    // The overlay is loaded before its formation resources; formationEnd undoes the two in the
    // opposite order.
    ovlLoad(kFmoOverlay);
    // Static storage keeps the array valid after this function has returned.
    static const s32 kHeaps[2] = {1, 1};
    mtdFormationResLoad(kHeaps, 1, 0);
}

void formationEnd() {
    // The session ends while its resources and its overlay are still loaded. The overlay's area is
    // released last, since the session's code must not be called once the overlay is gone.
    fmoSessionEnd();
    mtdFormationResUnload();
    ovlReleaseArea(ovlGetArea(kFmoOverlay));
}

// The commentary keeps its memory past the match: saved before the shutdown clears it.
void commentaryShutdown() {
    cmtSaveMemory();
    cmtShutdown();
}

}  // namespace

void prgInstallMatchSequenceHooks() {
    // The braces zero the record, so a slot that gets no assignment below does not hold a stray
    // value. The record is passed on only when it is complete, at mldSetHooks.
    MldHooks h{};
    h.flowGet = gmoFlowGet;
    h.flowSet = gmoFlowSet;
    h.flowAdvance = gmoFlowAdvance;
    // The state is asked at each call, not captured here: the hooks are installed at start-up,
    // before a session can exist.
    h.online = [] { return int(onlIsOnline()); };
    h.onlineSetupStep = onlSetupSteps;

    h.soundStartFull = msndMatchStartFull;
    h.goalVoiceLanguage = msndTraceGoalVoiceLanguage;
    h.soundLoadBusy = msndLoadStep;
    h.commentaryShutdown = commentaryShutdown;
    h.soundDirectorClose = sdirClose;

    // prepDone is read from the set-up at the time of the call and narrowed to an int for the
    // hook.
    h.stadiumKept = [] { return int(mstSetup()->prepDone); };
    h.stadiumLoad = [] {
        // The load state is reset before the request; in the other order the reset would fall on
        // the load just started.
        stsResetLoadState();
        stsLoadSceneFiles();
    };
    h.stadiumStart = [](int gameMode) {
        // The mode is stored first so that it is already in place when the scene starts.
        stsSetPlayGameMode(gameMode);
        stsStartMatchScene();
    };
    h.stadiumReady = stsIsReady;
    h.stadiumDraw = stsSetDrawEnabled;
    h.stadiumStop = stsStop;

    h.players = chrMatchLoadPlayers;
    // The hook passes a signed side and the kit code takes an unsigned one, so a negative side
    // would turn into a very large number.
    h.buildKitBlocks = [](int side) { aprBuildTeamKitBlocks(u32(side)); };
    h.modelKinds = mchInitActorModelKinds;
    h.loadResource = chrLoadResource;
    h.freeResource = chrFreeResource;
    h.releaseKits = [](int side) { unxReleaseTeamKits(u32(side)); };
    h.clearActorDraw = mchResetAppearance;
    // the match ball: its files go out with the characters' loads, it is built
    // after them, and the unloading releases it
    h.acquireAll = [] {
        // The ball's request only starts its loads. The sequence has to see the loads finished
        // before it calls buildAll, which builds the ball without waiting.
        chrMatchAcquireAll();
        flowMatchBallRequest();
    };
    h.buildAll = [] {
        chrMatchBuildAll();
        flowMatchBallBuild();
    };
    // the players' instances leave the draw layers with the match
    h.modelsFree = [] {
        // The match work ends before the models it was started on are released.
        chrMatchWorkEnd();
        chrReleaseModels();
    };
    h.modelResourcesDestroy = [] {
        // The ball built by buildAll is released here, ahead of the scene kinds' models.
        flowMatchBallRelease();
        chrReleaseSceneKindModels();
    };
    h.dynamics = pmdEnableDynamics;

    h.imageTextsStart = ntxMatchTextsStart;
    h.imageTextsStep = ntxMatchTextsStep;
    h.sharedResRequest = timgSharedResRequest;
    h.sharedResPoll = timgSharedResPoll;
    h.slotsReset = timgMatchSlotsReset;
    h.slotsStep = timgMatchSlotsStep;
    h.sharedResRelease = timgSharedResRelease;
    h.slotsReleaseReset = timgMatchSlotsReleaseReset;
    h.slotsRelease = timgMatchSlotsRelease;

    h.actorSetup = mchSetupNop;
    h.cameraReset = mcmReset;
    h.cameraResetWork = mcmResetWork;
    h.trailOff = trlDisable;
    h.kickoffSetupHook = mstMatchSetupHook;
    h.startEventLog = mssStartEventLog;
    h.stopEventLog = mssStopEventLog;
    h.registerCallbacks = registerCallbacks;
    h.replayFlagHandOver = replayFlagHandOver;
    // Folds a non-zero flag to exactly 1: a flag of 4 is stored as 1, and 0 stays 0.
    h.rulesByte342 = [] { mrlSetByte342(mmsGetSpecialFlagA() ? 1 : 0); };
    h.runStateClear = runStateClear;
    h.netClose = nbxClose;
    // slot 1 of the match-frame hooks: once the match's resources are released
    h.frameHook1 = [] {
        // The table is fetched at each call, and without one nothing runs. A table that is set
        // must have a callable entry at index 1, the second one.
        if (MchFrameHook* hooks = mchGetFrameHooks()) hooks[1](0, 0);
    };
    h.draw3d = draw3d;

    h.gmoSetupHook = gmoSetupHook;
    h.gmoHeap12Renewed = gmoHeap12Renewed;
    h.gmoResourceHook = gmoResourceHook;
    h.gmoSceneHook = gmoSceneHook;
    h.gmoLogHook = gmoLogHook;
    h.gmoActorModelHook = gmoActorModelHook;
    h.gmoActorHookB = gmoActorHookB;
    h.gmoActorHookC = gmoActorHookC;
    h.gmoScreenLoadHook = gmoScreenLoadHook;
    h.gmoScreenReady = gmoScreenReady;
    h.gmoPrepHookA = gmoPrepHookA;
    h.gmoPrepHookB = gmoPrepHookB;
    h.gmoAfterMatchStep = gmoAfterMatchStep;
    // One slot of the sequence stands for three hooks of the game work block, run in the order A,
    // B, C.
    h.gmoUnloadHooks = [] {
        gmoUnloadHookA();
        gmoUnloadHookB();
        gmoUnloadHookC();
    };
    h.gmoSequenceExit = gmoSequenceExit;
    // Answers 0 when the game work block has no records, so the sequence can ask at any time.
    h.gmoExtraDisplay = [] {
        const GmoRecords* r = gmoRecords();
        return r ? int(r->extraDisplay) : 0;
    };
    h.gmoDisplayEndHook = gmoDisplayEndHook;
    // The game work block releases its match part first, then the name texts are freed, and the
    // two end hooks run last.
    h.gmoMatchRelease = [] {
        gmoMatchRelease();
        ntxFreeAll();
        gmoEndHookA();
        gmoEndHookB();
    };
    h.gmoLogEndHook = gmoLogEndHook;
    h.gmoEventNodeClear = [] { gmoEventNodeSet(0); };
    h.gmoMatchViewEnable = gmoMatchViewEnable;
    // The comparison is made at each call, so the answer follows the match flag as it changes.
    h.demoMatch = [] { return cndGetMatchFlag() == kMatchFlagDemo ? 1 : 0; };
    h.fadeOut = flowTransition;
    // the engine loads and arms the pause and result screens once play runs
    // (the load before kick-off keeps its length); they end here
    h.screensTerm = [] {
        // The result screen is ended before the pause screen, and the pause screen is ended before
        // it is unloaded.
        ResultTerm();
        PauseTerm();
        PauseUnload();
    };

    h.formationLoad = formationLoad;
    // Binds the session's two arguments, 1 and -1, because the hook itself takes none.
    h.formationBegin = [] { fmoSessionBegin(1, -1); };
    h.formationPoll = fmoSessionPoll;
    h.formationEnd = formationEnd;
    mldSetHooks(h);

    // Both records are filled by position. flowTransition also serves as the sequences' fadeOut
    // above, so the demonstration, the match situations and the match sequences all change screens
    // through one function.
    atrSetHooks(AtrHooks{flowModeMatch, gwbStartValues, flowTransition});
    msitSetHooks(MsitHooks{flowFadeInDone, flowTransition});
}
