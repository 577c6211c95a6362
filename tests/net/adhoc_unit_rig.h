// The console and the set-up's state every ad hoc unit test starts from: a
// fresh memory and kernel, the network stand-in without peers, this console
// the host.
#pragma once

#include "console/kernel.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_msg.h"

inline void adhocUnitBoot() {
    mem::init();
    mem::reset();
    kernel::boot();
    netadhoc::configure(0);
    am_info_clear();
    am_role = 1;
}
