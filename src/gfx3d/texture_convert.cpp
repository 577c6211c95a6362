// Texture conversion between kinds, copies of pixels and palettes, read-back,
// reduction of indexed images and indexed blits. Pixel work runs on linear
// copies and is swizzled back once.
#include "console/kernel.h"
#include "console/log.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/texture_pixels.h"
#include "runtime/heap.h"

#include <cstring>

// Every pixel routine here follows one of two paths. Conversion, reading a rectangle, resampling
// and the whole-image blits unpack a record into a TexLinear buffer, address it through
// texLevelView, and, where they change a record, pack the result back with txmSwizzle. The plain
// copies move bytes as they lie in the record, and the rectangle blit goes row by row through
// txmLevelRow and txmSetLevelRow. Routines that write pixels or palettes end by writing back the
// data cache, because the GE reads main memory and not the CPU's cache.
TexLinear::TexLinear(const TexImage* tex) {
    const u32 n = u32(txmLinearBytes(tex));   // records are checked or made within 4 GB
    data_ = static_cast<u8*>(memAllocAny(n ? n : 1));
    if (data_) txmUnswizzle(data_, tex);
}

// Zero filled, so pixels a conversion never reaches stay 0. At least one byte is requested even
// for an empty image, which leaves a null data_ to mean only that memory ran out.
TexLinear::TexLinear(u32 bytes) {
    data_ = static_cast<u8*>(memAllocAny(bytes ? bytes : 1));
    if (data_) std::memset(data_, 0, bytes);
}

TexLinear::~TexLinear() {
    if (data_) memFree(data_);
}

// Linear levels lie packed one after another, so a level starts after the sum of the earlier ones.
// For a 16 x 16 image of 8 bits, level 0 takes 256 bytes and level 1 takes 64, so level 2 starts
// at 320. The view points into the caller's buffer, which must outlive it.
TexLevelView texLevelView(const TexImage* tex, u8* linear, int level) {
    u8* p = linear;
    for (int k = 0; k < level; ++k) p += txmLevelRowBytes(tex, k) * txmLevelRows(tex, k);
    return {p, txmLevelRowBytes(tex, level), txmLevelRows(tex, level), txmLevelWidth(tex, level),
            txmLevelHeight(tex, level), tex->format == 4 ? 4 : 8};
}

namespace {

bool isIndexed(const TexImage* t) { return t && (t->format == 4 || t->format == 5); }

// Pixel bytes of every level, as the layout places them, bounded by the record.
u32 pixelBytes(const TexImage* tex) {
    u64 n = 0;
    for (int k = 0; k <= txmExtraLevels(tex); ++k)
        n += txmImageBytes(tex->format, txmLevelWidth(tex, k), txmLevelHeight(tex, k), 1);
    // The comparison comes before the subtraction because both are unsigned: an offset past the
    // end gives room 0 instead of a huge wrapped count.
    const u32 room = tex->totalSize > tex->pixelOffset ? tex->totalSize - tex->pixelOffset : 0;
    return n < room ? u32(n) : room;
}

u32 rd32(const u8* p) { return rdU32(p); }

// Colour of pixel x of a level-0 row of the source, as a 32-bit colour.
u32 colourAt(const TexImage* src, const u8* row, const u8* clut, int x) {
    switch (src->format) {
    // The left pixel of each pair is in the low nibble: byte 0x52 gives index 2 for even x and 5
    // for odd x. Palette entries are 4 bytes each.
    case 4: { const u8 b = row[x >> 1]; return clut ? rd32(clut + 4 * ((x & 1) ? b >> 4 : b & 15)) : 0; }
    case 5: return clut ? rd32(clut + 4 * row[x]) : 0;
    case 1: return texFrom5551(rdU16(row + 2 * x));
    default: return rd32(row + 4 * x);
    }
}

// Converts level 0 of src into a new record of `kind`; null on a palette overflow or no memory.
TexImage* convertRecord(const TexImage* src, u32 newId, int kind) {
    const int from = txmKindOf(src);
    // Equal kinds are turned away too; txmConvert sends those to txmCloneSameKind before it gets
    // here.
    if (from < 1 || from > 4 || kind < 1 || kind > 4 || from == kind) return nullptr;
    const u8* clut = txmGetClut(src);
    if (from <= 2 && !clut) return nullptr;
    if (from == 2 && kind == 1) {
        // Narrowing keeps the indices when they all fit; else it goes through 32-bit colours.
        TexLinear in(src);
        if (!in.ok()) return nullptr;
        const TexLevelView sv = texLevelView(src, in.data(), 0);
        bool fits = true;
        for (u32 y = 0; y < sv.h && fits; ++y)
            for (u32 x = 0; x < sv.r; ++x)
                if (sv.p[y * sv.r + x] > 15) { fits = false; break; }
        if (!fits) {
            // The detour helps an image that uses high indices but at most 16 distinct colours,
            // since the second step builds a new palette from the colours it meets. It goes no
            // deeper, because the wide record is no longer indexed and skips this branch. That
            // record is only a temporary with id 0 and is freed whether or not the second step
            // succeeds.
            TexImage* wide = convertRecord(src, 0, kTexKind8888);
            if (!wide) return nullptr;
            TexImage* out = convertRecord(wide, newId, kTexKindT4);
            memFree(wide);
            return out;
        }
    }
    // The result has a single level; smaller levels of the source are not carried over.
    TexImage* dst = txmBuildHeader(nullptr, newId, kind, src->width, src->height, 0, 1);
    if (!dst) return nullptr;
    TexLinear in(src), out(txmLinearBytes(dst));
    if (!in.ok() || !out.ok()) {
        memFree(dst);
        return nullptr;
    }
    const TexLevelView sv = texLevelView(src, in.data(), 0);
    TexLevelView dv = texLevelView(dst, out.data(), 0);
    u8* dclut = txmGetClut(dst);
    const int limit = kind == 1 ? 16 : 256;
    int colours = 0;
    u32 lastColour = 0;
    int lastIndex = -1;
    const bool indexToIndex = from <= 2 && kind <= 2;
    // The indices keep their meaning, so the palette goes over unchanged. Either way 64 bytes, 16
    // entries, are enough: narrowing gets here only when no index exceeds 15, and widening starts
    // from 4-bit indices that cannot reach the other 240 entries.
    if (indexToIndex) std::memcpy(dclut, clut, kind == 1 ? 64 : (from == 1 ? 64 : 1024));
    for (u32 y = 0; y < dv.h && y < sv.h; ++y) {
        const u8* srow = sv.p + y * sv.r;
        u8* drow = dv.p + y * dv.r;
        for (int x = 0; x < dv.w; ++x) {
            if (indexToIndex) {
                if (sv.inside(x, int(y)) && dv.inside(x, int(y))) dv.set(x, int(y), sv.index(x, int(y)));
                continue;
            }
            // Each side is checked on its own, as a row may hold fewer whole bytes than its width
            // suggests: a 4-bit row 7 pixels wide has 3 bytes, so its last pixel is skipped.
            if (!sv.inside(x, int(y)) || !dv.inside(x, int(y))) continue;
            const u32 c = colourAt(src, srow, clut, x);
            if (kind == 3) { wrU16(drow + 2 * x, texTo5551(c)); continue; }
            if (kind == 4) { wrU32(drow + 4 * x, c); continue; }
            // Palette building: exact colours in the order they are met.
            int idx = (lastIndex >= 0 && c == lastColour) ? lastIndex : -1;
            for (int i = 0; idx < 0 && i < colours; ++i)
                if (rd32(dclut + 4 * i) == c) idx = i;
            if (idx < 0) {
                // Colours are never merged to the nearest one. The 17th distinct colour for a
                // 16-entry palette, or the 257th for the larger one, makes the whole conversion
                // fail, and the half-built record is freed.
                if (colours == limit) {
                    memFree(dst);
                    return nullptr;
                }
                wrU32(dclut + 4 * colours, c);
                idx = colours++;
            }
            lastColour = c;
            lastIndex = idx;
            dv.set(x, int(y), idx);
        }
    }
    txmSwizzle(dst, out.data());
    sceKernelDcacheWritebackAll();
    return dst;
}

}  // namespace

TexImage* txmCloneSameKind(const TexImage* src, u32 newId) {
    const int kind = txmKindOf(src);
    if (!kind) return nullptr;
    // The new record has only level 0. txmCopyImage stops at the smaller of the two pixel sizes,
    // so just the first level of a source with several is taken.
    TexImage* dst = txmBuildHeader(nullptr, newId, kind, src->width, src->height, 0, 1);
    if (!dst) return nullptr;
    txmCopyImage(dst, src);
    return dst;
}

// Source is looked up in the registry and the new id must still be free there. The result is not
// registered; it belongs to the caller, who registers and frees it.
TexImage* txmConvert(u32 srcId, u32 newId, int kind) {
    const TexImage* src = txmFind(srcId);
    if (!src || txmFind(newId)) return nullptr;
    if (txmKindOf(src) == kind) return txmCloneSameKind(src, newId);
    return convertRecord(src, newId, kind);
}

void* txmReadPixels(const TexImage* tex, void* out, const TexRect* rect) {
    if (!tex || !out) return nullptr;
    // Without a rectangle the buffer receives every level, packed, so it needs txmLinearBytes of
    // room and not only the size of level 0.
    if (!rect) return txmUnswizzleTo(tex, out);
    int bpp2;   // bytes per pixel, doubled
    switch (tex->format) {
    case 4: bpp2 = 1; break;
    case 5: bpp2 = 2; break;
    case 1: bpp2 = 4; break;
    case 3: bpp2 = 8; break;
    default: return nullptr;   // compressed blocks have no rows of pixels
    }
    TexLinear lin(tex);
    if (!lin.ok()) return nullptr;
    int x = rect->x, width = rect->w;
    // Two 4-bit pixels share a byte, so the rectangle is widened to whole bytes: x 5 with width 3
    // becomes x 4 with width 4, which is 2 bytes a row. Callers must size the output by the
    // widened width.
    if (bpp2 == 1) {
        x &= ~1;
        if (width & 1) ++width;
    }
    if (width <= 0) return out;
    const TexLevelView v = texLevelView(tex, lin.data(), 0);
    // Output rows are spaced by the full requested width, even when part of it lies outside the
    // image. Those parts of the buffer are left as they were.
    const u32 outRow = u32(width) * u32(bpp2) / 2;
    // Only the part of the rectangle inside the image is read.
    const int x0 = x < 0 ? 0 : x;
    const int x1 = x + width > v.w ? v.w : x + width;
    u8* o = static_cast<u8*>(out);
    for (int r = rect->y < 0 ? 0 : rect->y; r < rect->h && u32(r) < v.h; ++r) {
        if (x1 <= x0) break;
        u32 from = u32(x0) * u32(bpp2) / 2, n = u32(x1 - x0) * u32(bpp2) / 2;
        if (from >= v.r) continue;
        if (from + n > v.r) n = v.r - from;
        // The clipped start shifts the output as well: with x at -4 in an 8-bit image, the first
        // pixel read is column 0 and it lands 4 bytes into the output row.
        std::memcpy(o + u32(r) * outRow + u32(x0 - x) * u32(bpp2) / 2, v.p + u32(r) * v.r + from, n);
    }
    return out;
}

void txmCopyPixelData(TexImage* tex, const void* src) {
    if (!tex || !src) return;
    // A raw copy with no swizzling: src must already be in the record's own layout, padding
    // included, and hold as many bytes as pixelBytes reports. For packed linear pixels use
    // txmSetPixels.
    std::memmove(txmGetPixels(tex), src, pixelBytes(tex));
    sceKernelDcacheWritebackAll();
}

void txmCopyPixels(TexImage* dst, const TexImage* src) {
    if (!dst || !src) return;
    // The smaller image decides the count. Bytes move unchanged, so the result is meaningful only
    // when both records share a format and layout.
    u32 n = pixelBytes(dst);
    const u32 have = pixelBytes(src);
    if (n > have) n = have;
    std::memmove(txmGetPixels(dst), txmGetPixels(src), n);
    sceKernelDcacheWritebackAll();
}

void txmCopyClut(TexImage* dst, const TexImage* src) {
    u8* d = txmGetClut(dst);
    const u8* s = txmGetClut(src);
    if (!d || !s) return;
    // The destination's palette size sets the count, so a larger source palette is cut down to its
    // first entries.
    u32 n = txmClutBytes(dst);
    // Never beyond the source record.
    const u32 room = src->totalSize > src->clutOffset ? src->totalSize - src->clutOffset : 0;
    if (n > room) n = room;
    std::memmove(d, s, n);
    sceKernelDcacheWritebackAll();
}

void txmCopyImage(TexImage* dst, const TexImage* src) {
    txmCopyPixels(dst, src);
    txmCopyClut(dst, src);
}

void txmClearPixels(TexImage* tex) {
    if (!tex) return;
    // Clears all levels but leaves the palette, so an indexed image then shows entry 0 everywhere.
    std::memset(txmGetPixels(tex), 0, pixelBytes(tex));
    sceKernelDcacheWritebackAll();
}

void txmCopyFromLevel(TexImage* dst, const TexImage* src, int level) {
    if (!dst || !src || level < 0) return;
    u64 skip = 0;
    // Levels are skipped at their padded, swizzled size. In a 32 x 32 image of 8 bits, level 0
    // takes 1024 bytes and level 1 takes 256, so level 2 begins 1280 bytes in.
    for (int k = 0; k < level; ++k) skip += txmImageBytes(src->format, src->width >> k, src->height >> k, 1);
    const u32 have = pixelBytes(src);
    // A level beyond the stored pixels leaves the destination untouched, its palette included.
    if (skip >= have) return;
    u32 n = pixelBytes(dst);
    if (n > have - skip) n = u32(have - skip);
    std::memmove(txmGetPixels(dst), txmGetPixels(src) + skip, n);
    if (txmGetClut(dst)) txmCopyClut(dst, src);
    sceKernelDcacheWritebackAll();
}

void txmResampleIndexed(TexImage* dst, const TexImage* src) {
    if (!isIndexed(dst) || !isIndexed(src) || dst->format != src->format || dst->width == 0) return;
    // The output starts as a copy of the destination, so pixels for which the source has no
    // counterpart keep their old value.
    TexLinear in(src), out(dst);
    if (!in.ok() || !out.ok()) return;
    const TexLevelView sv = texLevelView(src, in.data(), 0);
    TexLevelView dv = texLevelView(dst, out.data(), 0);
    // One whole-number step, taken from the widths, serves both axes. From 64 pixels to 16 the
    // step is 4 and half is 2, so columns 2, 6, 10 and so on are sampled from rows 0, 4, 8 and so
    // on. Nothing is averaged, as indices cannot be blended.
    const int f = src->width / dst->width, half = f / 2;
    for (int i = 0; u32(i) < dv.h; ++i) {
        const int sy = i * f;
        if (u32(sy) >= sv.h) break;
        for (int j = 0; j < dv.w; ++j) {
            const int sx = half + j * f;
            if (!sv.inside(sx, sy) || !dv.inside(j, i)) continue;
            if (dv.bits == 8) {
                dv.set(j, i, sv.index(sx, sy));
            } else {
                // The nibble in the destination's position of the byte that holds the source pixel.
                const u8 b = sv.p[u32(sy) * sv.r + u32(sx >> 1)];
                dv.set(j, i, (j & 1) ? b >> 4 : b & 15);
            }
        }
    }
    txmSwizzle(dst, out.data());
    sceKernelDcacheWritebackAll();
}

namespace {

// Loads the destination first, so pixels that are skipped or clipped survive the final swizzle. A
// negative indexOffset copies every index as it is, 0 included; otherwise clear pixels are skipped
// and the offset is added to the rest.
void blitIndexed(TexImage* dst, const TexImage* src, int x, int y, int indexOffset, bool byAlpha) {
    if (!isIndexed(dst) || !isIndexed(src)) return;
    TexLinear in(src), out(dst);
    if (!in.ok() || !out.ok()) return;
    const u8* sclut = txmGetClut(src);
    const int levels = txmExtraLevels(dst) < txmExtraLevels(src) ? txmExtraLevels(dst) : txmExtraLevels(src);
    for (int k = 0; k <= levels; ++k) {
        const TexLevelView sv = texLevelView(src, in.data(), k);
        TexLevelView dv = texLevelView(dst, out.data(), k);
        for (int sy = 0; u32(sy) < sv.h; ++sy)
            for (int sx = 0; sx < sv.w; ++sx) {
                if (!sv.inside(sx, sy) || !dv.inside(x + sx, y + sy)) continue;
                const int v = sv.index(sx, sy);
                if (indexOffset >= 0) {
                    // Alpha is the fourth byte of a palette entry. If the source has no palette,
                    // the alpha rule treats no pixel as clear.
                    const bool clear = byAlpha ? (sclut && sclut[4 * v + 3] == 0) : v == 0;
                    if (clear) continue;
                    dv.set(x + sx, y + sy, v + indexOffset);
                } else {
                    dv.set(x + sx, y + sy, v);
                }
            }
        // Each level is half the size of the one before, so the position shrinks with it: (12, 6)
        // on level 0 becomes (6, 3) on level 1.
        x /= 2;
        y /= 2;
    }
    txmSwizzle(dst, out.data());
    sceKernelDcacheWritebackAll();
}

}  // namespace

void txmBlitIndexed(TexImage* dst, const TexImage* src, int x, int y, int indexOffset) {
    blitIndexed(dst, src, x, y, indexOffset, false);
}

void txmBlitIndexedAlpha(TexImage* dst, const TexImage* src, int x, int y, int indexOffset) {
    blitIndexed(dst, src, x, y, indexOffset, true);
}

int txmBlitRectIndexed(TexImage* dst, const TexImage* src, int indexOffset, u32 indexRange, int x, int y,
                       const TexRect* rect) {
    if (!rect || !isIndexed(dst) || !isIndexed(src) || dst->format != src->format) {
        logf("texture: blit refused: %s", !rect ? "no rectangle" : "the images are not of one indexed kind");
        return 0;
    }
    // One row of each image at a time: the widest level row the engine draws is 512 bytes.
    constexpr u32 kRow = 1024;
    u8 srow[kRow], drow[kRow];
    // Checking level 0 is enough, because the rows of smaller levels are never longer.
    if (txmLevelRowBytes(src, 0) > kRow || txmLevelRowBytes(dst, 0) > kRow) {
        logf("texture: blit refused: rows of %u and %u bytes", txmLevelRowBytes(src, 0), txmLevelRowBytes(dst, 0));
        return 0;
    }
    const bool t4 = dst->format == 4;
    // 4-bit images are copied in bytes, pairs of pixels.
    int rx = rect->x, ry = rect->y, rw = rect->w, rh = rect->h;
    if (t4) { rx /= 2; rw /= 2; x /= 2; }
    // The low byte is the lowest index copied and the next byte the highest, so 0x2010 lets 0x10
    // to 0x20 through. A range of 0 turns the filter off, and 4-bit images ignore it.
    const int lo = int(indexRange & 0xFF), hi = int((indexRange >> 8) & 0xFF);
    const int levels = txmExtraLevels(dst) < txmExtraLevels(src) ? txmExtraLevels(dst) : txmExtraLevels(src);
    // A negative width mirrors: the source is read forwards while the destination is written
    // leftwards from just before x. For 8-bit images, x 8 with width -3 fills columns 7, 6 and 5.
    const bool mirror = rw < 0;
    int aw = mirror ? -rw : rw;
    for (int k = 0; k <= levels; ++k) {
        const u32 sr = txmLevelRowBytes(src, k), dr = txmLevelRowBytes(dst, k);
        for (int r = 0; r < rh; ++r) {
            const int sy = ry + r, dy = y + r;
            if (sy < 0 || dy < 0) continue;
            // The destination row is read as well, because the whole row is stored afterwards and
            // bytes the blit skips must keep their value.
            if (!txmLevelRow(src, k, u32(sy), srow, kRow) || !txmLevelRow(dst, k, u32(dy), drow, kRow)) continue;
            for (int c = 0; c < aw; ++c) {
                const int sx = rx + c, dx = mirror ? x - c - 1 : x + c;
                if (sx < 0 || dx < 0 || u32(sx) >= sr || u32(dx) >= dr) continue;
                const u8 v = srow[sx];
                u8& d = drow[dx];
                if (indexOffset < 0) { d = v; continue; }
                if (!t4) {
                    if (v == 0) continue;
                    if (indexRange && (v < lo || v > hi)) continue;
                    d = u8(v + indexOffset);
                    continue;
                }
                // Each nibble on its own; the sum stays inside its nibble.
                const u8 nl = v & 15, nh = v >> 4;
                // An index of 0 is transparent for each pixel of the pair. With source byte 0x30
                // and offset 2, the low nibble of d stays and the high one becomes 5.
                if (nl) d = u8((d & 0xF0) | ((nl + indexOffset) & 15));
                if (nh) d = u8((d & 0x0F) | (((nh + indexOffset) & 15) << 4));
            }
            txmSetLevelRow(dst, k, u32(dy), drow, kRow);
        }
        rx /= 2, ry /= 2, aw /= 2, rh /= 2, x /= 2, y /= 2;
    }
    sceKernelDcacheWritebackAll();
    return 1;
}

int txmBlitRect(TexImage* dst, const TexImage* src, int indexOffset, int x, int y, const TexRect* rect) {
    // A range of 0 means no index filter.
    return txmBlitRectIndexed(dst, src, indexOffset, 0, x, y, rect);
}
