// The cut-scene director's state, the nested interpreter, the per-frame driver
// and the hand-over of a chosen shot to the follow camera.
#include "matchview/cutscene.h"

#include "gfx3d/camera.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "runtime/game_work.h"

#include <cstring>

namespace {

// Interprets cut-scene scripts until one takes a shot, then hands that shot to the follow camera.
// evsFrame advances the scene clock and, when a cut is allowed, calls evsRunOnce, which restores
// the per-run defaults and enters evsRun; there runScript steps through the instructions and the
// opcode handlers do the work. All of them share the state g: setters store defaults in it, a run
// changes it and evsApplyShot reads the outcome. The 8 bit of runFlags marks a taken shot and
// unwinds every level. evsReset must come first, as it fills in the defaults that evsResetRun
// copies.
EvsState g;
// Counts across all nested levels and is zeroed only by evsRunOnce, so the cap limits the whole
// run and not one script.
u32 gRunInstructions;   // instructions executed in the current run
const EventScript* gCurrent;
char gLastShot[24];

// A stored rate of 0 counts as 30, so the two-second limits below become 60 frames instead of
// none.
f32 logicRate() {
    const u8 r = gwbGet()->logicFrameRate;
    return f32(r ? r : 30);
}

// The priority setters only mark an order as stale; sorting here, before a run, makes many changes
// cost one sort.
void resortIfMarked() {
    if (g.resortFlags & 1) evsSortByPriority(g.priorityOrder, g.priority, kSubjectCount);
    if (g.resortFlags & 2) evsSortByPriority(g.baseOrder, g.basePriority, kSubjectCount);
    g.resortFlags = 0;
}

// One script at the current level, until it ends, branches away or a shot is taken.
void runScript(const EventScript* s) {
    // Taken once: a nested evsRun raises g.depth but restores it before returning, so d stays this
    // script's level.
    const s32 d = g.depth;
    g.cond[d] = 1;
    const EventInstruction* code = evsInstructions(s);
    u32 i = 0;
    for (;;) {
        if (++gRunInstructions > kEvsRunInstructionCap) {
            g.nextScript[d] = nullptr;   // a runaway script ends the run
            return;
        }
        const EventInstruction& in = code[i];
        const EvsHandler h = evsHandler(in.op);
        // Set before each instruction because a nested run leaves it on the inner script;
        // evsApplyShot takes the shot's name from it.
        gCurrent = s;
        // An opcode without a handler counts as leaving, and with no label pending that ends the
        // script.
        const int leave = h ? h(in) : 1;
        if (!leave) {
            if (g.runFlags & 8) return;
            ++i;
            continue;
        }
        if (g.pendingLabel[d] == 0) return;
        const u32 label = g.pendingLabel[d];
        g.pendingLabel[d] = 0;
        // Labels are searched forward only, so a branch cannot loop within a script. The scan has
        // no length limit and relies on the closing End.
        u32 k = i + 1;
        while (code[k].op != u32(EvsOp::End) && !(code[k].op == u32(EvsOp::Label) && code[k].a[0] == label)) ++k;
        if (code[k].op == u32(EvsOp::End)) {
            i = k;   // a missing label ends the script through its End
            continue;
        }
        if (g.runFlags & 8) return;
        i = k + 1;
    }
}

}  // namespace

EvsState* evsState() { return &g; }

void evsRun(const EventScript* const* list) {
    if (!list || !list[0]) return;
    // Depth is -1 when idle, so the outermost list runs at level 0.
    if (g.depth + 1 >= s32(kEvsLevels)) return;   // blocks are checked; a deeper call is refused
    const s32 d = ++g.depth;
    g.cond[d] = 1;
    g.nextScript[d] = nullptr;
    g.pendingLabel[d] = 0;
    const EventScript* cur = list[0];
    u32 next = 1;
    while (cur) {
        runScript(cur);
        // The remaining list entries go first; only when they are used up does the script named in
        // nextScript follow. At the closing null, next stops advancing.
        const EventScript* n = list[next] ? list[next++] : g.nextScript[d];
        if (!n || (g.runFlags & 8) || gRunInstructions > kEvsRunInstructionCap) break;
        cur = n;
    }
    --g.depth;
}

void evsResetRun() {
    g.runFlags = g.defaultRunFlags;
    g.shotTime = g.maxShotTime;
    g.shotValue = 0;
    // Negative means "not set" here: evsApplyShot passes these on only from 0 upward, while the
    // three offsets use 0 for the same purpose.
    g.trackingGain = g.spare = g.framingWeightA = g.groupWeight = -1.0f;
    g.framingWeightB = 0.0f;
    g.framingMode = 0;
    g.cameraAnim = g.animBaseA;
    g.lookAtId = g.cameraAnimStart = g.shotOption = -1;
    g.heightOddsHigh = s8(g.defaultHeightOddsHigh);
    g.heightOddsMid = s8(g.defaultHeightOddsMid);
    g.offsetA = g.offsetB = g.offsetC = 0.0f;
    mcmDirRulesClear(&g.rules);
    g.moveKind = 0;
    g.moveDistance = 0;
    g.moveTime = 0.0f;
    // Has to precede the setters below, since it clears the position and the cache flags.
    evsShotReset(&g.shot);
    evsShotSetId(&g.shot, 0, g.defaultSubject);
    evsShotSetId(&g.shot, 1, g.defaultTarget);
    evsShotSetPosition(&g.shot, g.defaultPosition);
}

void evsReset() {
    gLastShot[0] = 0;
    // Wipes everything, so each non-zero default must be written after it and before evsResetRun,
    // which reads them.
    std::memset(static_cast<void*>(&g), 0, sizeof g);
    g.depth = -1;
    for (EvsShotHistoryEntry& h : g.history) h = {0, 0.0f, -1.0f, 255, 0};
    g.sceneTimeLimit = 10.0f;
    g.maxShotTime = 10.0f;
    std::memset(g.subjectHistory, 255, sizeof g.subjectHistory);
    g.variant = 2;
    g.defaultSubject = g.defaultTarget = kEvsNone;
    // Id order is already the sorted order while all priorities are equal, so no resort needs
    // marking.
    for (u32 i = 0; i < kSubjectCount; ++i) g.priorityOrder[i] = g.baseOrder[i] = u8(i);
    g.defaultHeightOddsHigh = 50;
    g.defaultHeightOddsMid = 10;
    g.shot.position = kEvsNoPosition;
    evsResetRun();
    gmoSceneResetNotify();
}

void evsSetScript(const EventScript* s) { g.root = s; }
void evsSetSceneTime(f32 seconds) { g.sceneTimeLimit = seconds; }
void evsSetMaxShotTime(f32 seconds) { g.maxShotTime = seconds; }
void evsSetDefaultFlags(u32 flags) { g.defaultRunFlags = flags; }
void evsSetDefaultIds(u8 subject, u8 target) { g.defaultSubject = subject, g.defaultTarget = target; }
void evsSetCameraAnim(u8 anim) { g.defaultCameraAnim = anim; }
void evsSetHeightOdds(u8 high, u8 mid) { g.defaultHeightOddsHigh = high, g.defaultHeightOddsMid = mid; }
void evsSetVariant(u8 v) { g.variant = v; }
void evsSetExcludedMask(u32 mask) { g.excludedMask = mask; }
u32 evsGetExcludedMask() { return g.excludedMask; }
void evsSetPriority(u32 id, u8 value) {
    if (id >= kSubjectCount) return;
    g.priority[id] = value;
    g.resortFlags |= 1;
}
void evsSetBasePriority(u32 id, u8 value) {
    if (id >= kSubjectCount) return;
    g.basePriority[id] = value;
    g.resortFlags |= 2;
}

void evsRunOnce(const EventScript* s) {
    if (!s) return;
    resortIfMarked();
    evsResetRun();
    // Makes evsRun start at level 0 whatever an earlier run left behind.
    g.depth = -1;
    gRunInstructions = 0;
    const EventScript* list[2] = {s, nullptr};
    evsRun(list);
}

void evsFrame() {
    const f32 dt = motFrameFactor() / 60.0f;
    g.sceneTime += dt;
    g.totalTime += dt;
    // A new shot needs more than two seconds of scene left, and a current shot that is over two
    // seconds old or past 80 percent. With a limit of 10, no run starts from second 8 on.
    const bool runs = g.root && gmoSceneWantsShot() && g.sceneTimeLimit - g.sceneTime > 2.0f &&
                      (f32(gmoShotElapsedFrames()) > 2.0f * logicRate() || gmoShotProgress() > 0.8f);
    if (!runs) {
        gmoSceneAfterDirector();
        return;
    }
    // A run may end without satisfying the scene, so the root is tried again, up to the per-frame
    // limit.
    for (u32 n = 0; n < kEvsRunsPerFrame; ++n) {
        evsRunOnce(g.root);
        gmoSceneAfterDirector();
        if (!gmoSceneWantsShot()) break;
    }
}

// Looser than evsFrame: a scene that wants a shot is enough by itself, whatever the current shot's
// age.
int evsCutDue() {
    if (g.sceneTimeLimit - g.sceneTime <= 2.0f) return 0;
    if (gmoSceneWantsShot()) return 1;
    if (f32(gmoShotElapsedFrames()) > 2.0f * logicRate()) return 1;
    return gmoShotProgress() > 0.8f ? 1 : 0;
}

void evsLeaveScene() { gmoSceneLeave(); }

const char* evsLastShotScript() { return gLastShot; }

void evsApplyShot() {
    if (!(g.runFlags & 8)) return;
    if (gCurrent) std::memcpy(gLastShot, gCurrent->name, sizeof gLastShot);
    const u8 subject = g.shot.subject;
    // With 0x20 set the shot leaves no trace in the used mask or the subject history.
    if (!(g.runFlags & 0x20)) {
        if (subject < kSubjectCount) g.usedMask |= 1u << subject;   // ids past the table set no bit
        // Only a change of subject is recorded, newest first: 5, 9, 255, 255 followed by subject 7
        // becomes 7, 5, 9, 255.
        if (subject != g.subjectHistory[0]) {
            std::memmove(g.subjectHistory + 1, g.subjectHistory, 3);
            g.subjectHistory[0] = subject;
        }
    }
    if (g.offsetA != 0.0f) mcmSetLeadFacing(g.offsetA);
    if (g.offsetB != 0.0f) mcmSetLeadVelocity(g.offsetB);
    if (g.offsetC != 0.0f) mcmSetLeadVertical(g.offsetC);
    if (g.lookAtId >= 0) mcmSetRelSubject(u32(g.lookAtId));
    if (g.framingWeightA >= 0.0f) mcmSetGroup(g.framingWeightA, g.framingWeightB, g.framingMode);
    if (g.groupWeight >= 0.0f) mcmSetFollowStrength(g.groupWeight);
    if (g.trackingGain >= 0.0f) mcmSetFramingTime(g.trackingGain);
    if (g.cameraAnimStart >= 0) {
        mcmStartOverlayAnim(u8(g.cameraAnimStart));
        mcmSetOverlayAnimOn(1);
    }
    if (g.shotOption >= 0) mcmSetShotFlags(u8(g.shotOption));
    if (g.runFlags & 0x10) camSetNearFar(25.0f, 16000.0f);
    if (g.runFlags & 0x4000) mcmSetSubjectFlags(0x100);
    if (g.moveKind == 2) mcmDirZoomFollow();
    else if (g.moveKind == 1) mcmDirZoomTo(f32(g.moveDistance), g.moveTime);
    mcmDirLoadRules(&g.rules);
    // Newest first as well, but every taken shot gets an entry, even with 0x20 set; the oldest
    // drops out.
    std::memmove(g.history + 1, g.history, 3 * sizeof g.history[0]);
    g.history[0] = {g.shotValue, g.shot.distance, g.spare, subject, g.cameraAnim};
}
