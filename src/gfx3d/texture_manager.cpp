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

// ---- least form until the texture registry lands
#include "console/gu.h"

TexImage* gfxBindTexture(u32 texId, u32 paletteId) {
    TexImage* tex = txmFind(texId);
    if (!tex) return nullptr;
    const u8* t = reinterpret_cast<const u8*>(tex);
    const int format = t[25];
    const int levels = rdU16(t + 46) >> 12;
    sceGuTexMode(format, levels, 0, t[60]);
    int w = 1 << t[26], h = 1 << t[27];
    for (int k = 0; k <= levels; ++k) {
        u32 at = rdU16(t + 16);
        if (k >= 1) at += 16u * rdU16(t + 48 + 2 * (k - 1));
        sceGuTexImage(k, w, h, w, t + at);
        w /= 2;
        h /= 2;
    }
    const TexImage* pal = txmFind(paletteId);
    if (!pal || format < GU_PSM_T4 || format > GU_PSM_T32) return tex;
    const u8* p = reinterpret_cast<const u8*>(pal);
    int blocks = format == GU_PSM_T4 ? 1 : 16;
    if (p[29] == GU_PSM_8888) blocks *= 2;
    sceGuClutMode(p[29], 0, 255, 0);
    sceGuClutLoad(blocks, p + rdU16(p + 18));
    return tex;
}

void txmRotateClut8(u32 texId) {
    TexImage* tex = txmFind(texId);
    if (!tex) return;
    u8* t = reinterpret_cast<u8*>(tex);
    if (t[25] != GU_PSM_T4 || rdU16(t + 18) == 0) return;
    u32* e = reinterpret_cast<u32*>(t + rdU16(t + 18));
    const u32 seven = e[7], eight = e[8];
    for (int i = 8; i >= 3; --i) e[i] = e[i - 2];
    e[1] = seven;
    e[2] = eight;
}
