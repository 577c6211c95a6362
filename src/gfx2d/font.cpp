/*
 * Keeps a table of fonts supplied by the program and one load slot for each, and answers look-ups
 * of glyphs, metrics and kerning through those slots. fontSysInit clears the shared state,
 * fontInitTable then builds the slots, and fontLoad starts a file request whose callback checks,
 * relocates and stores the file. A font id may be an alias, so loading and the metric getters
 * resolve it to a definition first. Until a file is in its slot, metrics read 0 and fontFindGlyph
 * gives null.
 */
#include "gfx2d/font.h"

#include "gfx2d/char_flags.h"
#include "gfx2d/font_alias.h"
#include "gfx2d/text_glyph_cache.h"
#include "gfx2d/text_layout.h"
#include "gfx2d/text_object.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cstring>
#include <vector>

namespace {

int gDefCount = 0;
const FontDef* gDefs = nullptr;
FontSlot* gSlots = nullptr;
std::vector<const FontKernTable*> gKerning;
FontLoadHook gLoadHook = nullptr;

bool isDef(int id) { return gDefs && id >= 0 && id < gDefCount; }

const FontHeader* header(const FontSlot* s) {
    return s && s->file ? reinterpret_cast<const FontHeader*>(s->file.get()) : nullptr;
}

// Runs when a font file has arrived. The caller data holds the id that was asked for, possibly an
// alias, and the slot is looked up from it here. The block is this function's to free unless
// fontRelocate puts it in the slot.
void fontOnLoaded(const FileLoadResult* r) {
    s32 id;
    std::memcpy(&id, r->callerData, 4);
    u8* data = reinterpret_cast<u8*>(uintptr_t(r->data));
    if (!data) return;
    FontSlot* slot = fontGetSlot(id);
    // A second request that arrives after the first keeps the first file.
    if (!slot || slot->file || !fontRelocate(slot, data, r->size)) memFree(data);
}

}  // namespace

// ---- start-up

void fontSysInit(int language) {
    fontSetLangMode(language);
    tdecResetState();
    tdecClearInline();
    fontAliasClear();
    gDefCount = 0;
    gDefs = nullptr;
    gSlots = nullptr;
    gKerning.clear();
    cflgReset();
    txtClearDefaults();
}

void fontInitTable(int count, const FontDef* definitions) {
    if (count <= 0 || !definitions) return;
    // A second call replaces the table: the old slots, glyph cache and kerning go first, since
    // they were set up for the old count.
    if (gDefs) {
        if (gSlots) memFree(gSlots);
        txtGlyphCacheFree();
        gKerning.clear();
    }
    gDefCount = count;
    gDefs = definitions;
    gSlots = static_cast<FontSlot*>(memCallocAny(u32(count), sizeof(FontSlot)));
    if (gSlots)
        for (int n = 0; n < count; ++n) gSlots[n].defIndex = n;
    txtGlyphCacheInit(count);
    gKerning.assign(size_t(count), nullptr);
}

void fontSetKerning(int font, const FontKernTable* table) {
    if (font < 0 || font >= gDefCount || !table) return;
    gKerning[size_t(font)] = table;
}

int fontGetDefCount() { return gDefCount; }

// ---- loading

int fontLoad(int font, const u32* params) {
    if (!gDefs || !gSlots) return 0;
    // An alias loads the file of the definition it stands for.
    int def = fontResolve(font);
    if (!isDef(def) || def == 0 || fontIsLoaded(def)) return 0;
    if (gLoadHook) {
        gLoadHook(font, gDefs[def].fileId, &gSlots[def]);
        return 1;
    }
    FileLoadOptions o{};
    o.readHeap = params ? s32(params[0]) : memGetCurrentHeap();
    o.targetHeap = params ? s32(params[1]) : memGetCurrentHeap();
    s32 data = font;
    return fileLoadEx(gDefs[def].fileId, fontOnLoaded, &data, 4, &o);
}

void fontSetLoadHook(FontLoadHook hook) { gLoadHook = hook; }

int fontLoadCur(int font) { return fontLoad(font, nullptr); }

int fontRelocate(FontSlot* slot, u8* file, u32 size) {
    if (!slot || !fontImageRelocate(file, size)) return 0;
    slot->size = size;
    slot->file.set(file);   // last: the file is whole before anyone sees it
    return 1;
}

void fontUnload(int font) {
    FontSlot* s = fontGetSlot(font);
    if (!s || !s->file || s->keepLoaded) return;
    memFree(s->file.get());
    s->file.set(nullptr);
    s->size = 0;
}

// The lock is a flag and not a count: one fontUnlock undoes several fontLock calls.
int fontLock(int font) {
    FontSlot* s = fontGetSlot(font);
    if (!s || !s->file) return 0;
    s->keepLoaded = 1;
    return 1;
}

int fontUnlock(int font) {
    FontSlot* s = fontGetSlot(font);
    if (!s || !s->file) return 0;
    s->keepLoaded = 0;
    return 1;
}

int fontIsLoaded(int font) {
    FontSlot* s = fontGetSlot(font);
    return s && s->file ? 1 : 0;
}

// ---- look-up

int fontResolve(int font) {
    const FontAlias* a = fontAliasFind(font);
    return a ? a->target : font;
}

FontSlot* fontGetSlot(int font) {
    int def = fontResolve(font);
    return isDef(def) && gSlots ? &gSlots[def] : nullptr;
}

// Aliases win over definitions of the same name. Definition 0 is left out of the search because 0
// is the answer for an unknown name.
int fontIdByName(const char* name) {
    if (!name) return 0;
    if (const FontAlias* a = fontAliasByName(name)) return a->aliasId;
    for (int n = 1; n < gDefCount; ++n)
        if (gDefs[n].name && std::strcmp(gDefs[n].name, name) == 0) return n;
    return 0;
}

const char* fontGetName(int font) {
    if (isDef(font) && !fontAliasFind(font)) return gDefs[font].name;
    if (const FontAlias* a = fontAliasFind(font)) return a->name;
    return "---";
}

int fontGetCellWidth(int font) {
    const FontHeader* h = header(fontGetSlot(font));
    return h ? h->cellWidth : 0;
}

int fontGetCellHeight(int font) {
    const FontHeader* h = header(fontGetSlot(font));
    return h ? h->lineHeight : 0;
}

int fontGetGreyLevels(int font) {
    const FontHeader* h = header(fontGetSlot(font));
    return h ? h->greyLevels : 0;
}

const FontHeader* fontHeaderOf(const FontSlot* slot) { return header(slot); }

const u8* fontPaletteOf(const FontSlot* slot) {
    const FontHeader* h = header(slot);
    return h ? reinterpret_cast<const u8*>(uintptr_t(h->palette)) : nullptr;
}

const Glyph* fontFindGlyphIn(const FontSlot* slot, TextCharCode code) {
    const FontHeader* h = header(slot);
    return h ? fontImageFind(slot->file.get(), code) : nullptr;
}

// Tries the font itself, then its fallback fonts in list order, then settles for the first glyph
// of the font's own file. Fallback fonts that are not loaded are passed over, because
// fontFindGlyphIn gives null for them.
const Glyph* fontFindGlyph(const FontSlot* slot, TextCharCode code) {
    const FontHeader* h = header(slot);
    if (!h) return nullptr;
    if (const Glyph* g = fontFindGlyphIn(slot, code)) return g;
    if (isDef(slot->defIndex))
        if (const s32* f = gDefs[slot->defIndex].fallback)
            for (; *f >= 0; ++f)
                if (isDef(*f))
                    if (const Glyph* g = fontFindGlyphIn(&gSlots[*f], code)) return g;
    return fontImageFirst(slot->file.get());
}

// Gives the slot that can supply the code. A font without a fallback list is its own answer even
// if it lacks the code; with a list, null means that no font in it has the code either.
FontSlot* fontFindGlyphSlot(int font, TextCharCode code) {
    FontSlot* s = fontGetSlot(font);
    if (!s) return nullptr;
    const s32* f = gDefs[s->defIndex].fallback;
    if (!f) return s;
    if (fontFindGlyphIn(s, code)) return s;
    for (; *f >= 0; ++f)
        if (isDef(*f) && fontFindGlyphIn(&gSlots[*f], code)) return &gSlots[*f];
    return nullptr;
}

FontSlot* fontGlyphFontSlot(int font, TextCharCode code) { return fontFindGlyphSlot(font, code); }

// Gives the id asked for when no slot was found, otherwise a definition id. With font 23 and a
// code found only in its fallback 34, the result is 34.
int fontGlyphFont(int font, TextCharCode code) {
    const FontSlot* s = fontFindGlyphSlot(font, code);
    return s ? s->defIndex : font;
}

// ---- kerning

int fontKernRow(TextCharCode c) {
    if (c >= 'A' && c <= 'Z') return int(c - 'A');
    // 'C' gives row 2, and 'c' gives 2 + 26 = 28.
    if (c >= 'a' && c <= 'z') return int(c - 'a') + 26;
    switch (c) {
    case '"': return 52;
    case '\'': return 53;
    case ',': return 54;
    case '.': return 55;
    case '?': return 56;
    case 0xC2BF: return 57;
    }
    return -1;
}

int fontKernIsKernChar(TextCharCode code) { return fontKernRow(code) >= 0 ? 1 : 0; }

void fontKernBegin(KernState* st, int font) {
    st->mode = 0;
    // A definition id not taken over by an alias kerns at its own size; an alias id uses its
    // target's table with the alias scale.
    if (isDef(font) && !fontAliasFind(font)) {
        st->rows = gKerning[size_t(font)];
        if (st->rows) {
            st->mode = 1;
            st->scaleX = st->scaleY = 1.0f;
        }
        return;
    }
    if (const FontAlias* a = fontAliasFind(font)) {
        st->rows = isDef(a->target) ? gKerning[size_t(a->target)] : nullptr;
        if (st->rows) {
            st->mode = 1;
            st->scaleX = a->scaleX;
            st->scaleY = a->scaleY;
        }
    }
}

void fontKernSetLeft(KernState* st, TextCharCode code) {
    int r = fontKernRow(code);
    if (r < 0 || !st->rows) return;
    st->row = st->rows->rows[r];
    if (st->row) st->mode = 2;
}

// Gives the shift between the stored left character and this right one, scaled for the font: an
// adjust of -4 with a scaleX of 0.5 gives -2. The mode falls back to 1 whether or not a pair is
// found.
f32 fontKernAdjust(KernState* st, TextCharCode code) {
    st->mode = 1;
    if (!st->row) return 0.0f;
    for (const KernPair* p = st->row; p->right != 0xFFFFFFFFu; ++p)
        if (p->right == code) return p->adjust * st->scaleX;
    return 0.0f;
}
