/*
 * Lists the functions that the task list starts with in two constant tables and hands both over in
 * a single call. In table B the number after the function climbs from 3 to 28 in step with the row
 * order, without a gap. Rows without a function in table A keep their place with a null pointer.
 * The same call installs the hook for the end of a pass.
 */
#include "program/task_table.h"

#include "gfx2d/render_queue.h"
#include "gfx3d/camera.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/fade.h"
#include "gfx3d/model_passes.h"
#include "matchview/ball_trail.h"
#include "matchview/match_camera.h"
#include "players/character.h"
#include "players/ball_model.h"
#include "players/look_at.h"
#include "players/player_pose.h"
#include "runtime/task.h"
#include "screens/misc/emblem_editor.h"
#include "stadium/stadium_scene.h"

namespace {

// Table A goes in unclamped; only its first entry has a function.
const TaskTableEntry kTableA[] = {
    {gfxListResetFrame, 0, 1},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    {nullptr, 55, 0},
    {nullptr, 55, 0},
};
const u32 kTableACount = 5;

// Table B goes in clamped to 3..44.
const TaskTableEntry kTableB[] = {
    {gfxFrameStartTask, 3, 1},
    {stsUpdateTask, 4, 1},
    {stsDrawTaskFirst, 5, 1},
    {rqRunFrameNodes, 6, 1},
    {pmdBallFrameTask, 7, 0},
    {pmdPoseTask, 8, 0},
    {chrFrameTask, 9, 0},
    {mdiPoseTask, 10, 1},
    {mdiLayer0Task, 11, 1},
    {pmdLookTask, 12, 1},
    {pmdEyeTextureTask, 13, 1},
    {tskEmptyTask, 14, 1},  // the joint matrices are copied by the pose task
    {trlUpdateTask, 15, 1},
    {stsDrawTaskStands, 16, 1},
    {rqDrawLayer2, 17, 1},
    {mdiDrawTask, 18, 1},
    {stsDrawTaskLast, 19, 1},
    {trlDrawTask, 20, 1},
    {mcmClockTask, 21, 1},
    {rqDrawLayer0, 22, 1},
    {fadeRequestTask, 23, 1},
    {gfxEmptyTask, 24, 1},
    {stsEmptyTask, 25, 1},
    {rqDrawLayer3, 26, 1},
    {fadeOverlayTask, 27, 1},
    {rqDrawLayer1, 28, 1},
};
const u32 kTableBCount = 26;
// The counts are passed apart from the tables, so a row added without raising its count stops the
// build here.
static_assert(sizeof(kTableB) / sizeof(kTableB[0]) == kTableBCount);
static_assert(sizeof(kTableA) / sizeof(kTableA[0]) == kTableACount);


}  // namespace

// The tables have static storage, so the pointers stay valid after the call returns.
void tskInstallStartTables() {
    tskSetStartTables(kTableA, kTableACount, kTableB, kTableBCount);
    tskSetPassEndHook(emdSelMaskUpdate);
}
