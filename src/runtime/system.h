// The program's own services that every layer uses: the fatal stop, the
// start-up trace and the main arena.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

// A failure the program cannot run past (an archive start-up cannot bind, an
// overlay image that is missing or damaged): the first one is kept and logged,
// and the exit flag is set, so the main loop ends and the shutdown runs in order.
void sysFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
const std::string& sysFatalMessage();  // empty while there is none

// Start-up trace: one line per step, also sent to the log.
void sysTrace(const std::string& line);
const std::vector<std::string>& sysTraceLines();
void sysTraceClear();

// The main arena taken from the C library heap: {start, start, 0, end, 0}.
struct MainArenaRecord {
    u32 start;
    u32 cur;
    u32 used;
    u32 end;
    u32 spare;
};
static_assert(sizeof(MainArenaRecord) == 20);
void sysInitMainArena();
const MainArenaRecord& sysMainArena();

// Back to the load state (tests): trace and fatal message.
void sysSystemResetForTest();
