// The side select screen: its step machine, the leave with the single-user
// check, the settings load and the pad marks on layout 66673.
#include "screens/setup/side_select.h"

#include "console/log.h"
#include "football/settings_tracking.h"
#include "football/teams.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_object.h"
#include "menu/header.h"
#include "menu/help_window.h"
#include "menu/meter.h"
#include "menu/screen_transition.h"
#include "overlays/memorycard/memorycard.h"
#include "overlays/select1/scene_toolkit.h"
#include "overlays/select1/select1.h"
#include "overlays/select1/select1_screen_words.h"
#include "net/online.h"
#include "overlays/league_prog/league_queries.h"
#include "competition/career_squads.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"
#include "runtime/sys_utils.h"
#include "screens/setup/match_load.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/menu_state.h"
#include "screens/setup/setup_chrome.h"
#include "screens/setup/setup_services.h"
#include "screens/setup/setup_submode.h"
#include "screens/setup/value_list.h"
#include "sound/sound_front.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kLayout = 66673;
constexpr int kBasePart = 0, kMarkPart = 1;
constexpr int kMeterBackPart = 2, kMeterBarPart = 3;
constexpr s32 kMaxLevel = 10;
constexpr int kIconFont = 38;

// Handles of what cselScreenBuild makes, kept until cselScreenClose. built stays 0 when the layout
// is missing, and cselScreenDraw then does nothing.
struct Scene {
    S1oObj* base;
    // Slots 0 to 7 hold the left marks and 8 to 15 the right ones, so pad 3's right mark is slot
    // 11.
    S1oObj* marks[16];
    s32 at[16];          // the anchor each mark stands on, -1 off
    TextObj* icon[8];    // the pads' labels, grey while absent
    TextObj* level[8];   // the level numbers, on the level page
    MnMeter* meter[8];   // the levels as bars beside them
    TextObj* help;       // the help line of the main user's page
    int built;
};
Scene gScene{};

int mag(int v) { return v < 0 ? -v : v; }
// A side of 10 or -10 counts as the centre like 0; otherwise negative sides belong to the left and
// positive ones to the right.
bool centre(int v) { return v == 0 || mag(v) == 10; }
int mode() { return gwbGameMode(); }
bool blockBMode(int m) { return m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE || m == GAME_MODE_CAREER_LEAGUE || m == GAME_MODE_COMPETITION; }

int saveStep = 0;

// The settings load: the save-data dialog 68, then the toolkit back in its area.
int cselSaveStep() {
    // Gives 0 while the load runs, 1 when saved settings were taken over and 2 when there were
    // none to take. Step 3 of cselScreenStep keeps calling it until it gets 1 or 2.
    switch (saveStep) {
    case 0:
        if (!sctRequestSaveDialog(kMcoKindSideSettings, 0)) return 0;
        mstGuidePreset(39);
        saveStep = 1;
        return 0;
    case 1:
        if (sctStepSaveDialog() == 0) return 0;
        // The overlay is asked for only after the dialog has ended, and step 2 waits for its area
        // because s1oSceneStart must not run before the toolkit is back.
        ovlLoad(kS1oOverlay);
        saveStep = 2;
        return 0;
    case 2:
        if (!ovlIsAreaReady(kS1oArea)) return 0;
        s1oSceneStart();
        cselGuideSet();
        saveStep = 0;
        if (sctGetSaveDialogResult() == kMcoResultLoaded) {
            cselFillFromSaved(cselUsers());
            logf("side select: settings loaded from the card (pad 0 level %d)", cselUsers()[0].level);
            return 1;
        }
        logf("side select: no settings loaded");
        return 2;
    }
    saveStep = 0;
    return 2;
}

void readPadWords() {
    CselWork* w = cselWork();
    for (int p = 0; p < kCselUsers; ++p) {
        w->event[p] = s1oSetupScreenData(p);
        w->decision[p] = s1oPadDecision(p);
    }
}

// The leave's side restore after a cancel: a 10 in the copy becomes 0, 11 a 4.
void restoreSides() {
    CselWork* w = cselWork();
    CselUser* r = cselUsers();
    for (int i = 0; i < kCselUsers; ++i) {
        // A pad now on 10, 11 or -11 keeps its side; the others go back to the copy. A pad on 2
        // whose copy holds -11 ends on -4, and a copied 3 stays 3.
        if (r[i].side == 10 || mag(r[i].side) == 11) continue;
        const s8 c = w->copy[i].side;
        r[i].side = c == 10 ? 0 : c == 11 ? 4 : c == -11 ? -4 : c;
    }
}

bool recordsChanged() {
    const CselWork* w = cselWork();
    return std::memcmp(w->copy, cselUsers(), sizeof w->copy) != 0;
}

}  // namespace

// Works out the anchors on the base part where a pad's two marks stand, with -1 for a mark that is
// off. The page picks a pair first; the limits, roles and mode rules after that only switch marks
// off. A pad out of range gets -1 twice.
void cselMarkAnchors(int pad, s32* left, s32* right) {
    *left = *right = -1;
    if (pad < 0 || pad >= kCselUsers) return;
    const CselWork* w = cselWork();
    const CselUser* r = cselUsers();
    const CselUser& u = r[pad];
    const bool online = onlIsOnline() != 0;
    switch (u.page) {
    case CSEL_LEVEL: {
        // The lowest level is 1 with two levels or a play kind other than -1, and 0 otherwise, so
        // a pad at level 1 loses its left mark only in the first case.
        const int lowest = cselTwoLevel() || onlGetPlayKind() != -1 ? 1 : 0;
        *left = online ? 9 + pad : 50 + pad;
        *right = online ? 11 + pad : 58 + pad;
        if (u.level <= lowest) *left = -1;
        if (u.level >= 10) *right = -1;
        // cselScreenDraw clears hideOnce after placing the marks, so this hides the pair for a
        // single draw.
        if (w->hideOnce == 1) *left = *right = -1;
        return;
    }
    case CSEL_FLAG:
        *left = online ? 13 + pad : 66 + pad;
        *right = online ? 15 + pad : 74 + pad;
        return;
    case CSEL_MODE:
        *left = 34 + 2 * pad;
        *right = 35 + 2 * pad;
        return;
    case CSEL_SIDE: break;
    default: return;
    }
    const int v = u.side;
    // Anchors come in columns of eight, one row per pad, starting at 2, 10, 18 and 26. For pad 3
    // the centre gives 13 and 21, the left side 5 and 13, the right side 21 and 29.
    if (centre(v)) *left = pad + 10, *right = pad + 18;
    else if (v < 0) *left = pad + 2, *right = pad + 10;
    else *left = pad + 18, *right = pad + 26;
    // 10 and -10 pass as the centre above but show no marks; -11 and 11 lose just the outer one.
    if (mag(v) == 10) *left = *right = -1;
    if (v == -11) *left = -1;
    if (v == 11) *right = -1;
    if (cselTwoRole()) {
        if (v < 0 && !centre(v)) *right = -1;
        if (v > 0 && !centre(v)) *left = -1;
    }
    // The mode's own rules.
    const int m = mode();
    bool role3Other = false;
    for (int i = 1; i < kCselUsers; ++i) role3Other = role3Other || mag(r[i].side) == 3;
    if (m == GAME_MODE_TRAINING) {
        if (mstSubModeGet() == 2) {
            if (pad == 0) {
                *right = -1;
                if (role3Other) *left = -1;
            } else {
                bool other3 = false;
                for (int i = 0; i < kCselUsers; ++i) other3 = other3 || (i != pad && mag(r[i].side) == 3);
                if (other3 && !(v == 0 || v == 10)) *left = -1;
            }
            if (v == 0 || v == 10) *right = -1;
        } else {
            *left = *right = -1;
        }
    } else if ((blockBMode(m) && lpoUserSlotOwnRecord() <= 1) || (m == GAME_MODE_CAREER && mdaCountTeamsOfKind() <= 1)) {
        // Pad 0's side decides for the rest: pads at 0 may only show the mark leading to that
        // side. With pad 0 on 2 leftUser is false, so pad 0 and the pads at 0 lose their left
        // marks.
        const bool leftUser = r[0].side >= -3 && r[0].side <= -1;
        if (pad == 0) (leftUser ? *right : *left) = -1;
        if (v == 0) (leftUser ? *right : *left) = -1;
    } else if (onlGetSessionFlag() == 1) {
        if (pad == 0) *right = -1;
        if (pad == 1) *left = -1;
    }
}

// Builds the scene from nothing, closing an earlier one first so its objects are not lost. Without
// the layout it returns with built at 0, and the step machine runs on with nothing drawn.
void cselScreenBuild() {
    cselScreenClose();
    LayoutRes* l = s1oLayoutOpen(kLayout);
    if (!l) {
        logf("side select: layout %u is not loaded; the screen runs undrawn", kLayout);
        return;
    }
    lytRebindTextures(l);   // the menu parts' sheet may have come after the layout
    mstHeaderSet(s32(kCselTitleMsg));
    gScene.base = s1oPartCreate(l, kBasePart, 0, 0, 0, 1);
    for (int i = 0; i < 16; ++i) {
        gScene.marks[i] = s1oPartCreate(l, kMarkPart, 0, 0, 0, 0);
        gScene.at[i] = -1;
        if (gScene.marks[i]) s1oObjSetFrame(gScene.marks[i], i < 8 ? 0 : 1);   // left and right look
    }
    for (int p = 0; p < kCselUsers; ++p) {
        char label[4] = {char('1' + p), 'P', 0, 0};
        const f32 pos[3] = {0, 0, 300};
        gScene.icon[p] = txtNewAuto(kIconFont, pos, label);
        gScene.level[p] = txtNewAuto(kIconFont, pos, "");
        // The meter stands right of its number, on the pad's row of the level column.
        S1oPlace a{};
        if (gScene.base && s1oObjGetPlace(gScene.base, &a, 58 + p)) {
            const MnMeterDesc d{s32(a.x) + 12, s32(a.y) + 4, cselUsers()[p].level, kMaxLevel, kLayout,
                                kMeterBackPart, kMeterBarPart, -1, 0};
            gScene.meter[p] = Mn_MeterInit(&d);
            Mn_MeterSetVisible(gScene.meter[p], 0);
        }
    }
    const f32 helpPos[3] = {-200, 104, 300};
    gScene.help = txtNewAuto(kIconFont, helpPos, "");
    gScene.built = 1;
}

// Brings the scene in line with the user records; it compares with no earlier state, so a change
// in a record shows at the next call. The marks go first because hideOnce is cleared at the end.
void cselScreenDraw() {
    CselWork* w = cselWork();
    if (!gScene.built) return;
    for (int p = 0; p < kCselUsers; ++p) {
        s32 a[2];
        cselMarkAnchors(p, &a[0], &a[1]);
        for (int k = 0; k < 2; ++k) {
            S1oObj* m = gScene.marks[p + 8 * k];
            if (!m) continue;
            S1oPlace place{};
            const bool on = a[k] >= 0 && s1oObjGetPlace(gScene.base, &place, a[k]);
            s1oObjShow(m, on ? 1 : 0);
            if (on) s1oObjSetPos(m, place.x, place.y);
            gScene.at[p + 8 * k] = on ? a[k] : -1;
        }
    }
    // The pads' labels stand between the two side columns of their side.
    static constexpr u8 kGrey[4] = {160, 160, 160, 255}, kWhite[4] = {255, 255, 255, 255};
    for (int p = 0; p < kCselUsers; ++p) {
        if (MnMeter* m = gScene.meter[p]) {
            Mn_MeterSetValue(m, cselUsers()[p].level);
            Mn_MeterSetVisible(m, cselUsers()[p].page == CSEL_LEVEL ? 1 : 0);
        }
        if (!gScene.icon[p]) continue;
        const int v = cselUsers()[p].side;
        // The same first columns as the side page of cselMarkAnchors: pad 2 on the left sits
        // midway between anchors 4 and 12.
        const int first = centre(v) ? p + 10 : v < 0 ? p + 2 : p + 18;
        S1oPlace a{}, b{};
        if (s1oObjGetPlace(gScene.base, &a, first) && s1oObjGetPlace(gScene.base, &b, first + 8))
            txtSetPos(gScene.icon[p], (a.x + b.x) / 2, a.y);
        txtSetColor(gScene.icon[p], cselPresence(p) == -1 ? kGrey : kWhite);
        if (TextObj* t = gScene.level[p]) {
            const bool on = cselUsers()[p].page == CSEL_LEVEL;
            char n[8];
            std::snprintf(n, sizeof n, "%d", cselUsers()[p].level);
            txtSetString(t, n);
            txtSetVisible(t, on ? 1 : 0);
            if (s1oObjGetPlace(gScene.base, &a, 50 + p) && s1oObjGetPlace(gScene.base, &b, 58 + p))
                txtSetPos(t, (a.x + b.x) / 2, a.y);
        }
    }
    if (gScene.help) {
        // The help page of the main user's page; the training page while the runner says so.
        const int page = cselUsers()[w->mainPad & 7].page;
        const u32 msg = onlIsOnline() ? 0xC90010
                        : page == CSEL_LEVEL ? 0xC9000B
                        : page == CSEL_FLAG  ? 0xC9000C
                        : page == CSEL_MODE  ? 0xC9000D
                        : cselSubModeFlag()  ? 0xC90018
                                             : 0xC90009;
        const char* t = msgGetText(msg);
        txtSetString(gScene.help, t ? t : "");
    }
    if (w->hideOnce == 1) w->hideOnce = 0;
    mstBitsAdd(&w->dirty, 4);
}

void cselScreenClose() {
    // Closes the scroll help only when helpPad shows that this screen opened it.
    if (cselWork()->helpPad >= 0 && mnScrollHelpIsOpen()) mnScrollHelpClose();
    cselWork()->helpPad = -1;
    if (gScene.base) gScene.base = s1oObjRelease(gScene.base);
    for (S1oObj*& m : gScene.marks)
        if (m) m = s1oObjRelease(m);
    for (TextObj*& t : gScene.icon)
        if (t) txtFree(t), t = nullptr;
    for (TextObj*& t : gScene.level)
        if (t) txtFree(t), t = nullptr;
    for (MnMeter*& m : gScene.meter)
        if (m) Mn_MeterDelete(m), m = nullptr;
    if (gScene.help) txtFree(gScene.help), gScene.help = nullptr;
    if (gScene.built) mnHeaderSetVisible(0);
    gScene.built = 0;
}

// Online only the shared presets reach the screen, so the help's is offline alone.
void cselGuideSet() { mstGuidePreset(onlIsOnline() ? 2 : 4); }

namespace {
// The help pages: the pad's team, then the screen's pages.
constexpr int kHelpLines = 5;
constexpr f32 kHelpDepth = 60.0f;   // over the screen's card and marks
// The refs, the pointer list and the team line live outside cselHelpShow because the help is given
// pointers to them and stays open after the call.
MnTextRef gHelpRefs[kHelpLines];
const MnTextRef* gHelpPtrs[kHelpLines];
char gHelpTeam[64];
}  // namespace

// Opens the scroll help for one pad and returns 1; a pad out of range or a help already open gives
// 0. helpPad records the owner, which cselScreenClose needs to close it again.
int cselHelpShow(int pad) {
    CselWork* w = cselWork();
    if (pad < 0 || pad >= kCselUsers || mnScrollHelpIsOpen()) return 0;
    const int v = cselUsers()[pad].side;
    // A pad in the centre or on 11 or -11 has no team to name, so pad 1 there reads "2P: -".
    const char* team = centre(v) || mag(v) == 11 ? nullptr : dbTeamName(mstSetup()->teamId[v < 0 ? 0 : 1], 0, 0);
    std::snprintf(gHelpTeam, sizeof gHelpTeam, "%d%s %s", pad + 1, "P:", team ? team : "-");
    int n = 0;
    gHelpRefs[n++] = {1, gHelpTeam, 0};
    static constexpr u32 kOnline[2] = {0xC90010, 0xC9000B};
    const u32 offline[4] = {cselSubModeFlag() ? 0xC90018u : 0xC90009u, 0xC9000D, 0xC9000B, 0xC9000C};
    const bool online = onlIsOnline() != 0;
    // The team line plus four offline pages fill the five entries exactly, so another page needs a
    // larger kHelpLines; online there are three lines.
    for (int i = 0; i < (online ? 2 : 4); ++i) gHelpRefs[n++] = {2, nullptr, online ? kOnline[i] : offline[i]};
    for (int i = 0; i < n; ++i) gHelpPtrs[i] = &gHelpRefs[i];
    const f32 rect[4] = {-186, -110, 372, 206};
    mnScrollHelpSetRect(rect);
    mnScrollHelpSetPadNo(pad);
    const MnScrollHelpData d{gHelpPtrs, n};
    mnScrollHelpSetSub(&d);
    mnScrollHelpSetZ(kHelpDepth);
    w->helpPad = pad;
    logf("side select: help of pad %d (%s)", pad, gHelpTeam);
    return 1;
}

s32 cselMarkShownAt(int mark) { return mark >= 0 && mark < 16 ? gScene.at[mark] : -1; }
MnMeter* cselLevelMeter(int pad) { return pad >= 0 && pad < kCselUsers ? gScene.meter[pad] : nullptr; }

namespace {
// The leave's question: 0 go on, -1 still open, 1 back to the input step.
int confirm(CselWork* w, int kind) {
    // On 1 the screen goes back to step 2 with leavePhase at 0, so a later leave starts over.
    // Callers return at once on a nonzero answer and must not touch step after it.
    const int c = mstConfirmStep(w->mainPad, kind);
    if (c == 1) {
        w->step = 2;
        w->leavePhase = 0;
        w->result = 0;
    }
    return c;
}
}  // namespace

// Called until it returns 1. leavePhase keeps the place: phase 1 settles the records, phase 2
// fades and tears down. A result of 2 applies the records, another one puts the sides back. It
// returns 0 while a question is open or has sent the screen back to input.
int cselScreenLeave() {
    CselWork* w = cselWork();
    const int kind = w->result;
    if (w->leavePhase == 0) {
        if ((flowGetMode(0) == 9 || flowGetMode(0) == 15) && kind == 1 && recordsChanged()) mstGuidePreset(39);
        w->leavePhase = 1;
    }
    if (w->leavePhase == 1) {
        if (kind == 2) {
            if (cselSingleUserCheck() && confirm(w, 1) != 0) return 0;
            cselApply(cselUsers());
        } else {
            if ((flowGetMode(0) == 9 || flowGetMode(0) == 15) && recordsChanged()) {
                if (confirm(w, 0) != 0) return 0;
                for (int i = 0; i < kCselUsers; ++i) w->restore[i] = 0;
            }
            restoreSides();
        }
        // Moving on here keeps the fade's repeated calls from applying or restoring a second time.
        w->leavePhase = 2;
    }
    if (w->leavePhase == 2) {
        int done = 1;
        if (flowGetMode(0) != 4) done = mnTransFadeOut(1);
        if (!done) return 0;
        cselScreenClose();
        mstHelpSet(0);
        mstSetMenuFlagC(u8(kind));
        mstHumanUserClear();
        cselTwoLevelSet(0);
        cselTwoRoleSet(0);
        w->leavePhase = 0;
        return 1;
    }
    return 0;
}

// Gives 0 while the screen lives and 1 or 2 when it ends, 2 meaning the records were applied.
// Steps 0 to 2 build, fade in and take input, 3 loads settings, 5 to 8 go through the formation
// screen, and 10 and 11 leave.
int cselScreenStep() {
    CselWork* w = cselWork();
    switch (w->step) {
    case 0:
        cselDefaults();
        cselScreenBuild();
        w->result = 0;
        cselScreenDraw();
        w->step = 1;
        return 0;
    case 1:
        cselScreenDraw();
        if (mnTransGetPhase() == 0 || mnTransFadeIn()) w->step = 2;
        return 0;
    case 2: {
        cselScreenDraw();
        readPadWords();
        const int r = cselInputStep();
        if (r == -1) {
            w->step = 3;
            return 0;
        }
        if (r == 1 || r == 2) {
            w->result = r;
            w->step = 10;
            return 0;
        }
        bool special = false;
        for (int p = 0; p < kCselUsers; ++p) special = special || (w->decision[p] & kCselSpecial);
        // The direct way to the formation screen, reached when cselInputStep asked for nothing and
        // a pad has the special bit. If mstHumanUserGet does not give 1, the screen just stays on
        // input.
        if (special && flowGetMode(0) != 4 && mode() != GAME_MODE_CAREER && !mnScrollHelpIsOpen()) {
            mstHumanUserSet();
            mstFormationSnapshot();
            if (mstHumanUserGet() == 1) {
                SD_call(kSoundMenuDecide);
                cselApply(cselUsers());
                // When the single-user check holds, the leave still has a question to show, so the
                // scene is kept until that is answered.
                if (!cselSingleUserCheck()) s1oSceneClear();
                w->result = 2;
                w->step = 5;
            }
        }
        return 0;
    }
    case 3: {
        const int r = cselSaveStep();
        if (r == 1 || r == 2) {
            mstBitsAdd(&w->dirty, 8);
            w->step = 2;
        }
        return 0;
    }
    case 5:
    case 7:
        // Leave for the formation screen; the screen comes back at step 0 after it.
        mstHelpSet(0);
        // confirm may have set step to 2, so step is advanced only after a finished leave.
        if (!cselScreenLeave()) return 0;
        s1oSceneClear();
        if (w->step == 5) mstGuidePreset(40);
        // 5 becomes 6, which rebuilds this screen after the formation screen; 7 becomes 8, which
        // ends it with the result.
        w->step = u8(w->step + 1);
        return 0;
    case 6:
        if (mstFormationScreenStep() == 1) {
            s1oSceneStart();
            w->step = 0;
        }
        return 0;
    case 8:
        if (mstFormationScreenStep() != 1) return 0;
        s1oSceneStart();
        w->step = 0;
        return w->result;
    case 10:
        mstFormationCheckMark();
        w->singleUserFired = cselSingleUserCheck();
        if (w->result == 2 && flowGetMode(0) != 4 && mstFormationCheckPending() == 1) {
            if (!w->singleUserFired) s1oSceneClear();
            w->step = 7;
        } else {
            w->singleUserFired = 0;
            w->step = 11;
        }
        return 0;
    case 11:
        if (!cselScreenLeave()) return 0;
        w->step = 0;
        return w->result;
    }
    w->step = 0;
    return 0;
}
