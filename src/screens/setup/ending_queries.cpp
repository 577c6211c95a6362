// No ending sequence runs yet: its phase never reaches 8.
#include "screens/setup/ending_queries.h"

#include "console/memory.h"
#include "screens/setup/setup_flow.h"

int mstEndingAsk() { return 0; }
int mstEndingAskDone() { return 0; }
int mstEndingAskDone2() { return 0; }
int mstEndingIsRunning() { return 0; }
int mstEndingNeeded() { return 0; }
int mstEndingSide() { return mstEndingFocus()->side & 1; }
int mstSubModeTop() { return 0; }

// The record is obtained on the first call and the same pointer is returned afterwards, so
// mstEndingSide sees what a caller wrote through it.
MstEndingFocus* mstEndingFocus() {
    static MstEndingFocus* focus = nullptr;
    if (!focus) focus = mem::staticRecord<MstEndingFocus>();
    return focus;
}
