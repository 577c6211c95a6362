/*
 * Runs the online set-up screens as step machines that the caller polls until they answer 1. Each
 * keeps its step in a scene-table word, resumes there on the next call and sets it back to 0 when
 * it ends. The load step and the set-up step fetch files through loadFiles, which notes them in
 * gLoaded; mstOnlineSetUpUnload releases what is noted there, called from the set-up step's end or
 * as a registered job. Files asked for in step 0 are waited for in step 1 through fileAllDone,
 * with the busy state raised for that time.
 */
#include "screens/setup/online_screens.h"

#include "console/log.h"
#include "gfx2d/font.h"
#include "gfx2d/image_set.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "menu/header.h"
#include "net/online.h"
#include "overlays/netlib/netlib_result.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_setup_view.h"
#include "overlays/select1/select1_online.h"
#include "overlays/select1/select1_scene.h"
#include "overlays/select1/scene_toolkit.h"
#include "players/special_match.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/sys_utils.h"
#include "screens/setup/csel_screen.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/match_load.h"
#include "screens/setup/menu_state.h"
#include "screens/setup/scene_table.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/side_select.h"

namespace {

constexpr s32 kMessages = 19, kTexture = 317, kSecondTexture = 311, kFont = 1, kImageSet = 2;
constexpr u32 kLoadLayouts[] = {66673, 66675, 66693, 66539, 66649, 65600};
constexpr u32 kSetUpLayouts[] = {66539, 65600};
constexpr u32 kModeLayout[2] = {66678, 66679};   // flow mode 17 takes the second
constexpr u32 kLastLayout = 66712, kNetLayout = 66693;
constexpr int kPictureKind = 8;

// What the screens loaded, so that the unload half releases that and no more.
struct Loaded {
    // One textures flag stands for both fixed texture files; the background picture is tracked by
    // its own picture record instead.
    u8 messages, textures, font, images;
    // A layout that finds no slot here would not be unloaded. The load step asks for eight at
    // most: its six, the mode's and the last.
    u32 layouts[12];
    int layoutCount;
};
Loaded gLoaded;

bool onlineMode() { return flowGetMode(0) == FLOW_ONLINE_A; }
u32 modeLayout() { return kModeLayout[onlineMode() ? 1 : 0]; }

void layout(u32 id) {
    for (int i = 0; i < gLoaded.layoutCount; ++i)
        if (gLoaded.layouts[i] == id) return;   // asked for already
    // A layout that is already present but not in the record belongs to someone else, so it is not
    // noted and the unload leaves it alone.
    if (lytFind(id)) return;
    lytLoadCur(id);
    if (gLoaded.layoutCount < int(sizeof gLoaded.layouts / sizeof gLoaded.layouts[0]))
        gLoaded.layouts[gLoaded.layoutCount++] = id;
}

void picture() {
    // A choice of 0 keeps the current picture and its record unchanged.
    if (const s32 file = mstPictureChoose(mstPictureCurrent(), kPictureKind)) {
        txhFileLoadHeaps(langTexFileId(file), nullptr);
        mstPictureCurrent()->file = file;
        mstPictureCurrent()->kind = 0;   // a new picture: the background kind goes
    }
}

int unloadJob() {
    mstOnlineSetUpUnload();
    return 1;
}

void jobRegister() {
    s32& job = mstSceneWord(kMstSlotUnloadJobs);
    // The handle doubles as the registered mark, so the set-up step following the load step does
    // not add a second job.
    if (!job) job = s32(jobAdd(unloadJob));
}

void jobCancelled() {
    s32& job = mstSceneWord(kMstSlotUnloadJobs);
    if (job) jobCancel(u32(job));
    job = 0;
}

// Message file 19, texture 317, the background picture, texture 311, the
// layouts given, then the mode's (the set-up screen's in flow mode 17 with
// the network layout) and the last, font 1 and image set 2.
template <size_t N>
void loadFiles(const u32 (&layouts)[N], bool setUp) {
    // The flags are set here but not cleared: when the set-up step runs this after the load step,
    // the message file is found loaded and the earlier flag must survive for the unload.
    if (!msgIsLoaded(langFileId(kMessages))) {
        msgLoadCur(langFileId(kMessages));
        gLoaded.messages = 1;
    }
    txhFileLoadHeaps(langTexFileId(kTexture), nullptr);
    picture();
    txhFileLoadHeaps(langTexFileId(kSecondTexture), nullptr);
    gLoaded.textures = 1;
    for (u32 id : layouts) layout(id);
    layout(modeLayout());
    // In flow mode 17 the set-up screen thus asks for 66539, 65600, 66679, 66693 and 66712, less
    // those already present.
    if (setUp && onlineMode()) layout(kNetLayout);
    layout(kLastLayout);
    if (!fontIsLoaded(kFont)) {
        fontLoadCur(kFont);
        gLoaded.font = 1;
    }
    imsLoadCur(kImageSet);
    gLoaded.images = 1;
    mstSideWordsClear();
}

void sceneClear() {
    mstSceneRefreshAll();
    s1oSceneClear();
}

}  // namespace

u32 mstOnlineSetUpJob() { return u32(mstSceneWord(kMstSlotUnloadJobs)); }

void mstOnlineSetUpUnload() {
    if (gLoaded.messages) msgUnload(langFileId(kMessages));
    if (gLoaded.textures) {
        txhFileUnload(langTexFileId(kTexture));
        txhFileUnload(langTexFileId(kSecondTexture));
    }
    for (int i = 0; i < gLoaded.layoutCount; ++i) lytUnload(gLoaded.layouts[i]);
    if (gLoaded.images) imsUnload(kImageSet);
    // Emptying the record makes a second call, by the job or by the set-up step, release nothing.
    gLoaded = {};
}

// The files and the unload job outlast this step's end; the set-up step's closing part releases
// both.
int mstOnlineSetUpLoadStep() {
    s32& step = mstSceneWord(kMstSlotOnlineLoad);
    switch (step) {
    case 0:
        nloSetBusy(1);
        jobRegister();
        nloViewEnable(1);
        loadFiles(kLoadLayouts, false);
        s1oSceneStart();
        step = 1;
        return 0;
    case 1:
        if (!fileAllDone()) return 0;
        nloSetBusy(0);
        mstSetMenuFlagC(2);
        cselWork()->mainPad = 0;
        step = 2;
        [[fallthrough]];
    case 2: {
        // The other end plays the team this console chose.
        MatchSetup* s = mstSetup();
        // The mask keeps the index at 0 or 1: with own side 1, team 1 is copied to side 0.
        const int own = nloOwnSide() & 1;
        s->teamId[own ^ 1] = s->teamId[own];
        step = 3;
        [[fallthrough]];
    }
    case 3:
        // Only a net session whose link test answers 0 takes step 5, which ends without running
        // the online screen.
        step = sysIsNetSession() && nloLinkTest() == 0 ? 5 : 4;
        return 0;
    case 4:
        if (s1oOnlineScreenStep() != 2) return 0;
        sceneClear();
        step = 0;
        logf("setup: online set-up screens loaded");
        return 1;
    case 5:
        sceneClear();
        step = 0;
        logf("setup: online set-up screens: the link is down");
        return 1;
    default:
        // An unknown step starts again from 0 on the next call.
        step = 0;
        return 0;
    }
}

int mstOnlineSetUpStep() {
    s32& step = mstSceneWord(kMstSlotOnlineScene);
    const OnlineSession* o = onlSession();
    // Worked out anew on each call. With no session or neither match option set, this step loads
    // no files and registers no job of its own.
    const bool option = o && (o->matchOption1 || o->matchOption2);
    switch (step) {
    case 0:
        nloSetBusy(1);
        if (option) {
            jobRegister();
            nloViewEnable(1);
            loadFiles(kSetUpLayouts, true);
        }
        s1oSceneStart();
        step = 1;
        return 0;
    case 1:
        if (!fileAllDone()) return 0;
        if (option) cselWork()->mainPad = 0;
        if (nloSessionFlag()) nloMatchEndView();
        nloSetBusy(0);
        step = 2;
        [[fallthrough]];
    case 2:
        // Answer 2 ends the screen; until then the step stays here and the teardown below is not
        // reached.
        if (s1oOnlineScreenStep() != 2) return 0;
        step = 3;
        [[fallthrough]];
    case 3: {
        nloViewEnable(0);
        nloLobbyShow(0);
        nloCountdownShow(0);
        sceneClear();
        mnHeaderDelete();
        mstOnlineSetUpUnload();
        // The files are already gone by now, so the job is dropped and its word cleared, which
        // lets a later load register again.
        jobCancelled();
        MstPictureRecord* pending = mstPicturePending();
        // A pending picture replaces the current one: the old is released before the new file is
        // asked for, the record moves over, and the pending one is emptied so that it is not taken
        // twice. Its heaps are passed only when its kind is not 0. Step 4 waits for the file.
        if (pending->file) {
            mstPictureRelease();
            txhFileLoadHeaps(langTexFileId(pending->file), pending->kind ? pending->heaps : nullptr);
            *mstPictureCurrent() = *pending;
            *pending = {};
        }
        step = 4;
        return 0;
    }
    case 4:
        if (!fileAllDone()) return 0;
        step = 0;
        return 1;
    default:
        step = 0;
        return 0;
    }
}

int mstOnlineSideStep() {
    s32& step = mstSceneWord(kMstSlotOnlineSide);
    switch (step) {
    case 0:
        nloSetBusy(1);
        s1oSceneStart();
        step = 1;
        return 0;
    case 1:
        if (!fileAllDone()) return 0;
        nloSetBusy(0);
        step = 2;
        [[fallthrough]];
    case 2:
        // Only answer 2 ends the side select here, whereas the offline runner accepts any answer
        // but 0.
        if (cselScreenStep() != 2) return 0;
        sceneClear();
        step = 0;
        return 1;
    default:
        step = 0;
        return 0;
    }
}

// Unlike the other steps it neither starts nor clears the scene, and its screen ends with 1
// instead of 2.
int mstOnlineFormationStep() {
    s32& step = mstSceneWord(kMstSlotOnlineFormation);
    switch (step) {
    case 0:
        nloSetBusy(1);
        step = 1;
        return 0;
    case 1:
        if (!fileAllDone()) return 0;
        nloSetBusy(0);
        step = 2;
        [[fallthrough]];
    case 2:
        if (mstFormationScreenStep() != 1) return 0;
        step = 0;
        return 1;
    default:
        step = 0;
        return 0;
    }
}
