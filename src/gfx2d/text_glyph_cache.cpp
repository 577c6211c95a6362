/*
 * Keeps drawn glyphs in texture pages, in one list of pages per font and edge mode, each page cut
 * into a grid of cells. txtGlyphGet returns the first cell of a glyph's block: a cached one if it
 * is found, else one that txtGlyphCreate places on a page with room or on a new page and draws.
 * Every cell returned carries one use, which txtFreeGlyphRun gives back. A page is freed with its
 * last use; until then its released glyphs can still be found and revived. txtGlyphCacheInit must
 * run first, because without the table txtGlyphGet returns null.
 */
#include "gfx2d/text_glyph_cache.h"

#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <algorithm>
#include <cstring>

namespace {

// Array of gCount entries, indexed by the number fontResolve gives.
GlyphCacheFont* gCache = nullptr;
int gCount = 0;

// The scratch work of one glyph stays within what the processor's scratchpad holds.
constexpr u32 kScratch = 16 * 1024;

// The packed UTF-8 bytes of U+E000..U+E0B8; txtGlyphGet gives these no edge.
bool isIcon(TextCharCode c) { return c >= 0xEE8080 && c <= 0xEE82B8; }

// Room for an edge, by edge mode: 2 bytes are 4 pixels of a 4-bit picture, so 2 pixels on each
// side, and 4 rows are 2 above and 2 below.
constexpr int kExtraW[3] = {0, 2, 2};   // bytes
constexpr int kExtraH[3] = {0, 4, 4};   // rows

bool sameEdge(const GlyphPage* p, int edgeMode, const u8* edge) {
    // Eight bytes: the text colour, then the edge colour, both RGBA. They are baked into the
    // page's palette, so pages with other colours cannot be shared; plain pages ignore them.
    return edgeMode == 0 || std::memcmp(p->edge, edge, 8) == 0;
}

int cellsOf(const GlyphPageList* l) { return int(l->cellsPerRow) * int(l->cellRows); }

GlyphCell* cellAt(GlyphPage* p, int x, int y) { return &p->cells[y * p->list->cellsPerRow + x]; }

int cellIndex(const GlyphPage* p, const GlyphCell* c) { return int(c - p->cells); }

// Counts every cell of the block, so that txtGlyphFindBlock sees them all as taken, but adds just
// one use to the page. The size comes from the first cell, so no other cell of the block may be
// passed.
void addUse(GlyphCell* first, int delta) {
    GlyphPage* p = first->page;
    const int i = cellIndex(p, first), w = p->list->cellsPerRow;
    for (int dy = 0; dy < first->down; ++dy)
        for (int dx = 0; dx < first->across; ++dx) p->cells[i + dy * w + dx].useCount = s16(p->cells[i + dy * w + dx].useCount + delta);
    p->useCount = u16(p->useCount + delta);
}

GlyphCell* txtGlyphFind(GlyphCacheFont& cf, TextCharCode code, int edgeMode, const u8* edge) {
    for (GlyphPage* p = cf.lists[edgeMode].head; p; p = p->next) {
        if (!sameEdge(p, edgeMode, edge)) continue;
        const int n = cellsOf(p->list);
        // Only the first cell of a block has across set. The use count is not tested, so a
        // released glyph that was not overwritten is found again.
        for (int i = 0; i < n; ++i)
            if (p->cells[i].code == code && p->cells[i].across) return &p->cells[i];
    }
    return nullptr;
}

// First fit, by rows from the top and from the left in each. A cell is free when its use count is
// 0, even if it still shows a released glyph.
bool txtGlyphFindBlock(GlyphPageList* l, GlyphPage* p, int across, int down, int* bx, int* by) {
    for (int y = 0; y + down <= l->cellRows; ++y)
        for (int x = 0; x + across <= l->cellsPerRow; ++x) {
            bool free = true;
            for (int dy = 0; dy < down && free; ++dy)
                for (int dx = 0; dx < across && free; ++dx) free = cellAt(p, x + dx, y + dy)->useCount == 0;
            if (free) {
                *bx = x;
                *by = y;
                return true;
            }
        }
    return false;
}

// The palette call takes the font's palette as it is stored: alpha on the
// 0..128 scale and 256-entry palettes in the console's block order.
void txtGlyphPagePalette(GlyphCacheFont& cf, GlyphPage* p, int edgeMode) {
    const u8* pal = fontPaletteOf(cf.slot);
    // Plain and 8-bit pages use the font's own palette; only 4-bit pages with an edge need a mixed
    // one.
    if (edgeMode == 0 || cf.format == 2) {
        txmSetClutPs2(p->texture, pal);
        return;
    }
    const u8* b = p->edge;
    const u8* e = p->edge + 4;
    u8 t[8][4];
    // The first eight entries are the font's, multiplied by the text colour; 255 leaves a channel
    // as it is.
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c) t[i][c] = u8(u32(pal[4 * i + c]) * b[c] / 255u);
    u8 out[16][4];
    for (int i = 0; i < 8; ++i) std::memcpy(out[i], t[i], 4);
    // Entry 8 is the pure edge colour, the index txtGlyphDraw writes for edge pixels. Its alpha is
    // halved to the 0..128 scale, with 255 set to 128 because the division would give 127.
    out[8][0] = e[0];
    out[8][1] = e[1];
    out[8][2] = e[2];
    out[8][3] = e[3] == 255 ? 128 : u8(e[3] / 2);
    // Entries 9..15 repeat levels 1..7 mixed over the edge colour by their alpha: text 200 over
    // edge 0 at alpha 64 gives 200 * 64 / 128 = 100.
    for (int i = 9; i < 16; ++i) {
        const u32 a = t[i - 8][3];
        for (int c = 0; c < 3; ++c) out[i][c] = u8((u32(e[c]) * (128 - std::min(a, 128u)) + u32(t[i - 8][c]) * a) / 128u);
        out[i][3] = u8(a);
    }
    txmSetClutPs2(p->texture, out);
}

GlyphPage* txtGlyphNewPage(GlyphCacheFont& cf, GlyphPageList* l, int edgeMode, const u8* edge) {
    // Each font owns 150 ids, 50 for each edge mode: font 2 with mode 1 starts at the base + 350.
    const u32 base = kGlyphPageIdBase + 150u * u32(cf.slot->defIndex) + 50u * u32(edgeMode);
    // The first id of the range that neither a page of the list nor another
    // texture of the registry holds: pages are bound by id when drawn.
    const auto taken = [&](u32 id) {
        for (GlyphPage* q = l->head; q; q = q->next)
            if (q->textureId == id) return true;
        return txmFind(id) != nullptr;
    };
    u32 n = 0;
    while (n < 50 && taken(base + n)) ++n;
    if (n >= 50) return nullptr;   // the next id would fall into another font's range
    const int cells = cellsOf(l);
    // The page record and its cells share one block, so freeing the page frees the cells too.
    const u32 bytes = u32(sizeof(GlyphPage) + sizeof(GlyphCell) * u32(cells));
    auto* p = static_cast<GlyphPage*>(memCallocAny(1, bytes));
    // a zeroed record of the current heap: every texel starts transparent
    TexImage* tex = p ? txmCreate(nullptr, base + n, cf.format == 2 ? kTexKindT8 : kTexKindT4, 128, cf.pageHeight) : nullptr;
    if (!tex) {
        if (p) memFree(p);
        return nullptr;
    }
    p->list = l;
    p->cells = reinterpret_cast<GlyphCell*>(p + 1);
    // The back pointer lets txtFreeGlyphRun reach the page from a cell alone.
    for (int i = 0; i < cells; ++i) p->cells[i].page = p;
    p->texture = tex;
    p->format = u8(cf.format);
    p->height = cf.pageHeight;
    // Must come before txtGlyphPagePalette, which reads the colours from the page.
    if (edge) std::memcpy(p->edge, edge, 8);
    p->textureId = base + n;
    txtGlyphPagePalette(cf, p, edgeMode);
    txmRegister(tex);
    // The list stays sorted by texture id. A freed id is used again, so a new page may belong in
    // the middle; without a larger id it goes to the tail.
    GlyphPage* at = l->head;
    while (at && at->textureId < p->textureId) at = at->next;
    p->next = at;
    p->prev = at ? at->prev : l->tail;
    (p->prev ? p->prev->next : l->head) = p;
    (at ? at->prev : l->tail) = p;
    return p;
}

// A released block whose cells the new block takes is no longer found.
void txtGlyphMarkBlock(GlyphPage* p, int x, int y, int across, int down) {
    const GlyphPageList* l = p->list;
    for (int cy = 0; cy < l->cellRows; ++cy)
        for (int cx = 0; cx < l->cellsPerRow; ++cx) {
            GlyphCell* c = cellAt(p, cx, cy);
            if (!c->across) continue;
            // Tests whole blocks, not just first cells: an old block at column 0 that is 2 wide
            // overlaps a new one at column 1, and its first cell must be cleared although the new
            // block does not cover it.
            bool overlap = cx < x + across && x < cx + c->across && cy < y + down && y < cy + c->down;
            if (overlap) c->code = 0, c->across = 0, c->down = 0;
        }
    for (int dy = 0; dy < down; ++dy)
        for (int dx = 0; dx < across; ++dx) {
            GlyphCell* c = cellAt(p, x + dx, y + dy);
            c->code = 0;
            c->across = c->down = 0;
        }
}

// Unpacks the glyph's picture, adds the edge, and copies the result into the page at the given
// byte column and row. False means a picture too large for the buffers, a failed unpacking or no
// memory for the linear copy.
bool txtGlyphDraw(GlyphCacheFont& cf, GlyphPageList* l, GlyphPage* p, GlyphCell* c, int xBytes, int yRows, int edgeMode) {
    const Glyph* g = c->glyph;
    const u32 raw = u32(g->bytesPerRow) * g->rows;
    const int bw = c->boxWidth, br = c->boxRows;
    if (raw > kScratch / 4 || u32(bw) * u32(br) > kScratch / 4) return false;
    u8 pic[kScratch / 4] = {};
    u32 lengths[2] = {raw, 0};
    // A glyph without picture bytes skips the unpacking and is drawn as an empty box.
    if (raw && packInflate(reinterpret_cast<const void*>(uintptr_t(g->data)), pic, g->packedSize, 0, lengths) != 0) return false;
    u8 box[kScratch / 4] = {};
    // 8-bit pages have no edge, so the box is as wide as the picture and the bytes can be copied
    // straight across.
    if (cf.format == 2) {
        for (u32 i = 0; i < raw; ++i) box[i] = pic[i];
    } else {
        // Work in pixels, one byte each, left pixel first.
        const int W = bw * 2, H = br;
        // Shifts the glyph by two pixels so that the edge has room on the left and above.
        const int ox = edgeMode ? 2 : 0, oy = edgeMode ? 2 : 0;
        u8 px[kScratch / 2] = {};
        u8 edgePic[kScratch / 2] = {};
        if (u32(W) * u32(H) > kScratch / 2) return false;
        for (int y = 0; y < g->rows; ++y)
            for (int x = 0; x < g->bytesPerRow * 2; ++x) {
                u8 b = pic[y * g->bytesPerRow + x / 2];
                px[(y + oy) * W + x + ox] = x & 1 ? b & 15 : b >> 4;
            }
        if (edgeMode) {
            // Mode 1 is a shadow to the right and below, up to two pixels away, without the far
            // corner (2, 2).
            static constexpr int kShadow[7][2] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}};
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    if (!px[y * W + x]) continue;
                    // Marks go to a separate picture; written into px they would be taken for
                    // glyph pixels and grow edges of their own.
                    auto mark = [&](int dx, int dy) {
                        int tx = x + dx, ty = y + dy;
                        if (tx >= 0 && tx < W && ty >= 0 && ty < H) edgePic[ty * W + tx] = 8;
                    };
                    if (edgeMode == 1) {
                        for (auto& o : kShadow) mark(o[0], o[1]);
                    } else {
                        // Mode 2 surrounds the pixel: the 5 by 5 square without its centre and
                        // four corners, 20 neighbours.
                        for (int dy = -2; dy <= 2; ++dy)
                            for (int dx = -2; dx <= 2; ++dx)
                                if (!(dx == 0 && dy == 0) && !(std::abs(dx) == 2 && std::abs(dy) == 2)) mark(dx, dy);
                    }
                }
            // The glyph goes on last, so no edge pixel covers it.
            for (int i = 0; i < W * H; ++i)
                if (px[i]) edgePic[i] = px[i];
            std::memcpy(px, edgePic, size_t(W) * size_t(H));
        }
        // the page holds the left pixel in the low nibble
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < bw; ++x) box[y * bw + x] = u8(px[y * W + 2 * x] | px[y * W + 2 * x + 1] << 4);
    }
    // The page is stored swizzled: the rows go into a linear copy of it.
    u8* linear = static_cast<u8*>(txmUnswizzleAll(p->texture, nullptr));
    if (!linear) return false;
    const int stride = cf.format == 2 ? 128 : 64;
    const int rowBytes = c->across * l->cellWidth;
    for (int y = 0; y < br; ++y) {
        u8* dst = linear + (yRows + y) * stride + xBytes;
        if (yRows + y >= p->height) break;
        // Clears the full width of the cells first, since a released glyph there may have been
        // wider than this one.
        std::memset(dst, 0, size_t(std::min(rowBytes, stride - xBytes)));
        std::memcpy(dst, box + y * bw, size_t(std::min(bw, stride - xBytes)));
    }
    txmSetPixels(p->texture, linear);
    memFree(linear);
    return true;
}

GlyphCell* txtGlyphCreate(GlyphCacheFont& cf, GlyphPageList* l, TextCharCode code, int edgeMode, const u8* edge) {
    const Glyph* g = fontFindGlyph(cf.slot, code);
    if (!g || !l->cellWidth || !l->cellHeight) return nullptr;
    // Rounds up to whole cells: a footprint of 9 bytes plus 2 for the edge in cells of 8 gives (9
    // + 2 + 7) / 8 = 2.
    const int across = std::max(1, (g->footWidth + kExtraW[edgeMode] + l->cellWidth - 1) / l->cellWidth);
    const int down = std::max(1, (g->footHeight + kExtraH[edgeMode] + l->cellHeight - 1) / l->cellHeight);
    if (across > l->cellsPerRow || down > l->cellRows) return nullptr;   // larger than a page
    // The picture must lie inside the cells its footprint takes: a damaged font's would draw over its neighbours.
    const int boxW = g->bytesPerRow + kExtraW[edgeMode], boxH = g->rows + kExtraH[edgeMode];
    if (boxW > across * l->cellWidth || boxH > down * l->cellHeight) return nullptr;
    GlyphPage* page = nullptr;
    int x = 0, y = 0;
    for (GlyphPage* p = l->head; p && !page; p = p->next)
        if (sameEdge(p, edgeMode, edge) && txtGlyphFindBlock(l, p, across, down, &x, &y)) page = p;
    if (!page) {
        page = txtGlyphNewPage(cf, l, edgeMode, edge);
        if (!page) return nullptr;
        // A new page is empty and the block was checked against the grid, so the first corner
        // fits.
        x = y = 0;
    }
    // Must run before the cell is filled in, as it clears every cell the block takes.
    txtGlyphMarkBlock(page, x, y, across, down);
    GlyphCell* c = cellAt(page, x, y);
    c->glyph = g;
    c->code = code;
    c->across = u8(across);
    c->down = u8(down);
    c->advance = g->advance;
    c->height = g->height;
    c->boxWidth = u8(boxW);
    c->boxRows = u8(boxH);
    // Cell widths are bytes; a byte holds two texels on a 4-bit page.
    const int texelMul = cf.format == 1 ? 2 : 1;
    const u32 left = u32(x * l->cellWidth * texelMul), top = u32(y * l->cellHeight);
    const u32 right = left + u32(c->boxWidth * texelMul), bottom = top + c->boxRows;
    // Coordinates are in sixteenths of a texel, 14 bits each, with v from bit 16: texel 10 is
    // stored as 160. The corners follow as top left, top right, bottom left, bottom right.
    auto uv = [](u32 u, u32 v) { return u64((u * 16) & 0x3FFF) | u64((v * 16) & 0x3FFF) << 16; };
    c->uv[0] = uv(left, top);
    c->uv[1] = uv(right, top);
    c->uv[2] = uv(left, bottom);
    c->uv[3] = uv(right, bottom);
    // The use is taken before drawing so that the failure path can return it through
    // txtFreeGlyphRun, which also removes a page created just for this glyph.
    addUse(c, +1);
    if (!txtGlyphDraw(cf, l, page, c, x * l->cellWidth, y * l->cellHeight, edgeMode)) {
        c->code = 0;   // a picture that cannot be drawn is not kept
        txtFreeGlyphRun(c);
        return nullptr;
    }
    return c;
}

}  // namespace

void txtGlyphCacheInit(int count) {
    txtGlyphCacheFree();
    if (count <= 0) return;
    gCache = static_cast<GlyphCacheFont*>(memCallocAny(u32(count), sizeof(GlyphCacheFont)));
    if (!gCache) return;
    gCount = count;
    for (int i = 0; i < count; ++i) gCache[i].slot = fontGetSlot(i);
}

// Every cell must have been returned before this call, and before txtGlyphCacheInit, which calls
// it: a page's list pointer leads into the array freed here.
void txtGlyphCacheFree() {
    if (gCache) memFree(gCache);
    gCache = nullptr;
    gCount = 0;
}

GlyphCell* txtGlyphGet(int font, TextCharCode code, int edgeMode, const u8* edgeColours) {
    if (!gCache) return nullptr;
    // A bad mode, missing colours or an icon falls back to the plain form instead of failing.
    if (edgeMode < 0 || edgeMode > 2 || (edgeMode && !edgeColours) || isIcon(code)) edgeMode = 0;
    const int provider = fontGlyphFont(font, code);
    const int def = fontResolve(provider);
    if (def < 0 || def >= gCount || !gCache[def].slot) return nullptr;
    GlyphCacheFont& cf = gCache[def];
    const FontHeader* h = fontHeaderOf(cf.slot);
    if (!h) return nullptr;
    if (GlyphCell* c = txtGlyphFind(cf, code, edgeMode, edgeColours)) {
        addUse(c, +1);
        return c;
    }
    // Chosen at the font's first glyph: 128 by 64 at 8 bits or 128 by 128 at 4 bits, 8192 bytes
    // either way.
    if (!cf.format) {
        cf.format = h->greyLevels == 256 ? 2 : 1;
        cf.pageWidth = 128;
        cf.pageHeight = h->greyLevels == 256 ? 64 : 128;
    }
    if (cf.format == 2 && edgeMode) edgeMode = 0;
    GlyphPageList* l = &cf.lists[edgeMode];
    // The grid is set only while the list has no page, since existing pages have cell arrays of
    // the old size. A plain 4-bit font with cell width 22 gets (22 + 2) / 2 = 12 bytes, so 64 / 12
    // = 5 cells per row.
    if (!l->head) {
        const int w = h->cellWidth + 2 + kExtraW[edgeMode];
        l->cellWidth = u8(std::min(cf.format == 2 ? w : w / 2, 255));
        l->cellsPerRow = l->cellWidth ? u8((cf.format == 2 ? 128 : 64) / l->cellWidth) : 0;
        l->cellHeight = u8(std::min(h->lineHeight + 2 + kExtraH[edgeMode], 255));
        l->cellRows = u8(cf.pageHeight / l->cellHeight);
    }
    return txtGlyphCreate(cf, l, code, edgeMode, edgeColours);
}

// Takes the cell txtGlyphGet returned, once for each get; null is ignored. After the page's last
// use the cell itself is gone and must not be touched.
void txtFreeGlyphRun(GlyphCell* c) {
    if (!c || !c->page) return;
    GlyphPage* p = c->page;
    addUse(c, -1);
    if (p->useCount) return;
    GlyphPageList* l = p->list;
    (p->prev ? p->prev->next : l->head) = p->next;
    (p->next ? p->next->prev : l->tail) = p->prev;
    // The texture leaves the registry before its memory is freed, so no lookup by id can reach it.
    txmUnregister(p->texture);
    memFree(p->texture);
    memFree(p);
}

int txtGlyphPageCount(int fontDef, int edgeMode) {
    if (!gCache || fontDef < 0 || fontDef >= gCount || edgeMode < 0 || edgeMode > 2) return 0;
    int n = 0;
    for (GlyphPage* p = gCache[fontDef].lists[edgeMode].head; p; p = p->next) ++n;
    return n;
}

// Makes a linear copy of the whole page for a single pixel, so it is slow. Returns the palette
// index, or -1 outside the page or without memory.
int txtGlyphPagePixel(const GlyphPage* p, int x, int y) {
    if (!p || x < 0 || x >= 128 || y < 0 || y >= p->height) return -1;
    u8* linear = static_cast<u8*>(txmUnswizzleAll(p->texture, nullptr));
    if (!linear) return -1;
    int v;
    if (p->format == 2) {
        v = linear[y * 128 + x];
    } else {
        const u8 b = linear[y * 64 + x / 2];
        v = x & 1 ? b >> 4 : b & 15;
    }
    memFree(linear);
    return v;
}

// Returns the four bytes of the entry as one number; 0 also stands for a null page or an index out
// of range.
u32 txtGlyphPageColour(const GlyphPage* p, int index) {
    const u8* c = p && index >= 0 && index < txmClutEntryCount(p->texture) ? txmClutEntry(p->texture, index) : nullptr;
    return c ? rdU32(c) : 0;
}
