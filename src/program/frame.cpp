/*
 * Runs one displayed frame in a fixed order: input, sound and network work first, then the flow
 * step and the task pass, then the drawing sync and frame end. The flow step is flowFrame unless
 * sysSetFlowStep has put another function in its place. It runs before the tasks or after them, as
 * the match host asks.
 */
#include "program/frame.h"

#include "console/gu.h"
#include "console/netadhoc/netadhoc.h"
#include "football/user_record.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/model_passes.h"
#include "match/match_host.h"
#include "menu/menu_system.h"
#include "net/usb_link.h"
#include "overlays/netlib/netlib.h"
#include "runtime/archive.h"
#include "runtime/debug_led.h"
#include "program/flow.h"
#include "runtime/ms_monitor.h"
#include "runtime/pad.h"
#include "runtime/settings.h"
#include "program/startup.h"
#include "runtime/sys_utils.h"
#include "runtime/task.h"
#include "sound/sound_front.h"
#include "sound/sound_output.h"
#include "sound/voice_clock.h"

namespace {
u32 gFrameCounter = 0;
SysFlowStep gFlowStep = nullptr;

void flowStep() {
    if (gFlowStep) gFlowStep();
    else flowFrame();
}
}  // namespace

void sysSetFlowStep(SysFlowStep fn) { gFlowStep = fn; }

u32 sysFrameCounter() { return gFrameCounter; }
void sysFrameCounterSet(u32 value) { gFrameCounter = value; }

void sysFrameBegin() {
    sysFrameStampStart();
    SD_main();
    soutFrame();
    padFrame();
    msMonFrame();
    mnTaskRunBeginList();
    netadhoc::pump();  // network events reach their handlers here, on the main thread
    if (sysIsNetSession()) {
        nloFrameEntryA();
        nloFrameEntryB();
    }
    urecFrame();
}

void sysFrameEnd() {
    arcFrameService();
    usblFrame();
    // Blocks until the graphics engine has finished the queued drawing, so the steps below run
    // with no list in progress.
    sceGuSync(0, 0);
    sysMeasureFrame();
    vcqTick();
    gfxEndFrame(mdiIs3dOn());
}

void sysFrame() {
    sysFrameBegin();
    // A suspended frame still runs the flow while the volatile memory is lent; noFrame stops it in
    // either case. The tasks and the end step run regardless.
    bool runFlow = !(sysIsSuspended() && !gfxIsVolatileLent()) && !sysBlock().noFrame;
    bool deferred = false;
    if (runFlow) {
        dbgSetLed((dbgGetLed() & ~0x0fu) | 0x80u);
        if (mchIsDrawAfterUpdate() == 1) deferred = true;
        else flowStep();
        dbgSetLed(dbgGetLed() & ~0x80u);
    }
    tskRunAll();
    if (deferred) flowStep();
    sysFrameEnd();
    sysReadSystemParams();
    // Wraps after 79, so 78 gives 79 and 79 gives 0; a larger value put in by sysFrameCounterSet
    // also goes to 0.
    gFrameCounter = gFrameCounter >= 79 ? 0 : gFrameCounter + 1;
}
