// Texture set-up from the registers and the palette cache.
#include "console/ge/ge_texture.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ge {
namespace {

// Palettes expanded lately, each with the palette bytes it read: draws that take turns between a few
// palettes (each player's) find theirs again instead of expanding it anew.
struct Expanded {
    u32 version = 0;   // the palette version it last matched
    u32 cmode = 0;
    u32 bytes = 0;     // how many bytes of the palette its entries read
    u64 ends = 0;      // their first eight bytes and last eight mixed (0 for fewer), compared before them all
    u64 serial = 0;    // a new number each time the entries are written
    std::array<u8, 1024> clut{};
    u32 pal[256];
};
constexpr int kExpanded = 32;
Expanded g_expanded[kExpanded];
int g_lastExpanded = -1, g_nextExpanded = 0;
u64 g_expandSerial = 0;

const Expanded& expandPalette() {
    State& s = state();
    const u32 cmode = s.reg[CMODE];
    if (g_lastExpanded >= 0) {
        const Expanded& e = g_expanded[g_lastExpanded];
        if (e.version == s.clutVersion && e.cmode == cmode) return e;
    }
    const u32 fmt = cmode & 3, shift = (cmode >> 2) & 31, mask = (cmode >> 8) & 0xFF, start = (cmode >> 16) & 31;
    // every index is (bits of mask) | start << 4, so none lies past their union
    const u32 bytes = fmt == 3 ? (std::min(mask | start << 4, 255u) + 1) * 4 : (std::min(mask | start << 4, 511u) + 1) * 2;
    u64 ends = 0;
    if (bytes >= 8) {
        u64 first, last;
        std::memcpy(&first, s.clut.data(), 8);
        std::memcpy(&last, s.clut.data() + bytes - 8, 8);
        ends = first ^ (last * 0x9E3779B97F4A7C15ull);
    }
    for (int k = 0; k < kExpanded; ++k) {
        Expanded& e = g_expanded[k];
        if (e.bytes == 0 || e.cmode != cmode) continue;
        if (e.version != s.clutVersion && (e.ends != ends || std::memcmp(e.clut.data(), s.clut.data(), bytes) != 0)) continue;
        e.version = s.clutVersion;
        g_lastExpanded = k;
        return e;
    }
    Expanded& e = g_expanded[g_nextExpanded];
    g_lastExpanded = g_nextExpanded;
    g_nextExpanded = (g_nextExpanded + 1) % kExpanded;
    e.version = s.clutVersion;
    e.cmode = cmode;
    e.bytes = bytes;
    e.ends = ends;
    e.serial = ++g_expandSerial;
    std::memcpy(e.clut.data(), s.clut.data(), bytes);
    for (u32 raw = 0; raw < 256; ++raw) {
        const u32 idx = ((raw >> shift) & mask) | (start << 4);
        if (fmt == 3) {
            e.pal[raw] = rdU32(&s.clut[(idx & 255) * 4]);
        } else {
            const u32 c = rdU16(&s.clut[(idx & 511) * 2]);
            e.pal[raw] = fmt == 0 ? expand5650(c) : fmt == 1 ? expand5551(c) : expand4444(c);
        }
    }
    return e;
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
        const Expanded& e = expandPalette();
        t.pal = e.pal;
        t.palSerial = e.serial;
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
