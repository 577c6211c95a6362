// Texture set-up from the registers and the palette cache.
#include "console/ge/ge_texture.h"

#include <algorithm>

namespace ge {
namespace {

u32 g_palVersion = 0;
u32 g_palRegs = ~0u;
u32 g_pal[256];

void expandPalette() {
    State& s = state();
    const u32 cmode = s.reg[CMODE];
    if (g_palVersion == s.clutVersion && g_palRegs == cmode) return;
    g_palVersion = s.clutVersion;
    g_palRegs = cmode;
    const u32 fmt = cmode & 3, shift = (cmode >> 2) & 31, mask = (cmode >> 8) & 0xFF, start = (cmode >> 16) & 31;
    for (u32 raw = 0; raw < 256; ++raw) {
        const u32 idx = ((raw >> shift) & mask) | (start << 4);
        if (fmt == 3) {
            g_pal[raw] = rdU32(&s.clut[(idx & 255) * 4]);
        } else {
            const u32 e = rdU16(&s.clut[(idx & 511) * 2]);
            g_pal[raw] = fmt == 0 ? expand5650(e) : fmt == 1 ? expand5551(e) : expand4444(e);
        }
    }
}

}  // namespace

void loadClut() {
    State& s = state();
    // A load word may ask for up to 63 blocks; the cache holds 32 and takes no more.
    const u32 bytes = std::min<u32>((s.reg[CLOAD] & 0x3F) * 32, u32(s.clut.size()));
    const u32 addr = ((s.reg[CBW] & 0x0F0000u) << 8) | s.reg[CBP];
    if (bytes == 0) return;
    const u8* src = hostAddress(addr, bytes);
    if (!src) { fail("palette at 0x%08x (+%u bytes) outside memory", addr, bytes); return; }
    // the same palette loaded again (a model's draws each load theirs) leaves the expanded one standing
    if (std::memcmp(s.clut.data(), src, bytes) == 0) return;
    std::memcpy(s.clut.data(), src, bytes);
    s.clutVersion++;
}

bool texSetup(TexCtx& t) {
    State& s = state();
    const u32 tmode = s.reg[TMODE];
    t.fmt = u8(s.reg[TPSM] & 0xF);
    if (t.fmt > TDxt1) t.fmt = T5551;
    t.swizzle = (tmode & 1) && t.fmt != TDxt1;
    t.levels = int((tmode >> 16) & 7) + 1;
    for (int k = 0; k < t.levels; ++k) {
        TexLevel& l = t.lv[k];
        const u32 tsize = s.reg[TSIZE0 + k];
        l.log2w = int(tsize & 0xF);
        l.log2h = int((tsize >> 8) & 0xF);
        if (l.log2w > 9) l.log2w = 9;
        if (l.log2h > 9) l.log2h = 9;
        l.w = 1 << l.log2w;
        l.h = 1 << l.log2h;
        const u32 tbw = s.reg[TBW0 + k];
        const u32 bufw = tbw & 0x7FF;
        const u32 addr = ((tbw & 0x0F0000u) << 8) | s.reg[TBP0 + k];
        u32 wBytes, lastOffset;
        switch (t.fmt) {
        case T8888: case TIdx32: l.rowBytes = bufw * 4; wBytes = u32(l.w) * 4; break;
        case TIdx8: l.rowBytes = bufw; wBytes = u32(l.w); break;
        case TIdx4: l.rowBytes = bufw / 2; wBytes = u32(l.w + 1) / 2; break;
        case TDxt1: l.rowBytes = bufw; wBytes = 0; break;
        default: l.rowBytes = bufw * 2; wBytes = u32(l.w) * 2; break;
        }
        if (t.fmt == TDxt1) {
            const u32 bpr = bufw / 4;
            lastOffset = ((u32(l.h - 1) / 4) * bpr + u32(l.w - 1) / 4) * 8 + 7;
        } else {
            lastOffset = texByteOffset(l, t.swizzle, wBytes - 1, u32(l.h - 1));
        }
        l.data = hostAddress(addr, lastOffset + 1);
        if (!l.data) {
            fail("texture level %d at 0x%08x (+%u bytes) outside memory", k, addr, lastOffset + 1);
            return false;
        }
    }
    if (t.fmt >= TIdx4 && t.fmt <= TIdx32) {
        expandPalette();
        std::memcpy(t.pal, g_pal, sizeof g_pal);
    }
    const u32 wrap = s.reg[TWRAP];
    t.clampU = wrap & 1;
    t.clampV = (wrap >> 8) & 1;
    const u32 flt = s.reg[TFLT];
    t.minFilter = u8(flt & 7);
    t.magFilter = u8((flt >> 8) & 1);
    const u32 func = s.reg[TFUNC];
    t.func = u8(func & 7);
    t.useAlpha = (func >> 8) & 1;
    t.doubleColour = (func >> 16) & 1;
    t.env = s.reg[TEC];
    const u32 bias = s.reg[TBIAS];
    t.levelMode = u8(bias & 3);
    t.lodBias = float(s8(u8(bias >> 16))) / 16.0f;
    t.slope = argFloat(s.reg[TSLOPE]);
    return true;
}

}  // namespace ge
