/*
 * Turns strings into lists of glyphs and draws them as textured sprites through the render queue.
 * Creation expands and copies the string, decodes it into one glyph per printable character and
 * registers a queue entry whose callback is txtDraw. Setters mostly just store a value and set
 * dirty bits; txtRefresh later does the layout, colour and page work those bits ask for, and
 * txtUpdateDraw then queues the object. Decoding goes through the single global gTextCharState, so
 * every walk over a string resets it first, and the measuring functions save and restore it around
 * their own use.
 */
#include "gfx2d/text_object.h"

#include "console/gu.h"
#include "gfx2d/char_flags.h"
#include "gfx2d/font_alias.h"
#include "gfx2d/text_decoder.h"
#include "gfx2d/text_layout.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"

#include <cfloat>
#include <cstring>

namespace {

// Character and line spacing given to new objects with an edge mode; plain text starts at zero.
// Read only at creation, so a change does not reach existing objects.
f32 gDefaultSpacing[2];

constexpr u8 kWhite[4] = {255, 255, 255, 255};
constexpr u8 kDefaultEdge[8] = {255, 255, 255, 255, 0, 0, 0, 255};

// 255 maps to 128, not 127, while 254 gives 127. Code that writes full alpha directly stores the
// pair 255 and 128 to agree with this.
u8 half(u8 v) { return v == 255 ? 128 : u8(v / 2); }

void txtGlyphSetColour(TextGlyph* g, const u8* rgba) {
    // Glyphs with flag bit 0 keep white and take only the alpha, so text colours and colour
    // escapes do not tint them.
    if (g->flags & 1) {
        g->colour[0] = g->colour[1] = g->colour[2] = 255;
        g->colour[3] = rgba[3];
    } else {
        std::memcpy(g->colour, rgba, 4);
    }
    for (int i = 0; i < 4; ++i) g->colourHalf[i] = half(g->colour[i]);
    g->one = 1.0f;
}

// The copy expands inline replacements and keeps every other escape.
char* txtCopyString(const char* s) {
    // The first pass only adds up output lengths. Two plain bytes and an inline escape with a
    // five-byte replacement give 7, so 8 bytes are allocated, and the zeroed last byte is the
    // terminator.
    tdecResetState();
    u32 sum = 0;
    bool inl = false;
    for (const char* p = s;;) {
        tdecNext(p);
        if (!gTextCharState.printable && gTextCharState.kind == TDEC_END) break;
        sum += gTextCharState.outLen;
        inl |= !gTextCharState.printable && gTextCharState.kind == TDEC_INLINE;
        p += gTextCharState.srcLen;
    }
    auto* out = static_cast<char*>(memCallocAny(1, sum + 1));
    if (!out) return nullptr;
    // Without inline escapes the output equals the source, so one copy of the measured bytes is
    // enough.
    if (!inl) {
        std::memcpy(out, s, sum);
        return out;
    }
    // The second pass must start from the same decoder state as the first, or its elements could
    // differ from the lengths just measured.
    tdecResetState();
    u32 at = 0;
    for (const char* p = s;;) {
        tdecNext(p);
        const TextCharState& st = gTextCharState;
        if (!st.printable && st.kind == TDEC_END) break;
        if (!st.printable && st.kind == TDEC_INLINE) std::memcpy(out + at, st.replacement, st.outLen);
        else std::memcpy(out + at, p, st.outLen);
        at += st.outLen;
        p += st.srcLen;
    }
    return out;
}

// Appends a glyph for the character now in gTextCharState, so it has to run before the next
// tdecNext. The colour set here leaves out the opacity; callers set dirty to 255 after building,
// and txtRecolour then applies it.
void txtNewGlyph(TextObj* t, int font) {
    auto* g = static_cast<TextGlyph*>(memCallocAny(1, sizeof(TextGlyph)));
    if (!g) return;
    g->code = gTextCharState.code;
    g->flags = u8(cflgGet(font, g->code));
    txtGlyphSetColour(g, gTextCharState.colourOverride ? gTextCharState.colour : t->colour);
    g->cell = txtGlyphGet(font, g->code, t->edgeMode, t->edgeColours);
    for (auto& c : g->corners) c[3] = 1.0f;
    (t->lastGlyph ? t->lastGlyph->next : t->firstGlyph) = g;
    t->lastGlyph = g;
    ++t->glyphCount;
}

// Appends to the existing list, so an old list must go through txtFreeGlyphs first. The object's
// font, colour and edge settings must already be in place, because each glyph takes its cell from
// them.
void txtBuildGlyphs(TextObj* t) {
    tdecResetState();
    int font = t->fontId;
    for (const char* p = t->string;;) {
        tdecNext(p);
        const TextCharState& s = gTextCharState;
        if (s.printable) {
            txtNewGlyph(t, font);
        } else if (s.kind == TDEC_END) {
            break;
        } else if (s.kind == TDEC_FONT && fontIsLoaded(s.fontId)) {
            // an escape to a font that is not loaded keeps the current one
            font = fontResolve(s.fontId);
        }
        p += gTextCharState.srcLen;
    }
}

void txtFreeGlyphs(TextObj* t) {
    for (TextGlyph* g = t->firstGlyph; g;) {
        // The link is read before the glyph that holds it is freed.
        TextGlyph* n = g->next;
        txtFreeGlyphRun(g->cell);
        memFree(g);
        g = n;
    }
    t->firstGlyph = t->lastGlyph = nullptr;
    t->glyphCount = 0;
    // The typewriter cursor points into the freed list. Left null, it makes the next
    // txtTypewriterStep switch the effect off.
    t->twGlyph = nullptr;
}

// Decodes the string again and steps through the glyph list in parallel, one glyph per printable
// character, so string and list must belong together. Colour escapes change the running colour for
// the glyphs that follow.
void txtRecolour(TextObj* t) {
    tdecResetState();
    u8 cur[4];
    std::memcpy(cur, t->colour, 4);
    TextGlyph* g = t->firstGlyph;
    for (const char* p = t->string; g;) {
        tdecNext(p);
        const TextCharState& s = gTextCharState;
        if (s.printable) {
            // Opacity scales the alpha only: alpha 200 at opacity 0.5 gives 100. The running
            // colour stays unscaled, so the factor is not applied twice.
            u8 c[4] = {cur[0], cur[1], cur[2], u8(f32(cur[3]) * t->opacity)};
            txtGlyphSetColour(g, c);
            g = g->next;
        } else if (s.kind == TDEC_END) {
            break;
        } else if (s.kind == TDEC_COLOUR) {
            std::memcpy(cur, s.colour, 4);
        }
        p += s.srcLen;
    }
}

// Collects each texture page once, in order of first use: cells on pages A, B, A give the list A,
// B. The list holds at most 64 pages. The object owns the array but not the pages it points to.
void txtBuildPageList(TextObj* t) {
    if (t->pages) memFree(t->pages);
    t->pages = nullptr;
    t->pageCount = 0;
    GlyphPage* seen[64];
    int n = 0;
    for (TextGlyph* g = t->firstGlyph; g; g = g->next) {
        if (!g->cell) continue;
        GlyphPage* p = g->cell->page;
        bool known = false;
        for (int i = 0; i < n && !known; ++i) known = seen[i] == p;
        if (!known && n < 64) seen[n++] = p;
    }
    if (!n) return;
    t->pages = static_cast<GlyphPage**>(memAllocAny(u32(n) * sizeof(GlyphPage*)));
    if (!t->pages) return;
    std::memcpy(t->pages, seen, size_t(n) * sizeof(GlyphPage*));
    t->pageCount = u16(n);
}

// Fades in one glyph at a time, one step per refresh. With twFrames 4 the step is 63, and a glyph
// shows alpha 0, 63, 126 and then 255, since the fourth step replaces 189 with full alpha.
void txtTypewriterStep(TextObj* t) {
    if (!t->twStarted) {
        // The first step hides all glyphs and clears drawn, so the object is not queued on that
        // refresh.
        for (TextGlyph* g = t->firstGlyph; g; g = g->next) g->colour[3] = 0, g->colourHalf[3] = 0;
        t->drawn = 0;
        t->twStarted = 1;
    } else {
        t->drawn = 1;
    }
    TextGlyph* g = t->twGlyph;
    if (!g) {
        t->twOn = 0;
        return;
    }
    g->colour[3] = t->twAlpha;
    g->colourHalf[3] = half(t->twAlpha);
    t->twAlpha = u8(t->twAlpha + t->twStep);
    if (++t->twCounter >= t->twFrames) {
        t->twCounter = 0;
        t->twAlpha = 0;
        g->colour[3] = 255;
        g->colourHalf[3] = 128;
        ++t->twRevealed;
        // twRevealed starts at 1 and grows after each finished glyph. With three glyphs it reaches
        // 4 after the last one, which ends the effect before the cursor would move past the end.
        if (t->twRevealed > t->glyphCount) t->twOn = 0;
        else t->twGlyph = g->next;
    }
}

TextObj* txtCreate(int font, const f32* pos, const char* string, int edgeMode, const u8* edge) {
    if (!string || !fontIsLoaded(font)) return nullptr;
    const FontAlias* alias = fontAliasFind(font);
    const int def = alias ? alias->target : font;
    // Edges need a font with 16 grey levels; for other fonts the request falls back to plain text.
    if (fontGetGreyLevels(def) != 16) edgeMode = 0;
    auto* t = static_cast<TextObj*>(memCallocAny(1, sizeof(TextObj)));
    if (!t) return nullptr;
    // Alias and resolved font must be stored before txtSetBox and txtSetScale, which read them.
    // aliasId keeps the id the caller asked for, while fontId is the font actually used.
    t->slot = fontGetSlot(def);
    t->alias = alias;
    t->fontId = def;
    t->aliasId = font;
    t->edgeMode = u8(edgeMode < 0 || edgeMode > 2 ? 0 : edgeMode);
    std::memcpy(t->edgeColours, edge ? edge : kDefaultEdge, 8);
    t->x = pos ? pos[0] : 0.0f;
    t->y = pos ? pos[1] : 0.0f;
    txtSetBox(t, FLT_MAX, FLT_MAX);
    t->visible = 1;
    std::memcpy(t->colour, kWhite, 4);
    t->string = txtCopyString(string);
    // At this point the object owns nothing else, so freeing the structure is enough.
    if (!t->string) {
        memFree(t);
        return nullptr;
    }
    t->opacity = 1.0f;
    t->depth = pos ? pos[2] : 0.0f;
    txtSetScale(t, nullptr);
    t->noStartRule = 1;
    if (t->edgeMode) {
        t->charSpacing = gDefaultSpacing[0];
        t->lineSpacing = gDefaultSpacing[1];
    }
    t->layer = u8(rqDefaultLayer());
    t->entry = rqEntryNew();
    rqEntrySet(t->entry, t, txtDraw);
    txtBuildGlyphs(t);
    t->dirty = 255;
    return t;
}

// Attaches a frame node that runs txtUpdateDraw on the object. Objects made without it have a null
// node, and their owner has to call the update itself. A failed creation passes through as null.
TextObj* withNode(TextObj* t) {
    if (t) t->node = rqAddFrameNode(t, txtUpdateDraw);
    return t;
}

// *bound is the page id bound last, 0 after the reset.
void txtDrawGlyph(const TextGlyph* g, u32* bound) {
    const u32 id = g->cell->page->textureId;
    // Neighbouring glyphs on the same page share one bind. After a failed bind the old id stays
    // recorded, so the next glyph of the new page tries again.
    if (id != *bound) {
        if (!gfxBindTextureAlias(id)) return;
        *bound = id;
    }
    struct Vertex {
        u16 u, v;
        f32 x, y, z;
    };
    // The layout must match the vertex format flags in the draw call: two 16-bit texture
    // coordinates, then three floats, without padding.
    static_assert(sizeof(Vertex) == 16);
    // The vertices live in the display list, so they are still there when the hardware reads them
    // after this function has returned.
    auto* v = static_cast<Vertex*>(sceGuGetMemory(2 * sizeof(Vertex)));
    if (!v) return;
    const u64 lt = g->cell->uv[0], rb = g->cell->uv[3];
    // Texture coordinates are packed with four fraction bits, which the shift drops: a low field
    // of 0x120 becomes texel 18. Screen positions are in sixteenths with a fixed offset: 29088 /
    // 16 - 1808 is 10. A sprite needs just two opposite corners, here 0 and 3.
    v[0] = {u16((lt >> 4) & 0x3FF), u16((lt >> 20) & 0x3FF), f32(g->screen[0].x) / 16.0f - 1808.0f,
            f32(g->screen[0].y) / 16.0f - 1912.0f, f32(g->screen[0].z)};
    v[1] = {u16((rb >> 4) & 0x3FF), u16((rb >> 20) & 0x3FF), f32(g->screen[3].x) / 16.0f - 1808.0f,
            f32(g->screen[3].y) / 16.0f - 1912.0f, f32(g->screen[3].z)};
    // The vertices carry no colour, so it is set for the whole sprite. Red goes into the low byte
    // and alpha into the high one: {255, 0, 0, 128} becomes 0x800000FF.
    sceGuColor(u32(g->colour[3]) << 24 | u32(g->colour[2]) << 16 | u32(g->colour[1]) << 8 | g->colour[0]);
    sceGuDrawArray(GU_SPRITES, GU_TRANSFORM_2D | GU_VERTEX_32BITF | GU_TEXTURE_16BIT, 2, nullptr, v);
}

// Measures the first element of the text and returns how many source bytes it takes, 0 at the end
// of the string or for a font that is not loaded. Escapes without a glyph leave the output at 0
// but still return their length, so a caller can step over them.
int metric(int font, const char* text, u8* out, bool height) {
    *out = 0;
    if (!fontIsLoaded(font)) return 0;
    TextCharState saved;
    // Saving the decoder state lets a caller measure in the middle of its own walk over a string.
    tdecSaveState(&saved);
    tdecResetState();
    tdecNext(text);
    TextCharState s = gTextCharState;
    tdecRestoreState(&saved);
    if (s.printable) {
        const Glyph* g = fontFindGlyph(fontGetSlot(font), s.code);
        *out = g ? (height ? g->height : g->advance) : 0;
        return s.srcLen;
    }
    if (s.kind == TDEC_END) return 0;
    // Only the first element of the replacement is measured here; txtCharWidth measures all of it.
    if (s.kind == TDEC_INLINE) return metric(font, s.replacement, out, height);
    return s.srcLen;
}

}  // namespace

// ---- creation

TextObj* txtNew(int font, const f32* pos, const char* s) { return txtCreate(font, pos, s, 0, nullptr); }
TextObj* txtNewAuto(int font, const f32* pos, const char* s) { return withNode(txtNew(font, pos, s)); }
TextObj* txtNewEdged(int font, const f32* pos, const char* s, int mode, const u8* edge) {
    return txtCreate(font, pos, s, mode, edge);
}
TextObj* txtNewEdgedAuto(int font, const f32* pos, const char* s, int mode, const u8* edge) {
    return withNode(txtNewEdged(font, pos, s, mode, edge));
}

// The queue entry and the frame node both refer to the object, so they are released before its
// memory.
void txtFree(TextObj* t) {
    if (!t) return;
    rqEntryFree(t->entry);
    rqFreeFrameNode(t->node);
    txtFreeGlyphs(t);
    if (t->string) memFree(t->string);
    if (t->pages) memFree(t->pages);
    memFree(t);
}

// ---- setters

void txtSetString(TextObj* t, const char* s) {
    // Ignored while the typewriter runs, since its cursor points into the current glyphs. The
    // quick comparison can miss a match because the stored string has its inline escapes expanded.
    if (!t || !s || t->twOn || (t->string && std::strcmp(t->string, s) == 0)) return;
    // Copying before anything is freed keeps the old text intact when memory runs out, and lets
    // the new string point into the old one.
    char* copy = txtCopyString(s);
    if (!copy) return;
    if (t->string && std::strcmp(t->string, copy) == 0) {   // the same once expanded
        memFree(copy);
        return;
    }
    txtFreeGlyphs(t);
    if (t->string) memFree(t->string);
    t->string = copy;
    txtBuildGlyphs(t);
    if (t->pages) memFree(t->pages);
    // The old pages belong to the cells just released; dirty 255 below has the list built again.
    t->pages = nullptr;
    t->pageCount = 0;
    t->dirty = 255;
}

void txtSetPos(TextObj* t, f32 x, f32 y) {
    if (!t || (t->x == x && t->y == y)) return;
    t->x = x;
    t->y = y;
    t->dirty |= TXT_DIRTY_POS;
}

// Counts as a position change because txtDrawGlyph takes z from the glyph corners, not from this
// field.
void txtSetDepth(TextObj* t, f32 z) {
    if (!t || t->depth == z) return;
    t->depth = z;
    t->dirty |= TXT_DIRTY_POS;
}

// The box is never smaller than one cell, scaled by the alias when its state is 2: a 16-wide cell
// with alias scale 1.5 raises a requested width of 10 to 24.
void txtSetBox(TextObj* t, f32 w, f32 h) {
    if (!t || !fontIsLoaded(t->fontId)) return;
    const f32 sx = t->alias && t->alias->state == 2 ? t->alias->scaleX : 1.0f;
    const f32 sy = t->alias && t->alias->state == 2 ? t->alias->scaleY : 1.0f;
    const f32 minW = f32(fontGetCellWidth(t->fontId)) * sx, minH = f32(fontGetCellHeight(t->fontId)) * sy;
    w = w < minW ? minW : w;
    h = h < minH ? minH : h;
    if (t->boxWidth == w && t->boxHeight == h) return;
    t->boxWidth = w;
    t->boxHeight = h;
    t->dirty |= TXT_DIRTY_LAYOUT;
}

// Stores the product of the caller's scale and the alias scale, so 2.0 on an alias of 0.5 is kept
// as 1.0. A null scale means 1.0 before that product.
void txtSetScale(TextObj* t, const f32* scale) {
    if (!t) return;
    f32 sx = scale ? scale[0] : 1.0f, sy = scale ? scale[1] : 1.0f;
    if (t->alias && t->alias->state == 2) {
        sx *= t->alias->scaleX;
        sy *= t->alias->scaleY;
    }
    if (t->scaleX == sx && t->scaleY == sy) return;
    t->scaleX = sx;
    t->scaleY = sy;
    t->dirty |= TXT_DIRTY_LAYOUT;
}

void txtSetSpacing(TextObj* t, const f32* s) {
    if (!t || !s || (t->charSpacing == s[0] && t->lineSpacing == s[1])) return;
    t->charSpacing = s[0];
    t->lineSpacing = s[1];
    t->dirty |= TXT_DIRTY_LAYOUT;
}

// Bit 0x10 of the same byte is the shrink flag, so setting a plain alignment also clears shrink;
// call txtSetShrink afterwards to keep it.
void txtSetHAlign(TextObj* t, u8 v) {
    if (!t || t->hAlign == v) return;
    t->hAlign = v;
    t->dirty |= TXT_DIRTY_LAYOUT;
}

void txtSetVAlign(TextObj* t, u8 v) {
    if (!t || t->vAlign == v) return;
    t->vAlign = v;
    t->dirty |= TXT_DIRTY_LAYOUT;
}

void txtSetShrink(TextObj* t) {
    if (t) txtSetHAlign(t, u8(t->hAlign | 0x10));
}

void txtClearShrink(TextObj* t) {
    if (t) txtSetHAlign(t, u8(t->hAlign & ~0x10));
}

void txtSetWrapMode(TextObj* t, u8 mode) {
    if (!t || t->wrapMode == mode) return;
    t->wrapMode = mode;
    t->dirty |= TXT_DIRTY_LAYOUT;
}

void txtSetColor(TextObj* t, const u8* rgba) {
    if (!t || !rgba || std::memcmp(t->colour, rgba, 4) == 0) return;
    std::memcpy(t->colour, rgba, 4);
    t->dirty |= TXT_DIRTY_COLOUR;
}

void txtSetAlpha(TextObj* t, u8 a) {
    if (!t || t->colour[3] == a) return;
    t->colour[3] = a;
    t->dirty |= TXT_DIRTY_COLOUR;
}

void txtSetOpacity(TextObj* t, f32 o) {
    if (!t) return;
    o = o > 1.0f ? 1.0f : o < 0.0f ? 0.0f : o;
    if (t->opacity == o) return;
    t->opacity = o;
    t->dirty |= TXT_DIRTY_COLOUR;
}

// Returns the object only if its glyphs were rebuilt, and null if the call was refused or changed
// nothing. Cells depend on the edge mode and colours, so a recolour would not be enough.
TextObj* txtSetEdge(TextObj* t, int mode, const u8* edge) {
    if (!t || (mode != 0 && !edge)) return nullptr;
    if (fontGetGreyLevels(t->fontId) != 16) mode = 0;
    const u8* colours = edge ? edge : t->edgeColours;
    if (t->edgeMode == mode && std::memcmp(t->edgeColours, colours, 8) == 0) return nullptr;
    txtFreeGlyphs(t);
    t->edgeMode = u8(mode);
    // The source may be the object's own array when no colours were passed, hence memmove.
    std::memmove(t->edgeColours, colours, 8);
    txtBuildGlyphs(t);
    t->dirty = 255;
    return t;
}

void txtSetTypewriter(TextObj* t, int on, int frames) {
    if (!t || !t->firstGlyph) return;
    if (on) {
        t->twOn = 1;
        t->twFrames = u8(frames <= 0 ? 1 : frames > 255 ? 255 : frames);
        t->twCounter = 0;
        t->twAlpha = 0;
        // Rounding down keeps the byte from wrapping within one glyph: 10 frames give step 25 and
        // a sum of 250.
        t->twStep = u8(255.0f / f32(t->twFrames));
        t->twRevealed = 1;
        t->twGlyph = t->firstGlyph;
        t->twStarted = 0;
    } else {
        t->twOn = 0;
        t->drawn = 1;
        for (TextGlyph* g = t->firstGlyph; g; g = g->next) g->colour[3] = 255, g->colourHalf[3] = 128;
    }
}

// Layer and visibility are read afresh at each update, so they need no dirty bit.
void txtSetLayer(TextObj* t, u8 layer) {
    if (t) t->layer = layer;
}

void txtSetVisible(TextObj* t, u8 v) {
    if (t) t->visible = v;
}

void txtSetDefaultSpacing(const f32* s) {
    gDefaultSpacing[0] = s ? s[0] : 0.0f;
    gDefaultSpacing[1] = s ? s[1] : 0.0f;
}

void txtClearDefaults() { gDefaultSpacing[0] = gDefaultSpacing[1] = 0.0f; }

void txtGetDefaultSpacing(f32* out) {
    out[0] = gDefaultSpacing[0];
    out[1] = gDefaultSpacing[1];
}

// ---- getters

const char* txtGetString(const TextObj* t) { return t ? t->string : nullptr; }
int txtGetAliasId(const TextObj* t) { return t ? t->aliasId : 0; }
// Null gives 3, a mode txtCreate does not store, so it can be told apart from plain text.
int txtGetEdge(const TextObj* t) { return t ? t->edgeMode : 3; }
f32 txtGetDepth(const TextObj* t) { return t ? t->depth : 0.0f; }
void txtGetSpacing(const TextObj* t, f32* out) {
    if (t && out) out[0] = t->charSpacing, out[1] = t->lineSpacing;
}
void txtGetColor(const TextObj* t, u8* out) {
    if (t && out) std::memcpy(out, t->colour, 4);
}
int txtIsVisible(const TextObj* t) { return t ? t->visible : 0; }
void txtGetRect(const TextObj* t, f32* out) {
    if (!t || !out) return;
    out[0] = t->x;
    out[1] = t->y;
    out[2] = t->boxWidth;
    out[3] = t->boxHeight;
}
void txtGetCellSize(const TextObj* t, s16* out) {
    if (!t || !out) return;
    out[0] = s16(f32(fontGetCellWidth(t->fontId)) * t->scaleX);
    out[1] = s16(f32(fontGetCellHeight(t->fontId)) * t->scaleY);
}
// Runs a full layout on each call, whatever the dirty bits say. The result passes through the
// shared gLayoutResult, which the next layout of another object overwrites.
f32 txtGetWidth(TextObj* t) {
    if (!t) return 0.0f;
    txtLayout(t);
    return gLayoutResult.maxWidth;
}
f32 txtGetHeight(TextObj* t) {
    if (!t) return 0.0f;
    txtLayout(t);
    return gLayoutResult.height;
}

// ---- per frame

void txtRefresh(TextObj* t) {
    // Without this frame flag nothing is done and the dirty bits stay set, so the work waits for a
    // later refresh.
    if (!(rqGetFrameFlags() & 2)) return;
    if (t->dirty & TXT_DIRTY_LAYOUT) txtLayout(t);
    else if (t->dirty & TXT_DIRTY_POS) txtReposition(t);
    if (t->dirty & TXT_DIRTY_COLOUR) txtRecolour(t);
    if (t->dirty & TXT_DIRTY_PAGES) txtBuildPageList(t);
    rqEntrySetSize(t->entry, 0);
    // Must follow the layout, which determines how many glyphs are visible.
    t->drawn = t->visibleCount ? 1 : 0;
    t->sizeValue = t->visibleCount ? 16 : 0;
    // Comes after the recolour, which would overwrite the fading alpha, and after drawn is set,
    // because the effect replaces that value.
    if (t->twOn) txtTypewriterStep(t);
    t->dirty = 0;
}

// Hidden or empty objects keep their dirty bits until they can be shown. If txtRefresh returns
// early, drawn still holds its last value, so the object is queued with its previous layout.
void txtUpdateDraw(void* p) {
    auto* t = static_cast<TextObj*>(p);
    if (!t->visible || !t->firstGlyph) return;
    txtRefresh(t);
    if (t->drawn) rqEnqueue(t->entry, t->layer, t->sizeValue, t->depth);
}

void txtUpdate(TextObj* t) {
    if (t && t->visible) txtRefresh(t);
}

void txtDraw(void* p) {
    auto* t = static_cast<const TextObj*>(p);
    sceGuShadeModel(0);   // flat
    u32 bound = 0;
    // Glyphs without a cell must be skipped because txtDrawGlyph follows the pointer unchecked.
    // The alpha test also leaves out glyphs the typewriter has not reached.
    for (const TextGlyph* g = t->firstGlyph; g; g = g->next)
        if (g->cell && g->colour[3] && g->code != 0x20 && g->visible && !g->dropped) txtDrawGlyph(g, &bound);
}

// ---- metrics of one element

int txtCharAdvance(int font, const char* text, u8* out) { return metric(font, text, out, false); }
int txtCharHeight(int font, const char* text, u8* out) { return metric(font, text, out, true); }

// For an inline escape it lays out the whole replacement in a temporary object; other elements go
// to txtCharAdvance. The width is cut to a whole number and capped at 255 to fit the byte.
int txtCharWidth(int font, const char* text, u8* out) {
    *out = 0;
    if (!fontIsLoaded(font)) return 0;
    TextCharState saved;
    tdecSaveState(&saved);
    tdecResetState();
    tdecNext(text);
    TextCharState s = gTextCharState;
    tdecRestoreState(&saved);
    if (!s.printable && s.kind == TDEC_INLINE) {
        char buf[256];
        std::memcpy(buf, s.replacement, s.outLen);
        buf[s.outLen] = 0;
        TextObj* tmp = txtNew(font, nullptr, buf);
        f32 w = tmp ? txtGetWidth(tmp) : 0.0f;
        txtFree(tmp);
        // Creating and laying out the temporary object uses the decoder again, so the caller's
        // state is restored a second time.
        tdecRestoreState(&saved);
        *out = u8(w > 255.0f ? 255.0f : w);
        return 3;
    }
    return txtCharAdvance(font, text, out);
}

// Length in source bytes of the first element; an escape counts with all its bytes, not with those
// of its replacement.
int txtCharLength(const char* text) {
    TextCharState saved;
    tdecSaveState(&saved);
    tdecResetState();
    tdecNext(text);
    int n = gTextCharState.srcLen;
    tdecRestoreState(&saved);
    return n;
}
