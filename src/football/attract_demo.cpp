#include "football/attract_demo.h"

#include "runtime/flow_state.h"

void flowModeAttract() {
    flowHub().demoFinished = 0;
    flowSetMode(0, FLOW_START_HUB);
}
