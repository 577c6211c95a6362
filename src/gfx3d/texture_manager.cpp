#include "gfx3d/texture_manager.h"

#include "console/memory.h"

#include <unordered_map>

namespace {
std::unordered_map<u32, u32> gTextures;  // id -> block address
}  // namespace

void txmInit() { gTextures.clear(); }
void txmShutdown() { gTextures.clear(); }

TexImage* txmFind(u32 id) {
    auto it = gTextures.find(id);
    return it == gTextures.end() ? nullptr : mem::ptr<TexImage>(it->second);
}

int txmRegister(TexImage* tex) {
    if (!tex || tex->id == 0 || gTextures.count(tex->id)) return 1;
    gTextures[tex->id] = mem::addrOf(tex);
    return 0;
}

void txmRegisterSet(void* set) {
    if (!set) return;
    const u8* b = static_cast<const u8*>(set);
    s32 count = static_cast<s32>(rdU32(b));
    const u8* table = mem::ptr<const u8>(rdU32(b + 4));
    for (s32 i = 0; i < count; i++)
        if (u32 e = rdU32(table + 4 * i)) txmRegister(mem::ptr<TexImage>(e));
}

// Pixel formats belong to the texture manager proper; until it lands nothing is copied.
void txmCopyPixels(TexImage*, const TexImage*) {}
void txmCopyClut(TexImage*, const TexImage*) {}
