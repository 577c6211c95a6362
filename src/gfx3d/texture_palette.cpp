// Palette work on indexed textures: whole palettes, ranges of entries, tints
// and blends, also by texture id. Ranges are clipped to the palettes they touch.
#include "console/kernel.h"
#include "gfx3d/texture_manager.h"

#include <cstring>

namespace {

// Doubling maps 64 to 128 and 127 to 254. From 128 up the result is held at 255, since 2 * 128
// would wrap to 0 in a byte.
u8 alphaFromPs2(u8 a) { return a >= 128 ? 255 : u8(2 * a); }

// Clips [first, first + count) to the palette of every texture given; false when nothing is left.
bool clip(int& first, int& count, int entries) {
    // Entries before the palette are dropped from the count: first -2 with count 5 becomes first 0
    // with count 3.
    if (first < 0) { count += first; first = 0; }
    if (count > entries - first) count = entries - first;
    return count > 0;
}

// 0 when there is no palette, so clip fails and the callers leave before they use a null entry
// pointer.
int entriesOf(const TexImage* t) { return txmGetClut(t) ? txmClutEntryCount(t) : 0; }

int minEntries(const TexImage* a, const TexImage* b) {
    const int x = entriesOf(a), y = entriesOf(b);
    return x < y ? x : y;
}

u8 chan(u32 c, int i) { return u8(c >> (8 * i)); }

// Runs fn on the four bytes of each entry in the clipped range, passing the source byte and its
// channel, 0 red to 3 alpha. dst and src may be the same texture, as a byte is read before it is
// written.
template <typename F>
void perEntry(TexImage* dst, const TexImage* src, int first, int count, F fn) {
    if (!dst || !src || !clip(first, count, minEntries(dst, src))) return;
    u8* d = txmClutEntry(dst, first);
    const u8* s = txmClutEntry(src, first);
    for (int i = 0; i < count; ++i, d += 4, s += 4)
        for (int c = 0; c < 4; ++c) d[c] = fn(s[c], c);
    // The GE reads memory without looking in the CPU's data cache, so new entries must be written
    // back before it can draw with them.
    sceKernelDcacheWritebackAll();
}

// A 5-5-5-1 colour as 32-bit entry bytes.
u32 from5551(u16 colour) {
    // Opaque is 255 here, not the 128 of texFrom5551: 0x801F becomes 0xFF0000F8. The low three
    // bits of a channel stay 0, so 248 is the brightest.
    return u32(colour & 31) << 3 | u32((colour >> 5) & 31) << 11 | u32((colour >> 10) & 31) << 19 |
           ((colour & 0x8000) ? 0xFF000000u : 0u);
}

}  // namespace

// Goes by the format alone: an indexed texture without a palette still counts 16 or 256. Range
// work uses entriesOf, which tests for the palette too.
int txmClutEntryCount(const TexImage* tex) {
    if (!tex) return 0;
    return tex->format == 5 ? 256 : tex->format == 4 ? 16 : 0;
}

u32 txmClutBytes(const TexImage* tex) { return u32(txmClutEntryCount(tex)) * 4; }

// Does not check i; callers clip their range first.
u8* txmClutEntry(const TexImage* tex, int i) {
    u8* c = txmGetClut(tex);
    return c ? c + 4 * i : nullptr;
}

void txmWriteClut(TexImage* tex, const void* rgba) {
    u8* c = txmGetClut(tex);
    if (!c || !rgba || rgba == c) return;
    std::memcpy(c, rgba, txmClutBytes(tex));
}

// out needs room for the whole palette: 64 bytes for T4, 1024 for T8. Null means nothing was
// copied.
void* txmReadClut(const TexImage* tex, void* out) {
    const u8* c = txmGetClut(tex);
    if (!c || !out || !txmClutBytes(tex)) return nullptr;
    std::memcpy(out, c, txmClutBytes(tex));
    return out;
}

void txmSetClutPs2(TexImage* tex, const void* rgba) {
    u8* c = txmGetClut(tex);
    const int n = txmClutEntryCount(tex);
    if (!c || !rgba || !n) return;
    static constexpr u8 kGroup[4] = {0, 16, 8, 24};   // the second and third 8 of each 32 change places
    const u8* in = static_cast<const u8*>(rgba);
    u8 tmp[1024];
    for (int i = 0; i < n; ++i) {
        // 16-entry palettes keep their order. In larger ones entry 8 goes to 16, entry 16 to 8,
        // and entry 40 to 32 + 16 + 0 = 48.
        const int at = n == 16 ? i : (i & ~31) + kGroup[(i & 31) >> 3] + (i & 7);
        std::memcpy(tmp + 4 * at, in + 4 * i, 3);
        tmp[4 * at + 3] = alphaFromPs2(in[4 * i + 3]);
    }
    // The reordered palette is built in tmp and copied last, so rgba may be the texture's own
    // palette.
    std::memcpy(c, tmp, size_t(n) * 4);
    sceKernelDcacheWritebackAll();
}

// The alpha in rgba is on the scale where 128 is opaque: 0x80332211 writes the bytes 0x11, 0x22,
// 0x33, 255.
void txmClutFill(TexImage* tex, u32 rgba, int first, int count) {
    if (!tex || !clip(first, count, entriesOf(tex))) return;
    u8* d = txmClutEntry(tex, first);
    for (int i = 0; i < count; ++i, d += 4) {
        d[0] = chan(rgba, 0), d[1] = chan(rgba, 1), d[2] = chan(rgba, 2);
        d[3] = alphaFromPs2(chan(rgba, 3));
    }
    sceKernelDcacheWritebackAll();
}

void txmClutCopyAlpha(TexImage* dst, const TexImage* src, int first, int count) {
    if (!dst || !src || !clip(first, count, minEntries(dst, src))) return;
    u8* d = txmClutEntry(dst, first);
    const u8* s = txmClutEntry(src, first);
    for (int i = 0; i < count; ++i) d[4 * i + 3] = s[4 * i + 3];
    sceKernelDcacheWritebackAll();
}

void txmClutCopyEntries(TexImage* dst, int dstFirst, const TexImage* src, int srcFirst, int count) {
    if (!dst || !src || !txmGetClut(dst) || !txmGetClut(src)) return;
    // Cutting the front of one range moves the other by the same amount, so the pairs still match:
    // dstFirst -2, srcFirst 3, count 6 becomes 0, 5, 4.
    if (dstFirst < 0) { count += dstFirst; srcFirst -= dstFirst; dstFirst = 0; }
    if (srcFirst < 0) { count += srcFirst; dstFirst -= srcFirst; srcFirst = 0; }
    if (count > entriesOf(dst) - dstFirst) count = entriesOf(dst) - dstFirst;
    if (count > entriesOf(src) - srcFirst) count = entriesOf(src) - srcFirst;
    if (count <= 0) return;
    // memmove, because both ranges may overlap in one palette.
    std::memmove(txmClutEntry(dst, dstFirst), txmClutEntry(src, srcFirst), size_t(count) * 4);
    sceKernelDcacheWritebackAll();
}

// Alpha is subtracted as well, so rgba needs a top byte of 0 to leave it alone. Results stop at 0.
void txmClutSubtract(TexImage* dst, const TexImage* src, u32 rgba, int first, int count) {
    perEntry(dst, src, first, count, [rgba](u8 v, int c) {
        const int r = int(v) - int(chan(rgba, c));
        return u8(r < 0 ? 0 : r);
    });
}

// A scale byte of 255 keeps a channel and 0 clears it, alpha included. The division rounds down:
// 200 * 128 / 255 gives 100.
void txmClutModulate(TexImage* dst, const TexImage* src, u32 scale, int first, int count) {
    perEntry(dst, src, first, count, [scale](u8 v, int c) { return u8(u32(v) * chan(scale, c) / 255); });
}

// Weights b by t / total: 100 and 200 with t 1 of 4 give (3 * 100 + 200) / 4 = 125. Keep t between
// 0 and total so that the result fits a byte.
void txmClutBlend(TexImage* dst, const TexImage* a, const TexImage* b, int t, int total, int first, int count) {
    if (!dst || !a || !b) return;
    const int n = minEntries(dst, a) < entriesOf(b) ? minEntries(dst, a) : entriesOf(b);
    if (!clip(first, count, n)) return;
    u8* d = txmClutEntry(dst, first);
    const u8* pa = txmClutEntry(a, first);
    const u8* pb = txmClutEntry(b, first);
    for (int i = 0; i < count * 4; ++i)
        // A total of 0 would divide by zero: a is taken as it is.
        d[i] = total ? u8(((total - t) * int(pa[i]) + t * int(pb[i])) / total) : pa[i];
    sceKernelDcacheWritebackAll();
}

// Factors are in 128ths: 128 keeps a channel, 64 turns 200 into 100. Factors from 0 to 128 keep
// the result within a byte. Alpha is not touched.
void txmScaleColours(void* entries, int count, int r, int g, int b) {
    if (!entries) return;
    u8* e = static_cast<u8*>(entries);
    for (int i = 0; i < count; ++i, e += 4) {
        e[0] = u8((e[0] * r) >> 7);
        e[1] = u8((e[1] * g) >> 7);
        e[2] = u8((e[2] * b) >> 7);
    }
}

void txmClutScaleRgb(void* entries, int count, int r, int g, int b) { txmScaleColours(entries, count, r, g, b); }

void txmClutSubtractById(u32 dstId, u32 srcId, u32 rgba, int first, int count) {
    txmClutSubtract(txmFind(dstId), txmFind(srcId), rgba, first, count);
}

void txmClutModulateById(u32 dstId, u32 srcId, u32 scale, int first, int count) {
    txmClutModulate(txmFind(dstId), txmFind(srcId), scale, first, count);
}

void txmClutBlendById(u32 dstId, u32 aId, u32 bId, int t, int total, int first, int count) {
    txmClutBlend(txmFind(dstId), txmFind(aId), txmFind(bId), t, total, first, count);
}

void txmClutCopyAlphaById(u32 dstId, u32 srcId, int first, int count) {
    txmClutCopyAlpha(txmFind(dstId), txmFind(srcId), first, count);
}

void txmClutCopyEntriesById(u32 dstId, int dstFirst, u32 srcId, int srcFirst, int count) {
    txmClutCopyEntries(txmFind(dstId), dstFirst, txmFind(srcId), srcFirst, count);
}

// With bit 15 of colour clear the scale's alpha is 0, and the entries written get alpha 0.
void txmClutTint5551ById(u32 dstId, u32 srcId, u16 colour, int first, int count) {
    txmClutModulate(txmFind(dstId), txmFind(srcId), from5551(colour), first, count);
}

void txmClutTintBrightById(u32 dstId, u32 srcId, u16 colour, int first, int count) {
    u32 c = from5551(colour);
    int top = 0;
    for (int i = 0; i < 3; ++i) top = chan(c, i) > top ? chan(c, i) : top;
    // Lifts the three channels by a fifth of what the brightest lacks to 248. Red 128 alone gives
    // m = 24 and a scale of 152, 24, 24. The sum cannot pass 248, so no channel spills into the
    // next.
    const int m = (248 - top) / 5;
    u32 out = c & 0xFF000000u;
    for (int i = 0; i < 3; ++i) out |= u32(chan(c, i) + m) << (8 * i);
    txmClutModulate(txmFind(dstId), txmFind(srcId), out, first, count);
}

void txmRotateClut8(u32 texId) {
    TexImage* tex = txmFind(texId);
    if (!tex || tex->format != 4 || !txmGetClut(tex)) return;
    u8* c = txmGetClut(tex);
    u8 old[16 * 4];
    std::memcpy(old, c, sizeof old);
    // Moves old entries 1-6 to 3-8, then 7 and 8 come round to 1 and 2. Reading from the saved
    // copy matters, as the loop overwrites entries it still has to move. Entries 0 and 9-15 stay,
    // and four calls restore the start.
    for (int i = 3; i <= 8; ++i) std::memcpy(c + 4 * i, old + 4 * (i - 2), 4);
    std::memcpy(c + 4 * 1, old + 4 * 7, 4);
    std::memcpy(c + 4 * 2, old + 4 * 8, 4);
}
