// Flow mode 9: the match, from the engine's preparation through loading, play,
// unloading and the save, to the hand-over by game mode; and the parts of it
// an online session runs in its own match steps.
#include "program/flow.h"

#include "commentary/commentary.h"
#include "commentary/lifecycle.h"
#include "commentary/phrase_data.h"
#include "competition/career_clubs.h"
#include "competition/career_match.h"
#include "console/power.h"
#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "football/match_situation.h"
#include "football/match_team_data.h"
#include "football/position_ratings.h"
#include "football/settings_tracking.h"
#include "football/user_data.h"
#include "gfx2d/sprite.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/fade.h"
#include "match/match_host.h"
#include "match/match_runtime.h"
#include "match/squad_management.h"
#include "matchview/ball_trail.h"
#include "matchview/match_camera.h"
#include "matchview/match_start.h"
#include "menu/now_loading.h"
#include "menu/sample_menu.h"
#include "net/block_transfer.h"
#include "net/match_sync.h"
#include "overlays/game/game.h"
#include "program/data_install.h"
#include "runtime/file_loader.h"
#include "program/game_work_setup.h"
#include "runtime/game_work.h"
#include "runtime/match_sequences.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"
#include "screens/setup/setup_flow.h"
#include "sound/bgm.h"
#include "sound/match_sound.h"
#include "sound/sound_director.h"

#include "console/codemap.h"

namespace {

constexpr s32 kTrainingOverlay = 33;
constexpr s32 kLastMatchStep = 16;
constexpr int kPowerTickDisplay = 6;
constexpr u8 kCareerPositionByte = 13;

s32 gMatchStep = 0;

bool careerMode() { return gwbGet()->gameMode == GAME_MODE_CAREER; }
bool demoMatch() { return cndGetMatchFlag() == kMatchFlagDemo; }

// The engine's area is released at step 14; its image stays, but the entry
// points are not called once the area no longer holds it ready.
bool engineReady() { return ovlGetAreaOverlay(kGmoArea) == kGmoOverlay && ovlIsAreaReady(kGmoArea); }

void setLevel1Zero() {
    if (engineReady()) gmoFlowSet(1, 0);
}

// In the career the player's position byte in block A follows his formation slot.
void careerPosition() {
    mdaSetCareerPosition(kCareerPositionByte);
    const u8 first = mdaModeTeamFirstSlot();
    const int side = (first == mdaMatchSlot1() || first == mdaMatchSlot2()) ? 0 : 1;
    const u32 slot = gmoPlayerSlot(u32(side), mdaModePlayer());
    if (slot == 255 || slot >= 18) return;
    if (slot > 10) return;
    u8 data[kLineupDataSize];
    sqaReadFormationSlots(side, data);
    const SideTacticsRecord* st = mtdSideTactics(side);
    const u32 block = st && st->curFormation < 3 ? st->curFormation : 0;
    mdaSetCareerPosition(u8(pabPositionCategory(data[kLupBlocks + block * kFormationBlockSize + kFbCodes + slot])));
}

// The black backdrop of a situation request, freed by its rebuild.
void showBlackBackdrop() {
    if (msitBackdrop()) return;
    SpriteList* list = sprListNew();
    if (!list) return;
    msitSetBackdrop(list);
    sprListSetKind(list, SPR_FLAT);
    sprListSetLayer(list, 3);
    sprListSetDepth(list, 0.0f);
    sprListSetVisible(list, 1);
    Sprite* s = sprListAdd(list);
    const f32 w = f32(gfxGetScreenWidth()) * 1.5f, h = f32(gfxGetScreenHeight()) * 1.5f;
    static const u8 kBlack[4] = {0, 0, 0, 255};
    const f32 rect[4] = {0.0f, 0.0f, w, h}, pos[4] = {-w * 0.5f, -h * 0.5f, 0.0f, 0.0f};
    sprSetColor(s, kBlack);
    sprSetRect(s, rect);
    sprSetPos(s, pos);
    sprSetVisible(s, 1);
}

}  // namespace

const SpriteList* flowMatchBackdrop() { return msitBackdrop(); }

namespace {

// The match itself, one frame of play; true once the match is over.
bool playFrame() {
    GameWorkBlock* g = gwbGet();
    // A follower's match is over when the host's is: until its notice comes the picture runs on.
    if (g->run.matchOver && !nsyHoldsMatchEnd()) return true;
    for (int i = 16; i < 20; i++)
        if (padGetAnalog(0, i)) {
            scePowerTick(kPowerTickDisplay);
            break;
        }
    mchMeasureFrameLag();
    flowMatchEngineStep();
    if (mchGetPauseState() == 0) {
        mcmUpdate();
        if (mchGetDoubleStep() == 1) mcmUpdate();
    }
    gmoViewReset();
    flowMatchFrameTail();
    return false;
}

// A network match leaves the menu from its set-up, with the menu's screen
// resources still counted as in; they go here, so the menu loads them again.
void toMainMenu() {
    mnSampleMenuRelease();
    flowSetMode(0, FLOW_MAIN_MENU);
}

// Step 16: back to step 0 and the hand-over; false for the end of a
// demonstration match, which skips the frame tail.
bool finishMatch() {
    gMatchStep = 0;
    trlDisable();   // the trail's record goes with the match
    if (demoMatch()) {
        flowHub().demoFinished = 1;
        return false;
    }
    GameWorkBlock* g = gwbGet();
    if (g->run.returnToMenu) {
        g->run.returnToMenu = 0;
        if (careerMode()) {
            ovlClearArea(5);
            ovlClearArea(6);
            flowOvlLoad(17);
            flowOvlLoad(19);
        }
        msndMatchEnd();   // the match sound ends here as the start hub ends it on its way to the menu
        toMainMenu();
        return true;
    }
    switch (g->gameMode) {
    case GAME_MODE_CAREER: flowSetMode(0, FLOW_MODE_A_HUB); break;
    case GAME_MODE_CUP:
    case GAME_MODE_LEAGUE:
    case GAME_MODE_CAREER_LEAGUE:
    case GAME_MODE_COMPETITION: flowSetMode(0, FLOW_LEAGUE_PROG); break;
    default:
        msndMatchEnd();
        toMainMenu();
        break;
    }
    return true;
}

}  // namespace

void flowMatchEngineStep() {
    gmoPreFrame();
    mchFrame();
    msitStep();
    gmoPlayReset();
    gmoPlayRestart();
}

void flowMatchFrameTail() {
    if (careerMode()) {
        gmoCareerFrameHookA();
        gmoCareerFrameHookB();
    }
    gmoPostFrame();
    instHook();
}

void flowMatchSceneInit() {
    mldMatchSetup();
    mcmReset();
    mcmLoadUserSettings();
}

void flowMatchSessionStart() {
    // No entrance gives the menu's pictures up on this road: they go here.
    mnSampleMenuDropTextures();
    mstMatchPrepare();
    flowMatchStartEnd();
    gmoFlowBegin();
    gwbStartValues();
}

int flowMatchLeaveStep() {
    if (!mldUnload()) return 0;
    setLevel1Zero();
    trlDisable();
    gmoFlowSet(0, 0);
    msndMatchEnd();
    return 1;
}

s32 flowGetMatchStep() { return gMatchStep; }
void flowResetMatchStep() { gMatchStep = 0; }

void flowModeMatch() {
    mchUpdateElapsedTime();
    GameWorkBlock* g = gwbGet();
    if (gMatchStep < 0 || gMatchStep > kLastMatchStep) gMatchStep = 0;
    switch (gMatchStep) {
    case 0:
        gmoFlowBegin();
        gMatchStep = 1;
        [[fallthrough]];
    case 1:
        if (!flowOvlLoad(kTrainingOverlay)) break;
        gMatchStep = 2;
        [[fallthrough]];
    case 2:
        if (!fileAllDone()) break;
        gMatchStep = 3;
        [[fallthrough]];
    case 3:
        gwbStartValues();
        setLevel1Zero();
        // The phrase image of the sound language loads with the match.
        cmtLoadPhraseData();
        if (g->gameMode == GAME_MODE_FULL_LOAD || g->gameMode == GAME_MODE_USER_MUSIC) gMatchStep = 4;
        else gMatchStep = mstPrepCheck() ? 5 : 4;
        break;
    case 4:
        if (mldFull()) {
            gMatchStep = 6;
            setLevel1Zero();
        }
        break;
    case 5:
        if (mldShort()) {
            msndMatchStartFull();
            gMatchStep = 6;
            setLevel1Zero();
        }
        break;
    case 6:
        if (g->gameMode == GAME_MODE_USER_MUSIC && !bgmIsBusy()) bgmPlaylistPlay(7);
        flowMatchSceneInit();
        if (careerMode()) careerPosition();
        gMatchStep = 7;
        setLevel1Zero();
        break;
    case 7:
        if (g->gameMode == GAME_MODE_USER_MUSIC && !fadeRequest(1, 255)) break;
        if (careerMode()) {
            gmoCareerStartHookA(1);
            gmoCareerStartHookB();
            gmoCareerFlag(1);
            mdaCareerStartHooks();
            gmoUserSideSet(mdaCareerSide());
        } else {
            const DbUserSettings* u = dbUserDataSettings();
            gmoUserSideSet(u ? s32(u->optionWord >> 9 & 1) : 0);
        }
        if (msitRequestBit(0) || msitRequestBit(1)) showBlackBackdrop();
        gMatchStep = 8;
        break;
    case 8:
        // A match without an entrance (a network match) still has the menu's
        // pictures: they give their memory to the match once no loading screen shows them.
        mnSampleMenuDropTextures();
        if (!playFrame()) break;
        if (careerMode()) {
            gmoCareerFlag(0);
            gmoCareerEndHook();
        }
        gMatchStep = 9;
        setLevel1Zero();
        break;
    case 9: {
        if (DbUserSettings* u = dbUserDataSettings()) u->flagByte = u8((u->flagByte & ~2u) | (gmoReplayAnswer() & 1u) << 1);
        gMatchStep = 10;
        setLevel1Zero();
        break;
    }
    case 10:
        if (mldUnload()) {
            gMatchStep = demoMatch() ? 14 : 11;
            setLevel1Zero();
        }
        break;
    case 11:
        if (instVerifyStep() == 1) {
            if (sctNeedsSave() == 1) gMatchStep = mnNowLoadingGetStat() == 1 ? 13 : 12;
            else gMatchStep = 14;
            setLevel1Zero();
        }
        break;
    case 12:
        if (mnNowLoadingClose(0) == 1) gMatchStep = 13;
        break;
    case 13:
        if (gmoSaveStep()) gMatchStep = 14;
        break;
    case 14:
        // The match sound and the commentary ended with the unloading.
        if (g->gameMode == GAME_MODE_USER_MUSIC) bgmPlaylistStop();
        if (careerMode()) mrlSetWord340(0);
        gmoFlowSet(0, 0);
        ovlReleaseArea(ovlGetArea(kGmoOverlay));
        ovlReleaseArea(ovlGetArea(kTrainingOverlay));
        cmtReleasePhraseData();
        gMatchStep = mnNowLoadingGetStat() == 1 ? 15 : 16;
        setLevel1Zero();
        break;
    case 15:
        if (!demoMatch() && mnNowLoadingOpen(0) != 1) break;
        gMatchStep = 16;
        [[fallthrough]];
    case 16:
        if (!finishMatch()) return;
        break;
    }
    if (engineReady()) gmoStepHook(gMatchStep, codemap::resident(&nbxSendNext));
}
