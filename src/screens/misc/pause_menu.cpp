/*
 * Runs the pause of a match around one shared state, gPause, and the run flags of the game work.
 * PauseLoad brings in the files and picks the menu kind, Pausesetup then registers the pad
 * handlers and starts the tasks, and PauseTerm and PauseUnload undo these in reverse. An offline
 * button press or a lost pad reaches PauseRequest, which sets pauseState to 1; PauseReqCheck sees
 * that and drives the menu step. PauseScreenSwitch hides the match view while the menu is open and
 * brings it back. PauseEvSet offers small tasks that wait for a condition and then act.
 */
#include "screens/misc/pause_menu.h"

#include "competition/career_clubs.h"
#include "competition/career_events.h"
#include "competition/career_record.h"
#include "competition/competition_predicates.h"
#include "console/log.h"
#include "football/formations.h"
#include "competition/career_match.h"
#include "football/match_conditions.h"
#include "football/user_data.h"
#include "gfx2d/layout.h"
#include "gfx2d/render_queue.h"
#include "runtime/settings.h"
#include "gfx2d/message_files.h"
#include "gfx2d/font.h"
#include "gfx2d/font_alias.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/fade.h"
#include "gfx3d/model_passes.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_users.h"
#include "matchview/match_camera.h"
#include "menu/box_parts.h"
#include "menu/button_guide.h"
#include "menu/menu_resources.h"
#include "menu/menu_task.h"
#include "menu/message_window.h"
#include "menu/pad_events.h"
#include "menu/ui_colour.h"
#include "net/online.h"
#include "overlays/game/game.h"
#include "overlays/game/game_pause.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/netlib/netlib_pause.h"
#include "overlays/netlib/netlib_pause_view.h"
#include "overlays/training_free/training_free.h"
#include "overlays/result/result_screen.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/sys_utils.h"
#include "players/camera_fog.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <string>
#include "runtime/pad.h"
#include "screens/misc/pause_request_pad.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/ending_queries.h"
#include "screens/setup/setup_submode.h"
#include "screens/setup/match_load.h"
#include "screens/setup/setup_flow.h"
#include "sound/sound_front.h"
#include "stadium/scene_conditions.h"

#include <cmath>
#include <cstring>

namespace {

// -1 stands for no menu kind and no handler, because 0 is a kind PauseMenuKind can return; plain
// zeroing would make PauseLoad believe it had already run.
PauseState gPause = [] {
    PauseState s{};
    s.menuKind = s.menuKindCopy = -1;
    for (s32& h : s.handlers) h = -1;
    s.noPadHandler = -1;
    return s;
}();

MatchRunState* run() { return &gwbGet()->run; }
u8 gameMode() { return gwbGet()->gameMode; }

constexpr int kStartBit = MN_EV_START;
// The two tables are inverses: pad 1 sits at bit 4, and kBitPad[4] gives 1 back. A change to one
// must be made in the other, since PausePadWatch turns mask bits back into pads.
constexpr int kPadBit[8] = {0, 4, 1, 2, 3, 5, 6, 7};
constexpr int kBitPad[8] = {0, 2, 3, 4, 1, 5, 6, 7};

// Button bit and kind of each row of the handler table (kind 0 pressed, 1 repeat).
constexpr u8 kHandlerRows[kPauseHandlerRows][2] = {{5, 0}, {6, 0}, {0, 1}, {1, 1}, {3, 1}, {2, 1},
                                                   {7, 1}, {8, 1}, {11, 0}, {9, 1}, {10, 1}};

int onRequest(int pad, int, int, int) { return PauseRequest(pad); }
// In an online match the network library takes the request.
int onNetRequest(int pad, int, int, int) { return nloPauseRequest(pad); }

void fillRects() {
    // The screen's width as the system records it, its height as the render queue draws it.
    const f32 w = f32(sysBlock().screenWidth), h = rqGetScreenHeightF();
    const f32 centred[4] = {-w / 2, -h / 2, w, h}, origin[4] = {0.0f, 0.0f, w, h};
    std::memcpy(gPause.rects[0], centred, sizeof centred);
    std::memcpy(gPause.rects[1], origin, sizeof origin);
    constexpr int kUiEntries[8] = {4, 6, 7, 8, 9, 10, 0, 0};
    const u8 (*ui)[4] = mnUiColorPalette();
    for (int i = 0; i < 8; ++i) std::memcpy(gPause.colours[i], ui[kUiEntries[i]], 4);
}

bool atFlow5() { return ovlIsAreaReady(kGmoArea) && gmoRecords() && gmoFlowGet(1) == 5; }


}  // namespace

PauseState* pauseState() { return &gPause; }

u8& pauseRequestPad() { return gwbGet()->run.pausePad; }

// Asked again at load, set-up and unload, so the special flag has to stay the same from PauseLoad
// to PauseUnload, or the unload would name the other layout.
u32 pauseLayoutId() { return mmsGetSpecialFlagA() ? kPauseLayoutSpecial : kPauseLayout; }

int pausePadBit(int pad) { return pad >= 0 && pad < 8 ? kPadBit[pad] : -1; }
int pauseBitPad(int bit) { return bit >= 0 && bit < 8 ? kBitPad[bit] : -1; }

// The result is a user number when a match user holds the pad, but the pad number itself when it
// is merely a side's owner. With user 2 on pad 5 it gives 2, and with pad 5 only in sideOwner it
// gives 5. Callers here just test for -1.
s32 PausePadUser(int pad) {
    if (pad < 0 || pad > 7) return -1;
    // In a network match the other members' pads are on their consoles.
    if (onlIsOnline() || sysIsNetSession()) return pad == 0 ? 0 : -1;
    for (int u = 0; u < kMatchUsers; ++u) {
        const MatchUser* m = mchUser(u);
        if (m && m->userNo < 8 && m->side != 255 && m->pad == pad) return u;
    }
    const MatchUserBlock* b = mchUserBlock();
    for (int side = 0; side < 2; ++side)
        if (b->sideOwner[side] == pad) return pad;
    return -1;
}

s32 PausePadCount() {
    s32 n = 0;
    for (int pad = 0; pad < 8; ++pad) n += PausePadUser(pad) != -1;
    return n;
}

// Pads 0 and 1 in use give bits 0 and 4, so 0x11. The mask is kept for PausePadWatch, which
// compares it with the connected pads.
u16 PausePadMask() {
    u16 mask = 0;
    for (int pad = 0; pad < 8; ++pad)
        if (PausePadUser(pad) != -1) mask = u16(mask | 1u << kPadBit[pad]);
    gPause.padMask = mask;
    return mask;
}

s32 PauseUserCount() {
    s32 n = 0;
    for (int u = 0; u < kMatchUsers; ++u)
        if (const MatchUser* m = mchUser(u); m && m->userNo < 8) ++n;
    return n;
}

// A pad that neither a user nor a side owner holds also gives 0, as does one owning both sides, so
// 0 does not prove side 0.
s32 PausePadSide(int pad) {
    for (int u = 0; u < kMatchUsers; ++u)
        if (const MatchUser* m = mchUser(u); m && m->userNo < 8 && m->pad == pad && m->side < 2) return m->side;
    const MatchUserBlock* b = mchUserBlock();
    return b->sideOwner[1] == pad && b->sideOwner[0] != pad ? 1 : 0;
}

s32 PauseSidePad(int side) {
    for (int u = 0; u < kMatchUsers; ++u)
        if (const MatchUser* m = mchUser(u); m && m->userNo < 8 && m->side == side) return m->pad;
    if (side < 0 || side > 1) return -1;
    const u8 p = mchUserBlock()->sideOwner[side];
    return p == 255 ? -1 : p;
}

void PausePadLock() { mnPadEvLockAll(); }
void PausePadUnlock() { mnPadEvUnlockAll(); }

namespace {
// The language textures of the pause: 120 and 8 for a special match kind, else 118.
int pauseTexSlots(int* out) {
    if (mmsGetSpecialFlagA()) {
        out[0] = kPauseTexSlotSpecial;
        out[1] = kPauseTexSlotSpecial2;
        return 2;
    }
    out[0] = kPauseTexSlot;
    return 1;
}

// The window frames while the menu is open: the menu parts, made from the
// pause's own file when the menu's file has gone for the match.
void partsMake() {
    // A match chosen before the menu's font set was in place has none of its
    // names, and the message windows write in one of them.
    if (!fontAliasFind(kMnWindowFont)) mnFontSetApply(0, 0);
    // A texture already present was not made here: partsMade stays 0 and partsRelease leaves it
    // alone.
    if (txhFind(kMnBoxTexture)) return;
    int slots[2];
    const int n = pauseTexSlots(slots);
    for (int i = 0; i < n && !gPause.partsMade; ++i)
        if (txhFileCreateOne(txhFileFind(langTexFileId(slots[i])), kMnBoxTexture, memGetCurrentHeap()))
            gPause.partsMade = u8(i + 1);
}

void partsRelease() {
    if (!gPause.partsMade) return;
    int slots[2];
    pauseTexSlots(slots);
    txhFileReleaseOne(txhFileFind(langTexFileId(slots[gPause.partsMade - 1])), kMnBoxTexture);
    gPause.partsMade = 0;
    lytRebindAllTextures();   // no layout keeps the handle
}
}  // namespace

void PauseLoad() {
    // menuKind doubles as the loaded mark, so a second load without an unload does nothing.
    if (gPause.menuKind != -1) return;
    fillRects();
    if (cndGetMatchFlag() != 4) {
        MatchCameraSettings* cam = mcmSettings();
        if (gameMode() == GAME_MODE_CAREER) {
            gPause.cameraType = s8(mdaSettingByte522());
            cam->cameraType = mdaSettingByte522();
            cam->focusUser = mdaSettingByte523();
        } else if (const DbUserSettings* u = dbUserDataSettings()) {
            // The settings are read by raw byte offset (5 type, 6 zoom, 7 followed user), so a
            // change to the layout of DbUserSettings would break this silently.
            const u8* b = reinterpret_cast<const u8*>(u);
            gPause.cameraType = s8(b[5]);
            gPause.zoom = s8(b[6]);
            gPause.followTarget = s8(b[7]);
            cam->cameraType = b[5];
            cam->zoomLevel = b[6];
            cam->focusUser = b[7];
        }
    }
    pmdSetFogLook(3);
    if (const u8* snd = dbUserDataSoundSettings()) {
        SD_call(snd[0] != 1 ? 0x82000003 : 0x82000004);
        SD_setVolumeCat2(snd[2]);
        SD_setVolumeCat1(snd[4]);
        SD_setVolumeCat0(snd[3]);
    }
    int slots[2];
    for (int i = 0, n = pauseTexSlots(slots); i < n; ++i)
        if (!txhFileFind(langTexFileId(slots[i]))) txhFileLoadKeep(langTexFileId(slots[i]), nullptr);
    if (!lytFind(pauseLayoutId())) lytLoadCur(pauseLayoutId());
    const u32 msg = langFileId(kPauseMessageSlot);
    if (!msgIsLoaded(msg)) {
        msgLoadCur(msg);
        gPause.messagesLoaded = 1;
    }
    gPause.menuKind = gPause.menuKindCopy = s8(PauseMenuKind());
}

u8 PauseEventKind() {
    if (gameMode() == GAME_MODE_CAREER) return mdaEventKindFlag() ? 0 : u8(mdaMatchRecordFlag25());
    return mdbEventKindFlag() ? 0 : lpoEventKind();
}

// The run flags are reset before the early return, so a repeated call still drops a pending
// request although it returns null and registers nothing.
DbUserSettings* Pausesetup() {
    MatchRunState* r = run();
    r->pauseAllowed = 0;
    r->pauseState = 0;
    r->resultActive = 0;
    resultPhase() = 0;
    gPause.noRestore = gPause.stepAlways = gPause.stepOff = 0;
    LayoutRes* layout = lytFind(pauseLayoutId());
    if (!layout || gPause.setupDone) return nullptr;
    txhOwnAll();
    const auto request = onlIsOnline() ? onNetRequest : onRequest;
    for (int pad = 0; pad < 8; ++pad) {
        if (gPause.handlers[pad] != -1) mnPadEvDelete(gPause.handlers[pad]);
        gPause.handlers[pad] = -1;
        if (PausePadUser(pad) == -1) continue;
        gPause.handlers[pad] =
            mnPadEvSetDecoded(pad, kStartBit, MN_PADEV_PRESSED, request);
    }
    if (gPause.noPadHandler != -1) mnPadEvDelete(gPause.noPadHandler);
    gPause.noPadHandler = -1;
    // When no pad is in use, pad 0 still gets a handler so that the match can be paused.
    if (PausePadCount() == 0) gPause.noPadHandler = mnPadEvSetDecoded(0, kStartBit, MN_PADEV_PRESSED, request);
    gPause.eventKind = PauseEventKind();
    if (!gPause.layout) gPause.layout = lytNewInst(layout);
    if (gPause.layout) lytSetVisible(gPause.layout, 0);
    gPause.setupDone = 1;
    // The mask has to be current before the watch task runs, which reads it to find lost pads.
    PausePadMask();
    gPause.sampleNeeded = 1;
    if ((gPause.tasks[0] = mnTaskCreate(nullptr, PauseReqCheck, nullptr, 16, 0, "Pausesetup"))) mnTaskAddBegin(gPause.tasks[0]);
    if (!onlIsOnline())
        if ((gPause.tasks[1] = mnTaskCreate(nullptr, PausePadWatch, nullptr, 0, 0, "Pausesetup"))) mnTaskAddBegin(gPause.tasks[1]);
    logf("pause: set up, pads 0x%02x", u32(gPause.padMask));
    return dbUserDataSettings();
}

// Each task and handler is cleared as it goes, so a second call finds nothing to remove. The
// layout and the files stay for another Pausesetup.
void PauseTerm() {
    for (MnTask*& t : gPause.tasks) {
        if (t) mnTaskKill(t);
        t = nullptr;
    }
    for (s32& h : gPause.handlers) {
        if (h != -1) mnPadEvDelete(h);
        h = -1;
    }
    if (gPause.noPadHandler != -1) mnPadEvDelete(gPause.noPadHandler);
    gPause.noPadHandler = -1;
    MatchRunState* r = run();
    r->pauseAllowed = 0;
    r->pauseState = 0;
    gPause.setupDone = 0;
}

void PauseUnload() {
    if (gPause.menuKind == -1) return;
    // Tasks and handlers stop first so that none runs on the freed layout; the instance then goes
    // before the layout it was made from.
    PauseTerm();
    if (gPause.layout) lytFreeInst(gPause.layout);
    gPause.layout = nullptr;
    lytUnload(pauseLayoutId());
    partsRelease();
    int slots[2];
    for (int i = 0, n = pauseTexSlots(slots); i < n; ++i) txhFileUnload(langTexFileId(slots[i]));
    // Only a file the pause loaded itself: the menu may hold the same one.
    if (gPause.messagesLoaded) msgUnload(langFileId(kPauseMessageSlot));
    gPause.messagesLoaded = 0;
    mstSetup()->prepDone = 0;   // the next match loads its scene again
    mstLoadState()->keptMatch = 0;
    gPause.menuKind = gPause.menuKindCopy = -1;
}

// The request is only recorded here; PauseReqCheck acts on pauseState afterwards. It counts when
// pausing is allowed, no pause or result is running and the fade is clear, and otherwise is
// dropped. While a lost pad awaits its second check, it is refused at once.
int PauseRequest(int pad) {
    if (gPause.watchArmed) return 0;
    gPause.padSample = padEnableDefault();
    MatchRunState* r = run();
    if (r->pauseAllowed && r->pauseState == 0 && resultPhase() == 0 && fadeIsClearState()) {
        PausePadLock();
        r->pausePad = u8(pad);
        gPause.menuCountdown = 0;
        r->pauseState = 1;
        logf("pause: pad %d pauses", pad);
    }
    return 0;
}

int PausePadWatch(void*) {
    MatchRunState* r = run();
    if (!r->pauseAllowed || r->pauseState != 0 || r->resultActive) {
        gPause.sampleNeeded = 1;
        return 0;
    }
    if (gPause.sampleNeeded) {
        gPause.padSample = padEnableDefault();
        gPause.sampleNeeded = 0;
    }
    // With padMask 0x11 and a connected mask of 0x01, lost is 0x10, which is pad 1.
    u32 lost = gPause.padMask & ~u32(padGetConnectedMask()) & 0xffu;
    if (!lost) {
        gPause.watchArmed = 0;
        return 0;
    }
    // The first pass with a lost pad only arms the watch and the next acts, so a pad back by then
    // causes no pause.
    if (!gPause.watchArmed) {
        gPause.padSample = padEnableDefault();
        gPause.watchArmed = 1;
        return 0;
    }
    // Disarmed before PauseRequest is called, since that returns at once while watchArmed is set.
    gPause.watchArmed = 0;
    // Bits 0-3 and bits 4-7 are two groups. When one of the upper three bits in a group is lost
    // and the sample lacks any of the group's four bits, every used pad of the group counts as
    // lost. With padMask 0x03, lost 0x02 and a sample of 0x01, lost becomes 0x03 and pad 0, the
    // lowest bit, makes the request.
    if ((lost & 0x0eu) && (gPause.padSample & 0x0f) != 0x0f) lost |= gPause.padMask & 0x0fu;
    if ((lost & 0xe0u) && (gPause.padSample & 0xf0) != 0xf0) lost |= gPause.padMask & 0xf0u;
    for (int bit = 0; bit < 8; ++bit)
        if (lost >> bit & 1) {
            PauseRequest(kBitPad[bit]);
            gPause.disconnect = 1;
            break;
        }
    return 0;
}

int PauseReqCheck(void* work) {
    MatchRunState* r = run();
    if (r->pauseState == 0) return 0;
    // The countdown drops by one per call and fires when it reaches 0; at 0 from the start it is
    // idle.
    if (gPause.resumeCountdown && --gPause.resumeCountdown == 0) resultTransition(0, 64);
    if (r->resultActive) return 0;
    if ((!onlIsOnline() && !gPause.stepOff) || gPause.stepAlways) return tfoPauseStep(work);
    return 0;
}

s32 PauseMenuKind() {
    s32 kind = 0;
    switch (gameMode()) {
    case GAME_MODE_FULL_LOAD: kind = 3; break;
    case GAME_MODE_LEAGUE: kind = atFlow5() ? 4 : 2; break;
    case GAME_MODE_CUP:
    case GAME_MODE_CAREER_LEAGUE:
    case GAME_MODE_COMPETITION: kind = atFlow5() ? 4 : mdbOnlyOneEntry() ? 1 : 2; break;
    // The flow test comes first, so a career match at flow 5 gives 8 even when the setting byte is
    // 12; without flow 5 that byte gives 7, and any other value 6.
    case GAME_MODE_CAREER: kind = atFlow5() ? 8 : mdaSettingByte522() == 12 ? 7 : 6; break;
    case GAME_MODE_TRAINING:
        switch (mstSubModeGet()) {
        case 2: kind = mstSubModeTop() == 1 ? 12 : 9; break;
        case 3:
        case 4: kind = 10; break;
        case 5: kind = 14; break;
        case 6: kind = 11; break;
        case 8: kind = 13; break;
        default: kind = 0; break;
        }
        break;
    default: kind = atFlow5() ? 3 : 0; break;
    }
    return onlIsOnline() ? 16 : kind;
}

namespace {
// The network library's two users change places on screen while the ends are swapped.
void exchangeOnlineSides() {
    // Both sides are read out before either is written, so setting one cannot change what the
    // other receives.
    const std::string a = nloUserName(0), b = nloUserName(1);
    nloSetLeftName(b.c_str());
    nloSetRightName(a.c_str());
    const s32 va = nloSideValueA(), vb = nloSideValueB();
    nloSetSideValueA(vb);
    nloSetSideValueB(va);
}
}  // namespace

void PauseScreenSwitch(int open, PauseSavedView* saved) {
    MatchRunState* r = run();
    if (open) {
        mdiSet3dOn(0);
        stsSetDrawEnabled(0);
        if (!r->resultActive) {
            if (saved) {
                saved->flag = u8(gmoPauseFlagGet());
                saved->value = gmoPauseValueGet();
                saved->userSide = s8(gmoUserSideGet());
            }
            if (gPause.menuKind == 10 && gmoHeap11Busy() == 1) {
                marCloseHeap11();
                marOpenHeap11();
            }
            gmoMatchViewEnable(0);
        } else {
            rsoScreenSwitch(0);
        }
        if (onlIsOnline() && r->endsSwapped && !r->resultActive) {
            exchangeOnlineSides();
            nloSetPanelState(0, 3);
            nloSetPanelState(1, 3);
            // Remembers that the exchange was made, so closing reverses it by this mark and not by
            // endsSwapped, which may have changed.
            gPause.namesSwapped = 1;
            nloSetLobbyView(2);
        }
        partsMake();
        mnBtnGuidePush();
        return;
    }
    const bool swapped = onlIsOnline() && gPause.namesSwapped;
    if (onlIsOnline()) gPause.namesSwapped = 0;
    if (r->resultActive) {
        rsoScreenSwitch(1);
        if (resultOnlineAtStart()) {
            rsoSideShow(0, 1);
            rsoSideShow(1, 1);
        }
    } else if (!gPause.noRestore) {
        // With noRestore set this whole branch is skipped: the match view, the saved values and
        // the exchanged names stay as they are.
        frmSetComControlledBit(0);
        frmSetComControlledBit(1);
        mdiSet3dOn(1);
        gmoMatchViewEnable(1);
        if (gPause.menuKind == 10 && gmoHeap11Busy() == 1) {
            marCloseHeap11();
            marOpenHeap11();
        }
        if (saved && saved->flag && saved->value > 0) gmoPauseValueRestore(saved->value);
        // The career's own side stands for the block-A player the side is given back to.
        if (saved) gmoUserSideSet(gameMode() == GAME_MODE_CAREER ? s8(mdaCareerSide()) : saved->userSide);
        if (swapped) {
            exchangeOnlineSides();
            nloSetPanelState(0, 2);
            nloSetPanelState(1, 2);
            nloSetLobbyView(1);
        }
    }
    // These three run on every close, matching the draw switch, partsMake and guide push of the
    // opening.
    stsSetDrawEnabled(1);
    partsRelease();
    mnBtnGuidePop();
}

void PauseEndingSet(int on) { gPause.endingScene = on ? 1 : 0; }

void pauseFlagsClear() {
    gPause.setupDone = 0;
    resultPhase() = 0;
}

// ---- wait-then-act tasks

namespace {

struct PauseEvWork {
    u32 stop;
    PauseEvFn wait;
    PauseEvFn done;
    s32 value;
};

int pauseEvMain(void* w) {
    auto* e = static_cast<PauseEvWork*>(w);
    // Tested before wait, so a cancelled task does not go on to call done.
    if (e->stop) return 1;
    if (!e->wait || !e->wait(e->value)) return 0;
    if (e->done) e->done(e->value);
    return 1;
}

}  // namespace

MnTask* PauseEvSet(PauseEvFn wait, PauseEvFn done, s32 value) {
    MnTask* t = mnTaskCreate(nullptr, pauseEvMain, nullptr, sizeof(PauseEvWork), 0, "PauseEvSet");
    if (!t) return nullptr;
    // The work is filled before the task begins, so its first run finds the callbacks in place.
    auto* e = static_cast<PauseEvWork*>(mnTaskGetWork(t));
    *e = {0, wait, done, value};
    mnTaskAddBegin(t);
    return t;
}

void PauseEvCancel(MnTask* task) {
    // Only marks the task, which must still exist; pauseEvMain sees the mark at its next run.
    if (auto* e = task ? static_cast<PauseEvWork*>(mnTaskGetWork(task)) : nullptr) e->stop = 1;
}

void PausePadEvSetList(int pad, s32* ids, const PauseEvHandler* callbacks, int count) {
    if (!ids || !callbacks) return;
    if (count > kPauseHandlerRows) count = kPauseHandlerRows;   // the table has no more rows
    for (int i = 0; i < count; ++i) {
        ids[i] = -1;
        // callbacks follows the row order of kHandlerRows; a null entry or a pad outside 0-7
        // leaves -1 in ids.
        if (!callbacks[i] || pad < 0 || pad > 7) continue;
        ids[i] = mnPadEvSetDecoded(pad, kHandlerRows[i][0], kHandlerRows[i][1], callbacks[i]);
    }
}

// The handler named by keep stays registered, but its entry in ids becomes -1 too, so the caller
// must hold the number elsewhere. A keep of -1 spares none.
void PausePadEvClear(s32* ids, int count, s32 keep) {
    if (!ids) return;
    for (int i = 0; i < count; ++i) {
        if (ids[i] != -1 && ids[i] != keep) mnPadEvDelete(ids[i]);
        ids[i] = -1;
    }
}

// Only the fields are reset; tasks, handlers and the layout are not released.
void pauseResetForTest() {
    gPause = {};
    gPause.menuKind = gPause.menuKindCopy = -1;
    for (s32& h : gPause.handlers) h = -1;
    gPause.noPadHandler = -1;
}
