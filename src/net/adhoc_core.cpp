/*
 * Starts and stops the network and ad hoc control layers, joins groups, and turns failure codes
 * into message ids. Start-up loads the modules, starts net, ad hoc and ad hoc control in that
 * order, and registers the handler last; shutdown undoes this backwards. The handler records
 * events as bits in gBits and calls the link hooks, and the polling functions later consume the
 * error and connected bits. A connection is therefore asked for in one call and noticed in a later
 * one. gLastError outlives the polling, until it is cleared or another event replaces it.
 */
#include "net/adhoc_core.h"

#include "console/kernel.h"
#include "console/netadhoc/netadhoc.h"
#include "console/utility.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_trace.h"
#include "net/adhoc_wrap.h"
#include "net/setup_entries.h"
#include "runtime/game_work.h"

#include <cstdio>

namespace {

constexpr u32 kMsgGeneric = 0x006C008D, kMsgControlA = 0x006C010F, kMsgControlB = 0x006C008F,
              kMsgLeft = 0x006C0091, kMsgLost = 0x006C0093;
const char* const kModuleNames[7] = {"COMMON", "ADHOC", "INET", "PARSE_URI", "PARSE_HTTP", "HTTP", "SSL"};

NetModuleState gModules{};
s32 gHandlerId = -1;
u32 gBits = 0;  // set by the handler, which runs where the pump runs
s32 gErrorCode = 0, gLastError = 0;
// Which layers came up, so that adhocCoreTerm ends just those.
bool gNet = false, gAdhoc = false, gCtl = false;
SceNetAdhocctlAdhocId gProduct{0, {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'}, {}};
void (*gRaise)() = nullptr;
void (*gClear)() = nullptr;

void linkLost() {
    if (gRaise) gRaise();
}

}  // namespace

// Either hook may be null; both are tested before they are called.
void adhocSetLinkHooks(void (*raise)(), void (*clear)()) {
    gRaise = raise;
    gClear = clear;
}

NetModuleState* adhocCoreModules() { return &gModules; }
u32 adhocCoreEventBits() { return gBits; }

// Bit i of flags picks module i, so 0x03 asks for COMMON and ADHOC. The result is 0 if any load
// entry is negative, even one left by an earlier call for a module not asked for now.
int adhocLoadNetModules(NetModuleState* s, u32 flags) {
    for (int i = 0; i < 7; ++i) {
        if (!(flags & (1u << i))) continue;
        int r = sceUtilityLoadModule(0x100 + i);
        if (r == SCE_UTILITY_ERROR_MODULE_LOADED) {
            // The module was there before this call; 0 makes adhocUnloadNetModules leave it alone.
            s->load[i] = 0;
        } else if (r < 0) {
            s->load[i] = r;
            adhocDbgTrace(1, "Load SCE_UTILITY_MODULE_NET_%s error: 0x%08x\n", kModuleNames[i], r);
        } else {
            s->load[i] = 1;
            // unload is indexed in reverse: ADHOC is load[1] and unload[5].
            s->unload[6 - i] = 0;
        }
    }
    for (s32 v : s->load)
        if (v < 0) return 0;
    return 1;
}

void adhocUnloadNetModules(NetModuleState* s) {
    for (int i = 6; i >= 0; --i) {
        if (s->load[i] <= 0) continue;
        int r = sceUtilityUnloadModule(0x100 + i);
        if (r == 0) {
            s->unload[6 - i] = 1;
            s->load[i] = 0;
        } else {
            // load stays positive here, so a later call tries this module again.
            s->unload[6 - i] = r;
            adhocDbgTrace(1, "Unload SCE_UTILITY_MODULE_NET_%s error: 0x%08x\n", kModuleNames[i], r);
        }
    }
}

// Each stage runs only if the one before it succeeded. If pspcNetAdhocctlInit fails, for example,
// gCtl is still false and gHandlerId still -1, so adhocCoreTerm ends ad hoc and net, unloads the
// modules, and the result is -1.
int adhocCoreInit() {
    gBits = 0;
    gErrorCode = 0;
    gHandlerId = -1;
    adhocLoadNetModules(&gModules, 0x03);
    int r = sceNetInit(0x8000, 22, 0, 23, 0);
    if (r >= 0) gNet = true;
    if (r >= 0) {
        r = pspcNetAdhocInit();
        if (r >= 0) gAdhoc = true;
    }
    if (r >= 0) {
        // Nine characters without a terminator, copied before the init call that takes gProduct.
        std::memcpy(gProduct.data, "QVZX73906", 9);
        r = pspcNetAdhocctlInit(8192, 24, &gProduct);
        if (r >= 0) gCtl = true, gBits = 0, gErrorCode = 0;
    }
    if (r >= 0) {
        r = pspcNetAdhocctlAddHandler(adhocCoreHandler, nullptr);
        if (r >= 0) gHandlerId = r;
    }
    if (r < 0) {
        adhocCoreTerm();
        return -1;
    }
    return 0;
}

void adhocCoreTerm() {
    if (gHandlerId >= 0) pspcNetAdhocctlDelHandler(gHandlerId), gHandlerId = -1;
    if (gCtl) pspcNetAdhocctlTerm(), gCtl = false;
    if (gAdhoc) pspcNetAdhocTerm(), gAdhoc = false;
    if (gNet) sceNetTerm(), gNet = false;
    adhocUnloadNetModules(&gModules);
}

void adhocCoreDisconnect() {
    // unload[6] and unload[5] are COMMON and ADHOC; without both modules the control calls below
    // are not made.
    if (!gModules.load[0] || !gModules.load[1] || gModules.unload[6] == 1 || gModules.unload[5] == 1) return;
    int state = 0;
    pspcNetAdhocctlGetState(&state);
    if (state == 1) {
        pspcNetAdhocctlDisconnect();
        // Gives up after 3 s: a disconnection that never comes must not freeze the program.
        for (int waited = 0; waited < 3000; waited += 2) {
            sceKernelDelayThreadCB(2000);
            pspcNetAdhocctlGetState(&state);
            if (state == 0) break;
        }
    }
    gBits = 0;
    gErrorCode = 0;
}

// Returns an error code, 1 for connected or 0 for nothing yet, and consumes the bit it reports. A
// later event zeroes gErrorCode but leaves the error bit set, so an error followed by a connection
// falls through the first test and returns 1.
int adhocCorePollingConnect() {
    if (gBits & kCoreEvError) {
        gBits &= ~kCoreEvError;
        if (gErrorCode) return gErrorCode;
    }
    if (gBits & kCoreEvConnected) {
        gBits &= ~kCoreEvConnected;
        return 1;
    }
    return 0;
}

int adhocCorePollingError() {
    if (!(gBits & kCoreEvError)) return 0;
    gBits &= ~kCoreEvError;
    return gErrorCode;
}

int adhocCoreGetLastError() { return gLastError; }
void adhocCoreClearLastError() { gLastError = 0; }
int adhocCoreIsNetInited() { return gNet ? 1 : 0; }

// Four letters and digits, three hex digits and the terminator fill the 8 bytes exactly. The mask
// keeps it to three digits: 0x1234 gives "QX77234".
void adhocGameGroupName(char out[8], s32 number) { std::snprintf(out, 8, "QX77%03X", unsigned(number & 0xFFF)); }

int adhocConnectGameGroup() {
    char name[8];
    adhocGameGroupName(name, adhocMatchingGroupNumber());
    return pspcNetAdhocctlConnect(name);
}

// Call repeatedly until it returns 1. The counts are in calls: with 5, four calls only wait and
// the fifth shuts matching down and disconnects; the 90th call after that asks for the game group.
int adhocCoreGameConnectStep() {
    s32& step = *adhocGameConnectStep();
    s32& count = *adhocGameConnectCount();
    switch (step) {
    case 0:
        count = am_role == 1 ? 5 : 30;
        step = 1;
        return 0;
    case 1:
        if (--count > 0) return 0;
        adhocMatchingShutdown();
        count = 90;
        adhocCoreDisconnect();
        step = 2;
        return 0;
    case 2:
        if (--count > 0) return 0;
        adhocConnectGameGroup();
        step = 3;
        return 0;
    default: return adhocCorePollingConnect() == 1 ? 1 : 0;
    }
}

// The disconnect has to come before adhocCoreTerm, which clears the load entries that
// adhocCoreDisconnect checks.
int adhocCoreRestartLobby() {
    adhocMatchingShutdown();
    adhocCoreDisconnect();
    adhocCoreTerm();
    adhocCoreInit();
    pspcNetAdhocctlConnect("LOBBY");
    return 0;
}

void adhocCoreHandler(int event, int error, void*) {
    switch (event) {
    case 0:
        gErrorCode = error;
        gBits |= kCoreEvError;
        gLastError = error;
        linkLost();
        break;
    case 1:
        gErrorCode = 0;
        gBits |= kCoreEvConnected;
        adhocDbgPrint("Adhocctrl: connected.\n");
        gLastError = 0;
        if (gClear) gClear();
        break;
    case 2:
        gErrorCode = 0;
        gBits |= kCoreEvDisconnected;
        adhocDbgPrint("Adhocctrl: disconnected.\n");
        gLastError = 0;
        linkLost();
        break;
    case 3: gErrorCode = 0, gBits |= kCoreEv3; break;
    case 4: gErrorCode = 0, gBits |= kCoreEv4; break;
    default: break;
    }
    u32 e = u32(error);
    // These codes count as a lost link whichever event carries them, including events the switch
    // ignores.
    if (e == 0x80410B03 || e == 0x80410B0F || e == 0x80410D0C || e == 0x80410D16) linkLost();
}

// A result of 0 means there is no message to show. Small codes are settled by role, step and mode;
// for example code 4 in mode 0 gives kMsgLost when am_role is 1, otherwise kMsgLeft unless the
// lobby case applies first. Other values are compared as control error codes, with kMsgGeneric for
// the rest.
u32 mod_adhoc_get_error_message(s32 code) {
    int step = mod_adhoc_get_step();
    int mode = gwbGameMode();
    bool clientLobby = am_role != 1 && step == kLobbyMainStep;
    switch (code) {
    case 0: case 1: case 2: case 6: case 7: case 11: case 12: return 0;
    case 9: return kMsgGeneric;
    case 8: case 13: return kMsgLost;
    case 3: case 4: case 5:
        if (clientLobby) return 0x00C8010C;
        if (mode == 17) return code == 3 ? 0x00C80117 : kMsgLeft;
        if (mode != 0) return kMsgLeft;
        return am_role == 1 ? kMsgLost : kMsgLeft;
    case 10:
        if (am_info.adhocmatchingEnd) return 0;
        if (clientLobby) return mode == 17 ? 0x00C80119 : 0x00C8010C;
        if (mode == 17) return step == 0 ? kMsgLeft : 0x00C80119;
        if (am_get_error_step() == 4) return 0x00C8010C;
        if (am_get_error_step() == 76) return 0x006C010E;
        return adhocMatchingGetClientNum() >= 2 ? kMsgLost : kMsgLeft;
    default: break;
    }
    u32 c = u32(code);
    if (c == 0x80410B03 || c == 0x80410D0C) return kMsgControlA;
    if (c == 0x80410B0F || c == 0x80410D16) return kMsgControlB;
    return kMsgGeneric;
}
