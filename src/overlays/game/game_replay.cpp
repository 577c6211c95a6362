#include "overlays/game/game_replay.h"

#include "console/log.h"
#include "menu/menu_resources.h"
#include "menu/replay_panel.h"
#include "overlays/game/game_crowd.h"

#include <algorithm>

namespace {

// The ring: every match step outside a replay takes the next slot; a goal's
// replay plays back the newest steps through the replay control panel, whose
// layout comes in after the goal and goes with the replay.
constexpr int kReplaySteps = 45;   // the replay's second and a half
constexpr MnResEntry kPanelRes[1] = {{MN_RES_LAYOUT, kMnReplayLayout, 2, {}}};

struct Ring {
    u16 last = 0, first = 0, frame = 0, count = 0;
    u8 playing = 0, panel = 0, loading = 0;
    u32 lit = 0;
    u32 goal = 0;   // the goal whose replay comes next
};
Ring R;

void panelOn() {
    if (!mnResListPoll(kPanelRes, 1)) return;
    mnReplayPanelCreate();
    R.panel = (mnReplayPanel().flags & 2) ? 1 : 0;
    if (!R.panel) {
        logf("replay: the panel layout %#x is missing", unsigned(kMnReplayLayout));
        return;
    }
    mnReplayPanelShow(1);
    logf("replay: panel shown, frames %u to %u of the ring", unsigned(R.first), unsigned(R.last));
}

void panelOff() {
    if (R.panel) {
        mnReplayPanelShow(0);
        mnReplayPanelFree();
        logf("replay: panel hidden");
    }
    if (R.loading) mnResListRelease(kPanelRes, 1);
    R.panel = R.loading = 0;
}

}  // namespace

void gmoReplayRingStep(int pad) {
    const bool window = gmoGoalReplayWindow() != 0;
    if (!window) {
        if (R.playing) panelOff();
        R.playing = 0;
        R.last = u16((R.last + 1) % kGmoReplayRing);
        R.count = u16(std::min<int>(R.count + 1, kGmoReplayRing));
        R.frame = R.last;
        // The goal is in: its replay's panel starts loading now.
        if (gmoLastGoalFrame() != R.goal && !R.loading) {
            R.goal = gmoLastGoalFrame();
            mnResListStart(kPanelRes, 1);
            R.loading = 1;
        }
        return;
    }
    if (!R.playing) {
        R.playing = 1;
        const int back = std::min<int>(R.count, kReplaySteps);
        R.first = u16((R.last + kGmoReplayRing - back + 1) % kGmoReplayRing);
        R.frame = R.first;
        R.lit = 0;
        if (!R.loading) {
            mnResListStart(kPanelRes, 1);
            R.loading = 1;
        }
    } else if (R.frame != R.last) {
        R.frame = u16((R.frame + 1) % kGmoReplayRing);
    }
    if (!R.panel) panelOn();
    if (!R.panel) return;
    mnReplayPanelStep(pad);
    if (mnReplayPanel().lit != R.lit) {
        R.lit = mnReplayPanel().lit;
        logf("replay: frame %u, lit %#x", unsigned(R.frame), unsigned(R.lit));
    }
}

// The heaps of an earlier match are gone: nothing of its panel is freed.
void gmoReplayRingReset() { R = Ring{}; }

u16 gmoReplayFrame() { return R.frame; }
u16 gmoReplayLast() { return R.last; }
u16 gmoReplayFirst() { return R.first; }
void gmoReplayPanelHidden(int, int, int, int) {}
int gmoReplayGuideWanted() { return 0; }
