#include "overlays/select1/select1_scene.h"

#include "console/log.h"
#include "gfx2d/layout.h"
#include "overlays/select1/scene_toolkit.h"
#include "runtime/file_loader.h"
#include "runtime/pad.h"

namespace {
u32 gLayout = 0;
int gStarted = 0;
}  // namespace

void s1oSceneStart() {
    gStarted = 1;
    logf("select1: scene start");
}

void s1oSceneSelect(u32 layout) {
    gLayout = layout;
    gStarted = 0;
}

u32 s1oSceneLayout() { return gLayout; }
int s1oSceneStarted() { return gStarted; }

// The list screen shows nothing of its own: any decision or cancel closes it.
int s1oListScreenStep(int) { return padGetPressed(0) & (PAD_CROSS | PAD_TRIANGLE) ? 1 : 0; }

int s1oTeamSelectLeaveCheck() { return fileAllDone() ? 0 : 1; }
