/*
 * Lays out a string glyph by glyph, inflates the glyph pictures into one indexed picture and makes
 * a texture of it under an id from a fixed pool. ttxRender finishes the layout first, since the
 * picture's size is known only after the last line. The texture belongs to a handle; a TextTexture
 * keeps just a reference, so each use resolves it again and may get null. ttxScale and ttxSlant
 * make the new texture under a second id before the first is given back. The id flags, letter
 * spacing and object list are shared by all calls.
 */
#include "gfx2d/text_texture.h"

#include "gfx2d/font.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/text_decoder.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Bit 0 of an entry marks the id kTtxFirstId + index as taken.
u8 gIds[kTtxIdCount];
s32 gNextId = kTtxFirstId;
s8 gSpacing = 0;
TextTexture* gHead = nullptr;
TextTexture* gTail = nullptr;

// A glyph and its top left pixel, kept from the layout until the blit. It points at the font's own
// glyph record, so the font must stay loaded that long.
struct Placed {
    const Glyph* glyph;
    int x, y;
};

// -1 when all 500 ids are taken.
s32 ttxTakeId() {
    // The search starts behind the id handed out last, so a freed id is not reused at once. With
    // gNextId at 26999 and that id taken, k = 1 gives 27000, which wraps to 26500.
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

// Ids outside the pool are ignored, so the -1 of a failed ttxTakeId may be passed in.
void ttxReleaseId(s32 id) {
    if (id >= kTtxFirstId && id < kTtxFirstId + kTtxIdCount) gIds[id - kTtxFirstId] &= u8(~1u);
}

// Smallest power of two that holds v, but at least 2: 0 gives 2, 64 stays 64 and 65 gives 128.
u16 pow2(u32 v) {
    u32 p = 2;
    while (p < v) p <<= 1;
    return u16(p);
}

// Share of the texture that the text covers, rounded to five decimals: 3 of 128 gives (300000 +
// 64) / 128 = 2344.25, floored to 2344, so 0.02344.
f32 uvOf(u32 size, u32 tex) { return f32(std::floor(f64(u64(size) * 100000 + tex / 2) / f64(tex))) / 100000.0f; }

}  // namespace

// Forgets objects and ids without freeing anything; the letter spacing stays as set.
void ttxReset() {
    std::memset(gIds, 0, sizeof gIds);
    gNextId = kTtxFirstId;
    gHead = gTail = nullptr;
}

void ttxSetLetterSpacing(s8 px) { gSpacing = px; }

// The two sizes go unused: the widest line and the line count decide the picture's size. The
// caller owns the result and gives it back with ttxFree.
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
        // The end closes a line just as a newline does, so an empty string still gets one line
        // height.
        if (!st.printable && (st.kind == TDEC_END || st.kind == TDEC_NEWLINE)) {
            widest = pen > widest ? pen : widest;
            pen = 0;
            y += lineHeight;
            ++lines;
            // Kerning starts afresh so that no pair spans two lines.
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
        // Only mode 2 moves the pen. A character outside the kerning set puts the mode back to 1,
        // so the next one is not kerned against a letter further left.
        if (k.mode) {
            if (fontKernIsKernChar(code)) {
                if (k.mode == 2) pen += int(fontKernAdjust(&k, code));
                fontKernSetLeft(&k, code);
            } else {
                k.mode = 1;
            }
        }
        // Negative spacing is skipped where it would bring the pen to 0 or below, which keeps the
        // first glyph of a line at 0. Positive spacing also shifts that first glyph.
        if (pen + gSpacing > 0) pen += gSpacing;
        placed.push_back({g, pen, y});
        pen += g->advance;
    }
    const bool four = h->greyLevels == 16;
    TextTexture* t = static_cast<TextTexture*>(memCalloc(heap, 1, sizeof(TextTexture)));
    if (!t) return nullptr;
    t->format = four ? 1 : 2;
    // In 4-bit pictures the width counts bytes of two pixels: a widest line of 25 pixels gives
    // width 13, texelWidth 26, textureWidth 16 and a texture 32 pixels wide.
    t->width = u16(four ? (widest + 1) / 2 : widest);
    t->height = u16(lines * lineHeight);
    t->texelWidth = u16(four ? 2 * t->width : t->width);
    t->texelHeight = t->height;
    t->textureWidth = pow2(t->width);
    t->textureHeight = pow2(t->height);
    t->id = ttxTakeId();
    const int kind = four ? kTexKindT4 : kTexKindT8, texelW = four ? 2 * t->textureWidth : t->textureWidth;
    TexImage* tex = t->id < 0 ? nullptr : txmAllocForKind(kind, texelW, t->textureHeight, heap);
    const u32 bytes = u32(t->textureWidth) * t->textureHeight;
    u8* picture = tex ? static_cast<u8*>(memCallocAny(1, bytes)) : nullptr;
    if (!picture || !txmCreate(tex, u32(t->id), kind, texelW, t->textureHeight)) {
        if (tex) memFree(tex);
        if (picture) memFree(picture);
        ttxReleaseId(t->id);
        memFree(t);
        return nullptr;
    }
    txmSetClutPs2(tex, fontPaletteOf(slot));
    // Every blit is clipped to the picture: linear rows of textureWidth bytes,
    // in 4-bit pictures the left pixel in the low nibble.
    const int texW = texelW, texH = t->textureHeight;
    std::vector<u8> tmp;
    for (const Placed& pg : placed) {
        const Glyph* g = pg.glyph;
        const u32 raw = u32(g->bytesPerRow) * g->rows;
        tmp.assign(raw, 0);
        // A glyph of zero bytes needs no inflating. One that fails to inflate is left out, while
        // its advance stays in the layout.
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
                    // Font rows hold the left pixel in the high nibble, the picture in the low
                    // one, so the nibbles change places here.
                    u8 v = j & 1 ? b & 15 : b >> 4;
                    if (v) picture[size_t(ty) * t->textureWidth + size_t(tx / 2)] |= u8(tx & 1 ? v << 4 : v);
                } else {
                    u8 v = tmp[size_t(i) * g->bytesPerRow + size_t(j)];
                    // Zero pixels are skipped so that the empty margin of a glyph does not erase a
                    // neighbour it overlaps.
                    if (v) picture[size_t(ty) * t->textureWidth + size_t(tx)] = v;
                }
            }
        }
    }
    txmSetPixels(tex, picture);
    memFree(picture);
    t->ref = txhRef(txhAcquire(tex));
    if (!t->ref.serial) {
        // the id has a texture already: this one is not kept
        memFree(tex);
        ttxReleaseId(t->id);
        memFree(t);
        return nullptr;
    }
    const f32 u = uvOf(t->width, t->textureWidth), v = uvOf(t->height, t->textureHeight);
    const f32 uvs[4][3] = {{0, 0, 1}, {u, 0, 1}, {0, v, 1}, {u, v, 1}};
    std::memcpy(t->uv, uvs, sizeof uvs);
    // The corners use the units of width, so bytes across for 4-bit pictures.
    const s16 cs[4][2] = {{0, 0}, {s16(t->width), 0}, {0, s16(t->height)}, {s16(t->width), s16(t->height)}};
    std::memcpy(t->corners, cs, sizeof cs);
    t->prev = gTail;
    (gTail ? gTail->next : gHead) = t;
    gTail = t;
    return t;
}

TextTexture* ttxCreate(int font, int w, int h, const char* s) { return ttxRender(font, w, h, s, memGetCurrentHeap()); }

// txhHeld clears a dead reference, which is why ref is mutable behind a const object.
TexHandle* ttxGetTexture(const TextTexture* t) { return t ? txhHeld(&t->ref, "text texture %d", t->id) : nullptr; }
s32 ttxGetTextureId(const TextTexture* t) { return s32(txhGetId(ttxGetTexture(t))); }

void ttxFree(TextTexture* t) {
    if (!t) return;
    (t->prev ? t->prev->next : gHead) = t->next;
    (t->next ? t->next->prev : gTail) = t->prev;
    ttxReleaseId(t->id);
    // When the texture was freed elsewhere txhDeref gives null, and txhRelease then does nothing.
    txhRelease(txhDeref(t->ref));
    memFree(t);
}

namespace {

// The copy under a new pool id takes the place of the old texture; a copy
// that cannot be made keeps the old texture and id.
bool replaceWith(TextTexture* t, TexHandle* copy, s32 id) {
    if (!copy) {
        ttxReleaseId(id);
        return false;
    }
    ttxReleaseId(t->id);
    txhRelease(txhDeref(t->ref));
    t->id = id;
    t->ref = txhRef(copy);
    return true;
}

}  // namespace

void ttxScale(TextTexture* t, const f32* scale, int heap) {
    if (!t || !scale) return;
    // The old id stays taken until the copy exists, so the two textures can be registered side by
    // side.
    const s32 id = ttxTakeId();
    if (id < 0) return;
    const TxhSize size{t->texelWidth, t->texelHeight};
    if (!replaceWith(t, txhScaledCopy(ttxGetTexture(t), scale, &size, id, heap), id)) return;
    const bool four = t->format == 1;
    // Fractions are cut off: 13 bytes scaled by 1.5 give 19, so texelWidth becomes 38.
    t->width = u16(f32(t->width) * scale[0]);
    t->height = u16(f32(t->height) * scale[1]);
    t->texelWidth = u16(four ? 2 * t->width : t->width);
    t->texelHeight = t->height;
    t->textureWidth = pow2(t->width);
    t->textureHeight = pow2(t->height);
}

void ttxSlant(TextTexture* t, u8 amount, int heap) {
    if (!t || !amount) return;
    const s32 id = ttxTakeId();
    if (id < 0) return;
    const s32 width = t->texelWidth;
    if (!replaceWith(t, txhSlantCopy(ttxGetTexture(t), amount, t->texelHeight, &width, id, heap), id)) return;
    const bool four = t->format == 1;
    // The lean widens the rows, in whole bytes for 4-bit pictures: amount 5 adds 3 bytes, thus 6
    // pixels. The height keeps its value.
    t->width = u16(t->width + (four ? (amount + 1) / 2 : amount));
    t->texelWidth = u16(four ? 2 * t->width : t->width);
    t->textureWidth = pow2(t->width);
}

int ttxPixel(const TextTexture* t, int x, int y) {
    const TexHandle* h = ttxGetTexture(t);
    const TexImage* tex = h ? h->texture : nullptr;
    // The bounds are those of the whole texture, so the padding beyond the text can be read too.
    if (!tex || y < 0 || y >= tex->height || x < 0 || x >= tex->width) return -1;
    u8* linear = static_cast<u8*>(txmUnswizzleAll(tex, nullptr));
    if (!linear) return -1;
    const u32 row = txmLevelRowBytes(tex, 0);
    int v;
    if (t->format == 2) {
        v = linear[u32(y) * row + u32(x)];
    } else {
        const u8 b = linear[u32(y) * row + u32(x) / 2];
        v = x & 1 ? b >> 4 : b & 15;
    }
    memFree(linear);
    return v;
}
