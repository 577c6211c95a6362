/*
 * Wires the lower layers to the functions above them by handing over function pointers, so that
 * those layers need no include of their own upward. prgInstallHooks is the single entry and
 * sysStartup calls it before any other step. Most records are filled by position, so the order of
 * the functions in the braces must follow the member order of the record. The match sequences'
 * share is delegated to prgInstallMatchSequenceHooks.
 */
#include "program/hooks.h"

#include "match/kickoff_setup.h"
#include "match/match_host.h"
#include "match/match_stats.h"
#include "menu/edit_mode.h"
#include "overlays/select/select.h"
#include "overlays/title/title.h"
#include "players/character.h"
#include "players/character_build.h"
#include "players/character_resource.h"
#include "players/kit_scene_kinds.h"
#include "program/data_install.h"
#include "program/flow.h"
#include "program/game_work_setup.h"
#include "program/startup.h"
#include "program/task_table.h"
#include "runtime/match_sequences.h"
#include "runtime/memory_areas.h"
#include "runtime/scene_files.h"
#include "runtime/settings.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/match_load.h"
#include "screens/setup/match_setup.h"
#include "screens/setup/ending.h"
#include "sound/misc/title_steps.h"
#include "sound/movie.h"
#include "sound/sound_front.h"
#include "net/adhoc_core.h"
#include "net/online.h"
#include "runtime/game_work.h"
#include "stadium/match_load.h"
#include "stadium/scene_conditions.h"
#include "stadium/stadium_scene.h"
#include "football/user_data.h"
#include "football/user_record.h"
#include "overlays/game/game.h"
#include "net/adhoc_screens.h"

namespace {
// The session's match takes the users' side as the match flow does.
void sessionSceneInit() {
    // The scene is set up first and the side stored after it, so the side set here is the one that
    // stands on return.
    flowMatchSceneInit();
    const DbUserSettings* u = dbUserDataSettings();
    // Bit 9 of the option word is the side: 0x200 gives 1, 0x1ff gives 0. Without user settings
    // the side is 0.
    gmoUserSideSet(u ? s32(u->optionWord >> 9 & 1) : 0);
}
}  // namespace

void prgInstallHooks() {
    tskInstallStartTables();
    flowInstallHooks();
    gwbInstallHooks();
    // The attract demonstration receives the same gwbStartValues in prgInstallMatchSequenceHooks.
    mstSetEndingHooks(EndingHooks{gwbStartValues});
    marSetHooks(MarHooks{chrFreeResource, chrIsResourceLoaded, chrResourceInUse, mstIsLargeLayout, stsLargeLayout,
                         stsSetLoadHeaps});
    cfgSetSoundHooks(CfgSoundHooks{sndSetLanguage, SD_setVolumeCat2});
    stsSetConditionsHook(stsSceneConditions);
    chrInstallSceneKinds();
    sloSetInstallCalls(SloInstallCalls{instInstallStep, instGetSetting});
    instInstallSessionHooks();
    mstSetMatchStepReset(flowResetMatchStep);
    mnEditSetTransition(flowTransition);
    prgInstallMatchSequenceHooks();
    adhocSetLinkHooks(sysRaiseNotices, sysClearNotices);
    adhocSetPlayerLockHook(sysSetPlayerLockFlag);
    movSetSuspendQuery(sysIsSuspended);
    movSetActiveHook(sysSetMovieActive);
    movSetFrameHook(sysCountFrame);
    ttoSetProgramFrame(sysCountFrame);
    titleSetTransition(flowTransition);
    resultSetProgramHooks(ResultProgramHooks{flowTransition, flowResetMatchStep});
    urecSetMatchStepReader(flowGetMatchStep);
    // Filled by position; the seventh entry is left null on purpose of the record's order, so the
    // two after it keep their places.
    onlSetProgramHooks(OnlProgramHooks{flowTransition, flowMatchSessionStart, sessionSceneInit, mldFull, mldShort,
                                       flowMatchLeaveStep, nullptr, flowMatchEngineStep, flowMatchFrameTail});
}
