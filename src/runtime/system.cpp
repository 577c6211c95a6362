/*
 * Keeps a trace and the first fatal message in memory while also logging them, and sets up the
 * main arena for the heap.
 */
#include "runtime/system.h"

#include "console/log.h"
#include "console/memory.h"
#include "runtime/heap.h"
#include "runtime/settings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::vector<std::string> gTrace;
std::string gFatal;
MainArenaRecord gArena = {};

}  // namespace

// ---- trace

void sysTrace(const std::string& line) {
    gTrace.push_back(line);
    logf("%s", line.c_str());
}
const std::vector<std::string>& sysTraceLines() { return gTrace; }
void sysTraceClear() { gTrace.clear(); }

void sysFatal(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    logf("fatal: %s", buf);
    // Later errors are often consequences of the first, so only the first is kept. The function
    // returns after requesting the exit, and callers must cope with that.
    if (gFatal.empty()) gFatal = buf;
    sysRequestExit();
}

const std::string& sysFatalMessage() { return gFatal; }

void sysInitMainArena() {
    mem::init();
    // Rounds down to whole kilobytes and leaves 10 of them out of the arena.
    constexpr u32 kArenaBytes = (mem::kClibHeapSize / 1024 - 10) * 1024;
    u32 start = mem::kClibHeapBase;
    std::memset(mem::ptr<u8>(start), 0, kArenaBytes);
    gArena = MainArenaRecord{start, start, 0, start + kArenaBytes, 0};
    memInit();
}

const MainArenaRecord& sysMainArena() { return gArena; }

void sysSystemResetForTest() {
    gTrace.clear();
    gFatal.clear();
}
