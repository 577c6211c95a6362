/*
 * Runs the sound settings screen as a state machine advanced by repeated mnSoundSetStep calls:
 * build, fade in, input, then a close with steps of its own. The rows in the shared state hold the
 * edited values, and the user's settings block is written only when the screen is left with
 * keeping. Volume edits are heard at once, so the close applies the block again, which either
 * confirms the new levels or brings back the stored ones. Online, mnSoundSetAbort is also
 * registered as a job that takes the screen down without asking or storing.
 */
#include "menu/sound_settings.h"

#include "console/log.h"
#include "football/user_data.h"
#include "gfx2d/layout.h"
#include "match/match_host.h"
#include "menu/common_cursor.h"
#include "menu/header.h"
#include "menu/meter.h"
#include "menu/screen_transition.h"
#include "net/online.h"
#include "overlays/netlib/netlib_lobby.h"
#include "overlays/select/select_leave.h"
#include "overlays/select1/scene_toolkit.h"
#include "players/special_match.h"
#include "runtime/flow_state.h"
#include "runtime/sys_utils.h"
#include "screens/misc/pause_request_pad.h"
#include "screens/setup/csel_main_pad.h"
#include "screens/setup/setup_services.h"
#include "screens/setup/transition_picture.h"
#include "sound/sound_front.h"

#include <algorithm>

namespace {

MnSoundSetState S{};

// {saved, value, minimum, -, maximum, -, skip, wrap}
constexpr MstValueRow kTemplate[kMnSoundRows] = {
    {0, 0, 0, 0, 0, 0, 0, 0, {}},  {0, 0, 0, 0, 3, 0, 0, 0, {}},  {0, 0, 0, 0, 2, 0, 0, 1, {}},
    {0, 0, 0, 0, 15, 0, 0, 0, {}}, {0, 0, 0, 0, 15, 0, 0, 0, {}}, {0, 0, 0, 0, 15, 0, 0, 0, {}}};
constexpr u32 kExitText = 0x60004;
constexpr u32 kRow1Texts[4] = {0x12c003a, 0x12c0033, 0x12c0034, 0x12c0035};
constexpr u32 kRow2Texts[3] = {0x60026, 0x60025, 0x6002b};
constexpr u32 kRow1Help[4] = {0xcd000a, 0xcd0004, 0xcd0003, 0xcd0002};
// Row 1 has 0 here because its help follows its value through kRow1Help.
constexpr u32 kHelp[kMnSoundRows] = {0xc80026, 0, 0xcd000c, 0xcd0007, 0xcd0008, 0xcd0009};
constexpr int kLeftArrow = 0, kRightArrow = 1;   // scene handles of the value arrows

int mode() { return flowGetMode(0); }
bool mainMenu() { return mode() == FLOW_MAIN_MENU; }
bool online() { return onlIsOnline() == 1; }
bool lobby() { return (mode() == 17 || mode() == 18) && nloIsLobbyMatch() == 1; }
bool paused() { return mchGetPauseState() == 1; }
int backKind() { return mmsGetSpecialFlagA() ? 9 : 6; }

s16 swapped(int v) { return mnSoundOutputSwap(v); }
u8* settings() { return mnSoundSetBlock(); }

// Gives the stored value in the form the rows use: only row 2 needs the output swap. Row 0 is the
// exit row and has no value.
s16 storedOf(int row) {
    const u8* b = settings();
    switch (row) {
    case 1: return b[kMnSoundByteRow1];
    case 2: return swapped(b[kMnSoundByteRow2]);
    case 3: return b[kMnSoundByteStream];
    case 4: return b[kMnSoundByteCat0];
    case 5: return b[kMnSoundByteCat1];
    default: return 0;
    }
}

// Rows 3, 4 and 5 drive categories 2, 0 and 1, in that order. storedOf, store and mnSoundSetApply
// must keep the same pairing.
void setVolume(int row, int level) {
    switch (row) {
    case 3: SD_setVolumeCat2(level); break;
    case 4: SD_setVolumeCat0(level); break;
    case 5: SD_setVolumeCat1(level); break;
    default: break;
    }
}

// Compares with the settings block itself, so a value changed and then put back does not count as
// a change.
int mnSoundSetChanged() {
    for (int r = 1; r < kMnSoundRows; ++r)
        if (S.rows[r].value != storedOf(r)) return 1;
    return 0;
}

void mnSoundSetLoadRows() {
    for (int r = 0; r < kMnSoundRows; ++r) {
        // The template restores the limits and the wrap flag, and the stored value is then laid
        // over it.
        S.rows[r] = kTemplate[r];
        S.rows[r].saved = S.rows[r].value = storedOf(r);
    }
}

void help() {
    if (online()) {
        mstHelpSet(0);
        return;
    }
    const int r = S.row;
    mstHelpSet(r == 1 ? kRow1Help[std::clamp<int>(S.rows[1].value, 0, 3)] : kHelp[r]);
}

void colours() {
    u8 normal[4], lit[4];
    s1oColourPreset(normal, 2);
    s1oColourPreset(lit, 3);
    for (int n = 1; n <= 6; ++n) s1oNodeSetColour(S.nodes[n], S.row == n ? lit : normal);
    s1oNodeSetColour(S.nodes[8], S.row == 2 ? lit : normal);
    s1oNodeSetColour(S.nodes[9], S.row == 3 ? lit : normal);
}

// Shows both arrows and then hides those that lead nowhere. The exit row has none, and row 2 keeps
// both because it wraps around. Any other row loses an arrow at its limit: row 3 at 15 has no
// right arrow.
void mnSoundSetArrows() {
    S1oObj* left = mstSceneHandle(kLeftArrow);
    S1oObj* right = mstSceneHandle(kRightArrow);
    s1oObjShow(left, 1);
    s1oObjShow(right, 1);
    const MstValueRow& r = S.rows[S.row];
    if (S.row == 0) {
        s1oObjShow(left, 0);
        s1oObjShow(right, 0);
    } else if (S.row != 2) {
        if (r.value == r.minimum) s1oObjShow(left, 0);
        if (r.value == r.maximum) s1oObjShow(right, 0);
    }
}

void mnSoundSetShowValues() {
    s1oNodeSetMessage(S.nodes[7], kExitText);
    s1oNodeSetMessage(S.nodes[8], kRow1Texts[std::clamp<int>(S.rows[1].value, 0, 3)]);
    s1oNodeSetMessage(S.nodes[9], kRow2Texts[std::clamp<int>(S.rows[2].value, 0, 2)]);
    for (int i = 0; i < 3; ++i) Mn_MeterSetValue(S.meters[i], S.rows[3 + i].value);
    mnSoundSetArrows();
}

void mnSoundSetPlace() {
    S1oPlace top{}, exitRow{};
    s1oObjGetPlace(S.objs[1], &top, 0);
    s1oObjGetPlace(S.objs[0], &exitRow, 0);
    // The layout gives the place of row 1 only, and each further row is one spacing lower: row 4
    // lies 3 spacings down. The max keeps the exit row, which has a place of its own, from going
    // to -1.
    const f32 down = f32(std::max(S.row - 1, 0)) * top.spacing;
    const S1oPlace& base = S.row == 0 ? exitRow : top;
    const f32 rect[4] = {base.x, S.row == 0 ? base.y : base.y + down, base.w, base.h};
    mnCmncsrSetRect(S.cursor, rect);
    if (S.row == 0) {
        s1oObjShow(mstSceneHandle(kLeftArrow), 0);
        s1oObjShow(mstSceneHandle(kRightArrow), 0);
    } else {
        for (int i = 0; i < 2; ++i) {
            S1oPlace p{};
            // Places 2 and 3 are the arrows' positions for row 1, moved down along with the
            // cursor.
            s1oObjGetPlace(S.objs[2], &p, 2 + i);
            s1oObjSetPos(mstSceneHandle(i), p.x, p.y + down);
        }
    }
    colours();
    mnSoundSetArrows();
}

void mnSoundSetMeters() {
    const u32 key = S.layout ? S.layout->key : 0;
    for (int i = 0; i < 3; ++i) {
        S1oPlace p{};
        s1oObjGetPlace(S.objs[2], &p, 4 + i);
        // Value and maximum come from the rows, so mnSoundSetLoadRows must have run before the
        // meters are made.
        const MstValueRow& r = S.rows[3 + i];
        const MnMeterDesc d{s32(p.x), s32(p.y), r.value, r.maximum, key, 4, 5, 6, 7};
        S.meters[i] = Mn_MeterInit(&d);
    }
}

void mnSoundSetBuild() {
    mnSoundSetLoadRows();
    S.layout = s1oLayoutOpen(mainMenu() ? mstGroupMember(5) : kMstSoundLayout);
    if (mode() == 9) mstBackSet(backKind());
    for (int part : {2, 3, 1, 0}) S.objs[part] = s1oPartCreate(S.layout, part, 0, 0, 0, 1);
    if (mode() != 4 && mode() != 5) {
        s1oObjShow(S.objs[2], 1);
        s1oObjShow(S.objs[3], 1);
    }
    for (int n = 0; n < kMnSoundNodes; ++n) S.nodes[n] = s1oNodeChild(S.objs[2], n);
    S.row = 0;
    colours();
    mstSceneStatIcon(kLeftArrow, 0);
    mstSceneStatIcon(kRightArrow, 1);
    mnSoundSetMeters();
    if (!online()) mstHelpSet(kHelp[0]);
    mstGuidePreset(2);
    // During a pause the input pad is switched to the one that asked for it. The old pad is kept
    // with a flag so that restorePad puts it back exactly once.
    if (paused()) {
        S.savedPad = mstInputPad();
        S.padSaved = 1;
        mstInputPad() = pauseRequestPad();
    }
    S.cursor = mnCmncsrSetSub(0);
    mnCmncsrSetZ(S.cursor, s1oNodeGetMetric(S.objs[1], 1));
    if (S.objs[1]) mnCmncsrSetLayer(S.cursor, lytGetLayer(S.objs[1]->inst));   // sorted with the texts, behind them
    // Needs the cursor, the objects, the nodes and the arrow icons, so it comes after all of them
    // are created.
    mnSoundSetPlace();
    if (mode() != 17 && mode() != 18) mstHeaderSet(s32(kMnSoundTitleMsg));
    if (online()) {
        S.job = jobAdd(mnSoundSetAbort);
        if (!lobby()) mstBackSet(backKind());
    } else {
        mstBackSet(backKind());
    }
    mnSoundSetShowValues();
    logf("sound settings: open (%s)", S.layout ? "layout found" : "no layout");
}

// Modes 17 and 18 wait for the lobby's own check; elsewhere the screen transition has to uncover
// first.
int mnSoundSetFadeIn() {
    if (mode() == 17 || mode() == 18) return nloLobbyCheckB() == 1 ? 1 : 0;
    return mnTransFadeIn() == 1 ? 1 : 0;
}

void toTop() {
    S.row = 0;
    mnSoundSetPlace();
    help();
}

// Returns 0 to stay, 1 to leave without keeping and 2 to leave and keep. Either way out takes two
// presses from a value row: the first only moves to the exit row.
int mnSoundSetInput() {
    // Row and value are noted before mstRowListStep, which may change both.
    const u8 before = S.row;
    const s16 was = S.rows[before].value;
    const int ev = mstRowListStep(&S.row, 0, kMnSoundRows - 1, S.rows, kMnSoundRows);
    switch (ev) {
    case 3:
    case 4:
        mnSoundSetPlace();
        help();
        return 0;
    case 5:
    case 6: {
        const MstValueRow& r = S.rows[S.row];
        setVolume(S.row, r.value);
        // The sound is played only for a real change of value.
        if (r.value != was) {
            SD_call(kSoundMenuChange);
            logf("sound settings: row %d set to %d", S.row, r.value);
        }
        help();
        // Asks for a redraw: the next mnSoundSetStep call finds the change word set and shows the
        // values again.
        mstMarkDirty(mstChangeWord(), 1);
        return 0;
    }
    case 1:
        if (S.row == 0) return 1;
        toTop();
        return 0;
    case 2:
        if (S.row == 0) return 2;
        toTop();
        return 0;
    default: return 0;
    }
}

void apply() { mnSoundSetApply(); }

// The reverse of storedOf. It only fills the block; the sound side follows when apply is called.
void store() {
    u8* b = settings();
    b[kMnSoundByteRow1] = u8(S.rows[1].value);
    b[kMnSoundByteRow2] = u8(swapped(S.rows[2].value));
    b[kMnSoundByteStream] = u8(S.rows[3].value);
    b[kMnSoundByteCat0] = u8(S.rows[4].value);
    b[kMnSoundByteCat1] = u8(S.rows[5].value);
}

void restorePad() {
    if (!S.padSaved) return;
    mstInputPad() = S.savedPad;
    S.padSaved = 0;
}

void releaseAll() {
    for (S1oObj*& o : S.objs) o = s1oObjRelease(o);
    // Nodes are children of the objects released above, so their pointers are just cleared.
    for (S1oNode*& n : S.nodes) n = nullptr;
    for (MnMeter*& m : S.meters) {
        Mn_MeterDelete(m);
        m = nullptr;
    }
}

// Returns 1 once the screen is gone; 0 means call again. The usual path through closeStep is 0, 1,
// 3, 4, 5, and step 2 is used only when an online player goes back to editing.
int mnSoundSetClose() {
    switch (S.closeStep) {
    case 0: S.closeStep = 1; return 0;
    case 1:
        if (S.decision == 2) {
            store();
            apply();
            logf("sound settings: kept");
        } else if (mnSoundSetChanged()) {
            // A negative answer means the question is still open, so this step repeats.
            const int a = mstConfirmStep(mstInputPad(), 0);
            if (a < 0) return 0;
            if (a == 1) {
                // Answer 1 returns to the input step with the edits intact. Online this takes one
                // more call, through step 2.
                S.decision = 0;
                if (online()) {
                    S.closeStep = 2;
                    return 0;
                }
                S.closeStep = 0;
                S.step = 2;
                return 0;
            }
            // The block was not written, so applying it undoes the volumes heard while editing.
            apply();
            logf("sound settings: changes dropped");
        } else {
            apply();
        }
        S.closeStep = 3;
        return 0;
    case 2:
        // Asked again because the connection may have ended since the last call; in that case the
        // close goes on instead of returning to input.
        if (online()) {
            S.closeStep = 0;
            S.step = 2;
        } else {
            S.closeStep = 3;
        }
        return 0;
    case 3:
        if (mainMenu() && sloQueryState(cselMainPad()) != 1) return 0;
        mstHelpSet(0);
        S.closeStep = 4;
        return 0;
    case 4:
        if (mainMenu()) {
            if (mnTransFadeOut(mstTransPicId()) != 1) return 0;
            mstBackSet(2);
        } else if (lobby()) {
            if (nloLobbyCheckA() != 1) return 0;
        } else {
            if (mnTransFadeOut(1) != 1) return 0;
            mstBackClear();
            mnHeaderDelete();
        }
        // Reached only once the cover or the lobby check is done, so the objects do not vanish in
        // plain view.
        releaseAll();
        if (online() && !lobby()) mstGuidePreset(40);
        mnCmncsrDelete(S.cursor);
        S.cursor = nullptr;
        mstSceneRefreshAll();
        if (paused()) restorePad();
        S.closeStep = 5;
        return 0;
    default:
        if (online()) jobCancel(S.job);
        S.job = 0;
        S.closeStep = 0;
        return 1;
    }
}

}  // namespace

// Without a database the screens edit a block of their own, so nothing reads through null.
u8* mnSoundSetBlock() {
    static u8 spare[12];
    u8* b = dbUserDataSoundSettings();
    return b ? b : spare;
}

// Works from the settings block and not from the edited rows, so new values must be stored before
// the call. The settings page relies on it too.
void mnSoundSetApply() {
    const u8* b = mnSoundSetBlock();
    SD_call(kMnSoundApplyCmd);
    SD_setVolumeCat2(b[kMnSoundByteStream]);
    SD_setVolumeCat0(b[kMnSoundByteCat0]);
    SD_setVolumeCat1(b[kMnSoundByteCat1]);
}

int mnSoundSetStep(s32) {
    // Redraws only while the screen's objects exist: before step 1 they are not built, and after
    // step 2 they are being released.
    if (S.step == 1 || S.step == 2) {
        if (*mstChangeWord() == 1) mnSoundSetShowValues();
        *mstChangeWord() = 0;
        for (int i = 0; i < 2; ++i)
            if (!s1oObjIsShown(mstSceneHandle(i))) mstSceneSync(i, 1 - i);
    }
    switch (S.step) {
    case 0:
        mnSoundSetBuild();
        S.step = 1;
        return 0;
    case 1:
        if (mnSoundSetFadeIn()) S.step = 2;
        return 0;
    case 2:
        if (const int d = mnSoundSetInput()) {
            S.decision = s8(d);
            S.step = 3;
            logf("sound settings: leaving, %s", d == 2 ? "keeping the values" : "without keeping");
        }
        return 0;
    default:
        // The close may set the step back to 2 itself and return 0, which is how a refused exit
        // resumes input. The early return leaves that step untouched.
        if (mnSoundSetClose() != 1) return 0;
        S.step = 0;
        S.decision = 0;
        // The step is already 0 here, so the next opening starts with a fresh build. In the main
        // menu the leaving is done by mstLeaveToMenu, and 1 is not returned.
        if (mainMenu()) {
            mstLeaveToMenu();
            return 0;
        }
        return 1;
    }
}

int mnSoundSetAbort() {
    // Repeats until the screen is covered; in the lobby there is no cover to wait for.
    if (!lobby() && mnTransFadeOut(1) != 1) return 0;
    mstHelpSet(0);
    if (paused()) {
        restorePad();
        mstBackClear();
    }
    releaseAll();
    mstGuidePreset(40);
    mnCmncsrDelete(S.cursor);
    S.cursor = nullptr;
    mstConfirmClear();
    mstSceneRefreshAll();
    s1oSceneClear();
    if (!lobby()) mnHeaderDelete();
    mstOptionsResFree();
    // Both step counters are reset, since the abort can strike in the middle of a close and the
    // next opening must begin at the build.
    S.step = 0;
    S.closeStep = 0;
    // Cleared without jobCancel, as this function is what the job runs.
    S.job = 0;
    return 1;
}

const MnSoundSetState& mnSoundSetState() { return S; }
