// The console and the set-up's state every ad hoc unit test starts from: a
// fresh memory and kernel, the network stand-in without peers, this console
// the host.
#pragma once

#include "console/kernel.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "football/database.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "overlays/select1/select1_net.h"
#include "runtime/heap.h"
#include "runtime/pad.h"

#include <cstring>

inline void adhocUnitBoot() {
    mem::init();
    mem::reset();
    kernel::boot();
    netadhoc::configure(0);
    am_info_clear();
    am_role = 1;
}

// An empty database in heap 1 with the two user teams' blocks, so that clubs
// can be built into 371 and 372.
inline void adhocUnitUserTeams() {
    memInit();
    memCreateHeap(1, 0x09400000, 0x09C00000);
    memSetCurrentHeap(1);
    dbResetAll();
    dbInstallDatabaseFile(static_cast<u8*>(memCalloc(1, 1, kDbFileSize)));
    dbSetSlot(static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize)), DB_SLOT_USER_TEAM_A);
    dbSetSlot(static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize)), DB_SLOT_USER_TEAM_B);
}

// The set-up screen's sides on this console (am_role and am_child_index set):
// the host takes its lobby choice, a client waits for the host's word and
// takes it. False when the screen does not go that way.
inline bool adhocUnitSetupSides(u8 together) {
    auto press = [](u32 b) { const_cast<PadState*>(padGetState(0))->pressed = b; };
    if (am_role == 1) {
        s1oLobbyClose();
        s1oLobbyStep(1);
        if (together) {
            press(PAD_SQUARE);
            s1oLobbyStep(1);
            press(0);
        }
        return s1oSetupStep() == MOD_ADHOC_STEP_SETUP_MENU;
    }
    if (s1oSetupStep() != MOD_ADHOC_STEP_SETUP_SCREEN) return false;   // the host's word first
    u8 m[18] = {};
    const u32 type = AMDT_SIDESYNC, size = sizeof m;
    std::memcpy(m, &type, 4);
    std::memcpy(m + 4, &size, 4);
    m[17] = together;
    adhocSetupMessage(AMDT_SIDESYNC, m, nullptr);
    return s1oSetupStep() == MOD_ADHOC_STEP_SETUP_MENU;
}
