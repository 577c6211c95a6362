/*
 * Lets the player change camera type, zoom and follow target from the pause menu while a turning
 * preview shows the choice. The values are edited directly in the shared PauseState; camsConfirm
 * copies them to the store and the match camera, while camsCancel compares them with the store and
 * asks before dropping a change. camsOpen registers the pad handlers and hands over
 * camsPreviewStep, which runs each frame, together with camsClose, which tears everything down.
 * Leaving only sets closing and redraw; camsPreviewStep then waits some quiet frames before it
 * reports the end. gWork is meaningful only while gOpen is set.
 */
#include "screens/misc/camera_settings.h"

#include "gfx2d/text_format.h"

#include "competition/career_record.h"
#include "console/gpio.h"
#include "console/log.h"
#include "football/unlock_fields.h"
#include "football/user_data.h"
#include "gfx2d/font.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_object.h"
#include "gfx2d/widget.h"
#include "match/match_users.h"
#include "matchview/match_camera.h"
#include "menu/menu_task.h"
#include "menu/message_window.h"
#include "menu/pad_events.h"
#include "net/adhoc_msg.h"
#include "net/online.h"
#include "gfx2d/sprite.h"
#include "runtime/memory_areas.h"
#include "overlays/game/game_pause.h"
#include "overlays/game/game_preview.h"
#include "runtime/game_work.h"
#include "runtime/sys_utils.h"
#include "screens/misc/pause_menu.h"
#include "sound/sound_front.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

CamsWork gWork{};
bool gOpen = false;

// A name is one message, or two with the joiner between them when second is not 0. The index into
// kTypes is the camera type as it is stored, so reordering the rows would change what saved
// settings mean.
struct TypeText {
    u32 first, second;
    bool zoom;
};
constexpr TypeText kTypes[14] = {
    {0xE0002, 0xE0003, true}, {0xE0002, 0xE0004, true}, {0xE0002, 0xE0005, true}, {0xE000A, 0, true},
    {0xE0015, 0, false},      {0xE000B, 0, false},      {0xE0011, 0, false},      {0xE0012, 0, false},
    {0xE000C, 0, true},       {0xE0006, 0xE0007, false}, {0xE0006, 0xE0008, false}, {0xE0006, 0xE0009, false},
    {0xE0016, 0, false},      {0xE0006, 0xE000A, false},
};

// Every cue of the screen goes to the log as well, so a run shows what was heard.
void cue(u32 id) {
    SD_call(id);
    logf("camera settings: cue 0x%08x", id);
}

bool career() { return gwbGet()->gameMode == GAME_MODE_CAREER; }
bool netBusy() { return onlIsOnline() && sysIsNetSession(); }
bool portBit6() { return (sceGpioPortRead() >> 6 & 1) != 0; }
// Never returns null, so the result can go straight into %s or be tested with *msg(id).
const char* msg(u32 id) {
    const char* t = msgGetText(id);
    return t ? t : "";
}

// The stored values: the user settings, or the career's mode data.
void storedValues(s8* type, s8* zoom, s8* target) {
    PauseState* p = pauseState();
    // The mode data gives type and target but no zoom, so the live zoom is handed back. In the
    // career camsCancel therefore sees the zoom as unchanged, and the dialogs leave it as it is.
    if (career()) {
        *type = s8(mdaSettingByte522());
        *target = s8(mdaSettingByte523());
        *zoom = p->zoom;
        return;
    }
    // Bytes 5, 6 and 7 are the ones camsSetType writes. Without user settings the values fall back
    // to type 0, zoom 0 and target 8, which stands for following nobody.
    const u8* u = reinterpret_cast<const u8*>(dbUserDataSettings());
    *type = u ? s8(u[5]) : 0;
    *zoom = u ? s8(u[6]) : 0;
    *target = u ? s8(u[7]) : 8;
}

// Tells camsStep whether it may stop on type t when n types are offered. The short list of 4 is
// not filtered. In the long list 9 to 11 and 13 are passed over, and 12 needs its unlock, exactly
// one user and no refusal. With port bit 6 set, 4 and 7 also need a menuKind below 16, and 4 its
// own unlock.
bool typeAllowed(s32 t, s32 n) {
    if (n <= 4) return true;
    if ((t >= 9 && t <= 11) || t == 13) return false;
    const s32 kind = pauseState()->menuKind;
    if (t == 12) return unlIsUnlocked(169) && PauseUserCount() == 1 && !gWork.refused;
    if (portBit6()) {
        if (t == 4 && !(unlIsUnlocked(168) && kind < 16)) return false;
        if (t == 7 && kind >= 16) return false;
    }
    return true;
}

// Target 8 is accepted without a match user, so the search in camsStep has a value to stop on.
// Other numbers are compared with userNo, not with the slot index, and the user must have a first
// actor (255 means none).
bool targetAllowed(s32 t) {
    if (t == 8) return true;
    for (int u = 0; u < kMatchUsers; ++u)
        if (const MatchUser* m = mchUser(u); m && m->userNo == t && m->firstActor != 255) return true;
    return false;
}

// A value moved: its cue, the preview restarts and the texts follow.
void valueChanged() {
    cue(kSoundMenuChange);
    gWork.redraw = 2;
    pauseState()->changed = 1;
    camsDraw();
}

// camsConfirm and camsCancel pass the slot id of the running handler as keep, since their return
// value of 2 removes that one. closing shuts out further input until camsClose has run.
void removeHandlers(int keep) {
    PausePadEvClear(gWork.ids, 8, keep);
    gWork.closing = 1;
    gWork.redraw = 2;
}

// The texts hang under the root, so their pointers are dropped with it. setLine creates a text
// only where the pointer is null and would otherwise write to a widget that is gone.
void freeTexts() {
    PauseRootFree(gWork.root);
    for (Widget*& t : gWork.texts) t = nullptr;
}

// The confirmation window over the screen: its question, CROSS keeps leaving, TRIANGLE stays.
constexpr int kAskFont = 23;
constexpr f32 kAskDepth = 60.0f;

const char* question() { return *msg(kCamsMsgAsk) ? msg(kCamsMsgAsk) : "Leave without keeping the changes?"; }

void askOpen() {
    if (gWork.ask) return;
    gWork.ask = mnMsgWinCreateByZ(kAskFont, kAskDepth);
    if (!gWork.ask) return;
    MnMsgWinData d{};
    d.lines[0] = {1, question(), 0};
    mnMsgWinSetData(gWork.ask, &d);
    mnMsgWinOpenStd(gWork.ask);
    logf("camera settings: asks \"%s\"", question());
}

// Only starts the closing; askStep deletes the window when its state reaches 4. From state 3 on it
// is not told to close again.
void askClose() {
    if (gWork.ask && mnMsgWinGetStat(gWork.ask) < 3) mnMsgWinClose(gWork.ask);
}

// Each frame: the window steps and goes once it has closed.
void askStep(bool now) {
    if (!gWork.ask) return;
    mnMsgWinUpdate(gWork.ask);
    if (now || mnMsgWinGetStat(gWork.ask) == 4) {
        mnMsgWinDelete(gWork.ask);
        gWork.ask = nullptr;
    }
}

// The root and the text are made on first use, so y counts only when line i is created; later
// calls just replace the string. If the root cannot be made, the line is skipped and the next draw
// tries again.
void setLine(int i, const char* s, f32 y) {
    if (gWork.texts[i]) {
        wgtTextSetString(gWork.texts[i], s);
        return;
    }
    if (!gWork.root[0] && !PauseRootNew(gWork.root)) return;
    f32 rect[4];
    pauseLineRect(y, rect);
    gWork.texts[i] = PauseTextNewStr(gWork.root[1], 0.0f, rect, kPauseLayer, s);
}

}  // namespace

CamsWork* camsWork() { return gOpen ? &gWork : nullptr; }

void camsTargetText(s32 target, char* out, u32 size) {
    // The disc's text is a format with one number in it, filled by the typed
    // formatter; a text it refuses shows the number alone.
    const FmtArg number(int(target) + 1);
    if (fmtFormat(out, size, msg(kCamsMsgTargetFmt), &number, 1) == 0) std::snprintf(out, size, "%d", int(target) + 1);
}

namespace {
// Online, types 12 and 13 stay offered while the ad hoc session allows them.
bool onlineFurtherTypes() {
    const s8 t = pauseState()->cameraType;
    return pauseState()->menuKind >= 16 && (t == 12 || t == 13) && am_camera_types_allowed();
}
}  // namespace

// Gives 4 (types 0 to 3) or 14. It is worked out at each call because the port, the career flag
// and, online, the current type itself can change the answer.
s32 camsTypeCount() {
    if (portBit6()) return 14;
    if (career() && mdaCameraFlag()) return 14;
    if (onlineFurtherTypes()) return 14;
    return 4;
}

int camsTypeHasZoom(s32 type) { return type >= 0 && type < 14 && kTypes[type].zoom ? 1 : 0; }

void camsTypeText(s32 type, char* out, u32 size) {
    if (type < 0 || type > 13) type = 0;
    const TypeText& t = kTypes[type];
    if (t.second) std::snprintf(out, size, "%s%s%s", msg(t.first), msg(kCamsMsgJoin), msg(t.second));
    else std::snprintf(out, size, "%s", msg(t.first));
}

void camsDraw() {
    if (!gOpen) return;
    const PauseState* p = pauseState();
    char line[128];
    camsTypeText(p->cameraType, line, sizeof line);
    setLine(0, line, -20.0f);
    if (camsTypeHasZoom(p->cameraType)) {
        if (p->zoom == 0) std::snprintf(line, sizeof line, "%s", msg(kCamsMsgZoomOff));
        else std::snprintf(line, sizeof line, "%d", int(p->zoom));
    } else {
        std::snprintf(line, sizeof line, " ");
    }
    setLine(1, line, 4.0f);
    // Type 12 shows no target, and camsRow does not move the cursor for it either. Targets are
    // counted from 0 but shown from 1, so target 0 reads as 1.
    if (p->cameraType == 12) std::snprintf(line, sizeof line, " ");
    else if (p->followTarget == 8) std::snprintf(line, sizeof line, "%s", msg(kCamsMsgNoTarget));
    else camsTargetText(p->followTarget, line, sizeof line);
    setLine(2, line, 28.0f);
    // confirmOpen reaches the window only through this draw, so whoever changes the flag and stays
    // on the screen must call camsDraw. Repeated draws are harmless: askOpen returns when a window
    // is already there.
    if (gWork.confirmOpen) askOpen();
    else askClose();
    // The window stands over the values; the line under them asks only when
    // the window could not be made.
    for (int i = 0; i < 3; ++i)
        wgtSetVisible(gWork.texts[i], gWork.ask ? 0 : 1);
    setLine(3, gWork.confirmOpen && !gWork.ask ? question() : " ", 60.0f);
    const char* type = gWork.texts[0] ? wgtTextGetString(gWork.texts[0]) : nullptr;
    logf("camera settings: \"%s\", zoom %d, target %d", type ? type : "",
         int(p->zoom), int(p->followTarget));
}

void camsStep(int dir) {
    if (netBusy()) return;
    PauseState* p = pauseState();
    if (gWork.row == 1) {
        s32 t = p->followTarget;
        // Nine tries match the nine values 0 to 8, so the loop ends even if no user can be
        // followed.
        for (int i = 0; i < 9; ++i) {
            t = gmoStepValue(t, 9, dir);
            if (targetAllowed(t)) break;
        }
        p->followTarget = s8(t);
    } else {
        const s32 n = camsTypeCount();
        s32 t = p->cameraType;
        // The search below would refuse 13, so where the career flag or the ad hoc session offers
        // both types, they are swapped directly: 12 gives 13 and 13 gives 12.
        if (n > 4 && (t == 12 || t == 13) && ((career() && mdaCameraFlag()) || onlineFurtherTypes())) {
            t = t == 12 ? 13 : 12;
        } else {
            for (s32 i = 0; i < n; ++i) {
                t = gmoStepValue(t, n, dir);
                if (typeAllowed(t, n)) break;
            }
        }
        p->cameraType = s8(t);
    }
    valueChanged();
}

void camsZoom(int dir) {
    PauseState* p = pauseState();
    if (netBusy() || !camsTypeHasZoom(p->cameraType)) return;
    // The zoom stops at its ends instead of wrapping: at 9, one more step up makes 10, so nothing
    // changes and no cue sounds.
    const s32 z = p->zoom + dir;
    if (z < 0 || z > 9) return;
    p->zoom = s8(z);
    valueChanged();
}

// Writes the choice to the store that storedValues reads and to the match camera. Zoom and target
// are taken from PauseState, so they must be current before the call. In the career the zoom
// reaches the match camera but not the mode data.
void camsSetType(s32 type) {
    PauseState* p = pauseState();
    p->cameraType = s8(type);
    if (career()) {
        mdaSetSettingByte522(u8(p->cameraType));
        mdaSetSettingByte523(u8(p->followTarget));
    } else if (u8* u = reinterpret_cast<u8*>(dbUserDataSettings())) {
        if (u[5] != u8(p->cameraType)) logf("camera settings: user settings byte 5 %u -> %u", u32(u[5]), u32(u8(p->cameraType)));
        u[5] = u8(p->cameraType);
        u[6] = u8(p->zoom);
        u[7] = u8(p->followTarget);
    }
    MatchCameraSettings* cam = mcmSettings();
    cam->cameraType = u8(p->cameraType);
    cam->zoomLevel = u8(p->zoom);
    cam->focusUser = u8(p->followTarget);
    p->changed = 1;
}

int camsConfirm(int, int, int, int slotId) {
    if (!gOpen || netBusy() || gWork.closing) return 1;
    // While the question is up the same two buttons answer it: confirm leaves without keeping the
    // changes, cancel stays.
    if (gWork.confirmOpen) return camsDialogYes();
    camsSetType(pauseState()->cameraType);
    removeHandlers(slotId);
    cue(kSoundMenuDecide);
    return 2;
}

int camsCancel(int, int, int, int slotId) {
    if (!gOpen || netBusy() || gWork.closing) return 1;
    if (gWork.confirmOpen) return camsDialogNo();
    cue(kSoundMenuCancel);
    s8 type, zoom, target;
    storedValues(&type, &zoom, &target);
    const PauseState* p = pauseState();
    // With nothing changed the screen leaves at once. Otherwise 1 is returned, which keeps this
    // handler registered, because the buttons are still needed for the answer.
    if (type == p->cameraType && zoom == p->zoom && target == p->followTarget) {
        removeHandlers(slotId);
        return 2;
    }
    gWork.confirmOpen = 1;
    camsDraw();
    return 1;
}

// Leave without keeping the changes.
int camsDialogYes() {
    PauseState* p = pauseState();
    storedValues(&p->cameraType, &p->zoom, &p->followTarget);
    gWork.confirmOpen = 0;
    removeHandlers(-1);
    cue(kSoundMenuDecide);
    return 2;
}

// Stay: the stored values come back.
int camsDialogNo() {
    PauseState* p = pauseState();
    storedValues(&p->cameraType, &p->zoom, &p->followTarget);
    gWork.confirmOpen = 0;
    camsDraw();
    cue(kSoundMenuDecide);
    return 1;
}

int camsRow(int, int bit, int, int) {
    if (!gOpen || netBusy() || gWork.closing) return 1;
    const PauseState* p = pauseState();
    if (p->cameraType == 12 || PauseUserCount() < 1 || gWork.refused || p->menuKind >= 16) return 1;
    gWork.row = gmoStepValue(gWork.row, 2, bit == MN_EV_UP ? -1 : 1);
    camsDraw();
    return 1;
}

int camsTypePrev(int, int, int, int) {
    if (gOpen && !gWork.closing) camsStep(-1);
    return 1;
}
int camsTypeNext(int, int, int, int) {
    if (gOpen && !gWork.closing) camsStep(1);
    return 1;
}
int camsZoomDown(int, int, int, int) {
    if (gOpen && !gWork.closing) camsZoom(-1);
    return 1;
}
int camsZoomUp(int, int, int, int) {
    if (gOpen && !gWork.closing) camsZoom(1);
    return 1;
}

namespace {

void arcCreate() {
    if (gWork.arcList || !(gWork.arcList = sprListNew())) return;
    sprListSetKind(gWork.arcList, SPR_FLAT);
    const u8 colour[4] = {255, 214, 64, 255};
    for (Sprite*& s : gWork.arc) {
        s = sprListAdd(gWork.arcList);
        if (!s) continue;
        sprSetColor(s, colour);
        const f32 rect[4] = {-2.0f, -2.0f, 4.0f, 4.0f};
        sprSetRect(s, rect);
    }
}

// The marks from angle - 8448 to angle + 8448, 50 from the centre.
void arcLay(s32 angle) {
    f32 points[8][2];
    // The span is 16896 of the 65536 units in a full turn, about 93 degrees, with the current
    // angle in its middle.
    camsArc(points, angle - 8448, angle + 8448, 8, 50.0f, gWork.centre);
    for (int i = 0; i < 8; ++i)
        if (gWork.arc[i]) {
            const f32 pos[4] = {points[i][0], points[i][1], 0.0f, 0.0f};
            sprSetPos(gWork.arc[i], pos);
        }
}

void arcFree() {
    if (gWork.arcList) sprListFree(gWork.arcList);
    gWork.arcList = nullptr;
    for (Sprite*& s : gWork.arc) s = nullptr;
}

}  // namespace

int camsOpen(int pad) {
    if (netBusy() || gOpen) return 0;
    gwbGet()->run.pausePad = u8(pad);
    PausePadLock();
    // Cleared before gOpen is set, since camsDraw and the handlers trust gWork from then on.
    // redraw starts at 0, so no preview begins until a value moves or the screen starts to leave.
    gWork = CamsWork{};
    gOpen = true;
    for (s32& id : gWork.ids) id = -1;
    gWork.centre[0] = 150.0f;
    gWork.centre[1] = -40.0f;
    gWork.scale = 1.0f;
    cue(kSoundMenuDecide);
    static const PauseEvHandler kHandlers[8] = {camsConfirm, camsCancel,   camsRow,      camsRow,
                                                camsTypePrev, camsTypeNext, camsZoomDown, camsZoomUp};
    PausePadEvSetList(pad, gWork.ids, kHandlers, 8);
    arcCreate();
    gWork.task = PauseEvSet(camsPreviewStep, camsClose, 0);
    pauseState()->cameraWork = &gWork;
    camsDraw();
    logf("camera settings: open on pad %d", pad);
    return 0;
}

void camsPreviewSet(int on) {
    gWork.previewActive = on ? 1 : 0;
    if (!on) gmoPreviewClear();
}


int camsPreviewStep(s32) {
    if (!gOpen) return 1;
    askStep(false);
    // The orbit follows the frame and the type.
    gWork.angle = s32((u32(gWork.angle) + 256u) & 0xffffu);
    // Each call turns the orbit by 256 of 65536 units, so a full turn takes 256 calls. Each type
    // adds a sixteenth of a turn: type 4 stands 16384 units, a quarter turn, ahead of type 0.
    const s32 at = s32((u32(gWork.angle) + u32(pauseState()->cameraType) * 4096u) & 0xffffu);
    arcLay(at);
    gmoPreviewModelShow(gWork.centre, at, pauseState()->cameraType);
    if (gWork.redraw) {
        // A change: the preview starts again with heap 11 closed for it.
        if (!gWork.previewActive) gmoPreviewStart(pauseState()->cameraType);
        gWork.previewActive = 1;
        marCloseHeap11();
        --gWork.redraw;
        gWork.quietFrames = 0;
        return 0;
    }
    // Reached only when redraw is 0, so a preview is not released while a change is still being
    // counted down. The preview is cleared first and heap 11 opened after it.
    if (gmoPreviewState() == 2 && gWork.previewActive) {
        camsPreviewSet(0);
        marOpenHeap11();
    }
    if (!gWork.closing) return 0;
    // Leaving sets redraw to 2, so two calls take the branch above and the next three raise
    // quietFrames to 3: the fifth call returns 1. A new redraw starts the count again.
    return ++gWork.quietFrames >= 3 ? 1 : 0;
}

int camsClose(s32) {
    if (!gOpen) return 0;
    PausePadEvClear(gWork.ids, 8, -1);
    PausePadUnlock();
    freeTexts();
    // The window goes whatever its state. This and the preview's release must come before gWork is
    // cleared, which would lose the window pointer and the note that heap 11 is closed.
    askStep(true);
    if (gWork.previewActive) {
        camsPreviewSet(0);
        marOpenHeap11();
    }
    arcFree();
    gmoPreviewModelHide();
    gOpen = false;
    gWork = CamsWork{};
    pauseState()->cameraWork = nullptr;
    logf("camera settings: closed");
    return 0;
}

// Spreads the points evenly with both ends included; a single point sits at from, which also
// avoids dividing by zero. Angle 0 lies at centre y minus the radius and 16384 at centre x plus
// the radius: around (150, -40) with radius 50 they are (150, -90) and (200, -40). Negative angles
// need no wrapping, as sine and cosine repeat.
void camsArc(f32 (*out)[2], s32 from, s32 to, int count, f32 radius, const f32* centre) {
    if (!out || count <= 0) return;
    constexpr f32 kPi = 3.14159265358979f;
    for (int i = 0; i < count; ++i) {
        const f32 t = count == 1 ? 0.0f : f32(i) / f32(count - 1);
        const f32 a = (f32(from) + (f32(to) - f32(from)) * t) * kPi / 32768.0f;
        out[i][0] = centre[0] + radius * std::sin(a);
        out[i][1] = centre[1] - radius * std::cos(a);
    }
}

void camsResetForTest() {
    gmoPreviewModelHide();
    gWork = CamsWork{};
    gOpen = false;
}
