// Texture records: sizes, headers, the swizzled level layout and texture sets.
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/texture_pixels.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

// Defines how a texture record is laid out in memory: a 64-byte header, an optional palette, then
// the levels, each padded to 16-byte rows and a multiple of 8 rows. The size helpers feed
// txmBuildHeader, which fills in the header, and forEachLevel, the one walk behind swizzling,
// unswizzling and single-row access. Swizzling places the levels back to back and rewrites the
// level table, while readers follow that table. Records that arrive in a loaded set go through
// txmCheckImage before they are registered, because the level walks rely on the header's fields.
int exponentOf(int n) {
    if (n <= 0) return 0;
    // Starting at 1 gives a side of 1 the same exponent as a side of 2. A side of 100 gives 7, for
    // 128.
    int e = 1;
    while (((n - 1) >> e) != 0) ++e;
    return e;
}

// Linear row bytes of a whole width in a GU format (at most 0xFFFF x 4).
u32 rowBytesOf(int guFormat, int width) {
    if (width <= 0) return 0;
    switch (guFormat) {
    case 1: return u32(width) * 2;
    case 3: return u32(width) * 4;
    // Half a byte per pixel, rounded down: a width of 7 gives 3 bytes.
    case 4: case 8: return u32(width) / 2;
    default: return u32(width);
    }
}

bool validKind(int kind) { return kind >= 1 && kind <= 5; }

}  // namespace

// Searches the kind table for the record's format. 0 stands for both a null record and an unknown
// format, so callers use it as a validity test.
int txmKindOf(const TexImage* tex) {
    if (!tex) return 0;
    for (int k = 1; k <= 5; ++k)
        if (kTexKindTable[k].guFormat == tex->format) return k;
    return 0;
}

int txmExtraLevels(const TexImage* tex) {
    // The count is in the top four bits; it is clamped so that a larger stored value cannot
    // lengthen the level loops.
    const int n = tex->levelInfo >> 12;
    return n > kTexMaxExtraLevels ? kTexMaxExtraLevels : n;
}

u64 txmImageBytes(int guFormat, int width, int height, int swizzled) {
    if (width <= 0 || height <= 0) return 0;
    u64 row = rowBytesOf(guFormat, width), rows = u64(u32(height));
    // Swizzled data comes in blocks of 16 bytes by 8 rows, so both sides round up to whole blocks.
    // An 8-bit image of 20 x 10 takes 32 x 16, or 512 bytes.
    if (swizzled) {
        row = (row + 15) & ~u64(15);
        rows = (rows + 7) & ~u64(7);
    }
    return row * rows;
}

int txmLevelWidth(const TexImage* tex, int level) { return tex->width >> level; }
int txmLevelHeight(const TexImage* tex, int level) { return tex->height >> level; }
// Halves the byte count of level 0 and does not start from the level's own width, so the two can
// differ. A 32-bit image 5 wide has 20 bytes a row and 10 on level 1, though level 1 is 2 pixels
// wide and would need only 8.
u32 txmLevelRowBytes(const TexImage* tex, int level) { return rowBytesOf(tex->format, tex->width) >> level; }
u32 txmLevelRows(const TexImage* tex, int level) { return u32(tex->height) >> level; }

int txmLevelStride(const TexImage* tex, int level) {
    if (tex->format == 8) return (txmLevelWidth(tex, level) + 3) & ~3;   // dense 4 x 4 blocks
    // The stride is handed to the GE in pixels, so the row is padded to 16 bytes and then
    // converted back. A 16-bit row of 20 pixels is 40 bytes, padded to 48, which makes 24 pixels.
    const u32 s = (txmLevelRowBytes(tex, level) + 15) & ~15u;
    switch (tex->format) {
    case 1: return int(s / 2);
    case 3: return int(s / 4);
    case 4: return int(s * 2);
    default: return int(s);
    }
}

// Size of the packed form that txmUnswizzle writes: all levels in order, with no padding between
// rows.
u64 txmLinearBytes(const TexImage* tex) {
    if (!tex) return 0;
    u64 n = 0;
    for (int k = 0; k <= txmExtraLevels(tex); ++k) n += u64(txmLevelRowBytes(tex, k)) * txmLevelRows(tex, k);
    return n;
}

u64 txmBytesWithClut(int kind, int width, int height) {
    if (!validKind(kind)) return 0;
    return 64 + kTexKindTable[kind].clutBytes + txmImageBytes(kTexKindTable[kind].guFormat, width, height, 1);
}

u64 txmBytesNoClut(int kind, int width, int height) {
    if (!validKind(kind)) return 0;
    return 64 + txmImageBytes(kTexKindTable[kind].guFormat, width, height, 1);
}

// Reserves room for one level and a palette but fills in no header; the block is still to be
// passed to one of the create functions.
TexImage* txmAllocForKind(int kind, int width, int height, HeapId heap) {
    if (!validKind(kind)) return nullptr;
    const u64 bytes = txmBytesWithClut(kind, width, height);
    if (bytes > 0xFFFFFFFFu) return nullptr;   // more than a record's size field holds
    return static_cast<TexImage*>(memCalloc(heap, 1, u32(bytes)));
}

// A buffer from the caller must hold the header, the palette and all levels; only header fields
// are written to it. With a null buffer the record comes from the current heap and the caller
// frees it. Returns null for a bad kind or size, or when memory runs out.
TexImage* txmBuildHeader(void* buf, u32 id, int kind, int width, int height, int extraLevels, int withClut) {
    if (!validKind(kind) || width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
    if (extraLevels < 0) extraLevels = 0;
    if (extraLevels > kTexMaxExtraLevels) extraLevels = kTexMaxExtraLevels;
    const int fmt = kTexKindTable[kind].guFormat;
    if (kind == kTexKindDxt1) withClut = 0;
    const u32 clutBytes = withClut ? kTexKindTable[kind].clutBytes : 0;
    u64 levelBytes[kTexMaxExtraLevels + 1];
    u64 allLevels = 0;
    for (int k = 0; k <= extraLevels; ++k) {
        levelBytes[k] = txmImageBytes(fmt, width >> k, height >> k, 1);
        allLevels += levelBytes[k];
    }
    // Checked before any allocation, because the casts to u32 below would cut off a larger sum.
    if (64 + clutBytes + allLevels > 0xFFFFFFFFu) return nullptr;   // more than a record's size field holds
    if (!buf) {
        buf = memCalloc(memGetCurrentHeap(), 1, u32(64 + clutBytes + allLevels));
        if (!buf) return nullptr;
    }
    auto* t = static_cast<TexImage*>(buf);
    // Both round up, the first in steps of 128 pixels and the second in steps of 64: a width of
    // 130 gives 4 and 3.
    const int bw128 = (width + 127) / 128 * 2, bw64 = (width + 63) / 64;
    switch (kind) {
    case kTexKindT4:
        t->bufferWidth = u8(bw128);
        t->clutFlag = 1, t->clutFormat = 3, t->clutBlockW = 8, t->clutBlockH = 2;
        break;
    case kTexKindT8:
        t->bufferWidth = u8(bw128);
        t->clutFlag = 1, t->clutFormat = 3, t->clutBlockW = 16, t->clutBlockH = 16;
        break;
    case kTexKind5551:
    case kTexKind8888:
        t->bufferWidth = u8(bw64);
        t->clutFlag = 0;
        break;
    default:
        t->bufferWidth = u8(bw128);
        t->clutFlag = 1;
        break;
    }
    t->format = u8(fmt);
    // A record made with a palette has it at 64, also for the kinds whose palette holds no bytes.
    t->clutOffset = withClut ? 64 : 0;
    t->pixelOffset = u16(64 + clutBytes);
    t->totalSize = u32(64 + clutBytes + allLevels);
    t->magic = kTexMagic;
    t->version = 1;
    t->id = id;
    t->width = t->width2 = u16(width);
    t->height = t->height2 = u16(height);
    t->swizzled = kind == kTexKindDxt1 ? 0 : 1;
    t->widthExp = u8(exponentOf(width));
    t->heightExp = u8(exponentOf(height));
    t->pixelBytes16 = u32(levelBytes[0] / 16);
    t->clutBytes16 = clutBytes / 16;
    t->format2 = u8(fmt);
    t->bufferWidth2 = u8(t->bufferWidth + (width % 64 ? 1 : 0));
    u64 s = 0;
    for (int k = 0; k <= extraLevels; ++k) {
        // Level starts are stored in 16-byte units counted from the first pixel byte. For 64 x 64
        // pixels of 8 bits, level 0 is 256 units and level 1 is 64, so the table begins 256, 320.
        // Level 0 needs no entry.
        if (k >= 1) t->levelTable[k - 1] = u16(s);
        s += levelBytes[k] / 16;
    }
    // The low 12 bits hold the size of all levels in steps of 512 bytes, rounded up: 256 units of
    // 16 bytes give 8.
    t->levelInfo = u16((u32(extraLevels) << 12) | (((s + 31) >> 5) & 0xFFF));
    return t;
}

TexImage* txmCreate(void* buf, u32 id, int kind, int width, int height) {
    return txmBuildHeader(buf, id, kind, width, height, 0, 1);
}
TexImage* txmCreateNoClut(void* buf, u32 id, int kind, int width, int height) {
    return txmBuildHeader(buf, id, kind, width, height, 0, 0);
}
TexImage* txmCreateMip(void* buf, u32 id, int kind, int width, int height, int extraLevels) {
    return txmBuildHeader(buf, id, kind, width, height, extraLevels, 1);
}

u8* txmGetClut(const TexImage* tex) {
    // Offset 0 marks a record without a palette. The pointer leads into the record itself, so it
    // is valid only as long as the record is.
    if (!tex || !tex->clutOffset) return nullptr;
    return const_cast<u8*>(reinterpret_cast<const u8*>(tex)) + tex->clutOffset;
}

u8* txmGetPixels(const TexImage* tex) {
    if (!tex || !tex->pixelOffset) return nullptr;
    return const_cast<u8*>(reinterpret_cast<const u8*>(tex)) + tex->pixelOffset;
}

namespace {

// Walks the levels as the swizzle lays them out; `fn` gets the level, its
// swizzled start (from the record start), its row bytes R, padded S and rows H.
// Levels that would run past the record's size are left out.
template <typename F>
void forEachLevel(const TexImage* tex, bool fromTable, F fn) {
    u32 at = tex->pixelOffset;
    for (int k = 0; k <= txmExtraLevels(tex); ++k) {
        // Readers jump to where the table puts each level. When swizzling, the running position is
        // kept instead, because the table is only then being written.
        if (k >= 1 && fromTable) at = tex->pixelOffset + 16u * tex->levelTable[k - 1];
        const u32 r = txmLevelRowBytes(tex, k), h = txmLevelRows(tex, k), s = (r + 15) & ~15u;
        const u64 bytes = u64(s) * ((h + 7) & ~7u);
        // Stops the walk altogether, so levels after the first one that does not fit are left out
        // as well. The sum is 64-bit and cannot wrap past the check.
        if (r && h && at + bytes > tex->totalSize) return;
        fn(k, at, r, s, h);
        at += u32(bytes);
    }
}

}  // namespace

void txmSwizzle(TexImage* tex, const void* linear) {
    if (!tex || !linear) return;
    u8* base = reinterpret_cast<u8*>(tex);
    const u8* in = static_cast<const u8*>(linear);
    const bool dxt = tex->format == 8;
    forEachLevel(tex, false, [&](int k, u32 at, u32 r, u32 s, u32 h) {
        // Keeps the table in step with where the data really goes, so that later reads and the
        // binding find the same levels.
        if (k >= 1) tex->levelTable[k - 1] = u16((at - tex->pixelOffset) / 16);
        if (dxt) std::memcpy(base + at, in, r * h);   // compressed blocks stay as the GE reads them
        else if (!tex->swizzled) for (u32 y = 0; y < h; ++y) std::memcpy(base + at + y * s, in + y * r, r);
        else for (u32 y = 0; y < h; ++y) texSwizzleRow(base + at, s, y, in + y * r, r);
        in += r * h;
    });
}

void txmUnswizzle(void* out, const TexImage* tex) {
    if (!tex || !out) return;
    const u8* base = reinterpret_cast<const u8*>(tex);
    u8* o = static_cast<u8*>(out);
    const bool dxt = tex->format == 8;
    // Output is packed in level order. If the walk stops early, the rest of the buffer is left
    // unwritten.
    forEachLevel(tex, true, [&](int, u32 at, u32 r, u32 s, u32 h) {
        if (dxt) std::memcpy(o, base + at, r * h);
        else if (!tex->swizzled) for (u32 y = 0; y < h; ++y) std::memcpy(o + y * r, base + at + y * s, r);
        else for (u32 y = 0; y < h; ++y) texUnswizzleRow(o + y * r, base + at, s, y, r);
        o += r * h;
    });
}

// Unpacks one row without a copy of the whole image. Returns 0 and leaves out untouched for
// compressed textures, a missing level or row, or a row longer than room.
int txmLevelRow(const TexImage* tex, int level, u32 y, u8* out, u32 room) {
    if (!tex || !out || tex->format == 8) return 0;
    int done = 0;
    const u8* base = reinterpret_cast<const u8*>(tex);
    forEachLevel(tex, true, [&](int k, u32 at, u32 r, u32 s, u32 h) {
        if (k != level || y >= h || r > room) return;
        if (!tex->swizzled) std::memcpy(out, base + at + y * s, r);
        else texUnswizzleRow(out, base + at, s, y, r);
        done = 1;
    });
    return done;
}

// The counterpart of txmLevelRow, with the same refusals. It does not write back the data cache;
// the caller does that once after its last row, as txmBlitRectIndexed does.
int txmSetLevelRow(TexImage* tex, int level, u32 y, const u8* in, u32 room) {
    if (!tex || !in || tex->format == 8) return 0;
    int done = 0;
    u8* base = reinterpret_cast<u8*>(tex);
    forEachLevel(tex, true, [&](int k, u32 at, u32 r, u32 s, u32 h) {
        if (k != level || y >= h || r > room) return;
        if (!tex->swizzled) std::memcpy(base + at + y * s, in, r);
        else texSwizzleRow(base + at, s, y, in, r);
        done = 1;
    });
    return done;
}

void* txmUnswizzleTo(const TexImage* tex, void* out) {
    if (!tex || !out) return nullptr;
    txmUnswizzle(out, tex);
    return out;
}

void* txmUnswizzleAll(const TexImage* tex, void* out) {
    if (!tex) return nullptr;
    // Without a buffer one is allocated to fit, and the caller must free it. A caller's own buffer
    // comes back as the return value.
    if (!out) {
        const u64 bytes = txmLinearBytes(tex);
        if (bytes > 0xFFFFFFFFu) return nullptr;
        out = memAllocAny(bytes ? u32(bytes) : 1);
        if (!out) return nullptr;
    }
    return txmUnswizzleTo(tex, out);
}

void txmSetPixels(TexImage* tex, const void* linear) {
    // Takes packed linear pixels for every level, in the order txmUnswizzle produces them.
    txmSwizzle(tex, linear);
    sceKernelDcacheWritebackAll();
}

// Returns 1 only if the header, palette and all levels lie within size bytes. The size is compared
// with the header first, so no field is read from a block too short to hold one.
int txmCheckImage(const TexImage* tex, u32 size) {
    // Records start 16-byte aligned, as the GE reads palettes and pixels.
    if (!tex || size < sizeof(TexImage) || (reinterpret_cast<std::uintptr_t>(tex) & 15)) return 0;
    const u32 total = tex->totalSize;
    if (total < sizeof(TexImage) || total > size) return 0;
    if (!txmKindOf(tex) || (tex->levelInfo >> 12) > kTexMaxExtraLevels) return 0;
    if (tex->widthExp != exponentOf(tex->width) || tex->heightExp != exponentOf(tex->height)) return 0;
    if (tex->pixelOffset < sizeof(TexImage) || tex->pixelOffset > total) return 0;
    if (tex->clutOffset) {
        // 256 or 16 entries of 4 bytes; other formats need no palette bytes.
        const u32 need = tex->format == 5 ? 1024 : tex->format == 4 ? 64 : 0;
        if (tex->clutOffset < sizeof(TexImage) || u32(tex->clutOffset) + need > total) return 0;
    }
    // Every level where the table (the binding's view) puts it, in both size rules.
    for (int k = 0; k <= txmExtraLevels(tex); ++k) {
        const u32 at = tex->pixelOffset + (k ? 16u * tex->levelTable[k - 1] : 0u);
        const u64 bytes = txmImageBytes(tex->format, txmLevelWidth(tex, k), txmLevelHeight(tex, k), 1);
        // The two rules can disagree on smaller levels. For 32-bit pixels 9 wide, level 1 is 4
        // pixels or 16 bytes by width, but halving the 36-byte row gives 18, padded to 32. The
        // larger one has to fit, since the level walks use the halved row.
        const u64 laid = u64((txmLevelRowBytes(tex, k) + 15) & ~15u) * ((txmLevelRows(tex, k) + 7) & ~7u);
        if (u64(at) + (bytes > laid ? bytes : laid) > total) return 0;
    }
    return 1;
}

// The table holds 32-bit addresses, with 0 for an unused slot. Addresses are followed as they
// stand, so the set must already be known to be sound; txmRegisterLoadedSet is the variant that
// checks.
void txmRegisterSet(void* set) {
    if (!set) return;
    const auto* s = static_cast<const TexSet*>(set);
    const u8* table = mem::ptr<const u8>(s->table);
    for (s32 i = 0; i < s->count; ++i)
        if (u32 e = rdU32(table + 4 * i)) txmRegister(mem::ptr<TexImage>(e));
}

void txmUnregisterSet(void* set) {
    if (!set) return;
    const auto* s = static_cast<const TexSet*>(set);
    const u8* table = mem::ptr<const u8>(s->table);
    for (s32 i = 0; i < s->count; ++i)
        if (u32 e = rdU32(table + 4 * i)) txmUnregister(mem::ptr<TexImage>(e));
}

void txmRegisterLoadedSet(void* set, u32 size) {
    if (!set || size < sizeof(TexSet)) return;
    const auto* s = static_cast<const TexSet*>(set);
    const u32 base = mem::addrOf(set);
    if (s->count <= 0) return;
    // Worked out in 64 bits, so a large count cannot wrap around and appear to end inside the
    // block.
    const u64 tableEnd = u64(s->table) + u64(u32(s->count)) * 4;
    if (s->table < base || tableEnd > u64(base) + size) {
        logf("texture set at %08x: member table outside the block; nothing registered", base);
        return;
    }
    const u8* table = mem::ptr<const u8>(s->table);
    for (s32 i = 0; i < s->count; ++i) {
        const u32 e = rdU32(table + 4 * i);
        if (!e) continue;
        const u32 off = e - base;
        // An address below base makes off wrap, but the first test rejects it before off is used.
        // The record is checked against what remains of the block after its start, not against the
        // whole block.
        if (e < base || off >= size || !txmCheckImage(mem::ptr<TexImage>(e), size - off)) {
            logf("texture set at %08x: member %d is damaged; left out", base, int(i));
            // A damaged member is skipped on its own; the others are still registered.
            continue;
        }
        txmRegister(mem::ptr<TexImage>(e));
    }
}
