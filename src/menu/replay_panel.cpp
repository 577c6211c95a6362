/*
 * Shows the replay controls as layout instances that blink while lit, with a bar for the position
 * in the recording. The functions share the single state P, whose flag bits are 1 for shown, 2 for
 * instances allocated, and 4 for lighting instance 2 instead of 3. Create comes first, Show turns
 * the panel on or off, Step follows the pad, and Free releases it all. Create overwrites P without
 * releasing anything, so Free must come between two Creates. When the layout is missing, flag 2
 * stays clear, and Step and Free return at once.
 */
#include "menu/replay_panel.h"

#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "matchview/match_camera.h"
#include "menu/button_guide.h"
#include "overlays/game/game_replay.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/pad.h"
#include "screens/setup/setup_predicates.h"

namespace {

MnReplayPanel P{};

// Ties a button to the instances it lights: bit n stands for instance n, so L1 lights 4 and 12.
// Bits 2 and 3 are absent because flag 4 drives them.
struct LitEntry {
    u32 button;
    u32 bits;
};
constexpr LitEntry kLit[] = {{PAD_CIRCLE, 1u << 0},  {PAD_TRIANGLE, 1u << 1}, {PAD_L1, 1u << 4 | 1u << 12},
                             {PAD_R1, 1u << 5 | 1u << 13}, {PAD_L2, 1u << 6}, {PAD_R2, 1u << 7},
                             {PAD_LEFT, 1u << 8},    {PAD_UP, 1u << 9},       {PAD_RIGHT, 1u << 10},
                             {PAD_DOWN, 1u << 11}};
constexpr int kCameraHidden[] = {4, 5, 9, 11, 12, 13};
constexpr int kExtFreeze = 20;

// These instances show only while the panel is on and the camera mode is not 4.
void cameraRule() {
    const bool on = (P.flags & 1) && mcmSettings()->mode != 4;
    for (int i : kCameraHidden)
        if (P.inst && P.inst[i]) lytSetVisible(P.inst[i], on);
}

// An instance that is not lit rests on frame 0. A lit one gets new commands at counts 0, 1, 31 and
// 32 of a 64-step cycle and plays on by itself between them. The counter is shared, so lit
// instances blink in step.
void blink(LayoutInst* inst, bool lit) {
    if (!inst) return;
    if (!lit) {
        lytSetFrame(inst, 0);
        lytSetPlayState(inst, 0);
        return;
    }
    switch (P.counter % 64) {
    case 0: lytSetPlayDir(inst, 0); lytSetFrame(inst, 0); lytSetPlayState(inst, 2); break;
    case 1: lytSetFrame(inst, 1); lytSetPlayState(inst, 2); break;
    case 31: lytSetPlayDir(inst, 1); lytSetFrame(inst, 2); lytSetPlayState(inst, 2); break;
    case 32: lytSetFrame(inst, 1); lytSetPlayState(inst, 2); break;
    default: break;
    }
}

}  // namespace

// The distance from the first frame is taken around the ring. Were the ring 100 long, first 90 and
// frame 10 would give 20, and a width of 2 * unit * 21 / 100. The added 1 makes the bar start
// above zero and reach exactly 2 * unit on the last place of a full ring.
f32 mnReplayBarWidth(u16 frame, u16 first, f32 unit) {
    const int pos = (int(frame) + kGmoReplayRing - int(first)) % kGmoReplayRing;
    return 2.0f * unit * f32(pos + 1) / f32(kGmoReplayRing);
}

void mnReplayPanelCreate() {
    P = MnReplayPanel{};
    P.flags = 4;
    LayoutRes* l = lytFind(mmsGetSpecialFlagA() ? kMnReplayLayoutA : kMnReplayLayout);
    if (!l) return;
    P.inst = static_cast<LayoutInst**>(memCallocAny(kMnReplayInstances, sizeof(LayoutInst*)));
    if (!P.inst) return;
    // Set once the pointer array exists; the other functions rely on it before indexing P.inst.
    P.flags |= 2;
    for (int i = 0; i < kMnReplayInstances; ++i)
        if ((P.inst[i] = lytNewInst(l))) {
            // Instance i plays animation i of the one layout, so the index stands for the control
            // everywhere here.
            lytSetAnim(P.inst[i], i);
            lytSetLayer(P.inst[i], 3);
            lytSetVisible(P.inst[i], 0);
        }
    f32 a0[4] = {}, a1[4] = {};
    lytGetAnchorRect(P.inst[14], a0, 0);
    lytGetAnchorRect(P.inst[14], a1, 1);
    // The distance between the two anchors is half of the full bar width, hence the 2 in
    // mnReplayBarWidth.
    P.unit = a1[0] - a0[0];
    P.height = a1[1] - a0[1];
    P.barList = sprListNew();
    if (P.barList) {
        sprListSetKind(P.barList, SPR_FLAT);
        sprListSetLayer(P.barList, 3);
        const f32 origin[4] = {a0[0], a0[1], -200, 0};
        sprListSetOrigin(P.barList, origin);
        if ((P.bar = sprListAdd(P.barList))) {
            const f32 pos[4] = {0, 0, -150, 0};
            const f32 rect[4] = {0, 0, 0, P.height};
            const u8 c[4] = {200, 180, 30, 200};
            sprSetPos(P.bar, pos);
            sprSetRect(P.bar, rect);
            sprSetColor(P.bar, c);
            sprSetVisible(P.bar, 0);
        }
    }
}

// The arguments a and b are just passed on when hiding. With no instances, the shown flag is
// cleared even if on is set.
void mnReplayPanelShow(int on, int a, int b) {
    if (!(P.flags & 2)) {
        P.flags &= u8(~3u);
        return;
    }
    if (on) {
        P.flags |= 1;
        for (int i = 0; i < kMnReplayInstances; ++i)
            if (P.inst[i]) {
                lytSetFrame(P.inst[i], 0);
                lytSetVisible(P.inst[i], 1);
                lytSetPlayState(P.inst[i], 2);
            }
        if (P.bar) sprSetVisible(P.bar, 1);
        mnBtnGuideSetVisible(1);
    } else {
        P.flags &= u8(~1u);
        gmoReplayPanelHidden(0, P.flags & 2, a, b);
        for (int i = 0; i < kMnReplayInstances; ++i)
            if (P.inst[i]) lytSetVisible(P.inst[i], 0);
        if (P.bar) sprSetVisible(P.bar, 0);
        mnBtnGuideSetVisible(0);
    }
    mnBtnGuideSetLayer(3);
    // Must come last: the loop above shows all the instances, and this hides the camera ones again
    // where needed.
    cameraRule();
}

void mnReplayPanelGuide(int on) {
    if (!on) {
        mnBtnGuideReset();
        return;
    }
    MnBtnGuideEntry e[4] = {{5, 0x6c0046}, {14, 0x6c001d}, {13, 0x6c0045}, {11, 0x6d0005}};
    // The fourth guide entry is left out in the user music mode and in sub mode 6.
    const bool fourth = gwbGameMode() != GAME_MODE_USER_MUSIC && !mstSubModeIs6();
    mnBtnGuideSet(e, fourth ? 4 : 3);
    mnBtnGuideSetLayer(3);
    mnBtnGuideSetVisible(gmoReplayGuideWanted() == 1);
}

void mnReplayPanelStep(int pad) {
    if (!(P.flags & 2)) return;
    ++P.counter;
    const u16 held = u16(padGetHeld(pad));
    // A set bit is a button that went down or up since the last step. With L1 held before and L1
    // and R1 now, just R1 is set.
    P.changed = u16(held ^ P.held);
    const u16 was = P.held;
    P.held = held;
    for (const LitEntry& e : kLit) {
        if (!(P.changed & e.button)) continue;
        if (held & e.button) P.counter = 0;   // every press restarts the blink
        if (held & e.button) P.lit |= e.bits;
        else P.lit &= ~e.bits;
        if (e.button == PAD_CIRCLE && (held & e.button)) P.flags |= 4;
        if ((e.button == PAD_TRIANGLE || e.button == PAD_LEFT) && (held & e.button)) P.flags &= u8(~4u);
    }
    // The camera mode is read again whenever CROSS goes down or up.
    if (P.changed & PAD_CROSS) cameraRule();
    // Held buttons override what the loop did to flag 4, with TRIANGLE before CIRCLE before LEFT.
    // Otherwise releasing LEFT clears it, and releasing CIRCLE clears it only if RIGHT is held or
    // changed in the same step.
    if (held & PAD_TRIANGLE) P.flags &= u8(~4u);
    else if (held & PAD_CIRCLE) P.flags |= 4;
    else if (held & PAD_LEFT) P.flags &= u8(~4u);
    else if ((was & PAD_LEFT) && (P.changed & PAD_LEFT)) P.flags &= u8(~4u);
    else if ((was & PAD_CIRCLE) && (P.changed & PAD_CIRCLE) && ((held & PAD_RIGHT) || (P.changed & PAD_RIGHT)))
        P.flags &= u8(~4u);
    // START freezes the lights and the bar; the lit mask above still follows the buttons.
    if (!(P.flags & 1) || (held & PAD_START)) return;
    // Comes after the button rules, so at the last frame the flag is cleared even with CIRCLE
    // held.
    if (padTestExtHeld(pad, kExtFreeze) || gmoReplayFrame() == gmoReplayLast()) P.flags &= u8(~4u);
    // Exactly one of bits 2 and 3 is set after this.
    if (P.flags & 4) P.lit = (P.lit | 1u << 2) & ~(1u << 3);
    else P.lit = (P.lit | 1u << 3) & ~(1u << 2);
    if (P.bar) {
        const f32 rect[4] = {0, 0, mnReplayBarWidth(gmoReplayFrame(), gmoReplayFirst(), P.unit), P.height};
        sprSetRect(P.bar, rect);
    }
    for (int i = 0; i < kMnReplayInstances; ++i) blink(P.inst[i], (P.lit >> i) & 1);
}

// The bar leaves its list before the list is freed, and the instances go before the array that
// holds their pointers. Resetting P makes a second call return at once.
void mnReplayPanelFree() {
    if (!(P.flags & 2)) return;
    P.flags = 0;
    if (P.barList) {
        if (P.bar) sprListRemove(P.barList, P.bar);
        sprListFree(P.barList);
    }
    for (int i = 0; i < kMnReplayInstances; ++i)
        if (P.inst[i]) lytFreeInst(P.inst[i]);
    memFree(P.inst);
    P = MnReplayPanel{};
}

const MnReplayPanel& mnReplayPanel() { return P; }
