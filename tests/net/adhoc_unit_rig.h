// The console and the set-up's state every ad hoc unit test starts from: a
// fresh memory and kernel, the network stand-in without peers, this console
// the host.
#pragma once

#include "console/kernel.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "football/database.h"
#include "net/adhoc_msg.h"
#include "runtime/heap.h"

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
