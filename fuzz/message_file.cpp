// Fuzz target: message files. A file is built into a table in console memory,
// every text is read to its terminator, and the table is unloaded again.
#include "gfx2d/message_files.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The heap's neighbours, reduced to what one thread without a kernel needs.
__attribute__((weak)) int sceKernelCreateSema(const char*, unsigned, int, int, void*) { return -1; }
__attribute__((weak)) int sceKernelDeleteSema(int) { return 0; }
__attribute__((weak)) int sceKernelWaitSema(int, int, unsigned*) { return 0; }
__attribute__((weak)) int sceKernelSignalSema(int, int) { return 0; }
__attribute__((weak)) void dbgSetLed(u32) {}
__attribute__((weak)) u32 dbgGetLed() { return 0; }
__attribute__((weak)) void logf(const char*, ...) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        // Above the static records, where the heap table itself lives.
        fuzz::bootHeap(mem::kStaticEnd, 0x09800000);
        ready = true;
    }
    if (size > (1u << 20)) return 0;
    const s32 live = memGetLiveCount(1);
    void* block = memAllocAny(u32(size ? size : 1));
    if (!block) return 0;
    std::memcpy(block, data, size);
    if (!msgBuildTable(7, block, u32(size), 1)) {
        memFree(block);
        if (memGetLiveCount(1) != live) __builtin_trap();   // a refused file leaves nothing behind
        return 0;
    }
    const MsgTable* t = msgFindTable(7);
    for (s32 i = 0; i < t->blockCount; ++i) {
        const MsgBlock* b = t->blocks.get()[i]->block.get();
        const auto* e = reinterpret_cast<const MsgEntry*>(b + 1);
        for (u32 k = 0; k < b->count; ++k) {
            // a later block or entry of the same id is shadowed, so read each text itself
            const char* s = reinterpret_cast<const char*>(uintptr_t(e[k].text));
            if (std::strlen(s) > (1u << 20)) __builtin_trap();
            msgGetText(u32(b->blockId) << 16 | u16(e[k].entryId));
        }
    }
    msgUnload(7);
    if (memGetLiveCount(1) != live) __builtin_trap();   // nothing of the file stays
    return 0;
}
