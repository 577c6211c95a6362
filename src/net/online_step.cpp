/*
 * Keeps one unguarded step number for each of four levels; writes to other levels are ignored and
 * reads give 0.
 */
#include "net/online_step.h"

#include "net/adhoc_msg.h"

namespace {
s32 gSteps[4] = {};
}

void onlSetStep(u32 level, s32 step) {
    if (level < 4) gSteps[level] = step;
}
s32 onlGetStep(u32 level) { return level < 4 ? gSteps[level] : 0; }
int onlGetMatchOption1() { return 0; }
int onlGetMatchOption2() { return 0; }
int adhFindPeerState(int side) { return am_find_side_slot(side > 0); }
int onlGetPlayKind() { return -1; }
