// The game flow's state: the mode of each of the three levels, the start hub's
// record and the trace of hand-overs. The mode functions that step through it
// belong to the program; subsystems and mode stand-ins read and hand over here.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

enum FlowMode : s32 {
    FLOW_BOOT_LOAD = 0,
    FLOW_BOOTSET = 1,
    FLOW_BOOT_CHECKS = 2,
    FLOW_START_HUB = 3,
    FLOW_MAIN_MENU = 4,
    FLOW_MATCH_PREP = 5,
    FLOW_EDIT = 6,
    FLOW_LEAGUE_PROG = 7,
    FLOW_MODE_A_HUB = 8,
    FLOW_MATCH = 9,
    FLOW_ENTER = 10,
    FLOW_MATCH_RELOAD = 11,
    FLOW_KIT_TEXTURES = 12,
    FLOW_ATTRACT = 13,
    FLOW_ENDING = 14,
    FLOW_SETUP_SUB = 15,
    FLOW_MULTI_SESSION = 16,
    FLOW_ONLINE_A = 17,
    FLOW_ONLINE_B = 18,
    FLOW_NET_SESSION = 19,
    FLOW_DEBUG_MENU = 100,
    FLOW_USER_HOOK = 101,
};

inline constexpr int kFlowLevels = 3;

struct FlowLevel {
    s32 mode;
    s32 frames;   // frames spent in this mode
};

struct FlowState {
    FlowLevel level[kFlowLevels];
};
static_assert(sizeof(FlowState) == 24);

// The start hub's state; the attract demonstration reads and writes it too.
struct FlowHubState {
    u32 passCount;     // +1 at the end of every step-0 pass
    u8 skipFlag;       // attract skip
    u8 itemKind;       // 1 or 2 title screens, 4 intro movie
    u8 demoKind;       // 3 none; 0 or 2 a demonstration
    u8 demoCount;
    u8 demoFinished;   // set by the match mode after a demonstration match
    u8 pad[3];
};

void flowReset();
s32 flowGetMode(int level);
s32 flowGetFrames(int level);
void flowSetMode(int level, s32 mode);
void flowNextMode(int level);
FlowState& flowState();
FlowHubState& flowHub();

// Trace of level-0 hand-overs ("mode N") and of the overlay loads the flow
// has accepted for an overlay not ready in its area ("load N"): the first
// 4096 lines are kept, and every line goes to the log.
const std::vector<std::string>& flowTraceLines();
void flowTraceClear();
void flowTrace(const std::string& line);

int flowOvlLoad(s32 overlay);   // ovlLoad, traced when it starts a read

// The boot's last steps load resources of nearly every subsystem, so the
// program installs them; until it does, the boot counts as finished.
using FlowBootFinishFn = int (*)();
void flowSetBootFinish(FlowBootFinishFn fn);
int sysBootFinish();

// The program's attract switch: the title holds until START or CROSS and flow
// mode 13 plays its demonstrations. On by default (off, the title chooses by
// itself after its eighth step); kept over resets.
void flowSetAttractOn(int on);
int flowAttractOn();

// State, hub and trace back to their load values (tests).
void flowStateResetForTest();
