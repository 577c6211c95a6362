// The character tests' console: memory, kernel, the main arena with the
// program's hooks, textures, a file loader whose requests wait to be
// completed by hand, the volatile block and VRAM pool, and the caches'
// buffers with an empty character list.
#pragma once

#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/shared_data.h"
#include "program/hooks.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/system.h"

namespace rig {

// Fresh memory and kernel, the main arena with the program's hooks and the
// boot layout of the memory areas.
inline void bootAreas() {
    mem::init();
    mem::reset();
    kernel::boot();
    sysInitMainArena();
    prgInstallHooks();
    marInit();
}

inline void bootCharacters() {
    bootAreas();
    txmInit();
    fileInit(FILE_DEV_NONE);
    chrResetSharedData();
    gfxVolatileReset();
    gfxVolatileAcquire();
    gfxVramSetPool(mem::ptr<void>(mem::kEdramBase + 0x80000), 0x180000);
    chrAllocCacheBuffers();
    chrResetList();
}

inline void haltCharacters() {
    fileShutdown();
    gfxVolatileReset();
    memShutdown();
    kernel::halt();
}

}  // namespace rig
