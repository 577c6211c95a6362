// The installed script block: the compiled-in one, checked at start-up as any
// block would be, or one a test installs.
#include "matchview/cutscene.h"
#include "matchview/cutscene_block.h"

#include <cstring>

extern const u8 kEvsBuiltinBlock[];
extern const u32 kEvsBuiltinBlockSize;

namespace {
// Points at the installed block without copying it, so the caller's memory must stay valid while
// the block is in use. Null means that nothing is installed.
const u8* gBase;
u32 gSize;
EvsBlockInfo gInfo;
}  // namespace

int evsInstallBlock(const u8* block, u32 size) {
    // The check fills this separate copy, so a rejected block leaves the installed one and its
    // info untouched.
    static EvsBlockInfo info;
    if (!evsCheckBlock(block, size, &info).empty()) return 0;
    // Headers and instructions are read in place through casts, so the block has to start on a
    // 4-byte boundary.
    if (reinterpret_cast<uintptr_t>(block) % 4) return 0;
    gInfo = info;
    gBase = block;
    gSize = size;
    EvsState* g = evsState();
    g->root = nullptr;   // references into the old block die with it
    for (auto& n : g->nextScript) n = nullptr;
    return 1;
}

int evsInstallBuiltinScripts() { return evsInstallBlock(kEvsBuiltinBlock, kEvsBuiltinBlockSize); }

const u8* evsBuiltinBlock(u32* size) {
    if (size) *size = kEvsBuiltinBlockSize;
    return kEvsBuiltinBlock;
}

// Binary search over the header offsets, which must be in ascending order. Only an exact match
// counts: with headers at 0, 64 and 160, offset 100 stops at 160 and gives null.
const EventScript* evsScriptAt(u32 offset) {
    if (!gBase) return nullptr;
    u32 lo = 0, hi = gInfo.count;
    while (lo < hi) {
        const u32 mid = (lo + hi) / 2;
        if (gInfo.headers[mid] < offset) lo = mid + 1;
        else hi = mid;
    }
    if (lo == gInfo.count || gInfo.headers[lo] != offset) return nullptr;
    return reinterpret_cast<const EventScript*>(gBase + offset);
}

const EventScript* evsScriptByName(const char* name) {
    if (!gBase || !name) return nullptr;
    for (u32 i = 0; i < gInfo.count; ++i) {
        const EventScript* s = reinterpret_cast<const EventScript*>(gBase + gInfo.headers[i]);
        // The compare stops at the field's size, so a name that fills it without a closing zero
        // still works. With duplicate names the first one wins.
        if (std::strncmp(s->name, name, sizeof s->name) == 0) return s;
    }
    return nullptr;
}

const EventInstruction* evsInstructions(const EventScript* s) {
    return reinterpret_cast<const EventInstruction*>(gBase + s->first);
}

u32 evsScriptOffset(const EventScript* s) { return u32(reinterpret_cast<const u8*>(s) - gBase); }

const u8* evsRuleListAfter(const EventScript* s) {
    const u32 h = evsScriptOffset(s);
    for (u32 i = 0; i < gInfo.count; ++i)
        if (gInfo.headers[i] == h) return gInfo.dataEnd[i] > h + 32 ? gBase + h + 32 : nullptr;
    return nullptr;
}
