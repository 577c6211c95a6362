#include "gfx2d/text_texture.h"

#include "gfx2d/font.h"
#include "gfx2d/text_decoder.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

u8 gIds[kTtxIdCount];
s32 gNextId = kTtxFirstId;
s8 gSpacing = 0;
TextTexture* gHead = nullptr;
TextTexture* gTail = nullptr;

struct Placed {
    const Glyph* glyph;
    int x, y;
};

// -1 when all 500 ids are taken.
s32 ttxTakeId() {
    for (int k = 0; k < kTtxIdCount; ++k) {
        s32 id = gNextId + k;
        if (id >= kTtxFirstId + kTtxIdCount) id -= kTtxIdCount;
        if (gIds[id - kTtxFirstId] & 1) continue;
        gIds[id - kTtxFirstId] |= 1;
        gNextId = id + 1 >= kTtxFirstId + kTtxIdCount ? kTtxFirstId : id + 1;
        return id;
    }
    return -1;
}

void ttxReleaseId(s32 id) {
    if (id >= kTtxFirstId && id < kTtxFirstId + kTtxIdCount) gIds[id - kTtxFirstId] &= u8(~1u);
}

u16 pow2(u32 v) {
    u32 p = 2;
    while (p < v) p <<= 1;
    return u16(p);
}

f32 uvOf(u32 size, u32 tex) { return f32(std::floor(f64(u64(size) * 100000 + tex / 2) / f64(tex))) / 100000.0f; }

u32 guColour(const u8* c) { return u32(c[3] >= 128 ? 255 : c[3] * 2) << 24 | u32(c[2]) << 16 | u32(c[1]) << 8 | c[0]; }

}  // namespace

void ttxReset() {
    std::memset(gIds, 0, sizeof gIds);
    gNextId = kTtxFirstId;
    gHead = gTail = nullptr;
}

void ttxSetLetterSpacing(s8 px) { gSpacing = px; }

TextTexture* ttxRender(int font, int, int, const char* s, int heap) {
    if (!s || !fontIsLoaded(font)) return nullptr;
    const FontSlot* slot = fontGetSlot(font);
    const FontHeader* h = fontHeaderOf(slot);
    const int lineHeight = h->lineHeight;
    std::vector<Placed> placed;
    int pen = 0, y = 0, widest = 0, lines = 0;
    tdecResetState();
    KernState k{};
    fontKernBegin(&k, font);
    for (const char* p = s;;) {
        tdecNext(p);
        const TextCharState st = gTextCharState;
        if (!st.printable && (st.kind == TDEC_END || st.kind == TDEC_NEWLINE)) {
            widest = pen > widest ? pen : widest;
            pen = 0;
            y += lineHeight;
            ++lines;
            fontKernBegin(&k, font);
            if (st.kind == TDEC_END) break;
            p += st.srcLen;
            continue;
        }
        p += st.srcLen;
        if (!st.printable) {
            if (st.kind == TDEC_TAB) pen += st.tabWidth;
            continue;
        }
        TextCharCode code = st.code;
        // characters only the icon font holds show as spaces
        const char* provider = fontGetName(fontGlyphFont(font, code));
        if (provider && std::strcmp(provider, "vqb") == 0) code = 0x20;
        const Glyph* g = fontFindGlyph(slot, code);
        if (!g) continue;
        if (k.mode) {
            if (fontKernIsKernChar(code)) {
                if (k.mode == 2) pen += int(fontKernAdjust(&k, code));
                fontKernSetLeft(&k, code);
            } else {
                k.mode = 1;
            }
        }
        if (pen + gSpacing > 0) pen += gSpacing;
        placed.push_back({g, pen, y});
        pen += g->advance;
    }
    const bool four = h->greyLevels == 16;
    TextTexture* t = static_cast<TextTexture*>(memCalloc(heap, 1, sizeof(TextTexture)));
    if (!t) return nullptr;
    t->format = four ? 1 : 2;
    t->width = u16(four ? (widest + 1) / 2 : widest);
    t->height = u16(lines * lineHeight);
    t->texelWidth = u16(four ? 2 * t->width : t->width);
    t->texelHeight = t->height;
    t->textureWidth = pow2(t->width);
    t->textureHeight = pow2(t->height);
    t->id = ttxTakeId();
    const u32 bytes = u32(t->textureWidth) * t->textureHeight;
    const int n = four ? 16 : 256;
    u8* block = t->id < 0 ? nullptr : static_cast<u8*>(memAllocAligned(heap, 16, bytes + u32(n) * 4));
    if (!block) {
        ttxReleaseId(t->id);
        memFree(t);
        return nullptr;
    }
    std::memset(block, 0, bytes);
    t->pixels = block;
    t->clut = reinterpret_cast<u32*>(block + bytes);
    const u8* pal = fontPaletteOf(slot);
    for (int j = 0; j < n; ++j) {
        int kk = j & 31;
        int logical = n == 256 && kk >= 8 && kk < 16 ? j + 8 : n == 256 && kk >= 16 && kk < 24 ? j - 8 : j;
        t->clut[logical] = guColour(pal + 4 * j);
    }
    // Every blit is clipped to the picture.
    const int texW = four ? 2 * t->textureWidth : t->textureWidth, texH = t->textureHeight;
    std::vector<u8> tmp;
    for (const Placed& pg : placed) {
        const Glyph* g = pg.glyph;
        const u32 raw = u32(g->bytesPerRow) * g->rows;
        tmp.assign(raw, 0);
        u32 lengths[2] = {raw, 0};
        if (raw && packInflate(reinterpret_cast<const void*>(uintptr_t(g->data)), tmp.data(), g->packedSize, 0, lengths) != 0)
            continue;
        for (int i = 0; i < g->rows; ++i) {
            const int ty = pg.y + i;
            if (ty < 0 || ty >= texH) continue;
            const int cols = four ? g->advance : g->bytesPerRow;
            for (int j = 0; j < cols; ++j) {
                const int tx = pg.x + j;
                if (tx < 0 || tx >= texW) continue;
                if (four) {
                    u8 b = tmp[size_t(i) * g->bytesPerRow + size_t(j / 2)];
                    u8 v = j & 1 ? b & 15 : b >> 4;
                    if (v) t->pixels[size_t(ty) * t->textureWidth + size_t(tx / 2)] |= u8(tx & 1 ? v << 4 : v);
                } else {
                    u8 v = tmp[size_t(i) * g->bytesPerRow + size_t(j)];
                    if (v) t->pixels[size_t(ty) * t->textureWidth + size_t(tx)] = v;
                }
            }
        }
    }
    const f32 u = uvOf(t->width, t->textureWidth), v = uvOf(t->height, t->textureHeight);
    const f32 uvs[4][3] = {{0, 0, 1}, {u, 0, 1}, {0, v, 1}, {u, v, 1}};
    std::memcpy(t->uv, uvs, sizeof uvs);
    const s16 cs[4][2] = {{0, 0}, {s16(t->width), 0}, {0, s16(t->height)}, {s16(t->width), s16(t->height)}};
    std::memcpy(t->corners, cs, sizeof cs);
    t->prev = gTail;
    (gTail ? gTail->next : gHead) = t;
    gTail = t;
    return t;
}

TextTexture* ttxCreate(int font, int w, int h, const char* s) { return ttxRender(font, w, h, s, memGetCurrentHeap()); }

s32 ttxGetTextureId(const TextTexture* t) { return t ? t->id : 0; }

void ttxFree(TextTexture* t) {
    if (!t) return;
    (t->prev ? t->prev->next : gHead) = t->next;
    (t->next ? t->next->prev : gTail) = t->prev;
    ttxReleaseId(t->id);
    memFree(t->pixels);
    memFree(t);
}

namespace {

// The picture as one index per texel, and back.
std::vector<u8> unpack(const TextTexture* t, int w, int h) {
    std::vector<u8> v(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v[size_t(y) * size_t(w) + size_t(x)] = u8(ttxPixel(t, x, y) < 0 ? 0 : ttxPixel(t, x, y));
    return v;
}

// Gives the record a new picture of w x h texels from the indices; false
// (nothing changed) when no id or memory is left.
bool repack(TextTexture* t, const std::vector<u8>& px, int w, int h, int heap) {
    const bool four = t->format == 1;
    const u16 width = u16(four ? (w + 1) / 2 : w), texW = pow2(width), texH = pow2(u32(h));
    const s32 id = ttxTakeId();
    const int n = four ? 16 : 256;
    const u32 bytes = u32(texW) * texH;
    u8* block = id < 0 ? nullptr : static_cast<u8*>(memAllocAligned(heap, 16, bytes + u32(n) * 4));
    if (!block) {
        ttxReleaseId(id);
        return false;
    }
    std::memset(block, 0, bytes);
    std::memcpy(block + bytes, t->clut, size_t(n) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            u8 v = px[size_t(y) * size_t(w) + size_t(x)];
            if (four) block[size_t(y) * texW + size_t(x / 2)] |= u8(x & 1 ? v << 4 : v & 15);
            else block[size_t(y) * texW + size_t(x)] = v;
        }
    ttxReleaseId(t->id);
    memFree(t->pixels);
    t->id = id;
    t->pixels = block;
    t->clut = reinterpret_cast<u32*>(block + bytes);
    t->width = width;
    t->height = u16(h);
    t->texelWidth = u16(four ? 2 * width : width);
    t->texelHeight = u16(h);
    t->textureWidth = texW;
    t->textureHeight = texH;
    return true;
}

}  // namespace

void ttxScale(TextTexture* t, const f32* scale, int heap) {
    if (!t || !scale) return;
    const int w = int(f32(t->width) * scale[0]) * (t->format == 1 ? 2 : 1), h = int(f32(t->height) * scale[1]);
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return;
    const std::vector<u8> src = unpack(t, t->texelWidth, t->texelHeight);
    std::vector<u8> dst(size_t(w) * size_t(h));
    // indices cannot be blended: the nearest texel
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x * t->texelWidth / w, sy = y * t->texelHeight / h;
            dst[size_t(y) * size_t(w) + size_t(x)] = src[size_t(sy) * t->texelWidth + size_t(sx)];
        }
    repack(t, dst, w, h, heap);
}

void ttxSlant(TextTexture* t, u8 amount, int heap) {
    if (!t || !amount) return;
    const int h = t->texelHeight, w0 = t->texelWidth;
    const int w = t->format == 1 ? 2 * (t->width + (amount + 1) / 2) : w0 + amount;
    const std::vector<u8> src = unpack(t, w0, h);
    std::vector<u8> dst(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const int shift = h ? amount * (h - y) / h : 0;
        for (int x = 0; x < w0; ++x)
            if (x + shift < w) dst[size_t(y) * size_t(w) + size_t(x + shift)] = src[size_t(y) * size_t(w0) + size_t(x)];
    }
    repack(t, dst, w, h, heap);
}

int ttxPixel(const TextTexture* t, int x, int y) {
    if (!t || y < 0 || y >= t->textureHeight || x < 0) return -1;
    if (t->format == 2) return x < t->textureWidth ? t->pixels[y * t->textureWidth + x] : -1;
    if (x >= 2 * t->textureWidth) return -1;
    u8 b = t->pixels[y * t->textureWidth + x / 2];
    return x & 1 ? b >> 4 : b & 15;
}
