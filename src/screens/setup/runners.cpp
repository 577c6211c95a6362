/*
 * Takes five set-up screens through one shared step machine, run(), with their differences held in
 * the kRunner table. A runner is polled until it answers 1: it fades out where asked, brings in
 * the overlay and files, polls the screen through screenStep, unloads, and fades back in. The step
 * is kept in the scene table, while the texture and job in use are kept here per runner. A
 * character resource found loaded at the start is freed for the screen's time and loaded again
 * afterwards.
 */
#include "screens/setup/runners.h"

#include "console/log.h"
#include "football/match_team_data.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "matchview/match_camera.h"
#include "menu/meter.h"
#include "menu/screen_position.h"
#include "menu/screen_transition.h"
#include "menu/sound_settings.h"
#include "overlays/game/area9_screen_hooks.h"
#include "overlays/game/game_situation.h"
#include "overlays/netlib/netlib_lobby.h"
#include "overlays/select1/scene_toolkit.h"
#include "overlays/select1/select1.h"
#include "overlays/select1/select1_scene.h"
#include "players/character_resource.h"
#include "players/special_match.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"
#include "screens/setup/csel_screen.h"
#include "screens/setup/key_screen.h"
#include "screens/setup/scene_table.h"
#include "screens/setup/setup_services.h"

namespace {

// The order is the index into kRunner, kUnloadJob, gTexture and gJob, so a new kind needs its
// place in each of them and a case in screenStep.
enum RunnerKind { kSide, kKeys, kA, kB, kC, kRunners };
enum Hook { kHookNone, kHookSide, kHookScreen, kHookScreenOffLobby };

struct Runner {
    const char* name;
    int slot;                 // its step word in the scene table
    s32 texture[3];           // normal, first presentation flag, lobby (0 none)
    s32 message;
    u32 layout[2];            // offline, online; 0 the header alone
    Hook hook;
    bool fadeOut;
    bool nullProcs;           // the empty hooks around it outside the online modes
    bool onlineJob;           // its unload half runs as a job in the online modes
};

constexpr u32 kHeaderLayout = 65603;

const Runner kRunner[kRunners] = {
    {"side select", kMstSlotSideRunner, {326, 325, 328}, 27, {66673, 66690}, kHookSide, true, true, true},
    {"strategy keys", kMstSlotKeyRunner, {146, 145, 148}, 14, {66668, 66691}, kHookScreenOffLobby, true, true, true},
    {"screen A", kMstSlotRunnerA, {334, 333, 0}, 20, {66672, 66672}, kHookScreenOffLobby, true, false, true},
    {"screen B", kMstSlotRunnerB, {334, 334, 334}, 20, {66671, 66671}, kHookScreen, true, false, false},
    {"list screen", kMstSlotRunnerC, {334, 333, 333}, 12, {0, 0}, kHookNone, false, false, false},
};

bool online() {
    const s32 m = flowGetMode(0);
    return m == FLOW_ONLINE_A || m == FLOW_ONLINE_B;
}
bool lobby() { return online() && nloIsLobbyMatch(); }
bool matchInProgress() {
    const s32 m = flowGetMode(0);
    return m == FLOW_MATCH || m == FLOW_SETUP_SUB;
}

s32 textureOf(const Runner& r, RunnerKind k) {
    // The list screen's texture follows the presentation flag alone.
    if (k != kC && lobby()) return r.texture[2];
    // The side select, for example, takes 328 in a lobby match, otherwise 325 with the flag set
    // and 326 without.
    return mmsGetSpecialFlagA() ? r.texture[1] : r.texture[0];
}
u32 layoutOf(const Runner& r) { return r.layout[online() ? 1 : 0]; }

// Called with 0 before the screen's files are loaded and with 1 once they are gone and the pending
// loads have finished.
void callHook(const Runner& r, int when) {
    switch (r.hook) {
    case kHookSide:
        if (matchInProgress()) a9oSideScreenHook(when);
        break;
    case kHookScreenOffLobby:
        if (!lobby()) a9oScreenHook(when);
        break;
    case kHookScreen: a9oScreenHook(when); break;
    case kHookNone: break;
    }
}

// The screen's texture and message files stay with the runner that asked for
// them; the layout goes with the scene.
s32 gTexture[kRunners];

void unloadFiles(RunnerKind k) {
    const Runner& r = kRunner[k];
    // Uses the texture noted at load time, since the flag or lobby state behind textureOf may have
    // changed by now. The entry is then zeroed, so a second call skips it.
    if (gTexture[k]) txhFileUnload(langTexFileId(gTexture[k]));
    gTexture[k] = 0;
    msgUnload(langFileId(r.message));
    if (const u32 l = layoutOf(r)) lytUnload(l);
}

int screenStep(RunnerKind k) {
    switch (k) {
    // Any answer but 0 ends the side select and is turned into 1.
    case kSide: return cselScreenStep() != 0;
    case kKeys: return mstKeyScreenStep();
    case kA: return mnSetupScreenAStep(0);
    case kB: return mnSetupScreenBStep();
    case kC: return s1oListScreenStep(0);
    case kRunners: break;
    }
    // A kind without a screen counts as finished, so run does not wait for it forever.
    return 1;
}

int unloadJob(RunnerKind k) {
    unloadFiles(k);
    return 1;
}
int sideUnloadJob() { return unloadJob(kSide); }
int keyUnloadJob() { return unloadJob(kKeys); }
int aUnloadJob() { return unloadJob(kA); }
// The last two have no job; their onlineJob is false in kRunner, which keeps step 2 from adding a
// null one.
constexpr JobStepFn kUnloadJob[kRunners] = {sideUnloadJob, keyUnloadJob, aUnloadJob, nullptr, nullptr};
u32 gJob[kRunners];

int run(RunnerKind k) {
    const Runner& r = kRunner[k];
    s32& step = mstSceneWord(r.slot);
    // Set again on each call in training mode; step 10 clears it for the side select.
    if (k == kSide && gwbGameMode() == GAME_MODE_TRAINING) cselSetSubModeFlag(1);
    switch (step) {
    case 0:
        // Polled until the fade is complete; a lobby match, or a runner without fadeOut, goes
        // straight on.
        if (r.fadeOut && !lobby() && mnTransFadeOut(1) != 1) return 0;
        if (r.nullProcs && !online()) mnNullProcB();
        logf("setup: %s runner, texture slot %d", r.name, int(textureOf(r, k)));
        step = 1;
        [[fallthrough]];
    case 1: {
        callHook(r, 0);
        if (chrIsResourceLoaded(1)) {
            chrFreeResource(1);
            ovlClearArea(OverlayAreaId(2));
            ovlClearArea(OverlayAreaId(3));
            // Remembers that the resource was freed here, so step 7 loads it again only in that
            // case.
            mstSceneWord(kMstSlotCharFreed) = 1;
        }
        step = 2;
        [[fallthrough]];
    }
    case 2:
        // A failed overlay load is tried again on the next call. The job is added only after it
        // succeeds, so retries do not add it twice.
        if (ovlGetAreaOverlay(kS1oArea) != kS1oOverlay && !ovlLoad(kS1oOverlay)) return 0;
        if (online() && r.onlineJob) gJob[k] = jobAdd(kUnloadJob[k]);
        step = 3;
        [[fallthrough]];
    case 3:
        gTexture[k] = textureOf(r, k);
        if (gTexture[k]) txhFileLoadHeaps(langTexFileId(gTexture[k]), nullptr);
        msgLoad(langFileId(r.message), nullptr);
        step = 4;
        return 0;
    case 4:
        if (!fileAllDone()) return 0;
        s1oSceneClear();
        if (const u32 l = layoutOf(r)) lytLoadCur(l);
        // The header layout is loaded only when absent, and unloadFiles leaves it in place. The
        // list screen has no layout of its own and uses this one alone.
        if (!lobby() && !lytFind(kHeaderLayout)) lytLoadCur(kHeaderLayout);
        step = 5;
        return 0;
    case 5:
        if (!fileAllDone()) return 0;
        s1oSceneStart();
        step = 6;
        [[fallthrough]];
    case 6:
        // The screen is polled here once per call; the rest of the runner follows only when it is
        // finished.
        if (!screenStep(k)) return 0;
        if (k == kSide && matchInProgress()) {
            // The match goes on with the users the screen chose.
            gmoResultCommit();
            mtdFinishPlayerWork();
            gmoRefresh();
            mcmUpdate();
            // The match's own screens come back without the screen's guide.
            mstGuidePreset(40);
        }
        step = 7;
        [[fallthrough]];
    case 7:
        // The screen's files go first, and only then are areas 2 and 3 cleared and the character
        // resource asked for again; step 8 waits for that load before the closing hook runs.
        unloadFiles(k);
        s1oSceneSelect(layoutOf(r));
        mstSceneRefreshAll();
        s1oSceneClear();
        if (mstSceneWord(kMstSlotCharFreed)) {
            ovlClearArea(OverlayAreaId(2));
            ovlClearArea(OverlayAreaId(3));
            chrLoadResource(1);
            mstSceneWord(kMstSlotCharFreed) = 0;
        }
        step = 8;
        return 0;
    case 8:
        if (!fileAllDone()) return 0;
        callHook(r, 1);
        step = 9;
        [[fallthrough]];
    case 9:
        // Only the side select opened in flow mode FLOW_MATCH waits here; FLOW_SETUP_SUB passes,
        // although it counts as a match in progress elsewhere.
        if (k == kSide && flowGetMode(0) == FLOW_MATCH && !a9oSideScreenReady()) return 0;
        step = 10;
        [[fallthrough]];
    case 10:
        // Runs for each kind, also for the list screen, which did not fade out itself.
        if (mnTransFadeIn() != 1) return 0;
        // The job stays registered until the fade-in is complete, well after step 7 has unloaded
        // the files itself.
        if (online() && gJob[k]) jobCancel(gJob[k]);
        gJob[k] = 0;
        if (r.nullProcs && !online()) mnNullProcA();
        if (k == kSide) cselSetSubModeFlag(0);
        step = 0;
        logf("setup: %s runner done", r.name);
        return 1;
    default:
        step = 0;
        return 0;
    }
}

}  // namespace

int mstSideSelectRunner() { return run(kSide); }
int mstKeyScreenRunner() { return run(kKeys); }
int mstScreenRunnerA() { return run(kA); }
int mstScreenRunnerB() { return run(kB); }
int mstScreenRunnerC() { return run(kC); }

int mstRunnerByIndex(int index) {
    switch (index) {
    case 0: return mstSideSelectRunner();
    case 1: return mstKeyScreenRunner();
    case 2: return mstScreenRunnerA();
    case 3: return mstScreenRunnerB();
    case 4: return mstScreenRunnerC();
    // An index outside 0 to 4 answers 1, so a caller polling for the end is not held up.
    default: return 1;
    }
}

void mstSideSelectUnload() { unloadFiles(kSide); }
void mstKeyScreenUnload() { unloadFiles(kKeys); }
void mstScreenAUnload() { unloadFiles(kA); }

// Screen A hands over to the sound-setting step and screen B to the screen-position step; run
// polls both until they answer something other than 0.
int mnSetupScreenAStep(s32 arg) { return mnSoundSetStep(arg); }
int mnSetupScreenBStep() { return mnScreenPosStep(); }
