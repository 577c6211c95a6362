/*
 * Makes textures from raw pixels or from other textures, and reads or replaces the pixels and
 * palettes of live ones. Pixel edits go through a linear buffer that txmSetPixels then stores, and
 * a new record gets its handle from adopt. Callers' kind 1 buffers hold the left texel in the high
 * nibble while the linear ones hold it in the low nibble, so the nibbles are swapped on the way in
 * and out. Kinds 1 and 2 are indexed and carry a palette; kinds 3 and 4 take two and four bytes a
 * texel.
 */
#include "gfx2d/tex_create.h"

#include "gfx3d/texture_manager.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/platform.h"

#include <cstring>

namespace {

// Bytes of w texels of a kind (kind 1 rounds up to whole bytes).
u32 rowBytesOf(int kind, u32 w) {
    // Division drops the remainder: 7 texels of kind 1 take 3 bytes, while 7 of kind 3 take 14.
    switch (kind) {
    case 1: return w / 2;   // two texels a byte; an odd last texel has no byte of its own
    case 2: return w;
    case 3: return 2 * w;
    case 4: return 4 * w;
    default: return 0;
    }
}

// Starts at 2, so 1 gives 2, 5 gives 8 and 256 stays 256. v must not exceed 2 to the 31st, the
// largest power a u32 holds.
u32 pow2AtLeast(u32 v) {
    u32 p = 2;
    while (p < v) p <<= 1;
    return p;
}

// Indexed texels of a linear buffer; kind 1 holds the even texel in the low nibble.
int texelAt(const u8* p, int kind, u32 stride, u32 x, u32 y) {
    if (kind == 1) {
        const u8 b = p[y * stride + x / 2];
        return (x & 1) ? b >> 4 : b & 15;
    }
    return p[y * stride + x];
}
void setTexel(u8* p, int kind, u32 stride, u32 x, u32 y, int v) {
    if (kind == 1) {
        u8& b = p[y * stride + x / 2];
        b = (x & 1) ? u8((b & 0x0f) | (v & 15) << 4) : u8((b & 0xf0) | (v & 15));
    } else {
        p[y * stride + x] = u8(v);
    }
}

// A handle for a record made here; the record is dropped when its id already had one.
TexHandle* adopt(TexImage* tex) {
    if (!tex) return nullptr;
    TexHandle* h = txhAcquire(tex);
    if (!h) memFree(tex);
    return h;
}

// The heap given, or the current one when negative.
HeapId heapOrCurrent(s32 heap) { return heap >= 0 ? heap : memGetCurrentHeap(); }

// Answers with whatever handle newId has at the end, so an id already in use yields its existing
// texture.
TexHandle* exactCopy(u32 srcId, u32 newId, s32 heap) {
    if (!txhFind(srcId)) return nullptr;
    TexImage* copy;
    {
        MemHeapScope hs(heapOrCurrent(heap));
        copy = txmCloneAs(srcId, newId);
    }
    if (copy) adopt(copy);
    return txhFind(newId);
}

// A new indexed texture of `kind` on a heap, filled from linear texels, with the source's palette.
TexHandle* makeIndexed(const TexImage* src, u32 id, int kind, u32 w, u32 h, const u8* linear, s32 heap) {
    const HeapId on = heapOrCurrent(heap);
    void* buf = txmAllocForKind(kind, int(w), int(h), on);
    if (!buf) return nullptr;
    TexImage* tex = txmCreate(buf, id, kind, int(w), int(h));
    if (!tex) {
        memFree(buf);
        return nullptr;
    }
    txmSetPixels(tex, linear);
    // Source and copy share a kind, so the indices keep their meaning under the same palette.
    txmCopyClut(tex, src);
    return adopt(tex);
}

// A negative id asks for a temporary one. Both callers give up on 0, which txhTempId returns when
// its range is full.
u32 resolveId(s32 newId) { return newId < 0 ? txhTempId() : u32(newId); }

}  // namespace

// Nothing is reserved: the id stays free until a texture is registered under it, so two calls in a
// row give the same one.
u32 txhTempId() {
    for (u32 i = 0; i < kTxhTempCount; ++i)
        if (!txhFind(kTxhTempFirst + i)) return kTxhTempFirst + i;
    return 0;
}

void txhSwapNibbles(int kind, int width, int height, void* pixels) {
    if (kind != 1 || !pixels || width <= 0 || height <= 0) return;
    auto* p = static_cast<u8*>(pixels);
    const u32 n = rowBytesOf(1, u32(width)) * u32(height);
    // 0x3A becomes 0xA3; a second pass restores it.
    for (u32 i = 0; i < n; ++i) p[i] = u8(p[i] << 4 | p[i] >> 4);
}

// Works in place and must run once per palette: the reordering undoes itself when repeated, but
// alpha would be halved again, 255 to 128 to 64.
void txhConvertPalette(int paletteKind, void* palette) {
    if (!palette || (paletteKind != 1 && paletteKind != 2)) return;
    const int n = paletteKind == 1 ? 16 : 256;
    auto* p = static_cast<u8*>(palette);
    u8 out[1024];
    for (int i = 0; i < n; ++i) {
        int src = i;
        if (n == 256) {
            const int m = i % 32;
            // In each block of 32, entries 8-15 trade places with 16-23: entry 10 comes from 18
            // and 18 from 10. The separate output buffer keeps the originals readable until the
            // end.
            if (m >= 8 && m < 16) src = i + 8;
            else if (m >= 16 && m < 24) src = i - 8;
        }
        const u8* s = p + src * 4;
        out[i * 4 + 0] = s[0];
        out[i * 4 + 1] = s[1];
        out[i * 4 + 2] = s[2];
        out[i * 4 + 3] = s[3] == 255 ? 128 : u8(s[3] >> 1);
    }
    std::memcpy(p, out, u32(n) * 4);
}

// Takes the size from rect, whose x and y are not read. Sides grow to powers of two, so 20 by 10
// becomes 32 by 16, with the image at the top left and zeros to the right and below.
TexHandle* txhCreateFromPixels(u32 id, int kind, const TxhRect* rect, const void* pixels, const void* palette) {
    if (!rect || !pixels || kind < 1 || kind > 4 || rect->w <= 0 || rect->h <= 0) return nullptr;
    if (kind <= 2 && !palette) return nullptr;
    const u32 w = u32(rect->w), h = u32(rect->h), W = pow2AtLeast(w), H = pow2AtLeast(h);
    TexImage* tex = txmCreate(nullptr, id, kind, int(W), int(H));
    if (!tex) return nullptr;
    // The caller's buffer is never changed: rows go into a padded, converted copy.
    const u32 srcRow = rowBytesOf(kind, w), dstRow = txmLevelRowBytes(tex, 0);
    auto* padded = static_cast<u8*>(memCallocAny(1, txmLinearBytes(tex)));
    if (!padded) {
        memFree(tex);
        return nullptr;
    }
    for (u32 y = 0; y < h; ++y) std::memcpy(padded + y * dstRow, static_cast<const u8*>(pixels) + y * srcRow, srcRow);
    txhSwapNibbles(kind, int(W), int(H), padded);
    txmSetPixels(tex, padded);
    memFree(padded);
    if (kind <= 2) {
        // The palette goes in as given, with no reordering or alpha change, and must hold
        // txmClutBytes bytes. The range written is then flushed from the data cache.
        std::memcpy(txmGetClut(tex), palette, txmClutBytes(tex));
        pltDcacheWritebackRange(txmGetClut(tex), txmGetClut(tex) + txmClutBytes(tex));
    }
    return adopt(tex);
}

TexHandle* txhCreateResized(int kind, const void* pixels, int, const void* palette, u32 id, const TxhSize* src,
                            const TxhSize* dst) {
    if (kind != 2 && kind != 3) return nullptr;
    // An id in use returns its texture without looking at the pixels, palette or sizes.
    if (TexHandle* h = txhFind(id)) return h;
    if (!pixels || (kind == 2 && !palette) || !src || !dst) return nullptr;
    if (src->w <= 0 || src->h <= 0 || dst->w <= 0 || dst->h <= 0 || dst->w > src->w || dst->h > src->h) return nullptr;
    const u32 W = pow2AtLeast(u32(dst->w)), H = pow2AtLeast(u32(dst->h));
    TexImage* tex = txmCreate(nullptr, id, kind, int(W), int(H));
    if (!tex) return nullptr;
    const u32 bpp = kind == 2 ? 1 : 2, stride = txmLevelRowBytes(tex, 0);
    auto* lin = static_cast<u8*>(memCallocAny(1, txmLinearBytes(tex)));
    if (!lin) {
        memFree(tex);
        return nullptr;
    }
    const auto* in = static_cast<const u8*>(pixels);
    if (src->w == dst->w && src->h == dst->h) {
        for (s32 y = 0; y < dst->h; ++y) std::memcpy(lin + u32(y) * stride, in + u32(y * src->w) * bpp, u32(src->w) * bpp);
    } else {
        // Nearest-texel sampling: 100 to 40 steps by 2.5, so x = 3 reads source texel 7.
        const f32 rx = f32(src->w) / f32(dst->w), ry = f32(src->h) / f32(dst->h);
        f32 fy = 0.0f;
        for (s32 y = 0; y < dst->h; ++y, fy += ry) {
            f32 fx = 0.0f;
            for (s32 x = 0; x < dst->w; ++x, fx += rx) {
                s32 sx = s32(fx), sy = s32(fy);
                // Repeated float addition can drift past the end, so the last texel is the limit.
                if (sx >= src->w) sx = src->w - 1;
                if (sy >= src->h) sy = src->h - 1;
                std::memcpy(lin + u32(y) * stride + u32(x) * bpp, in + (u32(sy) * u32(src->w) + u32(sx)) * bpp, bpp);
            }
        }
    }
    txmSetPixels(tex, lin);
    memFree(lin);
    if (kind == 2) {
        u8 pal[1024];
        // Conversion works in place, so it is given a copy; 1024 bytes are read from the caller.
        std::memcpy(pal, palette, sizeof pal);
        txhConvertPalette(2, pal);
        txmSetClutPs2(tex, pal);
    }
    return adopt(tex);
}

TexHandle* txhScaledCopy(TexHandle* handle, const f32* scale, const TxhSize* size, s32 newId, s32 heap) {
    if (!handle || !handle->texture || !scale) return nullptr;
    const u32 id = resolveId(newId);
    if (!id) return nullptr;
    const TexImage* src = handle->texture;
    // Unit scale skips the kind test below and ignores size.
    if (scale[0] == 1.0f && scale[1] == 1.0f) return exactCopy(src->id, id, heap);
    const int kind = txmKindOf(src);
    if (kind != 1 && kind != 2) return nullptr;
    const s32 w = size ? size->w : src->width, h = size ? size->h : src->height;
    const s32 tw = s32(f32(w) * scale[0]), th = s32(f32(h) * scale[1]);
    if (tw <= 0 || th <= 0 || scale[0] <= 0.0f || scale[1] <= 0.0f) return nullptr;
    const u32 TW = pow2AtLeast(u32(tw)), TH = pow2AtLeast(u32(th));
    auto* lin = static_cast<u8*>(txmUnswizzleAll(src, nullptr));
    auto* out = static_cast<u8*>(memCallocAny(1, rowBytesOf(kind, TW) * TH));
    TexHandle* result = nullptr;
    if (lin && out) {
        const u32 ss = txmLevelRowBytes(src, 0), ds = rowBytesOf(kind, TW);
        for (s32 y = 0; y < th; ++y)
            for (s32 x = 0; x < tw; ++x) {
                // The target texel is mapped back to its source: x = 10 at scale 0.5 reads 20.
                // Size may reach beyond the texture, and texels mapped there stay index 0.
                const u32 sx = u32(f32(x) / scale[0]), sy = u32(f32(y) / scale[1]);
                if (sx < src->width && sy < src->height) setTexel(out, kind, ds, u32(x), u32(y), texelAt(lin, kind, ss, sx, sy));
            }
        result = makeIndexed(src, id, kind, TW, TH, out, heap);
    }
    memFree(lin);
    memFree(out);
    return result;
}

// Shears the top rows to the right: row 0 moves by amount, and the shift falls to 0 at row number
// rows. Rows from there down stay put.
TexHandle* txhSlantCopy(TexHandle* handle, int amount, int rows, const s32* widthRef, s32 newId, s32 heap) {
    if (!handle || !handle->texture) return nullptr;
    const u32 id = resolveId(newId);
    if (!id) return nullptr;
    const TexImage* src = handle->texture;
    if (amount == 0) return exactCopy(src->id, id, heap);
    const int kind = txmKindOf(src);
    if ((kind != 1 && kind != 2) || amount < 0) return nullptr;
    const s32 texW = src->width, texH = src->height;
    if (rows > texH) rows = texH;
    s32 w = widthRef ? *widthRef : texW;
    if (w < 0) w = 0;
    if (w > texW) w = texW;
    // The width must fit the slanted part: 60 plus 10 needs 128.
    const u32 TW = pow2AtLeast(u32(w + amount));
    auto* lin = static_cast<u8*>(txmUnswizzleAll(src, nullptr));
    auto* out = static_cast<u8*>(memCallocAny(1, rowBytesOf(kind, TW) * u32(texH)));
    TexHandle* result = nullptr;
    if (lin && out) {
        const u32 ss = txmLevelRowBytes(src, 0), ds = rowBytesOf(kind, TW);
        for (s32 y = 0; y < texH; ++y) {
            s32 s = 0;
            if (y < rows && rows > 0) {
                // Kind 2 truncates and kind 1 rounds: amount 5, rows 4 and y = 1 give 3.75, thus 3
                // and 4.
                if (kind == 2) s = amount * (rows - y) / rows;
                else s = s32(f32(amount) * f32(rows - y) / f32(rows) + 0.5f);
            }
            for (s32 x = 0; x < texW; ++x)
                if (u32(x + s) < TW) setTexel(out, kind, ds, u32(x + s), u32(y), texelAt(lin, kind, ss, u32(x), u32(y)));
        }
        result = makeIndexed(src, id, kind, TW, u32(texH), out, heap);
    }
    memFree(lin);
    memFree(out);
    return result;
}

TexHandle* txhConvertCopy(u32 srcId, u32 newId, int kind) { return adopt(txmConvert(srcId, newId, kind)); }

// Unlike exactCopy, a newId already in use gives null, as adopt returns no handle then.
TexHandle* txhCopyFromTexture(u32 srcId, u32 newId, s32 heap) {
    if (!txhFind(srcId)) return nullptr;
    TexImage* copy;
    {
        MemHeapScope hs(heapOrCurrent(heap));
        copy = txmCloneAs(srcId, newId);
    }
    return adopt(copy);
}

TexHandle* txhCopyFromTextureCur(u32 srcId, u32 newId) { return txhCopyFromTexture(srcId, newId, -1); }

u32 txhPixelBytes(const TexHandle* h, const TxhRect* r) {
    const int kind = txhGetPixelKind(h);
    if (!kind) return 0;
    const u32 w = r ? u32(r->w) : u32(txhGetWidth(h)), hh = r ? u32(r->h) : u32(txhGetHeight(h));
    // Rounds once over the whole area, so 3 by 2 texels of kind 1 give 3 bytes, though packed rows
    // take 2.
    return kind == 1 ? w * hh / 2 : rowBytesOf(kind, w) * hh;
}

// Returns pixels even when the rectangle is empty, starts at a negative coordinate or memory runs
// out; null means a missing argument or no pixel kind.
const void* txhWritePixels(TexHandle* h, const void* pixels, const TxhRect* rect) {
    if (!h || !h->texture || !pixels) return nullptr;
    TexImage* tex = h->texture;
    const int kind = txhGetPixelKind(h);
    if (!kind) return nullptr;
    const TxhRect r = rect ? *rect : TxhRect{0, 0, tex->width, tex->height};
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0) return pixels;
    const u32 srcRow = rowBytesOf(kind, u32(r.w));
    auto* copy = static_cast<u8*>(memAllocAny(srcRow * u32(r.h)));
    auto* lin = static_cast<u8*>(txmUnswizzleAll(tex, nullptr));
    if (copy && lin) {
        std::memcpy(copy, pixels, srcRow * u32(r.h));
        txhSwapNibbles(kind, r.w, r.h, copy);
        const u32 W = tex->width, H = tex->height, stride = txmLevelRowBytes(tex, 0);
        // Clips on the right: x = 60 and w = 10 on a 64-wide texture write texels 60 to 63.
        const u32 x0 = u32(r.x) < W ? u32(r.x) : W, x1 = u32(r.x + r.w) < W ? u32(r.x + r.w) : W;
        const u32 y0 = u32(r.y) < H ? u32(r.y) : H;
        // 4-bit rows hold w / 2 bytes: the texels past them are not in the caller's buffer.
        const u32 xEnd = kind == 1 && x1 > u32(r.x) + 2 * srcRow ? u32(r.x) + 2 * srcRow : x1;
        for (u32 row = 0; y0 + row < H && row < u32(r.h); ++row) {
            if (kind == 1) {
                for (u32 x = x0; x < xEnd; ++x)
                    setTexel(lin, 1, stride, x, y0 + row, texelAt(copy, 1, srcRow, x - u32(r.x), row));
            } else {
                const u32 bpp = rowBytesOf(kind, 1);
                std::memcpy(lin + (y0 + row) * stride + x0 * bpp, copy + row * srcRow, (x1 - x0) * bpp);
            }
        }
        txmSetPixels(tex, lin);
    }
    memFree(copy);
    memFree(lin);
    return pixels;
}

void* txhReadPixels(TexHandle* h, void* buffer, const TxhRect* rect) {
    if (!h || !h->texture || !buffer) return nullptr;
    const TexImage* tex = h->texture;
    const int kind = txhGetPixelKind(h);
    if (!kind) return nullptr;
    const s32 W = tex->width, H = tex->height;
    if (!rect) {
        txmUnswizzleTo(tex, buffer);
        txhSwapNibbles(kind, W, H, buffer);
        return buffer;
    }
    auto clamp = [](s64 v, s32 hi) { return s32(v < 0 ? 0 : (v > hi ? hi : v)); };
    // The sum is 64-bit so that it cannot overflow. x = -4 and w = 10 leave texels 0 to 5, and
    // output rows are packed to that clipped width.
    const s32 x0 = clamp(rect->x, W), x1 = clamp(s64(rect->x) + rect->w, W);
    const s32 y0 = clamp(rect->y, H), y1 = clamp(s64(rect->y) + rect->h, H);
    if (x1 <= x0 || y1 <= y0) return nullptr;   // nothing of the rectangle lies on the texture
    auto* lin = static_cast<u8*>(txmUnswizzleAll(tex, nullptr));
    if (!lin) return nullptr;
    txhSwapNibbles(kind, W, H, lin);
    const u32 stride = txmLevelRowBytes(tex, 0), cw = u32(x1 - x0), outRow = rowBytesOf(kind, cw);
    auto* out = static_cast<u8*>(buffer);
    for (s32 y = y0; y < y1; ++y) {
        u8* dst = out + u32(y - y0) * outRow;
        if (kind == 1) {
            // Converted rows hold the left texel in the high nibble.
            std::memset(dst, 0, outRow);
            for (u32 x = 0; x < 2 * outRow; ++x) {
                const u8 b = lin[u32(y) * stride + (u32(x0) + x) / 2];
                // An odd x0 pairs the nibbles anew: with x0 = 3, the low nibble of byte 1 lands in
                // the high half of the first output byte.
                const int v = ((u32(x0) + x) & 1) ? b & 15 : b >> 4;
                dst[x / 2] |= u8((x & 1) ? v : v << 4);
            }
        } else {
            std::memcpy(dst, lin + u32(y) * stride + u32(x0) * rowBytesOf(kind, 1), outRow);
        }
    }
    memFree(lin);
    return buffer;
}

u32 txhGetPaletteSize(const TexHandle* h) { return h && h->texture ? txmClutBytes(h->texture) : 0; }

const void* txhSetPalette(TexHandle* h, const void* palette) {
    if (!h || !h->texture || !palette) return nullptr;
    const int pk = txhGetPaletteKind(h);
    if (!pk) return palette;
    u8 copy[1024];
    // 16 entries take 64 bytes and 256 take 1024; conversion then changes this copy and not the
    // caller's palette.
    std::memcpy(copy, palette, pk == 1 ? 64 : 1024);
    txhConvertPalette(pk, copy);
    txmSetClutPs2(h->texture, copy);
    return palette;
}

// Copies the palette as the texture stores it, converting nothing back; out needs
// txhGetPaletteSize bytes.
void* txhGetPalette(const TexHandle* h, void* out) {
    if (!h || !h->texture || !out) return nullptr;
    const u32 n = txmClutBytes(h->texture);
    const u8* clut = txmGetClut(h->texture);
    if (!n || !clut) return nullptr;
    std::memcpy(out, clut, n);
    return out;
}
