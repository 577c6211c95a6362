#include "players/menu_models_preview.h"

#include "console/log.h"
#include "gfx3d/camera.h"
#include "match/match_actors.h"
#include "matchview/motion.h"
#include "players/menu_models.h"

#include <cstring>

namespace {

struct Preview {
    int open;
    int state;   // 0 none, 1 loading, 2 shown
    u32 team;
    f32 rect[4];
};
Preview gPreview{};

constexpr u32 kStandMotion = 447;   // the engine's idle, in the motion file the boot loads
// The figure (about 310 camera units tall, five to a model unit) stands at
// the world's origin, seen from the front and a little above, whole in the window.
constexpr f32 kEyeY = -380, kEyeZ = 5800, kTargetY = -265;

MatchActor* actor() { return mchActor(mmsActorOf(kMmsPreviewSlot)); }

void request(u32 team, u32 playerId) {
    mmsSetSideTeam(0, team);
    if (MatchActor* a = actor()) {
        a->team = 0;
        a->slot = 0;
        a->side = 0;
        std::memset(a->pos, 0, sizeof a->pos);
    }
    mmsCopyPlayerLook(kMmsPreviewSlot, playerId, 0);
    mmsAcquire(kMmsPreviewSlot, 2, 0);
    gPreview.team = team;
    gPreview.state = 1;
}

void show() {
    mmsShow(kMmsPreviewSlot);
    mmsSetViewClip(kMmsPreviewSlot, gPreview.rect);
    // the window's centre: the figure is drawn there instead of at the screen's centre
    const f32 offset[4] = {gPreview.rect[0] + gPreview.rect[2] / 2, gPreview.rect[1] + gPreview.rect[3] / 2, 0, 0};
    mmsSetViewOffset(kMmsPreviewSlot, offset);
    if (MatchActor* a = actor())
        if (MotionController* m = a->controller.get()) motSet(m, kStandMotion, 0);
    camSetEyeXyz(0, kEyeY, kEyeZ);
    camSetTargetXyz(0, kTargetY, 0);
    gPreview.state = 2;
    logf("menu: model of club %u shown", unsigned(gPreview.team));
}

}  // namespace

void mmsPreviewOpen(u32 team, u32 playerId, const f32 rect[4]) {
    if (gPreview.open || !rect) return;
    gPreview = Preview{};
    std::memcpy(gPreview.rect, rect, sizeof gPreview.rect);
    gPreview.open = 1;
    mmsResetAll();
    request(team, playerId);
}

void mmsPreviewSetPlayer(u32 team, u32 playerId) {
    if (!gPreview.open) return;
    mmsRelease(kMmsPreviewSlot);
    request(team, playerId);
}

void mmsPreviewFrame() {
    if (!gPreview.open) return;
    if (gPreview.state == 1 && mmsLoadsDone()) show();
    else if (gPreview.state == 2)
        if (MatchActor* a = actor()) motAdvance(a->controller.get());   // the idle plays on
}

int mmsPreviewShown() { return gPreview.open && gPreview.state == 2; }

void mmsPreviewForget() { gPreview = Preview{}; }

void mmsPreviewClose() {
    if (!gPreview.open) return;
    mmsReleaseAll();
    gPreview = Preview{};
}
